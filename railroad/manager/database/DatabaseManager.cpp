/*
 * Runs the database manager's life as a state machine that moves one step a turn: connect, pause
 * briefly, check the schema version and read the store, wait for the boss, then run. Messages
 * enter through interpreter(), which hands them to the base class's dispatch, and task() then does
 * the step of the current state. The two share tookMessage__ and the transaction of pending
 * creations, which both may commit. A failed connect or read leaves the state as it is, so the
 * next turn repeats it after a pause. READY goes out only once the whole read has succeeded.
 */
#include "railroad/manager/database/DatabaseManager.h"

#include <memory>

#include "tools/Configuration.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::Configuration;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_OFF;

namespace {

const char* const SERVER = "localhost";

} // namespace

DatabaseManager::DatabaseManager(hardware::Brain* brain)
    : RailroadManager<IDatabaseObject*>(MANAGER_TYPE_DATABASE, brain),
      db_manager_state_names({{DB_MANAGER_STATE_POR, "POR"},
                              {DB_MANAGER_STATE_WAIT_FOR_DB, "WAIT_FOR_DB"},
                              {DB_MANAGER_STATE_READ_INITIAL, "READ_INITIAL"},
                              {DB_MANAGER_STATE_RUNNING, "RUNNING"},
                              {DB_MANAGER_STATE_WRITING, "WRITING"}}),
      catalogueView__("v_catalogues"), elementView__("v_elements"), database__(new database::CDatabase()),
      catalogueOverview__(new CatalogueOverview()), state__(DB_MANAGER_STATE_POR),
      tookMessage__(false), failedWrites__(), creations__(), transactionOpen__(false), transactionConnection__(0)
{
}

DatabaseManager::~DatabaseManager()
{
    database__->close();
    for (IDatabaseObject* object : objectstorage.objects->elements) {
        delete object;
    }
}

void DatabaseManager::finishAtStop_(uint64_t deadlineUs)
{
    // The order matters: draining may take in more NEWs and leave their transaction open, the
    // commit writes them and queues their answers, and only the flush after it can still send
    // those answers out.
    drainInbox_(0, deadlineUs);
    commitCreations__();
    // The communication manager has ended before: no stop mark would come back.
    flushOutbox_(deadlineUs);
}

db_manager_states_t DatabaseManager::state() const
{
    return state__;
}

int DatabaseManager::interpreter()
{
    tookMessage__ = true;
    // A run of NEWs shares one transaction. Before anything else is handled, say a SET for an
    // object just created, the rows must be committed and their requesters answered. The command
    // is fetched only while a transaction is open, and it is freed here.
    if (transactionOpen__ && std::unique_ptr<ICommand>(rxMsg_->cmd())->type() != CMD_TYPE_NEW) {
        commitCreations__();
    }
    return RailroadManager<IDatabaseObject*>::interpreter();
}

