#ifndef NORVANE_PARAMETER_PASSWORDFIELD_H
#define NORVANE_PARAMETER_PASSWORDFIELD_H

#include <json/json.h>

#include <string>

#include "parameter/JsonConverter.h"

namespace norvane {
namespace parameter {

// A web-form field whose setup marks it as a password never carries the
// value to the browser: its entries are written as empty texts. The value
// is only ever taken in from the browser.
class PasswordField {
public:
    static bool isMarked(const Json::Value& entry)
    {
        const Json::Value* setup = JsonConverter::member(entry, "setup");
        if (setup == nullptr) {
            return false;
        }
        const Json::Value* password = JsonConverter::member(*setup, "password");
        return password != nullptr && password->isBool() && password->asBool();
    }

    // Empties every value the entry already holds; the setup stays.
    static void blank(Json::Value& entry)
    {
        if (!entry.isObject()) {
            return;
        }
        for (Json::Value::iterator it = entry.begin(); it != entry.end(); ++it) {
            const char* end = nullptr;
            const char* key = it.memberName(&end);
            if (std::string(key, end) != "setup") {
                *it = Json::Value("");
            }
        }
    }
};

} // namespace parameter
} // namespace norvane

#endif
