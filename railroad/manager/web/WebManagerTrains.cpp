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

// The train's members of a request, its placement on a block and the trains
// of a locomotive are not handled yet: a placement is accepted as it is.
void WebManager::unviewTrainMembers__(Json::Value& request, IWebObject* train)
{
    (void)request;
    (void)train;
}

bool WebManager::checkTrainPlaceOnBlockByUser__(IWebObject* train)
{
    (void)train;
    return true;
}

std::vector<IWebObject*> WebManager::connectLocsAndTrains__(IWebObject* locomotive)
{
    (void)locomotive;
    return std::vector<IWebObject*>();
}

} // namespace railroadcontrol
} // namespace norvane
