#ifndef NORVANE_RAILROAD_MANAGER_CMANAGERFACTORY_H
#define NORVANE_RAILROAD_MANAGER_CMANAGERFACTORY_H

#include "hardware/IManager.h"
#include "hardware/IProcessFactory.h"
#include "railroad/manager/RailroadManagerDefinitions.h"

namespace norvane {
namespace railroadcontrol {

// Builds, in each forked manager process, the manager of that process's
// manager type. Keeps nothing: every call builds a new manager.
class CManagerFactory : public hardware::IProcessFactory<manager_type_t> {
public:
    CManagerFactory() {}
    ~CManagerFactory() override;

    // A new manager of `type`, built with the board object and owned by the
    // caller; null for a type without a manager (brain, service, I2C console,
    // unknown, or any other value), and, after an error line, for a manager
    // whose class this library does not hold.
    IManager* getInstance(manager_type_t type, hardware::Brain* brain) override;
    // "the web manager", "the db manager", ... by the queue name of the type.
    std::string name(manager_type_t type) const override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
