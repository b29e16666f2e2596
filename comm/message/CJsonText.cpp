#include "comm/message/CJsonText.h"

#include <cstring>
#include <exception>

namespace norvane {
namespace railroadcontrol {

std::string CJsonText::compact(const Json::Value& root)
{
    Json::FastWriter writer;
    return writer.write(root);
}

bool CJsonText::parse(const char* text, Json::Value& root)
{
    if (text == nullptr) {
        return false;
    }
    Json::Reader reader;
    Json::Value parsed;
    try {
        if (!reader.parse(text, text + std::strlen(text), parsed, false)) {
            return false;
        }
    } catch (const std::exception&) {
        // The reader throws on nesting deeper than its stack limit.
        return false;
    }
    root.swap(parsed);
    return true;
}

bool CJsonText::integer(const Json::Value& value, long long& result)
{
    if (value.isInt64()) {
        result = value.asInt64();
        return true;
    }
    if (value.isUInt64()) {
        result = static_cast<long long>(value.asUInt64());
        return true;
    }
    return false;
}

} // namespace railroadcontrol
} // namespace norvane
