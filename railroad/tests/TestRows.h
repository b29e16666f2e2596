/*
 * Builds dataset rows by hand and checks that an object's JSON form carries them. The column
 * helpers turn each value into text, and row() makes a typed property from it. expectCarriesRow()
 * then reads the row back and compares by property type.
 */
#ifndef NORVANE_RAILROAD_TESTS_TESTROWS_H
#define NORVANE_RAILROAD_TESTS_TESTROWS_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "db/CDataset.h"
#include "parameter/PropertyFactory.h"

namespace norvane {
namespace railroadcontrol {
namespace testrows {

// One column of a row made by hand, its value as text.
struct Column {
    // Only the pointer is kept, so the name must outlive the column; a string literal does.
    const char* name;
    parameter::norvane_prop_t type;
    std::string value;
};

inline Column integer(const char* name, int value)
{
    return Column{name, parameter::NORVANE_PROP_TYPE_INTEGER, std::to_string(value)};
}

// std::to_string writes six decimals: 1.5 becomes "1.500000", and 0.1234567 is rounded to
// "0.123457".
inline Column real(const char* name, double value)
{
    return Column{name, parameter::NORVANE_PROP_TYPE_DOUBLE, std::to_string(value)};
}

inline Column text(const char* name, const char* value)
{
    return Column{name, parameter::NORVANE_PROP_TYPE_STRING, value};
}

inline std::unique_ptr<database::CDataset> row(std::initializer_list<Column> columns)
{
    std::unique_ptr<database::CDataset> made(new database::CDataset());
    for (const Column& column : columns) {
        parameter::IProp* property = parameter::PropertyFactory::getInstance(column.name, column.type);
        property->set(column.value.c_str());
        made->add(property);
    }
    return made;
}

// An object's inter-manager form carries every column of its row with the
// row's value.
inline void expectCarriesRow(const Json::Value& content, database::CDataset& row)
{
    for (parameter::IProp* column : row.elements) {
        const std::string name = column->name();
        // id and type lie at the top level of the form, other columns under "parameter". As
        // content is const, a missing key yields null and adds nothing.
        const Json::Value& carried =
            name == "id" || name == "type" ? content[name] : content["parameter"][name]["value"];
        // Ends this function at the first missing column; the calling test goes on.
        ASSERT_FALSE(carried.isNull()) << name;
        switch (column->propType()) {
        case parameter::NORVANE_PROP_TYPE_STRING:
            EXPECT_EQ(carried.asString(), column->asChar()) << name;
            break;
        case parameter::NORVANE_PROP_TYPE_DOUBLE:
            EXPECT_DOUBLE_EQ(carried.asDouble(), column->asDouble()) << name;
            break;
        // Any other type is compared as an integer.
        default:
            EXPECT_EQ(carried.asInt(), column->asInt()) << name;
            break;
        }
    }
}

} // namespace testrows
} // namespace railroadcontrol
} // namespace norvane

#endif
