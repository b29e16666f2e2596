#ifndef NORVANE_RAILROAD_VIEWER_PLUGVIEWERTABLE_H
#define NORVANE_RAILROAD_VIEWER_PLUGVIEWERTABLE_H

#include <cstddef>
#include <unordered_map>

#include "railroad/viewer/PlugViewer.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The web manager's plug dialogs, one per plug in its store, by plug id.
// Ids come from browsers too, so looking one up never adds an entry: the
// table holds no more dialogs than the store holds plugs.
class PlugViewerTable {
public:
    // Keeps a fresh dialog for the plug under its id, replacing the former one.
    void add(PlugView* plug, interfaces::CWebsocket* websocket, TRuvoObjectStorage<IWebObject*>* objectstorage);
    // The dialog of the plug with that id; null when there is none.
    PlugViewer* find(int plugId);
    // Drops the dialog of a plug that left the store.
    void remove(int plugId);
    size_t size() const;

private:
    std::unordered_map<int, PlugViewer> viewers__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
