#ifndef NORVANE_TESTSUPPORT_PARSEDJSON_H
#define NORVANE_TESTSUPPORT_PARSEDJSON_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

namespace norvane {
namespace testsupport {

// The JSON value of a text a test writes; a text that is no JSON fails the test.
inline Json::Value parsedJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text << ": " << errors;
    return value;
}

} // namespace testsupport
} // namespace norvane

#endif
