/*
 * Makes the number parameters of a digital item set in one batch and hands them to the set as a
 * second step. Between the two steps only made__ knows them, which leaves room to fill in values
 * before the set takes them over.
 */
#include "railroad/railroadobjects/views/ItemSet.h"

#include "parameter/ParameterFactory.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;

ItemSet::ItemSet(const ItemSetForm& form, const std::vector<parameter::SharedName>& names)
    : form__(form), made__(madeFor__(names))
{
    hold__();
}

std::vector<IPar*> ItemSet::madeFor__(const std::vector<parameter::SharedName>& names)
{
    // One slot for each name, null until getInstances fills it.
    std::vector<IPar*> made(names.size(), nullptr);
    parameter::ParameterFactory::getInstances(names.data(), names.size(), parameter::NORVANE_PAR_NUMBER,
                                              parameter::NORVANE_PAR_VISIBILITY_VISIBLE, made.data());
    return made;
}

void ItemSet::valuesOf__(std::vector<IProp*>& values) const
{
    values.clear();
    for (IPar* par : made__) {
        values.push_back(par->getValueP());
    }
}

void ItemSet::hold__()
{
    parameter_.reserve(made__.size());
    parameter_.add(made__.data(), made__.size());
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
