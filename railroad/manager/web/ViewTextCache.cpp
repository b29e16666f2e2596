/*
 * Keeps written texts by object address and serves them again while the object's revision is
 * unchanged. A round goes from startRound() through find() and, on a miss, keep(), to endRound(),
 * which drops entries without the current round's number.
 */
#include "railroad/manager/web/ViewTextCache.h"

#include <utility>

namespace norvane {
namespace railroadcontrol {

ViewTextCache::ViewTextCache() : kept__(), round__(0), settings__(0), length__(0) {}

void ViewTextCache::startRound(long settings)
{
    if (settings != settings__) {
        clear();
        settings__ = settings;
    }
    ++round__;
}

void ViewTextCache::endRound()
{
    for (auto kept = kept__.begin(); kept != kept__.end();) {
        if (kept->second.round == round__) {
            ++kept;
            continue;
        }
        length__ -= kept->second.text.size();
        kept = kept__.erase(kept);
    }
}

const ViewTextCache::kept_view_t* ViewTextCache::find(IWebObject* obj)
{
    auto kept = kept__.find(obj);
    if (kept == kept__.end() || kept->second.revision != obj->revision()) {
        return nullptr;
    }
    // Without this mark endRound() would drop a text that was just used.
    kept->second.round = round__;
    return &kept->second;
}

void ViewTextCache::keep(IWebObject* obj, int type, IWebObject* catalogue, std::string text)
{
    kept_view_t& kept = kept__[obj];
    // Adding first keeps the unsigned total from passing below zero; a new entry subtracts 0.
    // Replacing 30 bytes by 50 turns a total of 100 into 120. Both sizes must be read before the
    // text is moved.
    length__ += text.size();
    length__ -= kept.text.size();
    kept = kept_view_t{type, catalogue, std::move(text), obj->revision(), round__};
}

void ViewTextCache::clear()
{
    kept__.clear();
    length__ = 0;
}

} // namespace railroadcontrol
} // namespace norvane
