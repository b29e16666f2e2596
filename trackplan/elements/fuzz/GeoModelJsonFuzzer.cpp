// Feeds one JSON document from outside (a geometric-model row of the
// database, a message of another manager) to the geometry reader and writes
// the geometry back out. Whatever the document holds, the process goes on,
// and a written geometry reads back to the same geometry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <json/json.h>

#include "testsupport/FuzzInput.h"
#include "trackplan/elements/GeoModel.h"

using norvane::railroadcontrol::trackplan::GeoModel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    Json::Value document;
    if (!norvane::testsupport::fuzzJson(data, size, document)) {
        return 0;
    }
    GeoModel geometry;
    geometry.dejsonize(document);

    Json::Value written;
    geometry.jsonize(written);
    GeoModel again;
    again.dejsonize(written);
    Json::Value rewritten;
    again.jsonize(rewritten);
    if (rewritten != written) {
        std::fprintf(stderr, "GeoModelJsonFuzzer: a written geometry reads back to another geometry\n");
        std::abort();
    }
    return 0;
}