int DatabaseManager::task()
{
    // Taken over and cleared first, so the flag speaks for this turn only and the next one starts
    // from false.
    const bool tookMessage = tookMessage__;
    tookMessage__ = false;
    // No transaction outlives its turn: creations taken in by this turn's messages are committed
    // and answered before the state's step, which may sleep.
    commitCreations__();
    switch (state__) {
    case DB_MANAGER_STATE_POR:
        if (initDbManager__() == 0) {
            state__ = DB_MANAGER_STATE_WAIT_FOR_DB;
        } else {
            LOGGER("error initializing db", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            sendNotificationToWeb_("Datenbank konnte nicht geöffnet werden 1",
                                   NOTIFICATION_ID_ERROR_DATABASE_COULD_NOT_BE_OPENED, WEB_NOTIFICATION_TYPE_INFO);
            Delay::getInstance()->ms(RETRY_PAUSE_MS);
            logStateError__();
        }
        break;
    case DB_MANAGER_STATE_WAIT_FOR_DB:
        waitForDb__();
        state__ = DB_MANAGER_STATE_READ_INITIAL;
        break;
    case DB_MANAGER_STATE_READ_INITIAL:
        readInitial__();
        break;
    case DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER:
        if (isBossReady_()) {
            LOGGER("Database manager goes to run state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            state__ = DB_MANAGER_STATE_RUNNING;
        } else if (!tookMessage && interoffice_.numOutMessages() == 0) {
            // The other managers' start-up requests are answered one per
            // turn without a pause; only an idle wait sleeps.
            Delay::getInstance()->ms(RUNNING_PAUSE_MS);
        }
        break;
    case DB_MANAGER_STATE_RUNNING:
        // Replies waiting for room in a full queue leave one per turn: the
        // turn sleeps only when nothing waits to be sent.
        if (interoffice_.numOutMessages() == 0) {
            Delay::getInstance()->ms(RUNNING_PAUSE_MS);
        }
        break;
    case DB_MANAGER_STATE_WRITING:
        break;
    }
    return 0;
}

int DatabaseManager::initDbManager__()
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    if (database__->isConnected()) {
        return 0;
    }
    Configuration* configuration = Configuration::getInstance();
    return database__->connect(SERVER, configuration->get(Configuration::KEY_DB_USER),
                               configuration->get(Configuration::KEY_DB_PASSWORD),
                               configuration->get(Configuration::KEY_DB_NAME));
}

int DatabaseManager::waitForDb__()
{
    Delay::getInstance()->ms(WAIT_FOR_DB_MS);
    return 0;
}

bool DatabaseManager::checkDBID__()
{
    const char* statement = "databaseID(?)";
    int version = 0;
    std::string error;
    // Only a version of exactly 1 passes. When the call throws, the error is told here and false
    // returned; a call that returns 2, say, also gives false but is silent here, as readInitial__
    // reports both cases.
    if (!attempt__([&] { version = database__->call(statement); }, error, "undefined error type")) {
        CLogger::getInstance()->error(error, LOG_LEVEL_OFF, __FILE__, __LINE__, __func__);
        sendNotificationToWeb_("Error in Database CALL: " + std::string(statement) + " \n" + error + "\n",
                               NOTIFICATION_ID_ERROR_DATABASE_CALL, WEB_NOTIFICATION_TYPE_INFO);
        return false;
    }
    return version == 1;
}

void DatabaseManager::readInitial__()
{
    if (!checkDBID__()) {
        LOGGER("do something, database id is wrong!", LOG_LEVEL_OFF, __FILE__, __LINE__, __func__);
        sendNotificationToWeb_("Datenbankversion ist ungültig. Wenden Sie sich an den Kundendienst!",
                               NOTIFICATION_ID_ERROR_BAD_DATABASE_ERROR, WEB_NOTIFICATION_TYPE_INFO);
        // The browsers would be flooded by a check on every turn.
        Delay::getInstance()->ms(RETRY_PAUSE_MS);
        return;
    }
    LOGGER("database id is ok", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    std::string error;
    // The read may have stopped halfway. Staying in READ_INITIAL repeats it from the version check
    // on; getCatalogues__ empties its container first and buildObjects__ skips ids it already
    // holds, so a second pass adds nothing twice.
    if (!attempt__([this] { readDbInitial__(); }, error, "undefined error type")) {
        sendNotificationToWeb_("Datenbank konnte nicht gelesen werden: " + error,
                               NOTIFICATION_ID_ERROR_BAD_DATABASE_ERROR, WEB_NOTIFICATION_TYPE_INFO);
        LOGGER(error, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        Delay::getInstance()->ms(RETRY_PAUSE_MS);
        logStateError__();
        return;
    }
    // One command on the stack serves the four receivers, so sendTo_ must be done with the pointer
    // when it returns.
    CCommand ready(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF);
    for (manager_type_t receiver : {MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, MANAGER_TYPE_TRAIN}) {
        sendTo_(receiver, &ready);
    }
    LOGGER("DatabaseManager waits for TrackPlanManager", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    state__ = DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
    messagesPerTurn_ = MESSAGES_PER_TURN;
}

void DatabaseManager::logStateError__()
{
    std::unordered_map<int, const char*>::const_iterator name = db_manager_state_names.find(state__);
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Error in state %s",
                                  name != db_manager_state_names.end() ? name->second : "");
}

int DatabaseManager::processNew_(IDatabaseObject* obj)
{
    (void)obj;
    LOGGER("something new in DATABASE-Manager received.... this should not happen", LOG_LEVEL_BASIC, __FILE__,
           __LINE__, __func__);
    return 0;
}

bool DatabaseManager::attempt__(const std::function<void()>& work, std::string& error, const char* otherwise)
{
    // The database layer throws plain std::string texts; whatever else is thrown, a std::exception
    // included, is reported as `otherwise`. On success `error` is left untouched, so a caller that
    // tests the text instead of the result, as updateDb__ does, has to pass it in empty.
    try {
        work();
        return true;
    } catch (const std::string& text) {
        error = text;
    } catch (...) {
        error = otherwise;
    }
    return false;
}

int DatabaseManager::idOf__(IDatabaseObject* obj)
{
    // 0 stands for an object without an id or value, and processRemoveRequest_ takes 0 as an id
    // with no row behind it.
    parameter::IPar* id = obj->id();
    parameter::IProp* value = id != nullptr ? id->getP("value") : nullptr;
    return value != nullptr ? value->asInt() : 0;
}

} // namespace railroadcontrol
} // namespace norvane
