#ifndef NORVANE_DB_CRESULTCOLUMNS_H
#define NORVANE_DB_CRESULTCOLUMNS_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "parameter/IProp.h"

namespace norvane {
namespace database {

// The columns of one result: their names and property types, the same for
// every row, so they are worked out once per result and shared by its rows.
// It lays out the block that holds a row's column properties: first one
// property pointer per column, then the properties.
class CResultColumns {
public:
    CResultColumns();

    // Appends a column; -1 (and nothing added) for a type no property has.
    int add(const char* name, parameter::norvane_prop_t type);

    long size() const { return static_cast<long>(columns__.size()); }
    const char* name(long column) const { return columns__[column].name.c_str(); }
    parameter::norvane_prop_t type(long column) const { return columns__[column].type; }
    // The column a row's name lookup finds: the last one of that name, or -1.
    long find(const char* name) const;

    // Where a column's property lies in a row's block, and the block's size.
    size_t offset(long column) const { return propertiesStart__ + columns__[column].offset; }
    size_t blockSize() const { return propertiesStart__ + propertyBytes__; }

private:
    struct Column {
        std::string name;
        parameter::norvane_prop_t type;
        size_t offset; // from the first property
    };

    std::vector<Column> columns__;
    std::map<std::string, long, std::less<>> byName__;
    size_t propertyBytes__;
    size_t alignment__;
    size_t propertiesStart__;
};

} // namespace database
} // namespace norvane

#endif
