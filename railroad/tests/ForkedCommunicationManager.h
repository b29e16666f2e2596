#ifndef NORVANE_RAILROAD_TESTS_FORKEDCOMMUNICATIONMANAGER_H
#define NORVANE_RAILROAD_TESTS_FORKEDCOMMUNICATIONMANAGER_H

#include <signal.h>

#include <memory>
#include <string>

#include "railroad/tests/CommunicationParts.h"
#include "testsupport/Child.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

inline volatile sig_atomic_t communicationManagerStopRequested = 0;

inline void requestCommunicationManagerStop(int)
{
    communicationManagerStopRequested = 1;
}

// The communication manager in a child: it forwards until it is told to end.
inline std::unique_ptr<testsupport::Child> startCommunicationManager(hardware::Brain* brain)
{
    return std::unique_ptr<testsupport::Child>(new testsupport::Child([brain](const testsupport::Child::Link&) {
        struct sigaction action = {};
        action.sa_handler = requestCommunicationManagerStop;
        sigaction(SIGTERM, &action, nullptr);
        TurnedCommunicationManager manager(brain);
        while (communicationManagerStopRequested == 0) {
            manager.turn();
        }
        return std::string();
    }));
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
