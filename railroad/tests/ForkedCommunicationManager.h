#ifndef NORVANE_RAILROAD_TESTS_FORKEDCOMMUNICATIONMANAGER_H
#define NORVANE_RAILROAD_TESTS_FORKEDCOMMUNICATIONMANAGER_H

#include <memory>
#include <string>

#include "hardware/StopRequest.h"
#include "railroad/tests/CommunicationParts.h"
#include "testsupport/Child.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The communication manager in a child, in its own loop: it forwards until
// it is told to end.
inline std::unique_ptr<testsupport::Child> startCommunicationManager(hardware::Brain* brain)
{
    return std::unique_ptr<testsupport::Child>(new testsupport::Child([brain](const testsupport::Child::Link&) {
        hardware::StopRequest::install();
        CommunicationManager manager(brain);
        manager.run();
        return std::string();
    }));
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
