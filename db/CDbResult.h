#ifndef NORVANE_DB_CDBRESULT_H
#define NORVANE_DB_CDBRESULT_H

#include "db/CDataset.h"
#include "parameter/TObjectContainer.h"

namespace norvane {
namespace database {

// Several result sets, each row held by value.
class CDbResult {
public:
    CDbResult();
    virtual ~CDbResult();

    parameter::TObjectContainer<CDataset> resultsets;
};

} // namespace database
} // namespace norvane

#endif
