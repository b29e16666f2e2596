/*
 * Drives the browser-facing manager as a state machine: each call of task() does one step of the
 * start-up or, once running, one turn of service. The states run from POR through the catalogues,
 * the plan manager, the trains and the replay of parked objects to the run state, which is not the
 * numeric order of the enum. While it waits, poll__() keeps browsers served. deadlockCounter_ is
 * shared by the database and catalogue waits, and state__ also steers interpreter() and
 * openWebsocket__(). Opening the websocket is independent of the states, so a failed attempt does
 * not hold up the start.
 */
#include "railroad/manager/web/WebManager.h"

#include <cstdio>

#include "railroad/viewer/CVEditorViewer.h"
#include "system/interfaces/CInterfaceFactory.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

// state__ is already POR when openWebsocket__() runs here, so a successful open prints nothing;
// the port is reported at the end of the start-up.
WebManager::WebManager(hardware::Brain* brain)
    : RailroadManager<IWebObject*>(MANAGER_TYPE_WEB, brain), webErrorMessageMap(WebMessageTexts::table()),
      plugViewer__(), cvEditor__(nullptr),
      websocket__(static_cast<interfaces::CWebsocket*>(
          interfaces::CInterfaceFactory::getInstance(interfaces::INTERFACE_TYPE_WEBSOCKET, nullptr))),
      sessions__(), systemCommands__(), openNotifications__(), state__(WEB_MANAGER_STATE_POR), tempBuf__(),
      somethingChangedOnTrackplan__(false), emergencyStop__(false), initSent__(false), measurementAdded__(false),
      websocketOpen__(false), nextWebsocketAttempt__(0), viewTexts__()
{
    messagesPerTurn_ = MESSAGES_PER_TURN;
    openWebsocket__();
    // The websocket takes in frames up to its configured size; each one
    // reaches the dispatch whole, with room for its end mark.
    tempBuf__.assign(websocket__->maxFrameLength() + 1, '\0');
    // Must be set before the first task() call: with a count of 0, the first turn without a ready
    // database would ask for a restart at once.
    deadlockCounter_ = DATABASE_WATCHDOG_TURNS;
    cvEditor__ = new CVEditorViewer(this);
}

WebManager::~WebManager()
{
    // Websocket and editor go before the stored objects, so an object's destructor must not reach
    // for either of them.
    delete websocket__;
    delete cvEditor__;
    std::printf("WebManager destroyed...\n");
    for (IWebObject* object : objectstorage.objects->elements) {
        delete object;
    }
}

int WebManager::interpreter()
{
    // The base result is dropped. Before the run state, notifications are left to poll__() and
    // waitForTrackplanManager__().
    RailroadManager<IWebObject*>::interpreter();
    if (state__ == WEB_MANAGER_STATE_RUN) {
        handleWebNotifications__();
    }
    return 0;
}

// A server that cannot listen serves nobody: it is tried again every few
// seconds until the port is free.
void WebManager::openWebsocket__()
{
    websocketOpen__ = websocket__->open(interfaces::INTERFACE_SUBTYPE_SERVER) == 0;
    if (!websocketOpen__) {
        // Counted from the end of the failed attempt: at a clock reading of 12000000 the next one
        // is due at 12000000 + 5 * 1000000 = 17000000.
        nextWebsocketAttempt__ =
            tools::ClockSource::getInstance()->microseconds() + WEBSOCKET_RETRY_SECONDS * 1000000ull;
    } else if (state__ == WEB_MANAGER_STATE_RUN) {
        // The start line told that nobody could connect yet.
        std::printf("Serving browsers on port %d\n", static_cast<int>(websocket__->port()));
        std::fflush(stdout);
    }
}

