#ifndef NORVANE_RAILROAD_MANAGER_WEB_WEBMANAGER_H
#define NORVANE_RAILROAD_MANAGER_WEB_WEBMANAGER_H

#include <json/json.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "railroad/manager/RailroadManager.h"
#include "railroad/manager/web/ElementCells.h"
#include "railroad/manager/web/SystemCommandQueue.h"
#include "railroad/manager/web/ViewTextCache.h"
#include "railroad/manager/web/WebMessageTexts.h"
#include "railroad/targets.h"
#include "railroad/viewer/PlugViewer.h"

namespace norvane {
namespace interfaces {
class CWebsocket;
} // namespace interfaces

namespace railroadcontrol {

class CVEditorViewer;
class LocomotiveView;
class TrainView;

enum web_manager_states_t {
    WEB_MANAGER_STATE_POR = 0,
    WEB_MANAGER_STATE_ASK_FOR_CATALOGUES = 1,
    WEB_MANAGER_STATE_WAIT_FOR_CATALOGUES = 2,
    WEB_MANAGER_STATE_ASK_FOR_OBJECTS = 3,
    WEB_MANAGER_STATE_WAIT_FOR_OBJECTS = 4,
    WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER = 5,
    WEB_MANAGER_STATE_PROCESS_UNPROCESSED = 6,
    WEB_MANAGER_STATE_RUN = 7
};

// The manager that talks to the browsers: it owns the websocket server,
// keeps its own copy of every object a browser can see, renders every change
// to all browsers and shows the user notifications.
//
// Start-up (task()): it waits for the database manager, asks for the five
// catalogues, waits for the plan manager and asks it for the trains; every
// other object comes on its own. Meanwhile browsers that connect get the
// initial state without objects. Then the objects that arrived are handled,
// every browser gets the full initial state, and each run turn serves new
// browsers, reads their frames, sends the notifications of other managers,
// replays parked objects and steps the sub-tasks.
//
// A browser's change of an object becomes change requests on the manager's
// copy; the objects one poll changed go to their responsible managers once,
// at the end of the poll, in ascending id order.
class WebManager : public RailroadManager<IWebObject*> {
public:
    // Turns the start-up waits for the database manager and for the
    // catalogues last before the service is restarted.
    static const int DATABASE_WATCHDOG_TURNS = 60000;
    static const int CATALOGUE_WATCHDOG_TURNS = 20000;
    // Sleep of a run turn, and the least time between two attempts to open
    // the websocket server.
    static const int RUN_TURN_MS = 20;
    static const int WEBSOCKET_RETRY_SECONDS = 5;
    // Inter-manager messages handled in one turn at most, each followed by
    // the notifications it brought.
    static const size_t MESSAGES_PER_TURN = 100;
    // Browser frames read in one turn at most.
    static const int FRAMES_PER_TURN = 100;
    // Time one browser's frames may take in a poll before the others' are taken.
    static const uint64_t BROWSER_MICROSECONDS_PER_POLL = 5000;
    // Members of a request's "parameter" taken at most; the rest are counted in one line.
    static const size_t MEMBERS_PER_REQUEST = 1000;
    // Bytes of a request logged at the basic level; the whole only at the debug level.
    static const size_t LOGGED_REQUEST_BYTES = 256;
    // View results of a block: it raised its notification, or it has an
    // acquired digital address in pure digital operation.
    static const int VIEW_RESULT_BLOCK_NOTIFICATION = 10;
    static const int VIEW_RESULT_BLOCK_DIGITAL_ADDRESS = 14;

    explicit WebManager(hardware::Brain* brain);
    ~WebManager() override;

    WebManager(const WebManager&) = delete;
    WebManager& operator=(const WebManager&) = delete;

    // The template's handling of one message, then the notifications it may
    // have queued, so that two of one id in one turn both reach the browsers.
    int interpreter() override;
    // One step of the start-up, or one run turn. Always 0.
    int task() override;

