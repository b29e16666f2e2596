#include "railroad/manager/web/WebManager.h"

namespace norvane {
namespace railroadcontrol {

// Plugs and their items do not share names and states yet.
IWebObject* WebManager::syncObjNameWithPlugView__(IWebObject* obj, const Json::Value& request)
{
    (void)obj;
    (void)request;
    return nullptr;
}

void WebManager::checkAndActSameStateSelectedByUser__(IWebObject* obj, const Json::Value& request)
{
    (void)obj;
    (void)request;
}

void WebManager::syncStatePlugAndRelatedView__(IWebObject* plug)
{
    (void)plug;
}

} // namespace railroadcontrol
} // namespace norvane
