/*
 * Reads a text file whole into memory and turns JSON text into a value tree, reporting failures as
 * a false return so that callers need no exception handling of their own.
 */
#include "simulation/JsonText.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace norvane {
namespace simulation {

bool JsonText::read(const std::string& path, std::string& text)
{
    std::ifstream file(path);
    // Leaves `text` as the caller passed it when the file does not open.
    if (!file) {
        return false;
    }
    std::stringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

bool JsonText::parse(const std::string& json, Json::Value& root, std::string& errors)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(json.data(), json.data() + json.size(), &root, &errors);
    } catch (const Json::Exception& tooDeep) {
        // The reader throws where the nesting passes its limit.
        errors = tooDeep.what();
        return false;
    }
}

} // namespace simulation
} // namespace norvane
