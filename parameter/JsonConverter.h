#ifndef NORVANE_PARAMETER_JSONCONVERTER_H
#define NORVANE_PARAMETER_JSONCONVERTER_H

#include <json/json.h>

#include <climits>
#include <cstring>

#include "parameter/IProp.h"

namespace norvane {
namespace parameter {

// The JSON library's value conversions (asInt, asDouble, asBool, asCString)
// without their exceptions: JSON from browsers, queues and the database may
// hold any type, and a value that cannot be read must be skipped, not end
// the process. Each reader gives false where the library would throw.
class JsonConverter {
public:
    static bool toInt(const Json::Value& value, int& out)
    {
        switch (value.type()) {
        case Json::nullValue:
        case Json::booleanValue:
            out = value.asInt();
            return true;
        // Read once at full width and measured here: asInt would measure
        // it again, and a form is mostly numbers.
        case Json::intValue: {
            Json::Int64 number = value.asInt64();
            if (number < INT_MIN || number > INT_MAX) {
                return false;
            }
            out = static_cast<int>(number);
            return true;
        }
        case Json::uintValue: {
            Json::UInt64 number = value.asUInt64();
            if (number > static_cast<Json::UInt64>(INT_MAX)) {
                return false;
            }
            out = static_cast<int>(number);
            return true;
        }
        case Json::realValue: {
            double real = value.asDouble();
            if (!(real >= static_cast<double>(INT_MIN) && real <= static_cast<double>(INT_MAX))) {
                return false;
            }
            out = static_cast<int>(real);
            return true;
        }
        default:
            return false;
        }
    }

    static bool toDouble(const Json::Value& value, double& out)
    {
        if (!isScalarNumber__(value)) {
            return false;
        }
        out = value.asDouble();
        return true;
    }

    static bool toBool(const Json::Value& value, bool& out)
    {
        if (!isScalarNumber__(value)) {
            return false;
        }
        out = value.asBool();
        return true;
    }

    static bool toText(const Json::Value& value, const char*& out)
    {
        if (!value.isString()) {
            return false;
        }
        out = value.asCString();
        return true;
    }

    // The property type that holds a JSON value of this type; UNKNOWN for
    // null, arrays and objects.
    static norvane_prop_t propTypeOf(const Json::Value& value)
    {
        switch (value.type()) {
        case Json::intValue:
        case Json::uintValue:
            return NORVANE_PROP_TYPE_INTEGER;
        case Json::realValue:
            return NORVANE_PROP_TYPE_DOUBLE;
        case Json::stringValue:
            return NORVANE_PROP_TYPE_STRING;
        case Json::booleanValue:
            return NORVANE_PROP_TYPE_BOOL;
        default:
            return NORVANE_PROP_TYPE_UNKNOWN;
        }
    }

    // The member `key` of an object without creating it; null when the value
    // is no object or has no such member.
    static const Json::Value* member(const Json::Value& object, const char* key)
    {
        return object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    }

    // The JSON type's name for log lines.
    static const char* typeName(const Json::Value& value)
    {
        switch (value.type()) {
        case Json::nullValue:
            return "null";
        case Json::intValue:
        case Json::uintValue:
            return "integer";
        case Json::realValue:
            return "real";
        case Json::stringValue:
            return "string";
        case Json::booleanValue:
            return "bool";
        case Json::arrayValue:
            return "array";
        case Json::objectValue:
            return "object";
        }
        return "unknown";
    }

private:
    // null, bool and numbers: what asDouble and asBool read without throwing.
    static bool isScalarNumber__(const Json::Value& value)
    {
        switch (value.type()) {
        case Json::nullValue:
        case Json::booleanValue:
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return true;
        default:
            return false;
        }
    }
};

} // namespace parameter
} // namespace norvane

#endif
