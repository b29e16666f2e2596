#include <memory>

#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::PlugView;

void BaseManager::finishAtStop_(uint64_t deadlineUs)
{
    // The web manager has ended before: what it handed over is ahead of the mark.
    stopping__ = true;
    handleUpToStopMark_(deadlineUs);
    flushOutbox_(deadlineUs);
}

int BaseManager::interpreter()
{
    if (!stopping__) {
        return RailroadManager<IBaseObject*>::interpreter();
    }
    interpretAtStop__();
    return 0;
}

// The devices stay as they are: a drive or a switching sent now would
// outlive the manager that could take it back.
void BaseManager::interpretAtStop__()
{
    std::unique_ptr<ICommand> cmd(rxMsg_->cmd());
    switch (cmd->type()) {
    case CMD_TYPE_SET: {
        // Nothing is made now: what the database manager created it holds already.
        change_container_t changes = objectstorage.updateModel(cmd.get(), false);
        for (IBaseObject* obj : changes[TRuvoObjectStorage<IBaseObject*>::CHANGE_CONTAINER_TYPE_UPDATE]) {
            PlugView* plug = dynamic_cast<PlugView*>(obj);
            if (plug == nullptr) {
                continue;
            }
            plug->acceptAndDeploySpecialSettings();
            plug->acceptChange();
            if (plug->undeployed()) {
                sendUpdate__(plug, RUVOIZE_UPDATE);
                plug->deployChange();
            }
        }
        break;
    }
    case CMD_TYPE_NEW:
        processNewRequest_(rxMsg_);
        break;
    case CMD_TYPE_REMOVE:
        // The own copy stays: letting go of a plug or a train talks to the bricks.
        if (holds_(cmd.get())) {
            passRemoveOn_(cmd.get(), rxMsg_->sender());
        }
        break;
    default:
        break;
    }
}

} // namespace railroadcontrol
} // namespace norvane
