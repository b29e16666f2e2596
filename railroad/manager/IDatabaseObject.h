#ifndef NORVANE_RAILROAD_MANAGER_IDATABASEOBJECT_H
#define NORVANE_RAILROAD_MANAGER_IDATABASEOBJECT_H

#include "db/CDataset.h"
#include "comm/IManagerObject.h"
#include "railroad/manager/NewObjectStatement.h"

namespace norvane {
namespace railroadcontrol {

// An object as the database manager sees it: filled from a row, created by a call.
class IDatabaseObject : public virtual IManagerObject {
public:
    ~IDatabaseObject() override {}

    virtual int readFromDataset(database::CDataset* dataSet) = 0;
    // The call of the stored procedure that creates the object's row.
    virtual NewObjectStatement buildNewObjectStatement() = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
