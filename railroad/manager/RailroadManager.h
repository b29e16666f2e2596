#ifndef NORVANE_RAILROAD_MANAGER_RAILROADMANAGER_H
#define NORVANE_RAILROAD_MANAGER_RAILROADMANAGER_H

#include <json/json.h>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/InternalNotification.h"
#include "comm/TRuvoObjectStorage.h"
#include "comm/address/Address.h"
#include "comm/commands/CCommand.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/message/IMessage.h"
#include "hardware/CManager.h"
#include "hardware/base/IBaseObject.h"
#include "parameter/JsonConverter.h"
#include "railroad/manager/Helper/IManagerSubTask.h"
#include "railroad/manager/IDatabaseObject.h"
#include "railroad/manager/ITrackplanObject.h"
#include "railroad/manager/ITrainObject.h"
#include "railroad/manager/IWebObject.h"
#include "railroad/manager/RailroadManagerBoard.h"
#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/manager/UserNotificationTexts.h"
#include "railroad/manager/UserNotificationTypes.h"
#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

// What every manager of railroad objects shares, over the facet T through
// which it sees its objects: its object store, the interpretation of every
// received command, the count of outstanding requests, the start-up
// handshake, user notifications, internal actions, parked objects and
// sub-tasks. The concrete manager supplies task() and the hooks for new and
// changed objects, and may replace the hooks for NEW and REMOVE requests
// and for actions.
template <typename T>
class RailroadManager : public RailroadManagerDefinitions, public CManager {
public:
    // Turns a start-up wait may last, and the sleep of one waiting turn in
    // microseconds.
    static constexpr int DEADLOCK_COUNTER_MAX = 20000;
    static constexpr int DEADLOCK_COUNTER_TICK = 12000;

    // A received user notification, its text already in its final language.
    struct web_noti_text_type_t {
        std::string text;
        web_notification_type_t type = WEB_NOTIFICATION_TYPE_INFO;
    };

    // The two parking queues.
    enum unprocessed_t { UNPROCESSED_NEW = 0, UNPROCESSED_UPDATE = 1 };

    typedef typename TRuvoObjectStorage<T>::change_container_t change_container_t;

    // The manager's address is {manager_type, board serial}; its inbox is the
    // queue named after it, its outbox writes to "com".
    // A standalone manager has no queues: it only works on what it is handed.
    RailroadManager(manager_type_t manager_type, hardware::Brain* brain, bool standalone = false)
        : RailroadManagerDefinitions(),
          CManager(boardSerial(brain), static_cast<uint8_t>(manager_type), nameOf__(manager_type), standalone),
          objectstorage(TRailroadObjectFactory<T>::getInstance(), TRailroadCatalogueFactory<T>::getInstance()),
          notificationsMap_(UserNotificationTexts::predefined()), webNotifications_(), subtasks_(),
          unprocessedObjects_(), deadlockCounter_(100000), brain_(brain), numberOfRequests__(0),
          updateIsRunning__(false), bossReady__(false), databaseReady__(false), subscribed__(), walks__()
    {
        // The plan manager numbers the blocks anew at every analysis.
        objectstorage.reuseIdsOf(OBJECT_TYPE_BLOCK);
        subscribe();
    }

    // Sub-tasks still listed are deleted without being run; the stored
    // objects stay, the process ends with them.
    ~RailroadManager() override
    {
        for (IManagerSubTask* subtask : subtasks_) {
            delete subtask;
        }
    }

    RailroadManager(const RailroadManager&) = delete;
    RailroadManager& operator=(const RailroadManager&) = delete;

    // Handles the received message: stores what it brings and hands new and
    // changed objects to their hooks. Always 0.
    int interpreter() override
    {
        change_container_t changes = readMessage(rxMsg_);
        for (T object : changes[TRuvoObjectStorage<T>::CHANGE_CONTAINER_TYPE_UPDATE]) {
            processUpdates_(object);
        }
        for (T object : changes[TRuvoObjectStorage<T>::CHANGE_CONTAINER_TYPE_NEW]) {
            if (processNew_(object) != 0) {
                logUnsuccessfulNew__(rxMsg_);
            }
        }
        return 0;
    }

