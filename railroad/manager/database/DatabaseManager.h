#ifndef NORVANE_RAILROAD_MANAGER_DATABASE_DATABASEMANAGER_H
#define NORVANE_RAILROAD_MANAGER_DATABASE_DATABASEMANAGER_H

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/CDatabase.h"
#include "db/CDatasetContainer.h"
#include "railroad/manager/RailroadManager.h"
#include "railroad/railroadobjects/catalogues/CatalogueOverview.h"
#include "railroad/railroadobjects/catalogues/ElementTablesCatalogue.h"

namespace norvane {
namespace railroadcontrol {

enum db_manager_states_t {
    DB_MANAGER_STATE_POR = 0,
    DB_MANAGER_STATE_WAIT_FOR_DB = 1,
    DB_MANAGER_STATE_READ_INITIAL = 2,
    DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER = 3,
    DB_MANAGER_STATE_RUNNING = 4,
    DB_MANAGER_STATE_WRITING = 5
};

// The only manager that talks to the database. At start it connects, checks
// the schema's version, reads every catalogue and every stored object and
// announces READY; while running it stores every change, creation and
// removal that reaches it. The other managers fetch their objects from it
// with GET. Database errors arrive as thrown texts; each becomes a log line
// and a user notification.
class DatabaseManager : public RailroadManager<IDatabaseObject*> {
public:
    // The waits of the start-up and of the run state, in milliseconds.
    static const long RETRY_PAUSE_MS = 10000;
    static const long WAIT_FOR_DB_MS = 50;
    static const long READ_RETRY_PAUSE_MS = 100;
    static const long RUNNING_PAUSE_MS = 10;
    // Messages handled before one turn at most once the store is read: every
    // waiting one; the bound only keeps an endless stream from holding the
    // turn back.
    static const size_t MESSAGES_PER_TURN = 10000;
    // Creations written in one transaction at most: their answers wait for
    // its commit.
    static const size_t CREATIONS_PER_TRANSACTION = 100;

    // Does not connect: the first turn does.
    explicit DatabaseManager(hardware::Brain* brain);
    // Closes the connection and frees the objects of the store; the
    // catalogues are the process's and stay.
    ~DatabaseManager() override;

    // Notes that the turn took a message, then dispatches it; anything but a
    // creation first ends the transaction of the creations before it.
    int interpreter() override;
    // One step of the state machine. Always 0.
    int task() override;
    db_manager_states_t state() const;

protected:
    // At a stop, once the other managers have ended: writes what still waits
    // in the inbox before it ends.
    void finishAtStop_(uint64_t deadlineUs) override;
    // A SET for an object the store held: its database parameters are stored.
    int processUpdates_(IDatabaseObject* obj) override;
    // A SET for an object the store did not hold: not expected here.
    int processNew_(IDatabaseObject* obj) override;
    // Creates the row; the new id, or -1 when nothing was created.
    int processNewRequest_(IMessage* msg) override;
    // Removes the row and the store's copy.
    int processRemoveRequest_(IMessage* msg) override;

private:
    // Start-up and run turn.
    int initDbManager__();
    int waitForDb__();
    bool checkDBID__();
    void readInitial__();
    void logStateError__();

    // The start-up read.
    void readDbInitial__();
    void getCatalogueOverview__();
    void getCatalogues__();
    void getElements__(const char* view);
    int buildObjects__(database::CDatasetContainer* rows, TRuvoObjectContainer<IDatabaseObject*>* objects);
    int fillObjects__(TRuvoObjectContainer<IDatabaseObject*>* objects);
    int fillObject__(IDatabaseObject* obj, std::string view);
    // The select of the object's rows in `view`, or in the view of its type
    // when `view` is empty; false when the type has none.
    bool rowsOf__(IDatabaseObject* obj, std::string view, database::CDbQSelect& select);
    // The element-table catalogue of the catalogue container, or null.
    ElementTablesCatalogue* elementTables__();
    // The view of an object type; the empty text for a type without one.
    std::string viewOf__(ElementTablesCatalogue* catalogue, int type);

    // The writes.
    int updateDb__(IDatabaseObject* obj);
    IDatabaseObject* getElement__(object_types_t type, int id);
    // Runs the creating call of a temporary object of `type` made from the
    // NEW's content; the new id, or -1.
    int createRow__(int type, Json::Value& content);
    // The row made and read back into the store: the new object, or null;
    // `newId` below 1 when no row was made.
    IDatabaseObject* create__(int type, Json::Value& content, int& newId);
    // A creation written and answered at once; the new id, or -1.
    int createAndAnswer__(const Address& requester, int type, Json::Value& content);
    void answerCreation__(const Address& requester, IDatabaseObject* created);
    void removeRow__(int type, int id);

    // The creations that follow each other in a turn share one transaction.
    struct creation_t {
        Address requester;
        int type;
        // The NEW's content, for a creation written again.
        Json::Value content;
        IDatabaseObject* created;
    };
    // False when no transaction could be had.
    bool beginCreations__();
    // A creation in the open transaction, answered at its commit; the new id, or -1.
    int createInTransaction__(const Address& requester, int type, Json::Value& content);
    // Commits the open transaction and answers its creations.
    void commitCreations__();
    // The open transaction is lost: its creations go from the store and are
    // written again, each on its own.
    void redoCreations__();
    // Whether a COMMIT that failed was done all the same: a connection that
    // ended before the server's answer came may have ended after the commit.
    bool committedAfterAll__();
    // Whether the object's row is there for a connection of its own.
    bool rowExists__(IDatabaseObject* obj);
    // Runs a statement without values; false when it failed.
    bool statement__(const char* text);

    // Runs `work`; false, with the thrown error text in `error` (or
    // `otherwise` for anything that is no text), when it threw.
    static bool attempt__(const std::function<void()>& work, std::string& error, const char* otherwise);
    static int idOf__(IDatabaseObject* obj);

    std::unordered_map<int, const char*> db_manager_state_names;
    const std::string catalogueView__;
    const std::string elementView__;
    std::unique_ptr<database::CDatabase> database__;
    std::unique_ptr<CatalogueOverview> catalogueOverview__;
    db_manager_states_t state__;
    // The current turn took a message from the inbox.
    bool tookMessage__;
    // Object id and parameter name of every write that failed and has not
    // succeeded since: the user is told of each once.
    std::set<std::pair<int, std::string>> failedWrites__;
    std::vector<creation_t> creations__;
    bool transactionOpen__;
    // The connection the transaction was opened on.
    unsigned long transactionConnection__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
