/*
 * Turns a JSON value into compact text, using one writer for all calls.
 */
#include "railroad/manager/web/CompactJson.h"

#include <memory>
#include <sstream>

namespace norvane {
namespace railroadcontrol {

std::string CompactJson::write(const Json::Value& root)
{
    // Built on the first call and kept until the process ends, so later calls skip the builder's
    // set-up.
    static const std::unique_ptr<Json::StreamWriter> writer([] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return builder.newStreamWriter();
    }());
    std::ostringstream text;
    writer->write(root, &text);
    return text.str();
}

} // namespace railroadcontrol
} // namespace norvane
