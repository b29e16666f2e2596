#include "trackplan/abstractelements/IBlockTracker.h"

#include "trackplan/abstractelements/Block.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

IBlockTracker::IBlockTracker() : holders__() {}

IBlockTracker::~IBlockTracker()
{
    // Each block erases itself from holders__ while it forgets this tracker.
    while (!holders__.empty()) {
        (*holders__.begin())->forgetTracker__(this);
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
