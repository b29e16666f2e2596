/*
 * Renders a list of elements as one clause and passes bindValues and namesValid on to them in list
 * order, so values come out in the order of their placeholders. T needs str, bindValues and
 * namesValid but no common base: CDbJoin and CDbCondition do not derive from IDbQueryElement.
 */
#ifndef NORVANE_DB_QUERY_TDBQUERYELEMENTCONTAINER_H
#define NORVANE_DB_QUERY_TDBQUERYELEMENTCONTAINER_H

#include <string>
#include <vector>

#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// A clause: a keyword (possibly empty) and a list of elements, each preceded
// by a blank and separated by the clause's separator.
template <class T>
class TDbQueryElementContainer : public IDbQueryElement {
public:
    TDbQueryElementContainer(const char* statement, const char* separator)
        : elements(), statement__(statement == nullptr ? "" : statement),
          separator__(separator == nullptr ? "" : separator)
    {
    }

    void add(T element) { elements.push_back(element); }

    bool empty() const override { return elements.empty(); }

    std::string str(db_query_element e) const override
    {
        // Without elements the keyword goes too, so no lone WHERE is left in a statement.
        if (elements.empty()) {
            return std::string();
        }
        std::string text = statement__;
        // Keyword "SET", separator "," and two elements give "SET t.a=?, t.b=?".
        for (size_t i = 0; i < elements.size(); ++i) {
            text += " " + elements[i].str(e);
            if (i + 1 < elements.size()) {
                text += separator__;
            }
        }
        return text;
    }

    void bindValues(std::vector<std::string>& values) const override
    {
        for (const T& element : elements) {
            element.bindValues(values);
        }
    }

    bool namesValid() const override
    {
        // An empty list counts as valid.
        for (const T& element : elements) {
            if (!element.namesValid()) {
                return false;
            }
        }
        return true;
    }

    std::vector<T> elements;

private:
    std::string statement__;
    std::string separator__;
};

} // namespace database
} // namespace norvane

#endif