    // Dispatches one message by its command type; only a SET fills the
    // returned map. The receiver address is not looked at: the
    // communication manager has routed the message here.
    change_container_t readMessage(IMessage* rxMsg)
    {
        change_container_t changes;
        if (rxMsg == nullptr) {
            return changes;
        }
        std::unique_ptr<ICommand> cmd(rxMsg->cmd());
        const Json::Value& content = *cmd->content();
        switch (cmd->type()) {
        case CMD_TYPE_GET:
            answerGet__(rxMsg->sender(), cmd.get());
            break;
        case CMD_TYPE_SET:
            changes = objectstorage.updateModel(cmd.get(), mayCreateFrom__(rxMsg->sender(), cmd->subject()));
            break;
        case CMD_TYPE_NEW:
            LOGGER("CMD_TYPE_NEW", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            processNewRequest_(rxMsg);
            break;
        case CMD_TYPE_REMOVE:
            processRemoveRequest_(rxMsg);
            break;
        case CMD_TYPE_FINISHED:
            finishedReceive_();
            break;
        case CMD_TYPE_READY:
            readyReceive__(rxMsg->sender());
            break;
        case CMD_TYPE_NOTIFICATION:
            storeNotification__(content, cmd->subject());
            break;
        case CMD_TYPE_ACTION:
            LOGGER("CMD_TYPE_ACTION", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            receiveAction__(content, rxMsg->sender());
            break;
        case CMD_TYPE_ACTION_CMD_CONTENT: {
            LOGGER("CMD_TYPE_ACTION_CMD_CONTENT", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            int actionId = intMember__(content, "actionID", 0);
            if (actionId != 0 && actionAccepted__(actionId, rxMsg->sender())) {
                processActionCmdContent_(std::pair<int, Json::Value*>(actionId, cmd->content()));
            }
            break;
        }
        default:
            break;
        }
        return changes;
    }

    // Enters the addresses of the other managers on this board.
    void subscribe() override
    {
        const manager_type_t order[] = {MANAGER_TYPE_PLAN,  MANAGER_TYPE_BASE,     MANAGER_TYPE_BRAIN,
                                        MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, MANAGER_TYPE_WEB};
        for (manager_type_t type : order) {
            subscribed__.push_back(Address(address_.serial(), static_cast<uint8_t>(type)));
            addresstable_.add(&subscribed__.back());
        }
    }

    void unsubscribe() override {}

    // True once every GET sent has been answered with FINISHED.
    bool hasNoUnfulfilledRequests() const { return numberOfRequests__ <= 0; }

    void sendObject(const Address& receiver, T obj, ruvoize_type_t t) { sendObject__(receiver, obj, t); }

    // Asks the owner of the type for all its objects (the database manager
    // when this manager owns them itself), as one outstanding request.
    void getElements(object_types_t type)
    {
        if (responsibles.find(static_cast<uint8_t>(type)) == responsibles.end()) {
            LOGGER("Responsible of type not defined! Add a line in RailroadManagerDefinitions for type",
                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            LOGGER(static_cast<int>(type), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        uint8_t owner = responsibleOf__(type);
        std::unique_ptr<ICommand> cmd(
            CCommandFactory::getInstance(static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_ALL));
        sendTo_(owner == address_.type() ? MANAGER_TYPE_DATABASE : static_cast<manager_type_t>(owner), cmd.get());
        ++numberOfRequests__;
    }

    // Asks the database manager for a catalogue, as one outstanding request.
    void getCatalogue(catalogue_types_t catalogueType)
    {
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(static_cast<command_subject_t>(catalogueType),
                                                                   parameter::CONTAINER_TYPE_CATALOGUE));
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        ++numberOfRequests__;
    }

    // Asks the owner of the object's type to create it; it comes back with
    // its id as a SET. The object stays the caller's. 0, or -1 when the
    // command cannot leave.
    int requestNew(T obj)
    {
        int type = typeOf__(obj);
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_NEW, static_cast<command_subject_t>(type),
                                                                   obj->containerType(), obj, RUVOIZE_FULL));
        LOGGER("Ausgabe von 'cmd->content()->toStyledString()' hier möglich", tools::LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __func__);
        return sendTo_(static_cast<manager_type_t>(responsibleOf__(type)), cmd.get());
    }

    // Asks the owner of the object's type to remove it and removes the own
    // copy at once: `obj` is no longer valid afterwards. Nothing happens to
    // an object without a type or one of a type without another owner.
    void requestRemove(T obj)
    {
        int type = 0;
        if (obj == T() || !valueOf__(obj->type(), type) || responsibleOf__(type) == MANAGER_TYPE_WEB) {
            LOGGER("assertion would fail here", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return;
        }
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
            CMD_TYPE_REMOVE, static_cast<command_subject_t>(type), obj->containerType(), obj, RUVOIZE_UPDATE));
        sendTo_(static_cast<manager_type_t>(responsibleOf__(type)), cmd.get());
        removeObject_(cmd.get());
    }

    // Sends the object to the web manager as a SET in the form `t`.
    void sendToGUI(T obj, ruvoize_type_t t)
    {
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
            CMD_TYPE_SET, static_cast<command_subject_t>(typeOf__(obj)), obj->containerType(), obj, t));
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
    }

