#ifndef NORVANE_RAILROAD_MANAGER_DATABASE_REMOVINGSTATEMENTS_H
#define NORVANE_RAILROAD_MANAGER_DATABASE_REMOVINGSTATEMENTS_H

#include <map>
#include <string>

namespace norvane {
namespace railroadcontrol {

// The stored procedure that removes the row of an object of each type, as
// the beginning of its call; the id follows as the one bound value.
class RemovingStatements {
public:
    // Object type -> the call up to its argument, e.g. "CALL removeTurnout(".
    static const std::map<int, std::string>& all();
    // The call with its placeholder, e.g. "CALL removeTurnout(?)"; the
    // empty text for a type whose rows are never removed.
    static std::string of(int type);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
