// Feeds what a browser sends for an object to the edit path of every view
// kind, as the web manager and the responsible manager take it: the view
// reads the message, the requests are accepted, the view renders the update
// and the full form, the changes are deployed and the database call of a new
// object is named. The views sit in a small store, as in the web manager.
// One leading byte shapes the stored views (decoder protocol, setting kind
// and control, password flag); the rest is the JSON message, or an array of
// messages handled one after the other. Whatever the browser sends, the
// process goes on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <json/json.h>

#include "comm/TRuvoObjectStorage.h"
#include "railroad/manager/IDatabaseObject.h"
#include "railroad/manager/IWebObject.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;

namespace {

// More messages than this in one input only slow the run down.
constexpr Json::ArrayIndex MOST_MESSAGES = 8;
// Decoder protocols a stored item may hold: none, DCC, MM.
const int PROTOCOLS[] = {0, 4, 5};
// Setting kinds (text, number, decimal, yes/no) and the controls that need
// no folder on disk (text, slider, select).
const int SETTING_KINDS[] = {3, 10, 11, 13};
const int SETTING_CONTROLS[] = {1, 2, 6};

void setIfPresent(CCommonObject& object, const char* name, int value)
{
    if (object.getPar(name) != nullptr) {
        object.setParValue(name, value);
    }
}

// Every view kind the web manager's factory makes, stored and settled.
struct Store {
    TRuvoObjectStorage<IWebObject*> storage{TRailroadObjectFactory<IWebObject*>::getInstance(),
                                            TRailroadCatalogueFactory<IWebObject*>::getInstance()};
    std::vector<std::unique_ptr<CCommonObject>> views;

    explicit Store(uint8_t shape)
    {
        for (int type = OBJECT_TYPE_TURNOUT; type < OBJECT_TYPE_TYPECOUNTS; ++type) {
            IWebObject* made = storage.objectFactory->getObject(static_cast<uint8_t>(type));
            CCommonObject* view = dynamic_cast<CCommonObject*>(made);
            if (view == nullptr) {
                continue;
            }
            views.emplace_back(view);
            view->setParValue("id", 100 + type);
            setIfPresent(*view, "digitalProtocol", PROTOCOLS[shape % 3]);
            if (type == OBJECT_TYPE_SETTINGS) {
                view->setParValue("name", "setting");
                view->setParValue("settingTypes", 2);
                view->setParValue("parameterType", SETTING_KINDS[(shape >> 2) % 4]);
                view->setParValue("controlType", SETTING_CONTROLS[(shape >> 4) % 3]);
                view->setParValue("isPassword", (shape >> 7) & 1);
            }
            view->acceptChange();
            view->deployChange();
            storage.objects->add(made);
        }
    }

    ~Store()
    {
        for (const std::unique_ptr<CCommonObject>& view : views) {
            storage.objects->remove(dynamic_cast<IWebObject*>(view.get()));
        }
    }
};

void edit(CCommonObject& view, Json::Value& message)
{
    IWebObject* web = dynamic_cast<IWebObject*>(&view);
    web->unview(message);
    // A setting takes one member of the message at a time.
    if (view.getID() == 100 + OBJECT_TYPE_SETTINGS && message.isObject() && message["parameter"].isObject()) {
        for (const std::string& name : message["parameter"].getMemberNames()) {
            web->unview(message["parameter"][name]);
        }
    }
    view.acceptChange();
    Json::Value update;
    web->view(update, VIEW_TYPE_UPDATE, nullptr);
    view.deployChange();
    Json::Value full;
    web->view(full, VIEW_TYPE_FULL, nullptr);
    dynamic_cast<IDatabaseObject&>(view).buildNewObjectStatement();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    if (size < 1) {
        return 0;
    }
    std::vector<Json::Value> messages;
    if (!norvane::testsupport::fuzzJsonList(data + 1, size - 1, MOST_MESSAGES, messages)) {
        return 0;
    }
    Store store(data[0]);
    for (const std::unique_ptr<CCommonObject>& view : store.views) {
        for (const Json::Value& message : messages) {
            // Each view reads its own copy, as each browser message is parsed anew.
            Json::Value copy = message;
            edit(*view, copy);
        }
    }
    return 0;
}
