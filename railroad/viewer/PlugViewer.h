#ifndef NORVANE_RAILROAD_VIEWER_PLUGVIEWER_H
#define NORVANE_RAILROAD_VIEWER_PLUGVIEWER_H

#include <json/json.h>

#include <set>
#include <string>
#include <vector>

#include "comm/MasterData.h"
#include "comm/TRuvoObjectStorage.h"
#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/ViewType.h"
#include "railroad/manager/IWebObject.h"

namespace norvane {
namespace interfaces {
class CWebsocket;
} // namespace interfaces

namespace railroadcontrol {
namespace trackplan {

class PlugView;

// The configuration dialog of one plug in the browsers: whether the plug is
// listed, whether its dialog is open, the selection lists of the open dialog
// and the settings of its plug type; the user's answers become change
// requests on the plug. The web manager keeps one per plug by value; the
// viewer owns nothing, the plug, the websocket and the store stay the web
// manager's.
class PlugViewer {
public:
    PlugViewer();
    PlugViewer(PlugView* plug, interfaces::CWebsocket* websocket,
               TRuvoObjectStorage<IWebObject*>* objectstorage);
    virtual ~PlugViewer();

    PlugViewer(const PlugViewer&) = default;
    PlugViewer& operator=(const PlugViewer&) = default;

    bool hasPlug() const;

    // Asks the browsers, in one message, to drop these fields of the plug's
    // dialog; nothing is sent for none. -1 without a plug, else 0.
    int askToRemoveParameter(const std::vector<std::string>& names);

    // Writes what the browsers see of the plug into root, which stays null
    // when the plug is not listed; a plug that stops being listed is taken
    // from the browsers once. What it resets in the plug stays in this copy:
    // the other managers never get it. The catalogue is not used, the state
    // lists come from the store's catalogues. 0, also without a plug.
    int viewToJson(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue);
    // Turns the browser's answer in the dialog into change requests on the
    // plug, and closes the dialog when a "save" finds the plug configured.
    // Members the browser may not set, and values of a kind the plug's
    // parameter cannot take, are skipped with a log line. 0.
    int unViewFromJson(Json::Value& root);

    // The slot selection of a module: the sensor slots "1".."n" with their
    // labels, or the two power-supply slots "0" and "1". 0.
    static int generateSensorSlotListFromItemSubtype(Json::Value& root, const std::string& field,
                                                     item_subtype_t itemSubtype, int group);
    static int generatePowerSupplySlotListFromItemSubtype(Json::Value& root, const std::string& field,
                                                          item_subtype_t itemSubtype, int group);

private:
    // Tests reach the selection lists one by one.
    friend class PlugViewerListAccess;

    parameter::IPar* getPar__(const char* name) const;
    parameter::IProp* notification__() const;
    // The "value" property of a plug parameter; null without it.
    parameter::IProp* valueP__(const char* name) const;
    // The int value of a plug parameter; 0 without it.
    int intValue__(const char* name) const;
    const char* textValue__(const char* name) const;
    // "subSubtype" as a whole decimal number; a text that is none logs the
    // warning of the caller's place and counts as 0.
    int subSubtypeNumber__(const char* warning) const;
    // A whole number in the int range, or its decimal text.
    static bool wholeNumber__(const Json::Value& value, int& out);
    // Sets a plug value for this dialog only: the web manager's copy of the
    // plug must not pass it on to the other managers.
    void setLocally__(const char* name, int value);
    void setLocally__(const char* name, const char* value);
    // Adds "sensorSlot" at 0 when the plug lacks it.
    void ensureSensorSlot__();

    // The dialog header: id, target, type and the plug type.
    int show__(Json::Value& root);

    int askToRemoveParameter__(const std::string& name);
    int askToRemoveSubSubtypeList__();
    int askToRemoveNotification__();
    int askToRemovePlug__();
    int askToRemoveElementList__();
    int askToRemoveStates__();
    // Sends the message about this plug (its id, target "items"); -1
    // without a plug, else 0.
    int ask__(Json::Value& message);
    void sendToWebsocket__(const Json::Value& root);

    // Selection lists.
    int generateSubtypeList__(Json::Value& root);
    int generateSubSubtypeList__(Json::Value& root);
    int generateElementList__(Json::Value& root);
    int generateTerminalBlockList__(Json::Value& root, item_subtype_t itemSubtype);
    int generateSensorSlotList__(Json::Value& root);
    int generatePowerSupplySlotList__(Json::Value& root);
    // The kinds of item of which the store holds at least one: micro
    // elements of that micro element type by their symbol, or, for -1,
    // track elements by their subtype.
    std::set<int> kindsInStore__(int microElementType) const;
    // Ids of the store's plugs of that plug type, ascending.
    std::set<int> plugsInStore__(int plugType, bool onlyUnconnected) const;

    // Dialog render.
    bool retained__(bool multi);
    // Takes the plug from the browsers when it was shown. 0.
    int hide__();
    void fillOpenDialog__(Json::Value& root, parameter::view_type_t viewtype);
    void fillSimpleObject__(Json::Value& root, parameter::view_type_t viewtype, int subtype);
    void fillTypeSection__(Json::Value& root, parameter::view_type_t viewtype);
    void fillPowerSupplySection__(Json::Value& root);
    void fillSensorSection__(Json::Value& root);
    void fillAccessorySection__(Json::Value& root);
    void fillTurnoutSection__(Json::Value& root);
    void fillSignalSection__(Json::Value& root);
    void fillModuleSection__(Json::Value& root, parameter::view_type_t viewtype);
    // The states of the plug's kind from the store's catalogue of that type.
    void fillStates__(Json::Value& root, int catalogueType, int kind);
    // The field `name` with "value" the plug's value as int, when it has it.
    void valueOf__(Json::Value& root, const char* name);
    void doubleValueOf__(Json::Value& root, const char* name);
    void nameField__(Json::Value& root, bool full);

    // Answers.
    // A copy of the answer without the members the browser may not set and
    // with every value in the kind of the parameter it names.
    Json::Value checkedAnswer__(const Json::Value& root);
    void applyMembers__(Json::Value& answer);
    void applyPowerSupplyMembers__(Json::Value& answer);
    bool configured__();
    void close__();

    PlugView* plug__;
    interfaces::CWebsocket* websocket__;
    TRuvoObjectStorage<IWebObject*>* objectstorage__;
    bool shown__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
