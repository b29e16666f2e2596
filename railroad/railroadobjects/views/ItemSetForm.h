#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSETFORM_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ITEMSETFORM_H

#include <json/json.h>

#include <cstddef>
#include <vector>

#include "parameter/IProp.h"
#include "parameter/Parameterisable.h"
#include "railroad/railroadobjects/views/ItemSet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The full inter-manager form of digital item sets that all have the same
// parameters. The object of one set is a copy of an object prepared once
// with every name as its key, its values then filled in key order: writing
// a set searches, compares and copies no key. Reading walks the members of
// a set's object beside the names in the same order, so it hashes and
// looks up no name either.
class ItemSetForm {
public:
    // The names of a set's parameters in their order. The prepared keys
    // point at the names, which must therefore live as long as the
    // program (string literals).
    explicit ItemSetForm(const std::vector<const char*>& names);

    // The position of a name in the list; the length of the list for another name.
    size_t position(const char* name) const;
    // A new set with a number parameter for each name, at its default; the caller owns it.
    ItemSet* newSet() const;
    // A new set whose values `fill(values)` sets or requests first (see
    // ItemSet); the caller owns it.
    template <typename Fill>
    ItemSet* newSet(std::vector<parameter::IProp*>& values, Fill fill) const
    {
        return new ItemSet(*this, sharedNames__, values, fill);
    }
    // The values of the parameters of `set` in the order of the names;
    // false when the set does not have just these parameters, each with a
    // value. The parameters of a set this form made are known without
    // asking each for its name.
    bool valuesOf(parameter::Parameterisable& set, std::vector<parameter::IProp*>& values) const;
    // Appends to `objects` the object with each value under its name.
    void append(const std::vector<parameter::IProp*>& values, Json::Value& objects) const;
    // Requests each member of `object` that is a whole number of the value
    // it names, as asking the set for each value by name would: a name ends
    // at its first NUL, and other members are left out.
    void request(const Json::Value& object, const std::vector<parameter::IProp*>& values) const;

private:
    const std::vector<const char*> names__;
    // The same names shared once: each new set names its parameters without
    // looking a name up.
    const std::vector<parameter::SharedName> sharedNames__;
    Json::Value prepared__;
    // For each member of the prepared object in key order, the position of its name.
    std::vector<size_t> nameOfMember__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
