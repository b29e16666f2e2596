#ifndef NORVANE_SYSTEM_I2CBUSSES_I2CBUSSES_H
#define NORVANE_SYSTEM_I2CBUSSES_I2CBUSSES_H

#include <cstddef>

// Lookup of I2C buses by number or adapter name, and opening of their
// character devices. The device, /proc and sysfs locations come from the
// installation configuration.

enum adt {
    adt_dummy = 0,
    adt_isa = 1,
    adt_i2c = 2,
    adt_smbus = 3,
    adt_unknown = 4
};

// One adapter found on the system. `name` is owned; `funcs` and `algo` point
// either into the same allocation as `name` or to constant texts.
struct i2c_adap {
    int nr;
    char* name;
    const char* funcs;
    const char* algo;
};

// The adapters present, ended by an entry without name; null on lack of memory.
struct i2c_adap* gather_i2c_busses();
void free_adapters(struct i2c_adap* adapters);
// Grows the array of n entries by 8 zeroed entries; on failure frees it and returns null.
struct i2c_adap* more_adapters(struct i2c_adap* adapters, int n);

// Bus number of a bus given as number ("2", "0x10", "017") or adapter name;
// -1 no such name, -2 number out of range, -3 out of memory, -4 name not unique.
int lookup_i2c_bus(const char* i2cbus_arg);
int lookup_i2c_bus_by_name(const char* bus_name);

// The kind of the adapter (an `adt` value), asked from its functionality.
int i2c_get_funcs(int i2cbus);

// Opens the bus's character device read-write; the descriptor or a negative
// value. `filename` receives the last name tried.
int open_i2c_dev(int i2cbus, char* filename, size_t size, int quiet);

int set_slave_addr(int file, int address, int force);
int check_i2c_address_range(int address);

#endif
