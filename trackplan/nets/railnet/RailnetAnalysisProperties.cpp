/*
 * Keeps the used contact points in a set of pointers, so repeated visits to one point count once,
 * while the analysed flag is set separately and stays set.
 */
#include "trackplan/nets/railnet/RailnetAnalysisProperties.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

RailnetAnalysisProperties::RailnetAnalysisProperties() : analysed__(false), usedContactPoints_() {}

RailnetAnalysisProperties::~RailnetAnalysisProperties() {}

bool RailnetAnalysisProperties::visit(ContactPoint* p)
{
    return usedContactPoints_.insert(p).second;
}

bool RailnetAnalysisProperties::visit(ContactPoint* pIn, ContactPoint* pOut)
{
    // One call marks one point at most: with a and b both new, the first call marks a, the second
    // b, and the third returns false.
    if (visit(pIn)) {
        return true;
    }
    return visit(pOut);
}

int RailnetAnalysisProperties::visits() const
{
    return static_cast<int>(usedContactPoints_.size());
}

void RailnetAnalysisProperties::analyse()
{
    analysed__ = true;
}

bool RailnetAnalysisProperties::analysed() const
{
    return analysed__;
}

bool RailnetAnalysisProperties::isUsed_(ContactPoint* p) const
{
    return usedContactPoints_.count(p) > 0;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
