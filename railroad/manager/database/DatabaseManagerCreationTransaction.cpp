// The creations that follow each other in a turn are written in one
// transaction, each still its own creating call with its read-back: one
// commit for many rows. Their answers leave once the rows are committed. A
// transaction the server lost (it ended it, or the client reconnected) loses
// no creation: each is written again on its own and answered as a single one,
// unless the rows are there after all (the connection ended after the commit,
// before its answer came).
#include <memory>
#include <string>

#include "railroad/manager/database/DatabaseManager.h"

namespace norvane {
namespace railroadcontrol {

using database::CDataset;
using database::CDbQSelect;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const char* const SAVEPOINT = "SAVEPOINT creation";
const char* const BACK_TO_SAVEPOINT = "ROLLBACK TO SAVEPOINT creation";

} // namespace

bool DatabaseManager::beginCreations__()
{
    if (transactionOpen__ && database__->connectionId() != transactionConnection__) {
        redoCreations__();
    }
    if (transactionOpen__) {
        return true;
    }
    if (!statement__("START TRANSACTION")) {
        return false;
    }
    transactionOpen__ = true;
    transactionConnection__ = database__->connectionId();
    return true;
}

int DatabaseManager::createInTransaction__(const Address& requester, int type, Json::Value& content)
{
    if (!statement__(SAVEPOINT)) {
        redoCreations__();
        return createAndAnswer__(requester, type, content);
    }
    const Json::Value request = content;
    int newId = -1;
    IDatabaseObject* created = create__(type, content, newId);
    // A failed call takes back its own rows only, unless the server ended
    // the whole transaction with it.
    if (newId < 1 && !statement__(BACK_TO_SAVEPOINT)) {
        redoCreations__();
        return newId;
    }
    if (created != nullptr) {
        creations__.push_back(creation_t{requester, type, request, created});
    }
    if (creations__.size() >= CREATIONS_PER_TRANSACTION) {
        commitCreations__();
    }
    return newId;
}

void DatabaseManager::commitCreations__()
{
    if (!transactionOpen__) {
        return;
    }
    if (database__->connectionId() != transactionConnection__ ||
        (!statement__("COMMIT") && !committedAfterAll__())) {
        redoCreations__();
        return;
    }
    transactionOpen__ = false;
    std::vector<creation_t> committed;
    committed.swap(creations__);
    for (const creation_t& creation : committed) {
        answerCreation__(creation.requester, creation.created);
    }
}

void DatabaseManager::redoCreations__()
{
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                  "transaction of %zu creations lost: each is written again on its own",
                                  creations__.size());
    // The server may have ended it already.
    statement__("ROLLBACK");
    transactionOpen__ = false;
    std::vector<creation_t> lost;
    lost.swap(creations__);
    for (const creation_t& creation : lost) {
        objectstorage.objects->remove(creation.created);
        delete creation.created;
    }
    for (creation_t& creation : lost) {
        createAndAnswer__(creation.requester, creation.type, creation.content);
    }
}

bool DatabaseManager::committedAfterAll__()
{
    if (creations__.empty()) {
        return false;
    }
    // The first statement after a lost connection reports the loss, the next
    // one connects again. On the connection that wrote them, uncommitted rows
    // would be seen too, so that one only ends its transaction.
    const bool ended = statement__("ROLLBACK") || statement__("ROLLBACK");
    if (!ended || database__->connectionId() == transactionConnection__) {
        return false;
    }
    // A transaction is committed whole or not at all: its first row tells.
    bool found = false;
    std::string error;
    if (!attempt__([&] { found = rowExists__(creations__.front().created); }, error, "undefined error")) {
        return false;
    }
    if (found) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "COMMIT of %zu creations unanswered, but their rows are there",
                                        creations__.size());
    }
    return found;
}

bool DatabaseManager::rowExists__(IDatabaseObject* obj)
{
    CDbQSelect select;
    if (!rowsOf__(obj, "", select)) {
        return false;
    }
    database__->getResult(select);
    std::unique_ptr<CDataset> row(database__->result != nullptr ? database__->result->getNext() : nullptr);
    database__->clearResult();
    return row != nullptr;
}

bool DatabaseManager::statement__(const char* text)
{
    std::string error;
    return attempt__([&] { database__->query(text); }, error, "undefined error");
}

} // namespace railroadcontrol
} // namespace norvane
