/*
 * Builds a map from key to text out of built-in defaults and the lines of a configuration file,
 * then answers lookups from that map. The constructor calls reload, which picks the path and hands
 * it to load; load resets every key to its default, reads the file as a whole and overwrites the
 * keys whose lines pass their checks. A line that fails is reported and skipped without ending the
 * load. Values stay stored as text and the getters convert them at each call. KEYS__ decides which
 * keys exist, how a value is checked and whether it may be logged.
 */
#include "tools/Configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "tools/CLogger.h"
#include "tools/CommandLine.h"
#include "tools/TextTools.h"

namespace norvane {
namespace tools {

const char* const Configuration::ENVIRONMENT_VARIABLE = "RUVO_CONFIG";
const char* const Configuration::DEFAULT_PATH = "/etc/ruvo/ruvo.conf";

// Adding a key takes a declaration in the header, a definition here and a row in KEYS__; without
// the row, load ignores the key's lines and get logs an error. The text may hold only lower-case
// letters, digits and underscores, since load drops other names as malformed.
const char* const Configuration::KEY_RESTART_COMMAND = "restart_command";
const char* const Configuration::KEY_DB_SOCKET = "db_socket";
const char* const Configuration::KEY_DB_USER = "db_user";
const char* const Configuration::KEY_DB_NAME = "db_name";
const char* const Configuration::KEY_DB_PASSWORD = "db_password";
const char* const Configuration::KEY_I2C_DEVICE_DIRECTORY = "i2c_device_directory";
const char* const Configuration::KEY_I2C_DEVICE_PREFIX = "i2c_device_prefix";
const char* const Configuration::KEY_I2C_PROC_BUS = "i2c_proc_bus";
const char* const Configuration::KEY_PROC_MOUNTS = "proc_mounts";
const char* const Configuration::KEY_UART_DEVICE = "uart_device";
const char* const Configuration::KEY_BOARD_KIND = "board_kind";
const char* const Configuration::KEY_BOARD_MODEL_FILE = "board_model_file";
const char* const Configuration::KEY_BOARD_SIMULATION_FOLDER = "board_simulation_folder";
const char* const Configuration::KEY_BOARD_CHAIN_FILE = "board_chain_file";
const char* const Configuration::KEY_BOARD_LAYOUT_FILE = "board_layout_file";
const char* const Configuration::KEY_GPIO_MEMORY_DEVICE = "gpio_memory_device";
const char* const Configuration::KEY_GPIO_EXPORT_PATH = "gpio_export_path";
const char* const Configuration::KEY_SPI_DEVICE = "spi_device";
const char* const Configuration::KEY_PRU_UIO_DEVICE = "pru_uio_device";
const char* const Configuration::KEY_PRU_UIO_MAP_SIZE = "pru_uio_map_size";
const char* const Configuration::KEY_MSGQUEUE_KEY_SOURCE = "msgqueue_key_source";
const char* const Configuration::KEY_POSTBOX_WAITING_MAX = "postbox_waiting_max";
const char* const Configuration::KEY_POSTBOX_WAITING_BYTES_MAX = "postbox_waiting_bytes_max";
const char* const Configuration::KEY_WEBSOCKET_PORT = "websocket_port";
const char* const Configuration::KEY_WEBSOCKET_ALLOWED_ORIGINS = "websocket_allowed_origins";
const char* const Configuration::KEY_WEBSOCKET_MAX_FRAME = "websocket_max_frame";
const char* const Configuration::KEY_WEBSOCKET_HOSTS = "websocket_hosts";
const char* const Configuration::KEY_WEBSOCKET_LISTEN_ADDRESS = "websocket_listen_address";
const char* const Configuration::KEY_WEBSOCKET_MAX_CONNECTIONS = "websocket_max_connections";
const char* const Configuration::KEY_WEBSOCKET_TIMEOUT = "websocket_timeout";
const char* const Configuration::KEY_TCP_SERVER_PORT = "tcp_server_port";
const char* const Configuration::KEY_TCP_IDLE_TIMEOUT = "tcp_idle_timeout";
const char* const Configuration::KEY_CONTROLLER_SERIAL_FILE = "controller_serial_file";
const char* const Configuration::KEY_PRU_FIRMWARE = "pru_firmware";
const char* const Configuration::KEY_PWM_PERIOD_FILE = "pwm_period_file";
const char* const Configuration::KEY_PWM_DUTY_FILE = "pwm_duty_file";
const char* const Configuration::KEY_BASE_FIRMWARE_FILE = "base_firmware_file";
const char* const Configuration::KEY_BRICK_FIRMWARE_FILE = "brick_firmware_file";
const char* const Configuration::KEY_MICROSD_FOLDER = "microsd_folder";
const char* const Configuration::KEY_UPLOAD_FOLDER = "upload_folder";
const char* const Configuration::KEY_RESET_PASSWORD_COMMAND = "reset_password_command";
const char* const Configuration::KEY_SHUTDOWN_COMMAND = "shutdown_command";
const char* const Configuration::KEY_BACKUP_COMMAND = "backup_command";
const char* const Configuration::KEY_RESTORE_COMMAND = "restore_command";
const char* const Configuration::KEY_REMOVE_BACKUP_COMMAND = "remove_backup_command";
const char* const Configuration::KEY_UPDATE_COMMAND = "update_command";
const char* const Configuration::KEY_WIFI_PASSWORD_COMMAND = "wifi_password_command";
const char* const Configuration::KEY_WIFI_NAME_COMMAND = "wifi_name_command";
const char* const Configuration::KEY_RESTART_TIME_LIMIT = "restart_time_limit";
const char* const Configuration::KEY_SHUTDOWN_TIME_LIMIT = "shutdown_time_limit";
const char* const Configuration::KEY_BACKUP_TIME_LIMIT = "backup_time_limit";
const char* const Configuration::KEY_RESTORE_TIME_LIMIT = "restore_time_limit";
const char* const Configuration::KEY_REMOVE_BACKUP_TIME_LIMIT = "remove_backup_time_limit";
const char* const Configuration::KEY_UPDATE_TIME_LIMIT = "update_time_limit";
const char* const Configuration::KEY_WIFI_PASSWORD_TIME_LIMIT = "wifi_password_time_limit";
const char* const Configuration::KEY_WIFI_NAME_TIME_LIMIT = "wifi_name_time_limit";
const char* const Configuration::KEY_RESET_PASSWORD_TIME_LIMIT = "reset_password_time_limit";
const char* const Configuration::KEY_DUMP_FOLDER = "dump_folder";
const char* const Configuration::KEY_PASS_PHRASE = "pass_phrase";
const char* const Configuration::KEY_PASS_PHRASE_FILE = "pass_phrase_file";
const char* const Configuration::KEY_RESTORE_MARKER_FILE = "restore_marker_file";
const char* const Configuration::KEY_BACKUP_MARKER_FILE = "backup_marker_file";
const char* const Configuration::KEY_UPDATE_MARKER_FILE = "update_marker_file";

namespace {

// Accepts what strtol reads to the very end in base 10, with an optional sign: '-5' passes, '12x'
// stops at the x and fails, and a number too large for a long fails through errno. The empty text
// needs its own test, because there strtol stops at the terminator at once and would look
// successful.
bool isInteger(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would fail a good number.
    errno = 0;
    std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

const char* const NOT_READABLE = "not readable";

// The most a configuration file may hold: a few dozen short lines. A larger
// file is no configuration (a device, a log written to the wrong place).
const off_t MAX_FILE_BYTES = 65536;

// Reads a regular file of at most MAX_FILE_BYTES into `text`; otherwise says
// why not. Opening never waits, not even on a FIFO without writer.
std::string readFile(const std::string& path, std::string& text)
{
    // O_CLOEXEC keeps the descriptor out of commands the process starts, and O_NOCTTY keeps a
    // terminal given as path from becoming the controlling terminal.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return NOT_READABLE;
    }
    std::string refusal;
    struct stat status;
    // Asks the open descriptor, not the path, so the checks hold for the very file that is read
    // even if the path is replaced meanwhile.
    if (fstat(fd, &status) != 0) {
        refusal = NOT_READABLE;
    } else if (!S_ISREG(status.st_mode)) {
        refusal = "is no regular file";
    } else if (status.st_size > MAX_FILE_BYTES) {
        refusal = "is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    } else {
        // One byte more than allowed tells a file that grew since fstat.
        text.resize(static_cast<size_t>(MAX_FILE_BYTES) + 1);
        // A file of 65536 bytes leaves one byte of the buffer free, so the next read gives 0 and
        // the text is accepted; one of 65537 bytes fills the buffer and is refused.
        size_t filled = 0;
        for (;;) {
            ssize_t got = read(fd, &text[filled], text.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                refusal = got < 0 ? NOT_READABLE : "";
                break;
            }
            filled += static_cast<size_t>(got);
            // Must be checked before the next read: with no room left, read would be asked for 0
            // bytes and its result 0 would pass for the end of the file.
            if (filled == text.size()) {
                refusal = "is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
                break;
            }
        }
        // Cuts the unused zero bytes, which would otherwise be parsed as part of the last line.
        text.resize(filled);
    }
    close(fd);
    if (!refusal.empty()) {
        text.clear();
    }
    return refusal;
}

// Length of the key name at the start of `name`: lower-case letters, digits
// and underscores.
size_t keyNameLength(const std::string& name)
{
    // For 'db user' the result is 2, for 'Port' it is 0. The cast matters because the character
    // tests are undefined for negative char values.
    size_t length = 0;
    while (length < name.size() && (std::islower(static_cast<unsigned char>(name[length])) ||
                                    std::isdigit(static_cast<unsigned char>(name[length])) || name[length] == '_')) {
        ++length;
    }
    return length;
}

} // namespace

// Every key of the installation with its kind and built-in default.
const Configuration::Key Configuration::KEYS__[] = {
    {KEY_RESTART_COMMAND, VALUE_KIND_COMMAND, "systemctl restart RUVO"},
    {KEY_DB_SOCKET, VALUE_KIND_TEXT, "/run/mysqld/mysqld.sock"},
    {KEY_DB_USER, VALUE_KIND_TEXT, "ruvo"},
    {KEY_DB_NAME, VALUE_KIND_TEXT, "ruvodbUser"},
    {KEY_DB_PASSWORD, VALUE_KIND_SECRET, ""},
    {KEY_I2C_DEVICE_DIRECTORY, VALUE_KIND_TEXT, "/dev/i2c"},
    {KEY_I2C_DEVICE_PREFIX, VALUE_KIND_TEXT, "/dev/i2c-"},
    {KEY_I2C_PROC_BUS, VALUE_KIND_TEXT, "/proc/bus/i2c"},
    {KEY_PROC_MOUNTS, VALUE_KIND_TEXT, "/proc/mounts"},
    {KEY_UART_DEVICE, VALUE_KIND_TEXT, "/dev/ttyO4"},
    {KEY_BOARD_KIND, VALUE_KIND_TEXT, "auto"},
    {KEY_BOARD_MODEL_FILE, VALUE_KIND_TEXT, "/proc/device-tree/model"},
    {KEY_BOARD_SIMULATION_FOLDER, VALUE_KIND_TEXT, "/var/lib/ruvo/board"},
    // Empty: the example chain of the simulation library.
    {KEY_BOARD_CHAIN_FILE, VALUE_KIND_TEXT, ""},
    // Empty: no layout, the devices report nothing of trains.
    {KEY_BOARD_LAYOUT_FILE, VALUE_KIND_TEXT, ""},
    {KEY_GPIO_MEMORY_DEVICE, VALUE_KIND_TEXT, "/dev/mem"},
    {KEY_GPIO_EXPORT_PATH, VALUE_KIND_TEXT, "/sys/class/gpio/export"},
    {KEY_SPI_DEVICE, VALUE_KIND_TEXT, "/dev/spidev2.0"},
    {KEY_PRU_UIO_DEVICE, VALUE_KIND_TEXT, "/dev/uio0"},
    {KEY_PRU_UIO_MAP_SIZE, VALUE_KIND_TEXT, "/sys/class/uio/uio0/maps/map0/size"},
    {KEY_MSGQUEUE_KEY_SOURCE, VALUE_KIND_TEXT, "/usr/local/etc/"},
    {KEY_POSTBOX_WAITING_MAX, VALUE_KIND_INTEGER, "50000"},
    // A start-up of 20000 objects in full form for one receiver, all of the
    // largest kind (a locomotive: 2.1 kB blank, 2.4 kB with a full name).
    {KEY_POSTBOX_WAITING_BYTES_MAX, VALUE_KIND_INTEGER, "50000000"},
    {KEY_WEBSOCKET_PORT, VALUE_KIND_INTEGER, "8181"},
    {KEY_WEBSOCKET_ALLOWED_ORIGINS, VALUE_KIND_TEXT, ""},
    {KEY_WEBSOCKET_MAX_FRAME, VALUE_KIND_INTEGER, "1000000"},
    {KEY_WEBSOCKET_HOSTS, VALUE_KIND_TEXT, ""},
    // Empty: every address of the machine, as on the board.
    {KEY_WEBSOCKET_LISTEN_ADDRESS, VALUE_KIND_TEXT, ""},
    {KEY_WEBSOCKET_MAX_CONNECTIONS, VALUE_KIND_INTEGER, "32"},
    {KEY_WEBSOCKET_TIMEOUT, VALUE_KIND_INTEGER, "30"},
    {KEY_TCP_SERVER_PORT, VALUE_KIND_INTEGER, "15000"},
    {KEY_TCP_IDLE_TIMEOUT, VALUE_KIND_INTEGER, "300"},
    {KEY_CONTROLLER_SERIAL_FILE, VALUE_KIND_TEXT, "/usr/local/share/serial.ser"},
    {KEY_PRU_FIRMWARE, VALUE_KIND_TEXT, "/usr/local/bin/sync.bin"},
    {KEY_PWM_PERIOD_FILE, VALUE_KIND_TEXT, "/sys/devices/ocp.3/pwm_test_P8_13.11/period"},
    {KEY_PWM_DUTY_FILE, VALUE_KIND_TEXT, "/sys/devices/ocp.3/pwm_test_P8_13.11/duty"},
    {KEY_BASE_FIRMWARE_FILE, VALUE_KIND_TEXT, "/ruvo/Bootloadable_Base_20210611_0x0004"},
    {KEY_BRICK_FIRMWARE_FILE, VALUE_KIND_TEXT, "/ruvo/Bootloadable_Brick_20220127_0x1019"},
    {KEY_MICROSD_FOLDER, VALUE_KIND_TEXT, "/mnt/sdcard/"},
    {KEY_UPLOAD_FOLDER, VALUE_KIND_TEXT, "/usr/share/nginx/html/uploads/"},
    {KEY_RESET_PASSWORD_COMMAND, VALUE_KIND_COMMAND, "bash /root/bin/resetRuvoPass.sh"},
    {KEY_SHUTDOWN_COMMAND, VALUE_KIND_COMMAND, "sh -c \"sleep 5; shutdown -h now\""},
    {KEY_BACKUP_COMMAND, VALUE_KIND_COMMAND, "/root/bin/initruvobackup.sh"},
    {KEY_RESTORE_COMMAND, VALUE_KIND_COMMAND, "/root/bin/initruvorestore.sh"},
    {KEY_REMOVE_BACKUP_COMMAND, VALUE_KIND_COMMAND, "/root/bin/removeBackupFile.sh"},
    {KEY_UPDATE_COMMAND, VALUE_KIND_COMMAND, "/root/bin/initruvoupdate.sh"},
    {KEY_WIFI_PASSWORD_COMMAND, VALUE_KIND_COMMAND, "/root/bin/changeWifiPass.sh"},
    {KEY_WIFI_NAME_COMMAND, VALUE_KIND_COMMAND, "/root/bin/changeWifiNetworkName.sh"},
    // Seconds each system command may run before it is ended as failed:
    // enough for a backup, restore or update of a full memory card.
    {KEY_RESTART_TIME_LIMIT, VALUE_KIND_INTEGER, "300"},
    {KEY_SHUTDOWN_TIME_LIMIT, VALUE_KIND_INTEGER, "300"},
    {KEY_BACKUP_TIME_LIMIT, VALUE_KIND_INTEGER, "3600"},
    {KEY_RESTORE_TIME_LIMIT, VALUE_KIND_INTEGER, "3600"},
    {KEY_REMOVE_BACKUP_TIME_LIMIT, VALUE_KIND_INTEGER, "300"},
    {KEY_UPDATE_TIME_LIMIT, VALUE_KIND_INTEGER, "3600"},
    {KEY_WIFI_PASSWORD_TIME_LIMIT, VALUE_KIND_INTEGER, "120"},
    {KEY_WIFI_NAME_TIME_LIMIT, VALUE_KIND_INTEGER, "120"},
    {KEY_RESET_PASSWORD_TIME_LIMIT, VALUE_KIND_INTEGER, "300"},
    // The folder of the plan manager's diagnostic dumps.
    {KEY_DUMP_FOLDER, VALUE_KIND_TEXT, "/tmp/"},
    {KEY_PASS_PHRASE, VALUE_KIND_SECRET, ""},
    {KEY_PASS_PHRASE_FILE, VALUE_KIND_TEXT, "/root/.crypt"},
    {KEY_RESTORE_MARKER_FILE, VALUE_KIND_TEXT, "/root/bin/restoreparameters"},
    {KEY_BACKUP_MARKER_FILE, VALUE_KIND_TEXT, "/root/bin/backupparameters"},
    {KEY_UPDATE_MARKER_FILE, VALUE_KIND_TEXT, "/root/bin/updateparameters"},
};

// The result of reload can be ignored: the defaults are in place even when it fails, so every key
// in KEYS__ has a value from the start.
Configuration::Configuration()
{
    reload();
}

std::vector<std::string> Configuration::keys(value_kind_t kind)
{
    std::vector<std::string> names;
    for (const Key& key : KEYS__) {
        if (key.kind == kind) {
            names.push_back(key.name);
        }
    }
    return names;
}

const Configuration::Key* Configuration::findKey__(const std::string& name)
{
    for (const Key& key : KEYS__) {
        if (name == key.name) {
            return &key;
        }
    }
    return nullptr;
}

// Leaves exactly one entry per key of the table; load adds no others, so get fails only for a name
// that is not in KEYS__. The defaults skip the checks of load, so a row's default must itself suit
// its kind.
void Configuration::setDefaults__()
{
    values__.clear();
    for (const Key& key : KEYS__) {
        values__[key.name] = key.defaultValue;
    }
}

// A variable that is set but empty counts as not set. The path is worked out anew on each call, so
// after load was given another path, reload goes back to the environment's or the default file.
int Configuration::reload()
{
    const char* fromEnvironment = std::getenv(ENVIRONMENT_VARIABLE);
    std::string file = (fromEnvironment != nullptr && *fromEnvironment != '\0') ? fromEnvironment : DEFAULT_PATH;
    return load(file);
}

// Path and defaults are set before the file is read, so a failed load also discards the values of
// an earlier one, and path() names the file that was tried. A return of 0 means the file was read,
// even if some or all of its lines were ignored.
int Configuration::load(const std::string& path)
{
    path__ = path;
    setDefaults__();
    std::string shownPath = TextTools::escaped(path);
    std::string text;
    std::string refusal = readFile(path, text);
    // A file that does not exist ends here with a plain log line, as running on the defaults is a
    // normal setup; a wrong type or excess size gives a warning below.
    if (refusal == NOT_READABLE) {
        LOGGER("configuration file " + shownPath + " " + refusal + ", using the defaults", LOG_LEVEL_BASIC,
               __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    if (!refusal.empty()) {
        CLogger::getInstance()->warning("configuration file " + shownPath + " " + refusal + ", using the defaults",
                                        LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    CLogger* logger = CLogger::getInstance();
    // Lines only by number and key: a line may hold a secret, even one whose
    // key is misspelt.
    const char* function = __FUNCTION__;
    // The function name is taken outside because __FUNCTION__ inside the lambda would name the
    // lambda's own call operator instead of load.
    auto warn = [&](int lineNumber, const std::string& what) {
        logger->warning(shownPath + ":" + std::to_string(lineNumber) + ": " + what, LOG_LEVEL_OFF, __FILE__,
                        __LINE__, function);
    };
    // Line of the last accepted value for each key; rejected lines are not entered, so a message
    // can name the line whose value is in force.
    std::map<std::string, int> lineOfValue;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string content = TextTools::trimmed(line);
        // A '#' starts a comment only at the start of a line. In 'websocket_port = 8181 # main' it
        // belongs to the value, which then fails as an integer.
        if (content.empty() || content[0] == '#') {
            continue;
        }
        // Only the first '=' separates, so a value may contain more: 'db_name = a=b' gives 'a=b'.
        size_t equals = content.find('=');
        if (equals == std::string::npos) {
            warn(lineNumber, "no '=' in line, ignored");
            continue;
        }
        std::string name = TextTools::trimmed(content.substr(0, equals));
        std::string value = TextTools::trimmed(content.substr(equals + 1));
        // The message quotes just the leading part that has the form of a key: 'db user = x' is
        // reported for key 'db'. An empty name, as in '= 5', passes here and is dropped as
        // unknown.
        size_t keyLength = keyNameLength(name);
        if (keyLength != name.size()) {
            warn(lineNumber, keyLength == 0 ? std::string("malformed line, ignored")
                                            : "malformed line for key '" + name.substr(0, keyLength) + "', ignored");
            continue;
        }
        const Key* key = findKey__(name);
        if (key == nullptr) {
            warn(lineNumber, "unknown key '" + name + "', ignored");
            continue;
        }
        auto earlier = lineOfValue.find(name);
        bool valid = true;
        // Text and secret keys take any value, the empty one included, so 'db_user =' replaces the
        // default by an empty text. Integers are checked for form, not range. A command needs at
        // least one word, since CommandLine::run refuses an empty list.
        if (key->kind == VALUE_KIND_INTEGER) {
            valid = isInteger(value);
        } else if (key->kind == VALUE_KIND_COMMAND) {
            valid = !CommandLine::split(value).empty();
        }
        if (!valid) {
            std::string kept = "the default";
            if (earlier != lineOfValue.end()) {
                kept = "the value of line " + std::to_string(earlier->second);
            } else if (key->kind != VALUE_KIND_SECRET) {
                kept += " '" + std::string(key->defaultValue) + "'";
            }
            warn(lineNumber, "bad value for key '" + name + "', keeping " + kept);
            continue;
        }
        // For repeated keys the last valid line wins. Its value is shown escaped, since it is raw
        // text from the file, and left out for a secret.
        if (earlier != lineOfValue.end()) {
            std::string kept = "the value of line " + std::to_string(lineNumber);
            if (key->kind != VALUE_KIND_SECRET) {
                kept += " '" + TextTools::escaped(value) + "'";
            }
            warn(lineNumber,
                 "key '" + name + "' repeats line " + std::to_string(earlier->second) + ", keeping " + kept);
        }
        lineOfValue[name] = lineNumber;
        values__[name] = value;
    }
    return 0;
}

const std::string& Configuration::path() const
{
    return path__;
}

// Returns a copy, which stays valid when a later load rewrites the map.
std::string Configuration::get(const std::string& key) const
{
    auto found = values__.find(key);
    if (found == values__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                      "unknown configuration key '%s'", key.c_str());
        return std::string();
    }
    return found->second;
}

// Text that does not start with a number gives 0, and so does an unknown key. For integer keys the
// map holds only complete numbers, so nothing is cut off here.
long Configuration::getInteger(const std::string& key) const
{
    return std::strtol(get(key).c_str(), nullptr, 10);
}

// Both bounds are allowed values. With bounds 1 and 65535, a configured 70000 gives builtIn, which
// is returned unchecked and need not equal the default in KEYS__.
long Configuration::getInteger(const std::string& key, long lowest, long highest, long builtIn,
                               const std::string& what) const
{
    long value = getInteger(key);
    if (value < lowest || value > highest) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s %ld out of range, using %ld",
                                      what.c_str(), value, builtIn);
        return builtIn;
    }
    return value;
}

// Splits anew on each call. The default shutdown command gives three words: 'sh', '-c' and 'sleep
// 5; shutdown -h now', the last kept whole by its quotes.
std::vector<std::string> Configuration::getCommand(const std::string& key) const
{
    return CommandLine::split(get(key));
}

} // namespace tools
} // namespace norvane
