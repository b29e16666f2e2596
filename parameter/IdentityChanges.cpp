#include "parameter/IdentityChanges.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace norvane {
namespace parameter {

namespace {

std::mutex& guard()
{
    static std::mutex* made = new std::mutex();
    return *made;
}

// Never destroyed: containers of static lifetime stop listening at exit,
// after the statics of this file may be gone.
std::vector<IdentityChanges::Listener*>& listeners()
{
    static std::vector<IdentityChanges::Listener*>* made = new std::vector<IdentityChanges::Listener*>();
    return *made;
}

} // namespace

void IdentityChanges::listen(Listener* listener)
{
    std::lock_guard<std::mutex> lock(guard());
    listeners().push_back(listener);
}

void IdentityChanges::stopListening(Listener* listener)
{
    std::lock_guard<std::mutex> lock(guard());
    std::vector<Listener*>& all = listeners();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

void IdentityChanges::changed(IProp* value)
{
    std::lock_guard<std::mutex> lock(guard());
    for (Listener* listener : listeners()) {
        listener->identityChanged(value);
    }
}

} // namespace parameter
} // namespace norvane
