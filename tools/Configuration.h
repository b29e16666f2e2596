#ifndef NORVANE_TOOLS_CONFIGURATION_H
#define NORVANE_TOOLS_CONFIGURATION_H

#include <map>
#include <string>
#include <vector>

#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// The installation configuration: fixed paths, ports, device names, commands
// and secrets of one installation, read from a "key = value" file whose
// location the environment variable RUVO_CONFIG can change. Every key has a
// built-in default, so an installation without a file behaves as shipped.
class Configuration : public TSingleton<Configuration> {
public:
    enum value_kind_t {
        VALUE_KIND_TEXT = 0,    // any text
        VALUE_KIND_INTEGER = 1, // a decimal integer
        VALUE_KIND_COMMAND = 2, // a command line, run as an argument vector
        VALUE_KIND_SECRET = 3   // text that is never logged
    };

    static const char* const ENVIRONMENT_VARIABLE;
    static const char* const DEFAULT_PATH;

    static const char* const KEY_RESTART_COMMAND;
    static const char* const KEY_DB_SOCKET;
    static const char* const KEY_DB_USER;
    static const char* const KEY_DB_NAME;
    static const char* const KEY_DB_PASSWORD;
    static const char* const KEY_I2C_DEVICE_DIRECTORY;
    static const char* const KEY_I2C_DEVICE_PREFIX;
    static const char* const KEY_I2C_PROC_BUS;
    static const char* const KEY_PROC_MOUNTS;
    static const char* const KEY_UART_DEVICE;
    static const char* const KEY_BOARD_KIND;
    static const char* const KEY_BOARD_MODEL_FILE;
    static const char* const KEY_BOARD_SIMULATION_FOLDER;
    static const char* const KEY_BOARD_CHAIN_FILE;
    static const char* const KEY_BOARD_LAYOUT_FILE;
    static const char* const KEY_GPIO_MEMORY_DEVICE;
    static const char* const KEY_GPIO_EXPORT_PATH;
    static const char* const KEY_SPI_DEVICE;
    static const char* const KEY_PRU_UIO_DEVICE;
    static const char* const KEY_PRU_UIO_MAP_SIZE;
    static const char* const KEY_MSGQUEUE_KEY_SOURCE;
    static const char* const KEY_POSTBOX_WAITING_MAX;
    static const char* const KEY_POSTBOX_WAITING_BYTES_MAX;
    static const char* const KEY_WEBSOCKET_PORT;
    static const char* const KEY_WEBSOCKET_ALLOWED_ORIGINS;
    static const char* const KEY_WEBSOCKET_MAX_FRAME;
    static const char* const KEY_WEBSOCKET_HOSTS;
    static const char* const KEY_WEBSOCKET_LISTEN_ADDRESS;
    static const char* const KEY_WEBSOCKET_MAX_CONNECTIONS;
    static const char* const KEY_WEBSOCKET_TIMEOUT;
    static const char* const KEY_TCP_SERVER_PORT;
    static const char* const KEY_TCP_IDLE_TIMEOUT;
    static const char* const KEY_CONTROLLER_SERIAL_FILE;
    static const char* const KEY_PRU_FIRMWARE;
    static const char* const KEY_PWM_PERIOD_FILE;
    static const char* const KEY_PWM_DUTY_FILE;
    static const char* const KEY_BASE_FIRMWARE_FILE;
    static const char* const KEY_BRICK_FIRMWARE_FILE;
    static const char* const KEY_MICROSD_FOLDER;
    static const char* const KEY_UPLOAD_FOLDER;
    static const char* const KEY_RESET_PASSWORD_COMMAND;
    static const char* const KEY_SHUTDOWN_COMMAND;
    static const char* const KEY_BACKUP_COMMAND;
    static const char* const KEY_RESTORE_COMMAND;
    static const char* const KEY_REMOVE_BACKUP_COMMAND;
    static const char* const KEY_UPDATE_COMMAND;
    static const char* const KEY_WIFI_PASSWORD_COMMAND;
    static const char* const KEY_WIFI_NAME_COMMAND;
    static const char* const KEY_RESTART_TIME_LIMIT;
    static const char* const KEY_SHUTDOWN_TIME_LIMIT;
    static const char* const KEY_BACKUP_TIME_LIMIT;
    static const char* const KEY_RESTORE_TIME_LIMIT;
    static const char* const KEY_REMOVE_BACKUP_TIME_LIMIT;
    static const char* const KEY_UPDATE_TIME_LIMIT;
    static const char* const KEY_WIFI_PASSWORD_TIME_LIMIT;
    static const char* const KEY_WIFI_NAME_TIME_LIMIT;
    static const char* const KEY_RESET_PASSWORD_TIME_LIMIT;
    static const char* const KEY_DUMP_FOLDER;
    static const char* const KEY_PASS_PHRASE;
    static const char* const KEY_PASS_PHRASE_FILE;
    static const char* const KEY_RESTORE_MARKER_FILE;
    static const char* const KEY_BACKUP_MARKER_FILE;
    static const char* const KEY_UPDATE_MARKER_FILE;

    // The value of a key: the file's value where it gave a valid one, else the default.
    // An unknown key is a programming error: it is logged and gives an empty text.
    std::string get(const std::string& key) const;
    long getInteger(const std::string& key) const;
    // The integer of a key when it lies within lowest..highest; else `builtIn`,
    // after the error line "<what> <value> out of range, using <builtIn>".
    long getInteger(const std::string& key, long lowest, long highest, long builtIn, const std::string& what) const;
    std::vector<std::string> getCommand(const std::string& key) const;
    // The names of every key of that kind, in the order of the key table.
    static std::vector<std::string> keys(value_kind_t kind);

    // Replaces every value by the defaults and then by the file's lines.
    // Returns 0, or -1 when the file cannot be read (the defaults stay).
    int load(const std::string& path);
    // Loads the file that the environment names, or the default file.
    int reload();
    const std::string& path() const;

private:
    friend class TSingleton<Configuration>;
    Configuration();

    struct Key {
        const char* name;
        value_kind_t kind;
        const char* defaultValue;
    };
    static const Key KEYS__[];
    static const Key* findKey__(const std::string& name);
    void setDefaults__();

    std::map<std::string, std::string> values__;
    std::string path__;
};

} // namespace tools
} // namespace norvane

#endif