    // Services of the CV editor page.
    void sendToWebSocketViaWebM(const Json::Value& root);
    void sendActionViaWebM(manager_type_t managerType, internal_notification_id_t actionID, int id);
    void sendActionCmdContentViaWebM(manager_type_t managerType, internal_notification_id_t actionID,
                                     const Json::Value& cmdContent);
    void sendNotificationViaWebM(notification_id_t notiId, web_notification_type_t webNotiType,
                                 bool addToOpenNotifications);
    void sendNotificationToWebFormattedViaWebM(notification_id_t notiId, const std::string& stringToInsertIntoNoti,
                                               web_notification_type_t webNotiType);

protected:
    // (object type, subtype, x1, y1, layer, x2, y2) of a requested new
    // track or micro element.
    typedef std::array<int, 7> session_key_t;

    // Changes that other managers sent: shown to every browser as an update
    // once start-up is over, parked before. -1 for a catalogue or a parked
    // object.
    int processUpdates_(IWebObject* obj) override;
    // An object new in the store: parked during start-up, shown whole after.
    int processNew_(IWebObject* obj) override;

    // Start-up and run turn.
    void askForCatalogues__();
    void waitForCatalogues__();
    void waitForTrackplanManager__();
    void waitForObjects__();
    void processUnprocessed__();
    void runTurn__();
    void poll__();
    // Counts one watchdog turn; at 0 the service is restarted once and the
    // count starts again at `rearm`.
    void watchdogTurn__(int rearm);
    void openWebsocket__();

    // What one poll of the browsers collects: the ids of the objects to
    // deploy at its end (looked up again then, so that one removed in the
    // meantime is skipped), and whether the plan manager is to reanalyse
    // the plan and the browsers to reload. The names of the password
    // settings are read once a poll logs a request. The cells of the track
    // elements serve the new elements of the poll.
    struct RequestPoll {
        std::set<int> requests;
        bool sendReanalyzeTrackplan = false;
        bool reloadWebBrowser = false;
        std::set<std::string> secretSettings;
        bool secretSettingsRead = false;
        ElementCells elementCells;
    };

    // Browser input: up to FRAMES_PER_TURN frames, then the deployment of
    // what they changed.
    void receiveWebMessages__();
    // One frame of `length` bytes in the buffer; false when it ends the poll.
    bool handleFrame__(int length, RequestPoll& poll);
    void processWebRequestRemoval__(const Json::Value& request);
    void processWebRequestNewObject__(Json::Value& request, ElementCells& cells);
    void processWebRequestCloseNotification__(const Json::Value& request);
    void processWebRequestChange__(Json::Value& request, RequestPoll& poll);
    void processWebRequestEditMode__(const Json::Value& request, RequestPoll& poll);
    void executeReloadWebBrowser__();
    // The names of the settings whose values are never logged.
    std::set<std::string> secretSettingNames__();
    IWebObject* findById__(int id);

    object_types_t getObjectType__(target_type_t target, const std::string& type, const std::string& subtype) const;
    bool hasParameterWantedValue__(const Json::Value& parameter, const std::string& wantedParamName,
                                   int wantedParamValue, int defaultParamValue) const;
    int getParameterValueAsInt__(const Json::Value& parameter, const std::string& wantedParamName,
                                 int defaultParamValue) const;

    // Settings pages, and the settings named in a "system" request.
    void processWebRequestSystem__(const Json::Value& request, RequestPoll& poll);

    // The steps around a browser's change of an object, by its type.
    void beforeChange__(IWebObject* obj, int type, int id, Json::Value& request);
    void afterChange__(IWebObject* obj, int type, int id, const Json::Value& request, const std::string& action,
                       RequestPoll& poll);
    void clearOvercurrent__(IWebObject* microElement, int id, const Json::Value& request);
    void placeTrainByUser__(Json::Value& request);
    void prepareTrainChange__(IWebObject* train, Json::Value& request);
    void plugInVirtually__(IWebObject* plug, int id, const Json::Value& request);
    void finishTrainChange__(IWebObject* train, int id);
    void connectPlugItem__(IWebObject* plug, int plugId, const std::string& action, RequestPoll& poll);
    void linkPlugToElement__(IWebObject* plug, int plugId, RequestPoll& poll);
    bool plugConnected__(IWebObject* plug, RequestPoll& poll);
    void closePlugNotifications__();

