#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSET_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSET_H

#include <vector>

#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/Parameterisable.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ItemSetForm;

// A digital item set as its form makes it: a number parameter for each name
// of the form, in the form's order, each at its default. A set loses no
// parameter, so as long as it has no more than these it has just these.
class ItemSet final : public parameter::Parameterisable {
public:
    ItemSet(const ItemSetForm& form, const std::vector<parameter::SharedName>& names);
    // A set whose first values `fill(values)` sets or requests before the
    // set holds its parameters: `values` then holds the "value" of each
    // parameter in the order of the names. The set follows no single change
    // but takes in at once which are requested and which undeployed, ending
    // as a set whose values were changed after it was made.
    template <typename Fill>
    ItemSet(const ItemSetForm& form, const std::vector<parameter::SharedName>& names, std::vector<parameter::IProp*>& values,
            Fill fill);

    const ItemSetForm& form() const { return form__; }
    // The parameters made with the set, in their order.
    const std::vector<parameter::IPar*>& parameters() const { return made__; }

private:
    static std::vector<parameter::IPar*> madeFor__(const std::vector<parameter::SharedName>& names);
    void valuesOf__(std::vector<parameter::IProp*>& values) const;
    void hold__();

    const ItemSetForm& form__;
    std::vector<parameter::IPar*> made__;
};

template <typename Fill>
ItemSet::ItemSet(const ItemSetForm& form, const std::vector<parameter::SharedName>& names,
                 std::vector<parameter::IProp*>& values, Fill fill)
    : form__(form), made__(madeFor__(names))
{
    valuesOf__(values);
    try {
        fill(values);
    } catch (...) {
        // Held, so that they go with the set.
        hold__();
        throw;
    }
    hold__();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
