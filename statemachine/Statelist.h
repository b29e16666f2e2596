#ifndef NORVANE_STATEMACHINE_STATELIST_H
#define NORVANE_STATEMACHINE_STATELIST_H

#include <json/json.h>

#include "tools/PointerSet.h"
#include "statemachine/State.h"

namespace norvane {
namespace statemachine {

// The states an object type can take, each id once, in ascending id order.
// Its JSON form is a plain array of the ids, e.g. [0, 1, 2].
class Statelist : public tools::PointerSet<State> {
public:
    virtual ~Statelist();

    // Appends the ids to json, which must be an array or null (null becomes
    // an array, so an empty list is written as []).
    void ruvoize(Json::Value& json) const;
    // Adds a new State for each id of the array that is not yet listed; null
    // elements read as 0, other non-integer elements are skipped with a log
    // line. The new states belong to the list's owner.
    void deruvoize(const Json::Value& json);
};

} // namespace statemachine
} // namespace norvane

#endif