    // The deployment at the end of a poll, in ascending id order.
    void deployRequests__(RequestPoll& poll);
    void followUpBumper__(IWebObject* bumper, RequestPoll& poll);
    void followUpSetting__(IWebObject* setting, RequestPoll& poll);
    void requestTrackTypeDefaults__(IWebObject* setting, int settingSubtype, RequestPoll& poll);
    // The full views of the settings of these subtypes in one message.
    void sendSettingsViews__(const std::set<int>& subtypes);

    // Steps of plan editing, removals, plug synchronisation and trains that
    // their own parts of the manager carry out.
    void askResponsibleForNewObject__(Json::Value& request, ElementCells& cells);
    IWebObject* generateNewItem__(IWebObject* element);
    bool processWebRequestRemove__(IWebObject* obj);
    void processWebRequestLayerTransitionChange__(IWebObject* obj, RequestPoll& poll);
    void processWebRequestConChange__(IWebObject* obj, const Json::Value& request);
    void processWebRequestItemIDChange__(IWebObject* obj);
    void checkCoordsAndDeleteOldTplElement__(IWebObject* element, ElementCells& cells);
    IWebObject* syncObjNameWithPlugView__(IWebObject* obj, const Json::Value& request);
    void checkAndActSameStateSelectedByUser__(IWebObject* obj, const Json::Value& request);
    void syncStatePlugAndRelatedView__(IWebObject* plug);
    void adjustConnMEPosCoordsWithBumperOrient__(IWebObject* bumper, const std::vector<IWebObject*>& connected);
    void setBumperCoordsAtConnMEs__(IWebObject* bumper, const std::vector<IWebObject*>& connected);
    // Connection menu, layer-transition pairs and plug synchronisation.
    void changeLayerTransitionTarget__(IWebObject* obj, RequestPoll& poll);
    void makeTwinLayerTransition__(IWebObject* obj, int twinLayer);
    void disconnectLayerTransition__(int layer, int x, int y);
    bool offerConnectionDialog__(IWebObject* element, Json::Value& reply, int menu, int itemType);
    bool servesDigitalItems__(int plugId);
    void readCurrentConnection__(IWebObject* element, IWebObject* item, int itemType);
    void makeManSimVirtItem__(IWebObject* element, int itemType, int itemSubtype);
    void confirmConnection__(IWebObject* element, const Json::Value& request, Json::Value& reply, int itemType,
                             int itemSubtype);
    bool sensorSlotChosen__(IWebObject* element);
    std::string plugName__(int plugId, const std::string& fallback);
    void digitalConnectUseSingleOrGroupAddress__(Json::Value& reply, bool useGroupAddress, int groupAddress,
                                                 int slot) const;
    void removeFormParamterRealHW__(Json::Value& reply) const;
    void generateSlotListForPlugID__(Json::Value& reply, int plugId, int slot);
    void renewDigitalParameterTextField__(const InternalNotification& notification);
    void setAccesssoryAndPlugStateOff__(IWebObject* obj);

