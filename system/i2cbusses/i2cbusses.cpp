/*
 * Finds the I2C adapters of a Linux system, resolves a bus number or name given as text, and opens
 * a bus and sets its chip address. Adapters are gathered from the proc list or, when that is
 * absent, from sysfs, into a heap array that ends at the first entry with a null name; whoever
 * gathers it releases it with free_adapters. Device files are reached through
 * DeviceCalls::active(), while directories and name files are read directly. Failures come back as
 * negative numbers, usually with a message on stderr.
 */
#include "system/i2cbusses/i2cbusses.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "system/i2cbusses/DeviceCalls.h"
#include "tools/Configuration.h"
#include "tools/TextTools.h"

using norvane::interfaces::DeviceCalls;
using norvane::tools::Configuration;
using norvane::tools::TextTools;

namespace {

struct adap_type {
    const char* funcs;
    const char* algo;
};

// gatherFromSysfs indexes this table with an adt_ value, so the rows have to stay in the order of
// those values. The texts are constants and are not freed with an adapter.
const adap_type adap_types[] = {
    {"dummy", "Dummy bus"},
    {"isa", "ISA bus"},
    {"i2c", "I2C adapter"},
    {"smbus", "SMBus adapter"},
    {"unknown", "N/A"},
};

// A /proc/bus/i2c line is read in pieces of at most this many characters.
const int PROC_LINE_LENGTH = 120;
// At most 1048575, so the cast to int in lookup_i2c_bus cannot overflow.
const unsigned long MAX_BUS_NUMBER = 0xFFFFF;
// One bit shared with the adapter's reported functions is enough to count it as adt_smbus.
const unsigned long SMBUS_FUNCTIONS = 0x7E0000;

std::string configured(const char* key)
{
    return Configuration::getInstance()->get(key);
}

// Appends one adapter; grows the array so that a terminating empty entry stays.
bool appendAdapter(struct i2c_adap*& adapters, int& count, int nr, char* name, const char* funcs,
                   const char* algo)
{
    adapters[count].nr = nr;
    adapters[count].name = name;
    adapters[count].funcs = funcs;
    adapters[count].algo = algo;
    ++count;
    // Grows before the last zeroed entry is used: with 8 entries and count now 7, entry 7 still
    // ends the list, and more_adapters(adapters, 8) makes room for 16. If that fails, the new name
    // has already been freed with the rest and adapters is null.
    if ((count % 8) == 7) {
        adapters = more_adapters(adapters, count + 1);
        if (adapters == nullptr) {
            return false;
        }
    }
    return true;
}

// Fills the array from the adapter list of old kernels; false when it is absent.
bool gatherFromProc(struct i2c_adap*& adapters, int& count)
{
    FILE* f = std::fopen(configured(Configuration::KEY_I2C_PROC_BUS).c_str(), "r");
    if (f == nullptr) {
        // Only a file that cannot be opened sends the caller on to sysfs; an empty or malformed
        // list still returns true.
        return false;
    }
    char line[PROC_LINE_LENGTH];
    while (std::fgets(line, sizeof(line), f) != nullptr) {
        // "i2c-N <tab> kind <tab> name <tab> algorithm": split the last three fields off.
        std::string rest = line;
        std::string fields[3];
        bool complete = true;
        // Taken from the right, the fields come out as algorithm, name, kind, and rest keeps the
        // leading "i2c-N" for sscanf.
        for (std::string& field : fields) {
            size_t tab = rest.rfind('\t');
            if (tab == std::string::npos) {
                complete = false;
                break;
            }
            field = TextTools::trimmed(rest.substr(tab + 1));
            rest.erase(tab);
        }
        int nr = -1;
        if (!complete || std::sscanf(rest.c_str(), "i2c-%d", &nr) != 1) {
            std::fprintf(stderr, "Error: malformed line in adapter list ignored\n");
            continue;
        }
        const std::string& algo = fields[0];
        const std::string& name = fields[1];
        const std::string& funcs = fields[2];
        // One allocation holds the three texts.
        size_t total = name.size() + funcs.size() + algo.size() + 3;
        char* all = static_cast<char*>(std::malloc(total));
        if (all == nullptr) {
            // The entry after the last one is still zero here, so the release finds its end. The
            // null pointer then tells the caller that memory ran out.
            free_adapters(adapters);
            adapters = nullptr;
            break;
        }
        // The name has to come first: free_adapters frees only the name pointer, which releases
        // all three texts. Each copy includes its terminating zero, hence the 3 added to the
        // total.
        std::memcpy(all, name.c_str(), name.size() + 1);
        char* funcsText = all + name.size() + 1;
        std::memcpy(funcsText, funcs.c_str(), funcs.size() + 1);
        char* algoText = funcsText + funcs.size() + 1;
        std::memcpy(algoText, algo.c_str(), algo.size() + 1);
        if (!appendAdapter(adapters, count, nr, all, funcsText, algoText)) {
            break;
        }
    }
    std::fclose(f);
    return true;
}

// The mount point of sysfs, or an empty text.
std::string sysfsMountPoint()
{
    std::ifstream mounts(configured(Configuration::KEY_PROC_MOUNTS));
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string type;
        // A line such as "sysfs /sys sysfs rw" gives "/sys"; the first match wins.
        if (fields >> device >> mountPoint >> type && strcasecmp(type.c_str(), "sysfs") == 0) {
            return mountPoint;
        }
    }
    return std::string();
}

