#ifndef NORVANE_TESTSUPPORT_FUZZINPUT_H
#define NORVANE_TESTSUPPORT_FUZZINPUT_H

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "tools/CLogger.h"

namespace norvane {
namespace testsupport {

// Fuzz targets feed millions of inputs: the log lines they cause would only
// slow them down.
inline void quietLogger()
{
    static bool quiet = [] {
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
        return true;
    }();
    (void)quiet;
}

// The fuzz input read as a JSON document; false when it is none.
inline bool fuzzJson(const uint8_t* data, size_t size, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* text = reinterpret_cast<const char*>(data);
    try {
        return reader->parse(text, text + size, &root, nullptr);
    } catch (const std::exception&) {
        // Nesting deeper than the reader's stack limit.
        return false;
    }
}

// The fuzz input read as one JSON document, or, when it is an array, as its
// first `most` elements one after the other; false when it is no JSON.
inline bool fuzzJsonList(const uint8_t* data, size_t size, Json::ArrayIndex most, std::vector<Json::Value>& documents)
{
    Json::Value root;
    if (!fuzzJson(data, size, root)) {
        return false;
    }
    if (!root.isArray()) {
        documents.push_back(root);
        return true;
    }
    for (Json::ArrayIndex i = 0; i < root.size() && i < most; ++i) {
        documents.push_back(root[i]);
    }
    return true;
}

} // namespace testsupport
} // namespace norvane

#endif
