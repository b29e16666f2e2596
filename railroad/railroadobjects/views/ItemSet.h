#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSET_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSET_H

#include <vector>

#include "parameter/IPar.h"
#include "parameter/Parameterisable.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ItemSetForm;

// A digital item set as its form makes it: a number parameter for each name
// of the form, in the form's order, each at its default. A set loses no
// parameter, so as long as it has no more than these it has just these.
class ItemSet final : public parameter::Parameterisable {
public:
    ItemSet(const ItemSetForm& form, const std::vector<const char*>& names);

    const ItemSetForm& form() const { return form__; }
    // The parameters made with the set, in their order.
    const std::vector<parameter::IPar*>& parameters() const { return made__; }

private:
    const ItemSetForm& form__;
    std::vector<parameter::IPar*> made__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
