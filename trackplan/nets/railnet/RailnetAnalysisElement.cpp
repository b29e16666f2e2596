/*
 * Compares the contact points marked in the base class with those of the element's geometry, so a
 * walk can tell whether an element has an exit left and which one comes first.
 */
#include "trackplan/nets/railnet/RailnetAnalysisElement.h"

#include "tools/CLogger.h"
#include "trackplan/elements/Element.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

RailnetAnalysisElement::RailnetAnalysisElement(Element* element)
    : RailnetAnalysisProperties(), blockId(-1), sensorBlockId(-1), element__(element)
{
}

RailnetAnalysisElement::~RailnetAnalysisElement() {}

Element* RailnetAnalysisElement::element() const
{
    if (element__ == nullptr) {
        LOGGER("Element = nullptr", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    return element__;
}

bool RailnetAnalysisElement::done() const
{
    // Without geometry there is nothing left to pass, in line with the null from
    // getUnusedContactPoint().
    if (element__ == nullptr || element__->geoModel() == nullptr) {
        return true;
    }
    // Only the counts are compared, so visit() must be given contact points of this geometry
    // alone; with two points, the second distinct visit completes the element.
    return visits() == static_cast<int>(element__->geoModel()->contactPoints().size());
}

ContactPoint* RailnetAnalysisElement::getUnusedContactPoint() const
{
    if (element__ == nullptr) {
        LOGGER("Element not set!", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return nullptr;
    }
    if (element__->geoModel() == nullptr) {
        return nullptr;
    }
    for (ContactPoint* cp : element__->geoModel()->contactPoints()) {
        if (!isUsed_(cp)) {
            return cp;
        }
    }
    return nullptr;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
