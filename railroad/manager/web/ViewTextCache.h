#ifndef NORVANE_RAILROAD_MANAGER_WEB_VIEWTEXTCACHE_H
#define NORVANE_RAILROAD_MANAGER_WEB_VIEWTEXTCACHE_H

#include <string>
#include <unordered_map>

#include "railroad/manager/IWebObject.h"

namespace norvane {
namespace railroadcontrol {

// The written full views of objects, each kept with the revision of the
// object it was written from, so that an initial state writes anew only the
// views of objects that changed since the last one. A revision is never
// drawn twice, so a new object at the address of a deleted one finds
// nothing kept.
//
// One round per initial state: what a round neither finds nor keeps is
// dropped at its end, so removed objects leave nothing behind.
class ViewTextCache {
public:
    struct kept_view_t {
        // The object's type number, read when it was written.
        int type;
        // The catalogue it was written with.
        IWebObject* catalogue;
        // Empty for a view that writes nothing.
        std::string text;
        unsigned long revision;
        // The last round that found or kept it.
        unsigned long round;
    };

    ViewTextCache();

    // Starts a round. `settings` stands for the settings the views read:
    // when it differs from the last round's, nothing kept is used.
    void startRound(long settings);
    void endRound();

    // What is kept for the object, or null when the object changed since or
    // nothing is kept for it.
    const kept_view_t* find(IWebObject* obj);
    // Keeps the text written just now from the object as it is.
    void keep(IWebObject* obj, int type, IWebObject* catalogue, std::string text);
    // Forgets every text: something the views read besides their objects
    // (a catalogue) changed.
    void clear();
    // The length of all texts kept.
    size_t length() const { return length__; }

private:
    std::unordered_map<IWebObject*, kept_view_t> kept__;
    unsigned long round__;
    long settings__;
    size_t length__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
