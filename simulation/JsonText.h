#ifndef NORVANE_SIMULATION_JSONTEXT_H
#define NORVANE_SIMULATION_JSONTEXT_H

#include <json/json.h>

#include <string>

namespace norvane {
namespace simulation {

// The description files of the simulation (device chains, layouts): read
// whole and parsed, never throwing.
class JsonText {
public:
    // False when the file cannot be read.
    static bool read(const std::string& path, std::string& text);
    // False with the reader's complaint in `errors` for a text that is no
    // JSON or nests too deep.
    static bool parse(const std::string& json, Json::Value& root, std::string& errors);
};

} // namespace simulation
} // namespace norvane

#endif