// Entry names of a directory in name order, without "." and "..".
std::vector<std::string> directoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    // readdir promises no order. Sorting is by text, so "i2c-10" comes before "i2c-2".
    std::sort(names.begin(), names.end());
    return names;
}

// Name file reading: the first line, without its line end.
enum name_file_t { NAME_FILE_READ, NAME_FILE_ABSENT, NAME_FILE_UNREADABLE };

// Tells a file that cannot be opened, after which the caller tries another place, from one that
// opens but yields no text, which ends the search. An empty file is of the second kind. At most
// 255 characters are read, and name changes only on success.
name_file_t readNameFile(const std::string& path, std::string& name)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
        return NAME_FILE_ABSENT;
    }
    char text[256];
    bool read = std::fgets(text, sizeof(text), f) != nullptr;
    std::fclose(f);
    if (!read) {
        std::fprintf(stderr, "%s: read error\n", path.c_str());
        return NAME_FILE_UNREADABLE;
    }
    name = text;
    size_t end = name.find('\n');
    if (end != std::string::npos) {
        name.erase(end);
    }
    return NAME_FILE_READ;
}

// The adapter's name from the first name file that exists; false when that one cannot be read.
bool adapterName(const std::string& dir, const std::string& entry, std::string& name)
{
    name_file_t found = readNameFile(dir + "/" + entry + "/name", name);
    if (found == NAME_FILE_ABSENT) {
        found = readNameFile(dir + "/" + entry + "/device/name", name);
    }
    // Last resort: the first entry in text order under device/ whose name starts with "i2c-".
    if (found == NAME_FILE_ABSENT) {
        for (const std::string& child : directoryEntries(dir + "/" + entry + "/device")) {
            if (child.compare(0, 4, "i2c-") == 0) {
                found = readNameFile(dir + "/" + entry + "/device/" + child + "/name", name);
                break;
            }
        }
    }
    // Finding no name file at all still counts as success and leaves name as it came in, so such
    // an adapter is listed with an empty name.
    return found != NAME_FILE_UNREADABLE;
}

