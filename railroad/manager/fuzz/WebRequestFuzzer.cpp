// Feeds one browser frame to the web manager's reading of requests over a
// small store of its objects: the frame is parsed, logged with its secrets
// hidden, sorted into removal, new object, close or change, its members read
// as the dispatch reads them, a change applied to the object it names, and
// a request for a new object applied to a fresh object of its kind.
// No manager is built: the fuzz build runs without queues and ports.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <json/json.h>

#include "comm/TRuvoObjectStorage.h"
#include "comm/commands/CCommand.h"
#include "railroad/manager/IWebObject.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/targets.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;

namespace {

// One object of each kind a browser edits most: turnout, track and micro
// element, block, train, plug and a password setting.
const char* const STORE[] = {
    R"({"id": 1, "type": 1, "parameter": {"name": {"value": "W1"}, "state": {"value": 1}}})",
    R"({"id": 2, "type": 5, "parameter": {"subtype": {"value": 9}, "x1": {"value": 1}}})",
    R"({"id": 3, "type": 6, "parameter": {"subtype": {"value": 2}, "itemID": {"value": 1}}})",
    R"({"id": 4, "type": 9, "parameter": {}})",
    R"({"id": 5, "type": 11, "parameter": {"direction": {"value": 1}, "speed": {"value": 0}}})",
    R"({"id": 6, "type": 17, "parameter": {"itemSubtype": {"value": 31}, "subtype": {"value": 7}}})",
    R"({"id": 7, "type": 19, "parameter": {"name": {"value": "wifiKey"}, "isPassword": {"value": 1}}})",
};

TRuvoObjectStorage<IWebObject*>& store()
{
    static TRuvoObjectStorage<IWebObject*>* storage = [] {
        TRuvoObjectStorage<IWebObject*>* made = new TRuvoObjectStorage<IWebObject*>(
            TRailroadObjectFactory<IWebObject*>::getInstance(), TRailroadCatalogueFactory<IWebObject*>::getInstance());
        for (const char* form : STORE) {
            Json::Value object;
            WebRequest::parse(form, std::char_traits<char>::length(form), object);
            CCommand set(CMD_TYPE_SET, static_cast<command_subject_t>(object["type"].asInt()),
                         norvane::parameter::CONTAINER_TYPE_SINGLE);
            *set.content() = object;
            made->updateModel(&set);
        }
        return made;
    }();
    return *storage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    Json::Value request;
    if (!WebRequest::parse(reinterpret_cast<const char*>(data), size, request)) {
        return 0;
    }
    WebRequest::logged(request, {"wifiKey", "pin"});
    WebRequest::action(request);
    WebRequest::notificationKey(request);
    const Json::Value& parameters = WebRequest::member(request, "parameter");
    if (parameters.isObject()) {
        for (const std::string& name : parameters.getMemberNames()) {
            int number = 0;
            WebRequest::asInt(WebRequest::member(parameters[name], "value"), number);
            WebRequest::flag(WebRequest::parameter(request, name.c_str()));
        }
    }
    // A request for a new object fills a fresh object of the kind it names.
    if (WebRequest::kind(request) == WebRequest::KIND_NEW_OBJECT) {
        object_types_t type = objectTypeOfWebRequest(WebRequest::text(request, "target", ""),
                                                     WebRequest::text(request, "type", ""));
        IWebObject* fresh = TRailroadObjectFactory<IWebObject*>::getInstance()->getObject(static_cast<uint8_t>(type));
        if (fresh != nullptr) {
            fresh->unview(request);
            fresh->acceptChange();
            delete fresh;
        }
        return 0;
    }
    int id = 0;
    if (WebRequest::kind(request) != WebRequest::KIND_CHANGE || !WebRequest::integerId(request, id)) {
        return 0;
    }
    IWebObject* obj = store().objects->find(id, norvane::parameter::FIND_CRITERIA_ID);
    if (obj != nullptr) {
        obj->unview(request);
        obj->acceptChange();
        obj->deployChange();
    }
    return 0;
}
