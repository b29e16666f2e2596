#ifndef NORVANE_DB_CDATASET_H
#define NORVANE_DB_CDATASET_H

#include <memory>

#include "db/CResultColumns.h"
#include "parameter/IProp.h"
#include "parameter/TObjectContainer.h"

namespace norvane {
namespace database {

// One result row: a property per column, named after the column, in column
// order. The row owns its properties; a copy has properties of its own.
//
// A row made for the columns of a result keeps its column properties in one
// block and finds them by name through the columns, which its result's rows
// share: a result of many rows costs a few allocations per row, not one per
// cell. Such a property lives as long as the row, even when taken out of it.
class CDataset : public parameter::TObjectContainer<parameter::IProp*> {
public:
    CDataset();
    // A property per column, at its default value.
    explicit CDataset(std::shared_ptr<const CResultColumns> columns);
    CDataset(const CDataset& other);
    CDataset& operator=(const CDataset& other);
    ~CDataset() override;

protected:
    parameter::IProp* findNamed_(const char* name) override;
    void changing_() override;

private:
    void copyFrom__(const CDataset& other);
    void deleteProperties__();
    bool inBlock__(parameter::IProp* property) const;

    std::shared_ptr<const CResultColumns> columns__;
    // The column properties: their pointers, then the properties themselves.
    void* block__;
    // Whether the container's own name index is in use: without columns, and
    // from the first change of the row on.
    bool indexed__;
};

} // namespace database
} // namespace norvane

#endif
