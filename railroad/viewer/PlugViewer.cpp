/*
 * Gives a plug's dialog its null-tolerant access to plug values and sends the browsers messages
 * that drop parts of that dialog. Reads go from a parameter name through getPar__ and valueP__ to
 * the typed readers, which fall back to 0 or an empty text when the plug, the parameter or its
 * value property is absent. Each removal builds a small JSON message and passes it to ask__, which
 * adds the plug's id and target and hands it to the websocket.
 */
#include "railroad/viewer/PlugViewer.h"

#include "parameter/TProp.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;
using tools::LOG_LEVEL_BASIC;

// On failure out keeps its old value, so a caller's preset default survives.
bool PlugViewer::wholeNumber__(const Json::Value& value, int& out)
{
    // Read the way an integer parameter reads what a browser sends.
    parameter::TProp<int> number;
    Json::Value read;
    if (!BrowserValues::inTypeOf(&number, value, read)) {
        return false;
    }
    out = read.asInt();
    return true;
}

// A viewer made this way has no plug: value reads give their defaults and removal requests return
// -1.
PlugViewer::PlugViewer() : plug__(nullptr), websocket__(nullptr), objectstorage__(nullptr), shown__(false) {}

PlugViewer::PlugViewer(PlugView* plug, interfaces::CWebsocket* websocket,
                       TRuvoObjectStorage<IWebObject*>* objectstorage)
    : plug__(plug), websocket__(websocket), objectstorage__(objectstorage), shown__(false)
{
}

PlugViewer::~PlugViewer() {}

bool PlugViewer::hasPlug() const
{
    return plug__ != nullptr;
}

IPar* PlugViewer::getPar__(const char* name) const
{
    return plug__ != nullptr ? plug__->getPar(name) : nullptr;
}

IProp* PlugViewer::notification__() const
{
    return plug__ != nullptr ? plug__->notification() : nullptr;
}

IProp* PlugViewer::valueP__(const char* name) const
{
    IPar* par = getPar__(name);
    return par != nullptr ? par->getP("value") : nullptr;
}

int PlugViewer::intValue__(const char* name) const
{
    IProp* value = valueP__(name);
    return value != nullptr ? value->asInt() : 0;
}

const char* PlugViewer::textValue__(const char* name) const
{
    IProp* value = valueP__(name);
    return value != nullptr ? value->asChar() : "";
}

// The warning serves as the log format and gets the escaped text as its argument. A text of "12"
// gives 12 and logs nothing.
int PlugViewer::subSubtypeNumber__(const char* warning) const
{
    const char* text = textValue__("subSubtype");
    int number = 0;
    if (wholeNumber__(Json::Value(text), number)) {
        return number;
    }
    tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, warning,
                                           tools::TextTools::escaped(text).c_str());
    return 0;
}

void PlugViewer::setLocally__(const char* name, int value)
{
    IProp* property = valueP__(name);
    if (property != nullptr) {
        property->set(value);
        property->deployChange();
    }
}

void PlugViewer::setLocally__(const char* name, const char* value)
{
    IProp* property = valueP__(name);
    if (property != nullptr) {
        property->set(value);
        property->deployChange();
    }
}

// Needs a plug: getPar__ returns null for a missing plug as well as for a missing parameter, and
// addPar is then called on the plug.
void PlugViewer::ensureSensorSlot__()
{
    if (getPar__("sensorSlot") == nullptr) {
        plug__->addPar("sensorSlot", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
        // Must follow addPar, because setLocally__ silently does nothing while the parameter does
        // not exist.
        setLocally__("sensorSlot", 0);
    }
}

// Needs a plug, since the id is read without a check.
int PlugViewer::show__(Json::Value& root)
{
    root["id"] = plug__->getID();
    root["target"] = "items";
    root["type"] = "plug";
    int subtype = intValue__("subtype");
    // Subtype 0, which also stands for a missing parameter, goes out as the text "uk"; other
    // subtypes go out as numbers.
    root["parameter"]["type"]["value"] = subtype != 0 ? Json::Value(subtype) : Json::Value("uk");
    return 0;
}

// ---- Messages that ask the browsers to drop parts of the dialog ----

int PlugViewer::askToRemoveParameter(const std::vector<std::string>& names)
{
    // Without a plug an empty list passes on to ask__, so the result is still -1 rather than 0.
    if (hasPlug() && names.empty()) {
        return 0;
    }
    Json::Value message;
    message["action"] = "remove";
    for (const std::string& name : names) {
        message["parameter"].append(name);
    }
    return ask__(message);
}

int PlugViewer::askToRemoveParameter__(const std::string& name)
{
    return askToRemoveParameter({name});
}

int PlugViewer::askToRemoveSubSubtypeList__()
{
    return askToRemoveParameter__("subSubtype");
}

int PlugViewer::askToRemoveNotification__()
{
    Json::Value message;
    message["notification"] = false;
    return ask__(message);
}

int PlugViewer::askToRemovePlug__()
{
    Json::Value message;
    message["action"] = "remove";
    return ask__(message);
}

int PlugViewer::askToRemoveElementList__()
{
    Json::Value message;
    // An explicit empty object makes the list go out as {}, whereas a default Json::Value would go
    // out as null.
    message["parameter"]["connectedItem"]["values"] = Json::Value(Json::objectValue);
    return ask__(message);
}

int PlugViewer::askToRemoveStates__()
{
    Json::Value message;
    message["parameter"]["state"]["values"] = Json::Value();
    return ask__(message);
}

// Completes the caller's message in place. The result 0 means only that a plug exists: it is
// returned even when there is no websocket and the message is dropped.
int PlugViewer::ask__(Json::Value& message)
{
    if (!hasPlug()) {
        return -1;
    }
    message["id"] = plug__->getID();
    message["target"] = "items";
    sendToWebsocket__(message);
    return 0;
}

// Call only with a plug present, as the log line reads its id; ask__ checks this first.
void PlugViewer::sendToWebsocket__(const Json::Value& root)
{
    if (websocket__ == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ID %d: no websocket, message not sent",
               plug__->getID());
        return;
    }
    std::string text = Json::FastWriter().write(root);
    websocket__->send(text.data(), static_cast<int>(text.size()));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
