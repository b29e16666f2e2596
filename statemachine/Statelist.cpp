/*
 * Writes the listed ids to a JSON array and reads such an array back, merging it into what is
 * already listed.
 */
#include "statemachine/Statelist.h"

#include "tools/CLogger.h"

using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace statemachine {

Statelist::~Statelist() {}

void Statelist::ruvoize(Json::Value& json) const
{
    if (json.isNull()) {
        json = Json::Value(Json::arrayValue);
    }
    if (!json.isArray()) {
        CLogger::getInstance()->error("State list: JSON target is not an array", LOG_LEVEL_BASIC, __FILE__,
                                      __LINE__, __func__);
        return;
    }
    for (const State* state : *this) {
        json.append(state->asInt());
    }
}

void Statelist::deruvoize(const Json::Value& json)
{
    // Null counts as an empty list and, unlike other values that are not arrays, is not logged.
    if (json.isNull()) {
        return;
    }
    if (!json.isArray()) {
        CLogger::getInstance()->error("State list: JSON is not an array", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __func__);
        return;
    }
    for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
        const Json::Value& element = json[i];
        // A null element keeps this 0, so [null, 4] adds the ids 0 and 4.
        int id = 0;
        if (element.isInt()) {
            id = element.asInt();
        } else if (!element.isNull()) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                          "State list: element %u is not an integer state id, skipped", i);
            continue;
        }
        // The set compares states, not addresses, so a probe on the stack finds a listed id.
        // Allocating first would leak the new state whenever its id is already there, as for the
        // second 2 in [2, 2, 5].
        State probe(id);
        if (find(&probe) == end()) {
            insert(new State(id));
        }
    }
}

} // namespace statemachine
} // namespace norvane
