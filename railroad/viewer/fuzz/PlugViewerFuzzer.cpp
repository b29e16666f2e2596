// Feeds what a browser sends to the plug dialog to the dialog of one plug
// and renders the plug after each answer, as the web manager does. Three
// leading bytes shape the plug and the settings (plug type, module, kind,
// flags); the rest is the JSON answer, or an array of answers handled one
// after the other. Whatever the browser sends, the process goes on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "comm/MasterData.h"
#include "comm/TRuvoObjectStorage.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/viewer/PlugViewer.h"
#include "template/Settings.h"
#include "testsupport/FuzzInput.h"
#include "trackplan/microelements/MicroElementType.h"

using norvane::Settings;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

namespace {

// More answers than this in one input only slow the run down.
constexpr Json::ArrayIndex MOST_ANSWERS = 8;

void settle(norvane::parameter::Parameterisable& object)
{
    object.acceptChange();
    object.deployChange();
}

// The web manager's store: the plug under test, a partner plug, track
// elements and micro elements for the selection lists.
struct Store {
    TRuvoObjectStorage<IWebObject*> storage{nullptr, nullptr};
    std::vector<std::unique_ptr<CCommonObject>> objects;

    template <typename View>
    View* add(View* object)
    {
        objects.emplace_back(object);
        settle(*object);
        storage.objects->add(object);
        return object;
    }

    PlugView* addPlug(int id, int subtype, int itemSubtype, int subSubtype, bool notification, int active)
    {
        PlugView* plug = new PlugView();
        plug->setParValue("id", id);
        plug->setParValue("serialNumber", "ABCDEFGH0840WXYZ");
        plug->setParValue("subtype", subtype);
        plug->setParValue("itemSubtype", itemSubtype);
        plug->setParValue("subSubtype", std::to_string(subSubtype).c_str());
        plug->setParValue("active", active);
        plug->setNotification(notification);
        plug->initPlugType();
        return add(plug);
    }

    void addTrackElement(int id, int subtype)
    {
        ElementView* element = new ElementView();
        element->setParValue("id", id);
        element->setParValue("subtype", subtype);
        add(element);
    }

    void addMicroElement(int id, int microElementType, const char* symbol)
    {
        MicroElementView* element = new MicroElementView();
        element->setParValue("id", id);
        element->setParValue("subtype", microElementType);
        element->setParValue("symbolID", symbol);
        add(element);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    if (size < 3) {
        return 0;
    }
    const int subtype = data[0] % PLUG_TYPE_COUNT;
    const int itemSubtype = data[1] % ITEM_SUBTYPE_COUNT;
    const uint8_t flags = data[2];
    std::vector<Json::Value> answers;
    if (!norvane::testsupport::fuzzJsonList(data + 3, size - 3, MOST_ANSWERS, answers)) {
        return 0;
    }

    Settings* settings = Settings::getInstance();
    settings->setShowPlugs((flags >> 3) & 1);
    settings->setPureDigital(((flags >> 4) & 1) != 0);
    settings->setMiddleRail(((flags >> 5) & 1) != 0);

    Store store;
    store.addTrackElement(41, ITEM_SUBTYPE_TURNOUT_LEFT);
    store.addTrackElement(42, ITEM_SUBTYPE_TURNOUT_THREE);
    store.addMicroElement(61, MICRO_ELEMENT_SENSOR, "2");
    store.addMicroElement(62, MICRO_ELEMENT_SIGNAL, "2");
    store.addMicroElement(63, MICRO_ELEMENT_POWER, "1");
    store.addPlug(12, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_GOX, 0, false, 1);
    PlugView* plug = store.addPlug(40, subtype, itemSubtype, flags & 7, (flags & 0x40) != 0, (flags >> 7) & 1);

    // No browser is connected: the viewer logs what it would have sent.
    PlugViewer viewer(plug, nullptr, &store.storage);
    Json::Value first;
    viewer.viewToJson(first, norvane::parameter::VIEW_TYPE_FULL, nullptr);

    for (Json::Value& answer : answers) {
        viewer.unViewFromJson(answer);
        // The plug manager takes the requests and sends the plug back.
        plug->acceptChange();
        plug->initPlugType();
        Json::Value update;
        viewer.viewToJson(update, norvane::parameter::VIEW_TYPE_UPDATE, nullptr);
        plug->deployChange();
        Json::Value full;
        viewer.viewToJson(full, norvane::parameter::VIEW_TYPE_FULL, nullptr);
    }
    return 0;
}