void gatherFromSysfs(struct i2c_adap*& adapters, int& count)
{
    std::string mountPoint = sysfsMountPoint();
    if (mountPoint.empty()) {
        return;
    }
    std::string dir = mountPoint + "/class/i2c-dev";
    for (const std::string& entry : directoryEntries(dir)) {
        std::string name;
        int nr = -1;
        if (!adapterName(dir, entry, name) || std::sscanf(entry.c_str(), "i2c-%d", &nr) != 1) {
            continue;
        }
        // The "ISA " prefix settles the kind without opening the device; for other adapters
        // i2c_get_funcs opens the bus to ask.
        int kind = name.compare(0, 4, "ISA ") == 0 ? adt_isa : i2c_get_funcs(nr);
        // free_adapters frees the name, so the entry needs a heap copy of its own.
        char* copy = strdup(name.c_str());
        if (copy == nullptr) {
            free_adapters(adapters);
            adapters = nullptr;
            return;
        }
        if (!appendAdapter(adapters, count, nr, copy, adap_types[kind].funcs, adap_types[kind].algo)) {
            return;
        }
    }
}

} // namespace

// Keeps the first n entries and adds 8 zeroed ones, so n must be the current size of the array. A
// failed realloc leaves the old block allocated, which is why it is released here; either way the
// caller must stop using the old pointer.
struct i2c_adap* more_adapters(struct i2c_adap* adapters, int n)
{
    struct i2c_adap* grown =
        static_cast<struct i2c_adap*>(std::realloc(adapters, (n + 8) * sizeof(struct i2c_adap)));
    if (grown == nullptr) {
        free_adapters(adapters);
        return nullptr;
    }
    std::memset(grown + n, 0, 8 * sizeof(struct i2c_adap));
    return grown;
}

void free_adapters(struct i2c_adap* adapters)
{
    if (adapters == nullptr) {
        return;
    }
    // Stops at the first null name, so the entry after the last adapter must be zeroed.
    for (int i = 0; adapters[i].name != nullptr; ++i) {
        std::free(adapters[i].name);
    }
    std::free(adapters);
}

struct i2c_adap* gather_i2c_busses()
{
    // Zeroed memory makes this a valid empty list from the start. Null is returned only when
    // memory runs out; a system without adapters gives an empty list.
    struct i2c_adap* adapters = static_cast<struct i2c_adap*>(std::calloc(8, sizeof(struct i2c_adap)));
    if (adapters == nullptr) {
        return nullptr;
    }
    int count = 0;
    if (!gatherFromProc(adapters, count)) {
        gatherFromSysfs(adapters, count);
    }
    return adapters;
}

// Returns the number of the one adapter with exactly this name, -1 for no match, -3 when memory
// runs out and -4 when a second adapter has the same name.
int lookup_i2c_bus_by_name(const char* bus_name)
{
    struct i2c_adap* adapters = gather_i2c_busses();
    if (adapters == nullptr) {
        std::fprintf(stderr, "Error: Out of memory!\n");
        return -3;
    }
    int i2cbus = -1;
    for (int i = 0; adapters[i].name != nullptr; ++i) {
        if (std::strcmp(adapters[i].name, bus_name) != 0) {
            continue;
        }
        if (i2cbus >= 0) {
            std::fprintf(stderr, "Error: I2C bus name is not unique!\n");
            free_adapters(adapters);
            return -4;
        }
        i2cbus = adapters[i].nr;
    }
    if (i2cbus == -1) {
        std::fprintf(stderr, "Error: I2C bus name doesn't match any bus present!\n");
    }
    free_adapters(adapters);
    return i2cbus;
}

int lookup_i2c_bus(const char* i2cbus_arg)
{
    if (i2cbus_arg == nullptr) {
        std::fprintf(stderr, "Error: I2C bus name doesn't match any bus present!\n");
        return -1;
    }
    char* end = nullptr;
    // strtoul reports overflow through errno but does not clear it on success, so an old ERANGE
    // would otherwise be taken for a new one.
    errno = 0;
    unsigned long i2cbus = std::strtoul(i2cbus_arg, &end, 0);
    // Text that is not a number to its last character is looked up as a name. Base 0 accepts
    // "0x10" as 16 and "010" as 8.
    if (*i2cbus_arg == '\0' || *end != '\0') {
        return lookup_i2c_bus_by_name(i2cbus_arg);
    }
    // A negative number lands here too: strtoul turns "-1" into the largest unsigned long, so the
    // result is -2.
    if (i2cbus > MAX_BUS_NUMBER || errno == ERANGE) {
        std::fprintf(stderr, "Error: I2C bus out of range!\n");
        return -2;
    }
    return static_cast<int>(i2cbus);
}