    // New objects from the browser, removals and bumpers.
    // A pending session is given up after this time on the manager's clock:
    // a creation that never comes back must not block its cell for good.
    static constexpr uint64_t SESSION_LIFETIME_US = 30000000;
    struct pending_session_t {
        std::string session;
        // Microseconds of the process clock.
        uint64_t expires;
    };
    // The grid cell of a bumper: "x1", "y1" and "layer".
    struct x_y_z_coordinates_t {
        int x;
        int y;
        int z;
    };
    // The key of a track or micro element; a micro element's place in its
    // cell counts in micro grid units, as its model has it.
    session_key_t sessionKey__(IWebObject* element);
    void dropExpiredSessions__();
    // False, with a log line, for a new track or micro element without a
    // cell read from the request: it must not be made at a default place.
    bool placedByRequest__(IWebObject* element, const Json::Value& request);
    IWebObject* generateNewTurnout__(IWebObject* element);
    IWebObject* generateNewMicroElementItem__(IWebObject* microElement);
    void linkMicroElementToTrackElement__(IWebObject* microElement);
    void arrivedLocsAndTrains__(IWebObject* obj);
    int processRemoveRequest_(IMessage* msg) override;
    // Drops the dialog of a plug, whichever way the plug is removed.
    void removing_(IWebObject* obj) override;
    void removeItemOf__(IWebObject* element);
    void removeBumperMicroElements__(IWebObject* bumper);
    void releasePlug__(IWebObject* plug);
    bool layerHoldsObjects__(IWebObject* layer);
    bool askToRemoveTrainsFromNotification__(IWebObject* obj);
    void newBumperCreateMicroElements__(IWebObject* bumper);
    void setBumperCoordsAtConnMEs__(int rotation, const x_y_z_coordinates_t& cell,
                                    const std::vector<IWebObject*>& connected);
    void setBumperCoordsAtConnME__(IWebObject* bumper, IWebObject* me);
    void setBumperCoordsAtConnME__(int rotation, const x_y_z_coordinates_t& cell, IWebObject* me);
    void adjustConnMEPosCoordsWithBumperOrient__(int rotation, const x_y_z_coordinates_t& cell,
                                                 const std::vector<IWebObject*>& connected);
    void adjustConnDelimiterMEPosWithBumperOrient__(int rotation, IWebObject* delimiter);
    void adjustConnSignalMEPosCoordsWithBumperOrient__(int rotation, const x_y_z_coordinates_t& cell,
                                                       IWebObject* signal);
    // The rotation and cell of a track element of the bumper subtype; false,
    // with the warning of the operation, for another object.
    bool bumperPlacement__(IWebObject* bumper, const char* function, int& rotation, x_y_z_coordinates_t& cell);

    // Browser output.
    void sendToWebsocket__(const Json::Value& root);
    void sendToWebsocketFromCharPtr__(const char* textChar);
    // The initial state's text; the objects' views only with
    // `viewAllObjects` once the objects are shown.
    std::string sendInitMsg__(bool viewAllObjects);
    // The initial state, or, when a text in it is no valid UTF-8, the one
    // without objects, with the notification that says so.
    std::string checkedInitialState__();
    void handleInitRequest__();
    // The view's result.
    int generateWebOutput__(IWebObject* obj, Json::Value& root, parameter::view_type_t t);
    void updateView__(IWebObject* obj, parameter::view_type_t t);
    void updateAndDeployIWebObject__(IWebObject* wObj);
    void sendChangesToGuiAndDeploy__(IWebObject* wObj);
    bool objectsShown__() const;
    IWebObject* catalogueOf__(IWebObject* obj);
    IWebObject* catalogueOfType__(int type);
    void showShortCircuit__(IWebObject* powerSupply, parameter::view_type_t t);
    void placeTrainOnBlock__(IWebObject* block, Json::Value& root, int result);
    void sendBlockWithTrain__(IWebObject* block, int trainId);
    void addSession__(IWebObject* obj, Json::Value& root);
    // Appends ',' and the object's full view to the initial state's text:
    // `kept` when it was written with the same catalogue, else written anew.
    void appendFullView__(std::string& text, IWebObject* obj, int type, IWebObject* catalogue,
                          const ViewTextCache::kept_view_t* kept);

