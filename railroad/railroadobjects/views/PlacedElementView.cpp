#include "railroad/railroadobjects/views/PlacedElementView.h"

#include <set>
#include <string>

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/views/BrowserValues.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// Members read by the view itself: the web type name and the connection
// menu with its item.
const std::set<std::string> OWN_MEMBERS = {"type",
                                           "itemID",
                                           "conPlugID",
                                           "conDigitalProtocol",
                                           "conDigitalAddress",
                                           "conDigitalSlot",
                                           "conDigitalSingleAddrDirect",
                                           "conSensorSlot"};

} // namespace

PlacedElementView::PlacedElementView(object_types_t type) : ConDigiExtension(type) {}

PlacedElementView::~PlacedElementView() = default;

void PlacedElementView::unviewPlaced_(
    Json::Value& root, const std::function<void(const Json::Value& request, const Json::Value& member)>& unviewType)
{
    Json::Value request = BrowserValues::checked(root, *this, OWN_MEMBERS, BrowserValues::BARE_VALUES);
    // Looked up without operator[], which throws on a request that is no object.
    const Json::Value* parameters = parameter::JsonConverter::member(request, "parameter");
    if (parameters == nullptr || !parameters->isObject()) {
        return;
    }
    for (const std::string& name : parameters->getMemberNames()) {
        const Json::Value& member = (*parameters)[name];
        if (name == "type") {
            unviewType(request, member);
        } else if (!unviewConnectionMenuTpElTpMEl_(request, name.c_str(), member)) {
            unviewDirect(name.c_str(), nullptr, request);
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
