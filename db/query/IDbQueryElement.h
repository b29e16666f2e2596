#ifndef NORVANE_DB_QUERY_IDBQUERYELEMENT_H
#define NORVANE_DB_QUERY_IDBQUERYELEMENT_H

#include <string>
#include <vector>

namespace norvane {
namespace database {

// The clause an element is rendered for; only SELECT changes a rendering
// (field aliases).
enum db_query_element { SELECT = 0, FROM = 1, WHERE = 2, JOIN = 3, ON = 4, UNKNOWN = 5 };

// One piece of an SQL statement that renders its own text. Values never
// become part of the text: they render as "?" and are handed out in the order
// of their placeholders by bindValues.
class IDbQueryElement {
public:
    virtual ~IDbQueryElement() {}

    virtual std::string str(db_query_element e) const = 0;
    virtual bool empty() const = 0;
    // Appends the values that the text binds, in the order of its placeholders.
    virtual void bindValues(std::vector<std::string>& values) const { (void)values; }
    // True when every table, column and alias name is a plain identifier, so
    // that the rendered text cannot carry anything but the intended names.
    virtual bool namesValid() const = 0;

protected:
    IDbQueryElement() {}
};

} // namespace database
} // namespace norvane

#endif
