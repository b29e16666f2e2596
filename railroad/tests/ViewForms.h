#ifndef NORVANE_RAILROAD_TESTS_VIEWFORMS_H
#define NORVANE_RAILROAD_TESTS_VIEWFORMS_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "railroad/manager/IWebObject.h"
#include "testsupport/ParsedJson.h"

namespace norvane {
namespace railroadcontrol {
namespace viewforms {

// The web form a view writes into an empty root.
inline Json::Value formOf(IWebObject& view, parameter::view_type_t type, IWebObject* catalogue = nullptr)
{
    Json::Value root;
    view.view(root, type, catalogue);
    return root;
}

// Compares a form with the JSON text of the expected one, showing both when they differ.
inline void expectForm(const Json::Value& actual, const std::string& expected)
{
    Json::Value wanted = testsupport::parsedJson(expected);
    EXPECT_EQ(actual, wanted) << "written:\n" << actual.toStyledString() << "expected:\n" << wanted.toStyledString();
}

// A browser request with the given "parameter" members (JSON text).
inline Json::Value request(const std::string& parameters, const char* rootType = nullptr)
{
    Json::Value root;
    root["parameter"] = testsupport::parsedJson(parameters);
    if (rootType != nullptr) {
        root["type"] = rootType;
    }
    return root;
}

} // namespace viewforms
} // namespace railroadcontrol
} // namespace norvane

#endif