    // Lists in the block view's "itemID" the trains that may stand on the
    // block: those with members that are not running; for a block that has
    // acquired a decoder address on a purely digital layout only those with
    // that protocol and address. Their number and the id of the last one.
    std::pair<int, int> appendTrainsToBlock__(IWebObject* block, Json::Value& root, int viewResult, int address,
                                              int protocol);
    // Shows the blocks that ask which train appeared on them again, with the
    // trains that may stand there now; for a train whose members or whose
    // running changed.
    void renewTrainListsOfBlocks__();
    // True when the train's decoder data allow the user to place it on a
    // block; otherwise the browsers are warned, naming the train.
    bool checkTrainPlaceOnBlockByUser__(TrainView* train);
    // A browser's new member list of a train: only ids of locomotives and
    // waggons in the store, else the train keeps its members.
    void unviewTrainMembers__(Json::Value* request, TrainView* train);
    // Brings the trains that a locomotive, waggon or train concerns up to
    // date; the trains it recomputed, which the caller sends and deploys.
    std::set<IWebObject*> connectLocsAndTrains__(IWebObject* object);
    std::vector<TrainView*> storedTrains__();
    void updateTrainFromLoc__(TrainView* train, LocomotiveView* loco);
    // Requests the sum of the members' lengths as the train's length.
    void updateTrainLength__(TrainView* train);
    void sendTrainStatesRemoval__(TrainView* train);
    // The command members of a settings page ("sysGeneral", "s6", "s5",
    // "s8"; any other id, an integer id too, is no page). The programs run
    // one after the other during the next run turns; the start flags and a
    // removed restore file name are turned back in the request at once, so
    // the settings objects never keep them.
    void processWebRequestSettings__(Json::Value& request);
    // A settings object whose Wi-Fi name or password a browser changed: a
    // refused value keeps the old one with an open error; an accepted one
    // stays unchanged until the installation has taken it, and is then
    // changed and sent on like any other setting.
    void processWebRequestWifiSetting__(IWebObject* setting);
    // Internal actions of other managers: the password reset, an overloaded
    // brick, items moved to another plug and a train's calibration.
    int processAction_(const std::pair<int, std::vector<int>>& action) override;
    // Decoder replies for the CV editor page.
    int processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent) override;

    // Shows the browsers the internal notifications an object carries and
    // empties its queue.
    void processObjectNotifications__(IWebObject* obj);

    // User notifications.
    void sendNotification__(web_message_codes_t webMsgCode, notification_id_t notiId,
                            web_notification_type_t webNotiType, bool addToOpenNotifications);
    void sendNotificationMsgTextString__(const std::string& msgText, notification_id_t notiId,
                                         web_notification_type_t webNotiType, bool addToOpenNotifications);
    void sendCloseNotification__(notification_id_t id);
    void sendCloseNotification__(int id);
    void sendRemoveTargetItems__(int idToRemove);
    void handleWebNotifications__();

    void processBasicSettings__(Json::Value& parameter, const std::string& action);
    void processBackupSettings__(Json::Value& parameter);
    void processShutdownSettings__(const Json::Value& request, const Json::Value& parameter);
    void processUpdateSettings__(Json::Value& parameter);
    void setTrackVoltage__(int volts);
    uint64_t backupFinished__(int status);
    uint64_t restoreFinished__(int status);
    uint64_t updateFinished__(int status);
    void wifiFinished__(long settingId, int subtype, const std::string& value, int status);
    void resetPassword__();
    void showBrickOverloaded__(int plugId);
    void reconnectObjects__(const std::vector<int>& ids);
    void setTrainCalibration__(int trainId, int pwmAt1kmh, int pwmAtSpeedMax);
    // Removes an object another manager asked to remove; false, with a log
    // line, when it is already gone.
    bool removeObjectAsked__(int id);
    void showOvercurrentLimit__(int settingSubtype);

    const web_message_texts_t webErrorMessageMap;
    std::unordered_map<int, trackplan::PlugViewer> plugViewer__;
    // Owned.
    CVEditorViewer* cvEditor__;
    // Owned.
    interfaces::CWebsocket* websocket__;
    std::map<session_key_t, pending_session_t> sessions__;
    SystemCommandQueue systemCommands__;
    std::map<std::string, Json::Value> openNotifications__;
    web_manager_states_t state__;
    // One frame as the websocket takes it in, allocated once.
    std::vector<char> tempBuf__;
    bool somethingChangedOnTrackplan__;
    bool emergencyStop__;
    bool initSent__;
    bool measurementAdded__;
    bool websocketOpen__;
    // Microseconds of the process clock.
    uint64_t nextWebsocketAttempt__;
    ViewTextCache viewTexts__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
