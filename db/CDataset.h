#ifndef NORVANE_DB_CDATASET_H
#define NORVANE_DB_CDATASET_H

#include "parameter/IProp.h"
#include "parameter/TObjectContainer.h"

namespace norvane {
namespace database {

// One result row: a property per column, named after the column, in column
// order. The row owns its properties; a copy has properties of its own.
class CDataset : public parameter::TObjectContainer<parameter::IProp*> {
public:
    CDataset();
    CDataset(const CDataset& other);
    CDataset& operator=(const CDataset& other);
    ~CDataset() override;

private:
    void copyFrom__(const CDataset& other);
    void deleteProperties__();
};

} // namespace database
} // namespace norvane

#endif