    // Sends the object's changes to an address.
    void sendUpdate(const Address& receiver, T obj) { sendObject__(receiver, obj, RUVOIZE_UPDATE); }

    TRuvoObjectStorage<T> objectstorage;

protected:
    // Sends the command, which stays the caller's, to a manager of the
    // address table: 0, or -1 when it cannot leave.
    int sendTo_(manager_type_t managerType, ICommand* cmd)
    {
        return interoffice_.send(address_, addresstable_.get(static_cast<uint8_t>(managerType)), cmd);
    }

    // One request answered. A FINISHED that answers none is ignored: counted,
    // it would let the next request look answered before its objects came.
    void finishedReceive_()
    {
        if (numberOfRequests__ <= 0) {
            tools::CLogger::getInstance()->warning("FINISHED without an outstanding request ignored",
                                                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return;
        }
        --numberOfRequests__;
    }

    // The value of the object's "type" parameter; 0 when it has none.
    static int typeOf_(T obj) { return typeOf__(obj); }

    bool isBossReady_() const { return bossReady__; }
    bool isDatabaseReady_() const { return databaseReady__; }
    void setUpdateIsRunning_(bool val) { updateIsRunning__ = val; }
    bool isUpdateIsRunning_() const { return updateIsRunning__; }

    // 0 when the object was handled. The objects stay the store's.
    virtual int processUpdates_(T obj) = 0;
    virtual int processNew_(T obj) = 0;

    virtual int processAction_(const std::pair<int, std::vector<int>>& action)
    {
        (void)action;
        LOGGER("ACTION RECEIVED-> NO ACTION HANDLER DEFINED", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return 0;
    }

    // The content lives only until the hook returns.
    virtual int processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent)
    {
        (void)actionCmdContent;
        LOGGER("ACTION_CMD_CONTENT RECEIVED-> NO ACTION_CMD_CONTENT HANDLER DEFINED", tools::LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __func__);
        return 0;
    }

    // Passes the request on to the database manager, which creates the
    // object; it comes back as a SET.
    virtual int processNewRequest_(IMessage* msg)
    {
        std::unique_ptr<ICommand> cmd(msg->cmd());
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        return 0;
    }

    // Passes the request on and removes the own copy, when there is one.
    virtual int processRemoveRequest_(IMessage* msg)
    {
        std::unique_ptr<ICommand> cmd(msg->cmd());
        if (holds_(cmd.get())) {
            passRemoveOn_(cmd.get(), msg->sender());
        }
        removeObject_(cmd.get());
        return 0;
    }

    // True when the store holds the object a REMOVE names.
    bool holds_(ICommand* cmd)
    {
        const Json::Value& id = member__(*cmd->content(), "id");
        return cmd->selector() != parameter::CONTAINER_TYPE_CATALOGUE &&
               objectstorage.objects->findObject(id.isInt() ? id.asInt() : 0, cmd->subject()) != T();
    }

    // Passes a REMOVE of an object this manager held on to every other
    // manager that may hold a copy, but not back to its sender. Each passes
    // it on only while it still holds its copy, so a removal reaches every
    // copy and never circles. Blocks are the plan manager's, which tells
    // the web manager of their removal itself.
    void passRemoveOn_(ICommand* cmd, const Address& sender)
    {
        if (cmd->subject() == OBJECT_TYPE_BLOCK) {
            return;
        }
        const manager_type_t holders[] = {MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN,
                                          MANAGER_TYPE_DATABASE};
        for (manager_type_t holder : holders) {
            if (holder != address_.type() && holder != sender.type()) {
                sendTo_(holder, cmd);
            }
        }
    }

    // Applies a REMOVE to the own store. The object leaves the parking
    // queues, and any walk of them, before it is deleted. Every removal of a
    // stored object by command goes through here.
    void removeObject_(ICommand* cmd)
    {
        if (cmd->type() == CMD_TYPE_REMOVE && cmd->selector() != parameter::CONTAINER_TYPE_CATALOGUE) {
            const Json::Value& id = member__(*cmd->content(), "id");
            T doomed = objectstorage.objects->findObject(id.isInt() ? id.asInt() : 0, cmd->subject());
            if (doomed != T()) {
                unpark__(doomed);
                removing_(doomed);
            }
        }
        objectstorage.updateModel(cmd);
    }

    // Called for a stored object just before a removal deletes it, so that
    // the manager can drop what it keeps about the object elsewhere.
    virtual void removing_(T obj) { (void)obj; }

    // Sends `msgText` as it is.
    void sendNotificationToWeb_(const std::string& msgText, notification_id_t id, web_notification_type_t type)
    {
        CCommand cmd(CMD_TYPE_NOTIFICATION, static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_NDEF);
        (*cmd.content())["type"] = static_cast<int>(id);
        (*cmd.content())["value"] = msgText;
        sendTo_(MANAGER_TYPE_WEB, &cmd);
    }

    // Sends the predefined text of `id` in the current language.
    void sendNotificationToWeb_(notification_id_t id, web_notification_type_t type)
    {
        sendNotificationToWeb_(tableText__(id), id, type);
    }

    // Sends the predefined text of `id` with `stringToInsertIntoNoti` in the
    // place of its placeholder.
    void sendNotificationToWebFormatted_(notification_id_t id, const std::string& stringToInsertIntoNoti,
                                         web_notification_type_t type)
    {
        sendNotificationToWeb_(UserNotificationTexts::insert(tableText__(id), stringToInsertIntoNoti), id, type);
    }

    void sendAction_(manager_type_t managerType, internal_notification_id_t actionID, int id)
    {
        sendAction_(managerType, actionID, std::vector<int>(1, id));
    }

    // An empty list leaves "ids" out.
    void sendAction_(manager_type_t managerType, internal_notification_id_t actionID, const std::vector<int>& ids)
    {
        CCommand cmd(CMD_TYPE_ACTION, 0, parameter::CONTAINER_TYPE_NDEF);
        Json::Value& content = *cmd.content();
        content["actionID"] = static_cast<int>(actionID);
        for (int id : ids) {
            content["ids"].append(id);
        }
        LOGGER(content.toStyledString(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        sendTo_(managerType, &cmd);
    }

    // The content is a copy of `cmdContent` whose "actionID" is `actionID`.
    void sendActionCmdContent_(manager_type_t managerType, internal_notification_id_t actionID,
                               const Json::Value& cmdContent)
    {
        CCommand cmd(CMD_TYPE_ACTION_CMD_CONTENT, 0, parameter::CONTAINER_TYPE_NDEF);
        Json::Value& content = *cmd.content();
        content = cmdContent.isObject() ? cmdContent : Json::Value(Json::objectValue);
        content["actionID"] = static_cast<int>(actionID);
        LOGGER(content.toStyledString(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        sendTo_(managerType, &cmd);
    }

    // Hands every parked new object, then every parked changed object, to
    // its hook once more; those handled (0) leave the queue.
    void processUnprocessedObjects_()
    {
        processUnprocessedObjects__(UNPROCESSED_NEW);
        processUnprocessedObjects__(UNPROCESSED_UPDATE);
    }

    // The id of the first train in the store that is set, not active, on
    // this block; 0 for anything but a block or when there is none.
    int checkTrainSetOnBlock_(T obj)
    {
        long block = 0;
        if (dynamic_cast<BlockView*>(obj) == nullptr || !valueOf__(obj->id(), block)) {
            return 0;
        }
        std::unique_ptr<TRuvoObjectContainer<T>> trains(
            objectstorage.objects->get(OBJECT_TYPE_TRAIN, parameter::CONTAINER_TYPE_ALL));
        for (T train : trains->elements) {
            long segment = 0;
            long local = 0;
            long active = 0;
            parameter::IPar* isSet = train->getPar("isSet");
            parameter::IProp* set = isSet != nullptr ? isSet->getP("value") : nullptr;
            if (set == nullptr || !set->asBool() || !valueOf__(train->getPar("active"), active) || active != 0 ||
                !valueOf__(train->getPar("segmentID"), segment) ||
                !valueOf__(train->getPar("lastBlockLocalID"), local) ||
                blockIdOf__(segment, local) != static_cast<uint32_t>(block)) {
                continue;
            }
            long trainId = 0;
            valueOf__(train->id(), trainId);
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Found set train %d on segm %d and block %d",
                   static_cast<int>(trainId), static_cast<int>(segment), static_cast<int>(local));
            return static_cast<int>(trainId);
        }
        return 0;
    }

    // Gives every sub-task one turn; a finished one is deleted and leaves
    // the list, and the one after it still has its turn.
    void runSubtasks_()
    {
        for (size_t i = 0; i < subtasks_.size();) {
            if (subtasks_[i]->task() != 0) {
                delete subtasks_[i];
                subtasks_.erase(subtasks_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    notification_texts_t notificationsMap_;
    std::map<notification_id_t, web_noti_text_type_t> webNotifications_;
    // Owned.
    std::vector<IManagerSubTask*> subtasks_;
    // Objects of the store whose handling waits; first in, first out.
    std::map<unprocessed_t, std::deque<T>> unprocessedObjects_;
    int deadlockCounter_;
    hardware::Brain* brain_;

private:
    static const char* nameOf__(manager_type_t type)
    {
        std::map<uint8_t, const char*>::const_iterator name = manager_names.find(static_cast<uint8_t>(type));
        return name != manager_names.end() ? name->second : "unknown";
    }

    static std::string senderName__(const Address& sender)
    {
        std::map<uint8_t, const char*>::const_iterator name = manager_names.find(sender.type());
        return name != manager_names.end() ? std::string(name->second) : std::to_string(sender.type());
    }

    // Who may make this manager create an object of the type with a SET:
    // the database manager, which has its row, and the type's responsible
    // manager; the web manager also takes what the plan manager passes on
    // for the browsers. The database manager creates none from a SET: its
    // objects are its rows. Any other SET only updates what is held, so an
    // echo of a removed object cannot make it again.
    bool mayCreateFrom__(const Address& sender, command_subject_t subject) const
    {
        const uint8_t self = address_.type();
        const uint8_t from = sender.type();
        if (self == MANAGER_TYPE_DATABASE) {
            return false;
        }
        return from == MANAGER_TYPE_DATABASE || from == responsibleOf__(subject) ||
               (self == MANAGER_TYPE_WEB && from == MANAGER_TYPE_PLAN);
    }

    // The owner of an object type; the web manager for a type without one.
    static uint8_t responsibleOf__(int type)
    {
        responsible_map_t::const_iterator owner = responsibles.find(static_cast<uint8_t>(type));
        return owner != responsibles.end() ? owner->second : static_cast<uint8_t>(MANAGER_TYPE_WEB);
    }

    // A block's id from the segment and the local id of its last block.
    static uint32_t blockIdOf__(long segment, long local)
    {
        return static_cast<uint32_t>(static_cast<int64_t>(segment) * 2000000 + local);
    }

    static bool valueOf__(parameter::IPar* par, long& value)
    {
        parameter::IProp* property = par != nullptr ? par->getP("value") : nullptr;
        if (property == nullptr) {
            return false;
        }
        value = property->asInt();
        return true;
    }

    static bool valueOf__(parameter::IPar* par, int& value)
    {
        long wide = 0;
        bool found = valueOf__(par, wide);
        value = static_cast<int>(wide);
        return found;
    }

    static int typeOf__(T obj)
    {
        int type = 0;
        valueOf__(obj->type(), type);
        return type;
    }

    // A member of a JSON object; null for a missing member or for content
    // that is no object.
    static const Json::Value& member__(const Json::Value& content, const char* name)
    {
        const Json::Value* member = parameter::JsonConverter::member(content, name);
        return member != nullptr ? *member : Json::Value::nullSingleton();
    }

    // A member of another JSON type is ignored with one log line.
    static int intMember__(const Json::Value& content, const char* name, int fallback)
    {
        const Json::Value& value = member__(content, name);
        if (value.isInt()) {
            return value.asInt();
        }
        if (!value.isNull()) {
            tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                   "member \"%s\" is no int: ignored", name);
        }
        return fallback;
    }

    std::string tableText__(notification_id_t id) const
    {
        return UserNotificationTexts::lookup(notificationsMap_, id, Settings::getInstance()->getLanguage());
    }

    void sendObject__(const Address& receiver, T obj, ruvoize_type_t ruvoizeType)
    {
        std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(CMD_TYPE_SET,
                                                                   static_cast<command_subject_t>(typeOf__(obj)),
                                                                   parameter::CONTAINER_TYPE_SINGLE, obj, ruvoizeType));
        interoffice_.send(address_, receiver, cmd.get());
    }

    // One SET per stored object of the request's type and container kind,
    // then FINISHED, all to the requester.
    void answerGet__(const Address& requester, ICommand* request)
    {
        std::deque<ICommand*> replies = objectstorage.buildCommands(request->subject(), request->selector());
        for (ICommand* reply : replies) {
            interoffice_.send(address_, requester, reply);
            delete reply;
        }
        CCommand finished(CMD_TYPE_FINISHED, request->subject(), request->selector());
        interoffice_.send(address_, requester, &finished);
    }

    // The manager whose READY this manager waits for as its boss: the base
    // manager for the plan manager, the plan manager for every other.
    uint8_t boss__() const
    {
        return address_.type() == MANAGER_TYPE_PLAN ? static_cast<uint8_t>(MANAGER_TYPE_BASE)
                                                    : static_cast<uint8_t>(MANAGER_TYPE_PLAN);
    }

    // A READY counts only from the managers that send this manager one.
    void readyReceive__(const Address& sender)
    {
        if (sender == addresstable_.get(boss__())) {
            bossReady__ = true;
        } else if (address_.type() != MANAGER_TYPE_DATABASE && sender == addresstable_.get(MANAGER_TYPE_DATABASE)) {
            databaseReady__ = true;
        } else {
            tools::CLogger::getInstance()->warning("READY from " + senderName__(sender) + " ignored",
                                                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    }

    // The password reset comes only from the base manager.
    bool actionAccepted__(int actionId, const Address& sender)
    {
        if (actionId != INTERNAL_NOTIFICATION_ACTION_RESET_PASSWORD || sender == addresstable_.get(MANAGER_TYPE_BASE)) {
            return true;
        }
        tools::CLogger::getInstance()->warning("password reset from " + senderName__(sender) + " refused",
                                               tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return false;
    }

    void receiveAction__(const Json::Value& content, const Address& sender)
    {
        int actionId = intMember__(content, "actionID", 0);
        if (actionId == 0 || !actionAccepted__(actionId, sender)) {
            return;
        }
        LOGGER(actionId, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        std::vector<int> ids;
        const Json::Value& list = member__(content, "ids");
        if (list.isArray()) {
            LOGGER("isArray", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            bool foreign = false;
            for (const Json::Value& element : list) {
                int id = element.isInt() ? element.asInt() : 0;
                foreign = foreign || !element.isInt();
                LOGGER(id, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                ids.push_back(id);
            }
            if (foreign) {
                // An id read as 0 could switch something off: the action is dropped.
                tools::CLogger::getInstance()->warning("\"ids\" holds members that are no int: action ignored",
                                                       tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                return;
            }
        }
        processAction_(std::pair<int, std::vector<int>>(actionId, ids));
    }

    // Keeps the latest notification per id.
    void storeNotification__(const Json::Value& content, command_subject_t severity)
    {
        const Json::Value& value = member__(content, "value");
        web_noti_text_type_t notification;
        notification.text = value.isString() ? value.asString() : std::string("Fehler bei der Erfassung der Meldung");
        notification.type = static_cast<web_notification_type_t>(severity);
        webNotifications_[static_cast<notification_id_t>(intMember__(content, "type", 1))] = notification;
    }

    // Tells what a new object that its hook did not take came with. The
    // parameters are shown by name only: their values may be secrets.
    void logUnsuccessfulNew__(IMessage* msg)
    {
        std::unique_ptr<ICommand> cmd(msg->cmd());
        Json::Value shown = *cmd->content();
        if (shown.isObject() && shown["parameter"].isObject()) {
            for (const std::string& name : shown["parameter"].getMemberNames()) {
                shown["parameter"][name] = "...";
            }
        }
        const Json::Value& content = *cmd->content();
        tools::CLogger* logger = tools::CLogger::getInstance();
        const tools::log_level_t level = tools::LOG_LEVEL_BASIC;
        logger->log("ProcessNewMessage unsuccessful", level, __FILE__, __LINE__, __func__);
        logger->log(level, __FILE__, __LINE__, __func__, "Message was received from %s",
                    senderName__(msg->sender()).c_str());
        logger->log(level, __FILE__, __LINE__, __func__, " cmd type: %d", static_cast<int>(cmd->type()));
        logger->log(level, __FILE__, __LINE__, __func__, " cmd selector: %d", static_cast<int>(cmd->selector()));
        logger->log(" cmd content: " + tools::TextTools::escaped(shown.toStyledString()), level, __FILE__, __LINE__,
                    __func__);
        logger->log(level, __FILE__, __LINE__, __func__, " cmd content size: %d", static_cast<int>(content.size()));
        logger->log(level, __FILE__, __LINE__, __func__, " cmd content type: %d", static_cast<int>(content.type()));
    }

    // Takes a doomed object out of the parking queues and of the walks of
    // them under way.
    void unpark__(T obj)
    {
        for (typename std::map<unprocessed_t, std::deque<T>>::value_type& queue : unprocessedObjects_) {
            for (typename std::deque<T>::iterator parked = queue.second.begin(); parked != queue.second.end();) {
                parked = *parked == obj ? queue.second.erase(parked) : parked + 1;
            }
        }
        for (std::deque<T>* walk : walks__) {
            for (T& walked : *walk) {
                if (walked == obj) {
                    walked = T();
                }
            }
        }
    }

    // Walks the queue as it was when the walk began: objects that the hooks
    // park meanwhile wait behind the walked ones for the next call.
    void processUnprocessedObjects__(unprocessed_t t)
    {
        typename std::map<unprocessed_t, std::deque<T>>::iterator queue = unprocessedObjects_.find(t);
        if (queue == unprocessedObjects_.end() || queue->second.empty()) {
            return;
        }
        std::deque<T> walk;
        walk.swap(queue->second);
        walks__.push_back(&walk);
        for (size_t i = 0; i < walk.size(); ++i) {
            if (walk[i] == T()) {
                continue;
            }
            int result = t == UNPROCESSED_NEW ? processNew_(walk[i]) : processUpdates_(walk[i]);
            if (result == 0) {
                walk[i] = T();
            }
        }
        walks__.pop_back();
        std::deque<T> waiting;
        for (T obj : walk) {
            if (obj != T()) {
                waiting.push_back(obj);
            }
        }
        queue->second.insert(queue->second.begin(), waiting.begin(), waiting.end());
    }

    int numberOfRequests__;
    bool updateIsRunning__;
    bool bossReady__;
    bool databaseReady__;
    // The entries of the address table.
    std::list<Address> subscribed__;
    // The parking queues being walked, innermost last.
    std::vector<std::deque<T>*> walks__;
};

extern template class RailroadManager<IBaseObject*>;
extern template class RailroadManager<IDatabaseObject*>;
extern template class RailroadManager<ITrackplanObject*>;
extern template class RailroadManager<ITrainObject*>;
extern template class RailroadManager<IWebObject*>;

} // namespace railroadcontrol
} // namespace norvane

#endif
