// What reaches the database manager while the system runs: changed
// parameters (SET), new objects (NEW) and removals (REMOVE). Every value is
// bound; view and column names come from the element-table catalogue and
// the objects' own parameter names, and are checked by the database layer.
#include <memory>
#include <utility>

#include "db/query/CDbQUpdate.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/manager/database/RemovingStatements.h"
#include "railroad/railroadobjects/SettingsTables.h"

namespace norvane {
namespace railroadcontrol {

using database::CDbAssignment;
using database::CDbCondition;
using database::CDbField;
using database::CDbQUpdate;
using database::CDbTable;
using database::CDbTableField;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_OFF;

namespace {

// A value as the database layer binds every value: as text.
std::string boundText(parameter::IProp* value)
{
    // Bools are bound as 1 or 0. A null text becomes an empty one, because a std::string cannot be
    // built from a null pointer.
    switch (value->propType()) {
    case parameter::NORVANE_PROP_TYPE_INTEGER:
        return std::to_string(value->asInt());
    case parameter::NORVANE_PROP_TYPE_DOUBLE:
        return NewObjectStatement::boundText(value->asDouble());
    case parameter::NORVANE_PROP_TYPE_BOOL:
        return value->asBool() ? "1" : "0";
    default: {
        const char* text = value->asChar();
        return text != nullptr ? text : "";
    }
    }
}

CDbQUpdate columnUpdate(const std::string& view, const char* column, const std::string& value, int id)
{
    // One statement stores one column of one row, so a column that fails neither blocks the others
    // nor hides which one it was.
    CDbQUpdate update;
    update.tables.add(CDbTable(view.c_str()));
    CDbAssignment assignment;
    assignment.tablefield = CDbTableField(CDbTable(view.c_str()), CDbField(column));
    assignment.value.set(value.c_str());
    update.assignments.add(assignment);
    update.conditions.add(CDbCondition(CDbTableField(CDbTable(view.c_str()), CDbField("id")),
                                       std::to_string(id).c_str()));
    return update;
}

// The statement as the user's notification shows it.
std::string shownStatement(const std::string& statement)
{
    // Only a call with two or more values contains "(?,": create(?,?) is shown as create (?,?). A
    // text without it, such as remove(?), gets the prefix instead.
    size_t open = statement.find("(?,");
    if (open == std::string::npos) {
        return "Error in replace of " + statement;
    }
    return statement.substr(0, open) + " " + statement.substr(open);
}

std::string asLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' ? text : text + "\n";
}

const Json::Value* member(const Json::Value& content, const char* name)
{
    // isObject() is asked first because jsoncpp does not accept isMember() on a value such as a
    // number or an array. The pointer leads into `content` and dies with it.
    return content.isObject() && content.isMember(name) ? &content[name] : nullptr;
}

} // namespace

int DatabaseManager::processUpdates_(IDatabaseObject* obj)
{
    obj->acceptChange();
    Settings* settings = Settings::getInstance();
    if (typeOf_(obj) == OBJECT_TYPE_SETTINGS) {
        obj->managerInterpreter();
        parameter::IPar* subtype = obj->getPar("settingSubtype");
        parameter::IProp* value = subtype != nullptr ? subtype->getP("value") : nullptr;
        // In demo mode nothing is stored except the demo switch itself. This branch needs demo
        // mode on and the one below needs it off, so an object is not written twice.
        if (settings->getDemoEnabled() && value != nullptr && value->asInt() == SETTING_SUBTYPE_DEMOENABLED) {
            updateDb__(obj);
        }
    }
    if (!settings->getDemoEnabled()) {
        updateDb__(obj);
    } else {
        // A change made in demo mode is never written, not even with the
        // object's next change after demo mode.
        obj->deployChange();
    }
    // The notifications are marked as processed without being acted on; the loop ends only because
    // each call takes one off.
    while (obj->hasNotifications()) {
        obj->setNextActionProcessed();
    }
    return 0;
}

int DatabaseManager::updateDb__(IDatabaseObject* obj)
{
    ElementTablesCatalogue* catalogue = elementTables__();
    if (catalogue == nullptr) {
        return 0;
    }
    std::string view = viewOf__(catalogue, typeOf_(obj));
    int id = idOf__(obj);
    for (size_t i = 0; i < obj->countPar(); ++i) {
        parameter::IPar* par = obj->getPar(i);
        // Only parameters that belong in the database and are not yet deployed are written, so an
        // update costs one query per change and none for the rest.
        if (par == nullptr || !par->isDatabasePar() || !par->undeployed()) {
            continue;
        }
        parameter::IProp* value = par->getP("value");
        if (value == nullptr) {
            continue;
        }
        std::string error;
        if (view.empty()) {
            error = "No view found";
        } else {
            attempt__([&] { database__->query(columnUpdate(view, par->name(), boundText(value), id)); }, error,
                      "undefined error");
        }
        std::pair<int, std::string> write(id, par->name());
        if (!error.empty()) {
            CLogger::getInstance()->error(error, LOG_LEVEL_OFF, __FILE__, __LINE__, __func__);
            // insert() yields true only for a new pair. If parameter "name" of object 7 fails
            // three times, there are three log lines and one notification; a write that succeeds
            // erases the pair, so a later failure is told again.
            if (failedWrites__.insert(write).second) {
                sendNotificationToWeb_("Update: Error in database access: " + error,
                                       NOTIFICATION_ID_ERROR_SMALL_DATABASE_ERROR, WEB_NOTIFICATION_TYPE_INFO);
            }
            // Tried again with the object's next write: every other copy
            // holds the value already, so no request brings it here again.
            continue;
        }
        failedWrites__.erase(write);
        // Deployed only after the write went through; done earlier, a failed value would not be
        // tried again.
        par->deployChange();
    }
    return 0;
}

int DatabaseManager::processNewRequest_(IMessage* msg)
{
    if (Settings::getInstance()->getDemoEnabled()) {
        return -1;
    }
    // cmd owns the JSON that `content` refers to, so it has to live until the creation is done; a
    // creation kept for its commit takes its own copy.
    std::unique_ptr<ICommand> cmd(msg->cmd());
    Json::Value& content = *cmd->content();
    LOGGER("Ausgabe von 'msg->cmd()->content()->toStyledString()' hier möglich", LOG_LEVEL_BASIC, __FILE__,
           __LINE__, __func__);
    const Json::Value* parameters = member(content, "parameter");
    const Json::Value* type = parameters != nullptr ? member(*parameters, "type") : nullptr;
    const Json::Value* value = type != nullptr ? member(*type, "value") : nullptr;
    // The content must look like {"parameter": {"type": {"value": 5}}}. The range is that of a
    // byte since createRow__ casts the type to uint8_t, where 256 would turn into 0. A refused NEW
    // returns -1 before the database is touched.
    if (value == nullptr || !value->isInt() || value->asInt() < 0 || value->asInt() > 255) {
        LOGGER("NEW refused: its \"type\" is no object type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return -1;
    }
    int objectType = value->asInt();
    LOGGER(objectType, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Without a transaction the creation still goes through, written on its own and answered at
    // once instead of at the commit.
    return beginCreations__() ? createInTransaction__(msg->sender(), objectType, content)
                              : createAndAnswer__(msg->sender(), objectType, content);
}

IDatabaseObject* DatabaseManager::create__(int type, Json::Value& content, int& newId)
{
    // Id and object tell different things: null with an id of 12 means the row exists but could
    // not be read back. createInTransaction__ relies on this and rolls back only when the id is
    // below 1.
    newId = createRow__(type, content);
    if (newId < 1) {
        LOGGER("Error in Call", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return nullptr;
    }
    return getElement__(static_cast<object_types_t>(type), newId);
}

int DatabaseManager::createAndAnswer__(const Address& requester, int type, Json::Value& content)
{
    int newId = -1;
    IDatabaseObject* created = create__(type, content, newId);
    if (created != nullptr) {
        answerCreation__(requester, created);
    }
    return newId;
}

void DatabaseManager::answerCreation__(const Address& requester, IDatabaseObject* created)
{
    // Within a transaction this is called only after the commit, so a requester does not hear of a
    // row that may still be rolled back.
    sendObject(requester, created, RUVOIZE_FULL);
    created->deployChange();
}

int DatabaseManager::createRow__(int type, Json::Value& content)
{
    // This object serves only to turn the NEW's content into the creating statement and is freed
    // at the end. The one that enters the store is read back from the database by getElement__.
    std::unique_ptr<IDatabaseObject> temporary(objectstorage.objectFactory->getObject(static_cast<uint8_t>(type)));
    if (temporary == nullptr) {
        return -1;
    }
    temporary->deruvoize(content);
    temporary->acceptChange();
    NewObjectStatement statement = temporary->buildNewObjectStatement();
    std::string text = statement.text();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Statement for database CALL is: %s", text.c_str());
    int newId = -1;
    std::string error;
    if (!attempt__([&] { newId = database__->call(text.c_str(), statement.values()); }, error,
                   "undefined error type")) {
        CLogger::getInstance()->error(error, LOG_LEVEL_OFF, __FILE__, __LINE__, __func__);
        newId = -1;
        sendNotificationToWeb_("Error in Database CALL: \n" + shownStatement(text) + " \n" + asLine(error),
                               NOTIFICATION_ID_ERROR_DATABASE_CALL, WEB_NOTIFICATION_TYPE_INFO);
    }
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return newId;
}

IDatabaseObject* DatabaseManager::getElement__(object_types_t type, int id)
{
    std::unique_ptr<IDatabaseObject> object(objectstorage.objectFactory->getObject(static_cast<uint8_t>(type)));
    if (object == nullptr) {
        return nullptr;
    }
    object->id()->getP("value")->set(id);
    std::string error;
    int filled = -1;
    // An empty `error` with a result other than 0 means that the type's view is empty, hence the
    // fallback text below.
    if (!attempt__([&] { filled = fillObject__(object.get(), ""); }, error, "undefined error type") ||
        filled != 0) {
        // The row is there, but cannot be read back: the requester gets nothing.
        std::string reason = error.empty() ? std::string("No view found") : error;
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "new object %d of type %d cannot be read back: %s", id,
                                      static_cast<int>(type), reason.c_str());
        sendNotificationToWeb_("Error in Database CALL: \nread back of new object " + std::to_string(id) + " \n" +
                                   asLine(reason),
                               NOTIFICATION_ID_ERROR_DATABASE_CALL, WEB_NOTIFICATION_TYPE_INFO);
        return nullptr;
    }
    // From here on the store owns the object: the destructor or redoCreations__ frees it, and the
    // caller gets a plain pointer to use. On the failure paths above the unique_ptr has freed it.
    objectstorage.objects->add(object.get());
    return object.release();
}

int DatabaseManager::processRemoveRequest_(IMessage* msg)
{
    if (Settings::getInstance()->getDemoEnabled()) {
        return 0;
    }
    std::unique_ptr<ICommand> cmd(msg->cmd());
    const Json::Value& content = *cmd->content();
    const Json::Value* id = member(content, "id");
    const Json::Value* type = member(content, "type");
    if (id == nullptr || type == nullptr || !id->isInt() || !type->isInt()) {
        LOGGER("REMOVE refused: its \"id\" or \"type\" is no integer", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        return 0;
    }
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    LOGGER(id->asInt(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Every manager that held a copy passes the removal on: the row goes once.
    if (id->asInt() != 0 && !objectstorage.wasRemoved(id->asInt())) {
        removeRow__(type->asInt(), id->asInt());
    }
    // The set is ordered by id, then by name, so lower_bound lands on the id's first entry and the
    // loop takes the run that follows. With entries for 4, 7, 7 and 9, removing 7 erases two and
    // stops at 9. Left in, they would stay for good, since only a later successful write of the
    // same object erases them.
    std::set<std::pair<int, std::string>>::iterator failed =
        failedWrites__.lower_bound(std::make_pair(id->asInt(), std::string()));
    while (failed != failedWrites__.end() && failed->first == id->asInt()) {
        failed = failedWrites__.erase(failed);
    }
    removeObject_(cmd.get());
    return 0;
}

void DatabaseManager::removeRow__(int type, int id)
{
    std::string statement = RemovingStatements::of(type);
    // A type without a removing statement is only logged; nothing is sent to the database, and the
    // caller carries on.
    if (statement.empty()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no remove routine for type %d (id:%d) defined", type,
               id);
        return;
    }
    std::string error;
    if (!attempt__([&] { database__->query(statement.c_str(), {std::to_string(id)}); }, error,
                   "undefined error")) {
        CLogger::getInstance()->error(error, LOG_LEVEL_OFF, __FILE__, __LINE__, __func__);
        sendNotificationToWeb_("Remove: Error in database access: " + error,
                               NOTIFICATION_ID_ERROR_SMALL_DATABASE_ERROR, WEB_NOTIFICATION_TYPE_INFO);
    }
}

} // namespace railroadcontrol
} // namespace norvane