int i2c_get_funcs(int i2cbus)
{
    char filename[64];
    // Opened quietly, because a bus that cannot be opened is simply reported as adt_unknown.
    int file = open_i2c_dev(i2cbus, filename, sizeof(filename), 1);
    if (file < 0) {
        return adt_unknown;
    }
    DeviceCalls* calls = DeviceCalls::active();
    unsigned long funcs = 0;
    int kind = adt_unknown;
    if (calls->ioctl(file, I2C_FUNCS, &funcs) >= 0) {
        // Tested first, so an adapter with both plain I2C and SMBus functions counts as adt_i2c.
        if (funcs & I2C_FUNC_I2C) {
            kind = adt_i2c;
        } else if (funcs & SMBUS_FUNCTIONS) {
            kind = adt_smbus;
        } else {
            kind = adt_dummy;
        }
    }
    calls->close(file);
    return kind;
}

// Tries the bus number inside the device directory, then appended to the device prefix. filename
// receives the path tried last, cut to size if needed, while the full path is used for opening.
// The descriptor returned is the caller's to close.
int open_i2c_dev(int i2cbus, char* filename, size_t size, int quiet)
{
    DeviceCalls* calls = DeviceCalls::active();
    std::string inDirectory = configured(Configuration::KEY_I2C_DEVICE_DIRECTORY) + "/" + std::to_string(i2cbus);
    std::string withPrefix = configured(Configuration::KEY_I2C_DEVICE_PREFIX) + std::to_string(i2cbus);
    std::snprintf(filename, size, "%s", inDirectory.c_str());
    int file = calls->open(inDirectory.c_str(), O_RDWR);
    // Only a missing path leads to the second try. Another error, such as EACCES, concerns a file
    // that exists, and a second try would hide it.
    if (file < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        std::snprintf(filename, size, "%s", withPrefix.c_str());
        file = calls->open(withPrefix.c_str(), O_RDWR);
    }
    if (file < 0 && !quiet) {
        // Saved first because fprintf may change errno.
        int error = errno;
        if (error == ENOENT) {
            std::fprintf(stderr, "Error: Could not open file `%s' or `%s': %s\n", withPrefix.c_str(),
                         inDirectory.c_str(), std::strerror(ENOENT));
        } else {
            std::fprintf(stderr, "Error: Could not open file `%s': %s\n", filename, std::strerror(error));
            if (error == EACCES) {
                std::fprintf(stderr, "Run as root?\n");
            }
        }
    }
    return file;
}

int set_slave_addr(int file, int address, int force)
{
    // These requests take the address itself as the argument, not a pointer to it, so the number
    // is carried in the pointer value.
    void* argument = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    // I2C_SLAVE fails when a kernel driver already uses the address; I2C_SLAVE_FORCE sets it
    // regardless.
    if (DeviceCalls::active()->ioctl(file, force ? I2C_SLAVE_FORCE : I2C_SLAVE, argument) < 0) {
        int error = errno;
        std::fprintf(stderr, "Error: Could not set address to 0x%02x: %s\n", address, std::strerror(error));
        return -error;
    }
    return 0;
}

int check_i2c_address_range(int address)
{
    // Both ends are allowed: 0x03 and 0x77 give 0, while 0x02 and 0x78 give -2.
    if (address < 0x03 || address > 0x77) {
        std::fprintf(stderr, "Error: Chip address out of range (0x03-0x77)!\n");
        return -2;
    }
    return 0;
}
