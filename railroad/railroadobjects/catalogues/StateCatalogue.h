#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_STATECATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_STATECATALOGUE_H

#include <memory>
#include <vector>

#include "railroad/railroadobjects/catalogues/RoCatalogue.h"
#include "statemachine/Statemachine.h"

namespace norvane {
namespace railroadcontrol {

// The states each subtype of an item kind can take (turnouts, signals,
// accessories), ordered by state id, each id once. Its states stay valid for
// the catalogue's life, also when an entry is refilled: the items' state
// lists refer to them.
class StateCatalogue : public RoCatalogue<int, statemachine::Statemachine> {
public:
    explicit StateCatalogue(catalogue_types_t type);
    ~StateCatalogue() override;

    // One row: columns "type" (the subtype) and "state".
    int readFromDataset(database::CDataset* dataSet) override;
    // The catalogue JSON with "values" per subtype.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // Replaces every entry by the JSON's; elements of one key merge.
    int deruvoize(Json::Value& root) override;

    using RoCatalogue::view;
    // Appends the state ids of the subtype `key` to `root`; leaves `root`
    // untouched for a subtype without entry.
    void view(Json::Value& root, int key, parameter::view_type_t type);
    // Whether the subtype `key` has the state `id`; true for a subtype
    // without entry, whose states are not known.
    bool admits(int key, int id);

private:
    // Adds the state to the entry unless the entry has it already.
    void addState__(statemachine::Statemachine* entry, int id);

    std::vector<std::unique_ptr<statemachine::State>> states__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
