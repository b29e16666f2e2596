/*
 * Owns the plug dialogs by value in a hash map, so find hands out pointers into the table itself.
 */
#include "railroad/viewer/PlugViewerTable.h"

#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

void PlugViewerTable::add(PlugView* plug, interfaces::CWebsocket* websocket,
                          TRuvoObjectStorage<IWebObject*>* objectstorage)
{
    if (plug != nullptr) {
        viewers__[plug->getID()] = PlugViewer(plug, websocket, objectstorage);
    }
}

PlugViewer* PlugViewerTable::find(int plugId)
{
    auto found = viewers__.find(plugId);
    // The pointer survives later add calls, even a rehash, but dangles once remove erases this id.
    return found != viewers__.end() ? &found->second : nullptr;
}

void PlugViewerTable::remove(int plugId)
{
    viewers__.erase(plugId);
}

size_t PlugViewerTable::size() const
{
    return viewers__.size();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
