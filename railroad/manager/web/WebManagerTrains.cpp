#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// No train is offered for a block yet: the block is shown without
// candidates.
std::pair<int, int> WebManager::appendTrainsToBlock__(IWebObject* block, Json::Value& root, int viewResult, int address,
                                                      int protocol)
{
    (void)block;
    (void)root;
    (void)viewResult;
    (void)address;
    (void)protocol;
    return std::pair<int, int>(0, 0);
}

} // namespace railroadcontrol
} // namespace norvane