int WebManager::task()
{
    // Stands ahead of the switch so that a failed open is retried in every state; the flag keeps a
    // listening server from being opened again.
    if (!websocketOpen__ && tools::ClockSource::getInstance()->microseconds() >= nextWebsocketAttempt__) {
        openWebsocket__();
    }
    switch (state__) {
    case WEB_MANAGER_STATE_POR:
        LOGGER("WEB_MANAGER_STATE_POR", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        state__ = WEB_MANAGER_STATE_ASK_FOR_CATALOGUES;
        break;
    case WEB_MANAGER_STATE_ASK_FOR_CATALOGUES:
        askForCatalogues__();
        break;
    case WEB_MANAGER_STATE_WAIT_FOR_CATALOGUES:
        waitForCatalogues__();
        break;
    case WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER:
        waitForTrackplanManager__();
        break;
    case WEB_MANAGER_STATE_ASK_FOR_OBJECTS:
        getElements(OBJECT_TYPE_TRAIN);
        state__ = WEB_MANAGER_STATE_WAIT_FOR_OBJECTS;
        break;
    case WEB_MANAGER_STATE_WAIT_FOR_OBJECTS:
        waitForObjects__();
        break;
    case WEB_MANAGER_STATE_PROCESS_UNPROCESSED:
        processUnprocessed__();
        break;
    case WEB_MANAGER_STATE_RUN:
        runTurn__();
        break;
    }
    return 0;
}

void WebManager::askForCatalogues__()
{
    if (isDatabaseReady_()) {
        LOGGER("WEB_MANAGER_STATE_ASK_FOR_CATALOGUES", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        getCatalogue(CATALOGUE_TYPE_TURNOUTTYPES);
        getCatalogue(CATALOGUE_TYPE_SIGNALTYPES);
        getCatalogue(CATALOGUE_TYPE_ACCESSORYTYPES);
        getCatalogue(CATALOGUE_TYPE_TRACKPLANELEMENTTYPES);
        getCatalogue(CATALOGUE_TYPE_SETTINGS);
        LOGGER("goto WEB_MANAGER_STATE_WAIT_FOR_CATALOGUES", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // The catalogue wait gets its own full count, whatever the database wait has left over.
        deadlockCounter_ = CATALOGUE_WATCHDOG_TURNS;
        state__ = WEB_MANAGER_STATE_WAIT_FOR_CATALOGUES;
        executeReloadWebBrowser__();
    } else {
        watchdogTurn__(DATABASE_WATCHDOG_TURNS);
    }
    poll__();
}

void WebManager::waitForCatalogues__()
{
    // The requests were made before this state was entered, so having none open means they were
    // fulfilled, not that none was sent.
    if (hasNoUnfulfilledRequests()) {
        LOGGER("WebManager waits for TrackplanManager", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        state__ = WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
    } else {
        watchdogTurn__(CATALOGUE_WATCHDOG_TURNS);
    }
    poll__();
}

// Restarting on every turn after the count would only pile up restarts:
// the restart is asked for once and the count begins again.
void WebManager::watchdogTurn__(int rearm)
{
    // The sleep gives the count its duration. From 20000, that many calls sleep and count down;
    // the next finds 0, asks for the restart and sets the counter to `rearm`.
    if (deadlockCounter_ > 0) {
        tools::Delay::getInstance()->us(DEADLOCK_COUNTER_TICK);
        --deadlockCounter_;
        return;
    }
    LOGGER(".....DEADLOCK AVOIDED....", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    CLogger::getInstance()->restartRUVO();
    deadlockCounter_ = rearm;
}

void WebManager::waitForTrackplanManager__()
{
    // The READY has come: the objects are asked for at once.
    if (isBossReady_()) {
        LOGGER("WebManager asks for Objects", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        state__ = WEB_MANAGER_STATE_ASK_FOR_OBJECTS;
    } else {
        // Unlike the two waits before it, this one has no restart count and lasts until
        // isBossReady_() holds; the sleep keeps it from spinning.
        tools::Delay::getInstance()->ms(1);
    }
    poll__();
    handleWebNotifications__();
}

void WebManager::waitForObjects__()
{
    if (hasNoUnfulfilledRequests()) {
        LOGGER("WebManager goes in WEB_MANAGER_STATE_PROCESS_UNPROCESSED state", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        state__ = WEB_MANAGER_STATE_PROCESS_UNPROCESSED;
        return;
    }
    poll__();
    // The last answer is seen within a millisecond of its arrival.
    tools::Delay::getInstance()->ms(1);
}

void WebManager::processUnprocessed__()
{
    LOGGER("WEB_MANAGER_STATE_PROCESS_UNPROCESSED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Comes before sendInitMsg__(), so that the full initial state is built from objects that have
    // already been handled.
    processUnprocessedObjects_();
    somethingChangedOnTrackplan__ = false;
    handleInitRequest__();
    // The text is a temporary string that ends with this statement, so the pointer must not be
    // kept beyond the call.
    sendToWebsocketFromCharPtr__(sendInitMsg__(true).c_str());
    sendNotificationMsgTextString__("Das System ist gestartet", NOTIFICATION_ID_INFO_INITIALIZATION,
                                    WEB_NOTIFICATION_TYPE_INFO, true);
    // Set only after the initial state and the start notice went out; from here on interpreter()
    // handles notifications too.
    state__ = WEB_MANAGER_STATE_RUN;
    LOGGER("WebManager goes to run state...", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The one line that tells whoever started the system whether it serves.
    if (websocketOpen__) {
        std::printf("System started: serving browsers on port %d\n", static_cast<int>(websocket__->port()));
    } else {
        std::printf("System started: not serving browsers yet, the websocket server cannot listen; "
                    "tried again every %d s\n",
                    WEBSOCKET_RETRY_SECONDS);
    }
    std::fflush(stdout);
}

void WebManager::runTurn__()
{
    handleInitRequest__();
    receiveWebMessages__();
    handleWebNotifications__();
    processUnprocessedObjects_();
    runSubtasks_();
    systemCommands__.step();
    cvEditor__->expireRequest();
    // The sleep alone limits the manager to 1000 / 20 = 50 run turns a second, and with it the
    // pace at which system commands are stepped.
    tools::Delay::getInstance()->ms(RUN_TURN_MS);
}

void WebManager::poll__()
{
    receiveWebMessages__();
    handleInitRequest__();
    if (initSent__) {
        handleWebNotifications__();
    }
}

} // namespace railroadcontrol
} // namespace norvane
