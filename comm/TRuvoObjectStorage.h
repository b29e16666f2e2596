#ifndef NORVANE_COMM_TRUVOOBJECTSTORAGE_H
#define NORVANE_COMM_TRUVOOBJECTSTORAGE_H

#include <json/json.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "comm/IRuvoizableFactory.h"
#include "comm/RemovedIds.h"
#include "comm/TRuvoObjectContainer.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/commands/ICommand.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

// A manager's own copies of the objects and catalogues it works with, seen
// through its facet T. It applies received SET, NEW and REMOVE commands and
// answers a GET with one SET per stored object. Objects it creates are its
// own; catalogues belong to the catalogue factory. It remembers the ids it
// saw removed, so that a late SET cannot bring an object back.
template <typename T>
class TRuvoObjectStorage {
public:
    enum change_container_types_t {
        CHANGE_CONTAINER_TYPE_UPDATE = 0, // objects a command changed
        CHANGE_CONTAINER_TYPE_NEW = 1     // objects a command created
    };
    // Vectors, not deques: a deque takes a block of 512 bytes however few
    // objects it holds, and every received SET makes a change container.
    typedef std::map<change_container_types_t, std::vector<T>> change_container_t;

    TRuvoObjectStorage(IRuvoizableFactory<T>* object_Factory, IRuvoizableFactory<T>* catalogue_Factory)
        : objectFactory(object_Factory), catalogueFactory(catalogue_Factory),
          objects(new TRuvoObjectContainer<T>()), catalogues(new TRuvoObjectContainer<T>()), removed__(),
          reusedIdTypes__()
    {
    }

    // Deletes the containers, not the objects in them.
    virtual ~TRuvoObjectStorage()
    {
        delete objects;
        delete catalogues;
    }

    TRuvoObjectStorage(const TRuvoObjectStorage&) = delete;
    TRuvoObjectStorage& operator=(const TRuvoObjectStorage&) = delete;

    // Applies a SET, NEW or REMOVE command, which stays the caller's. The
    // object is the one of the content's "id" and the command's subject as
    // type. SET and NEW create it when it is not stored, with the received
    // values current and deployed, and report it as new; on a stored object
    // they leave the received values as requests and report it as updated
    // when anything is pending. An object is created only when `mayCreate`
    // holds, and never again once a REMOVE named its id.
    change_container_t updateModel(ICommand* cmd, bool mayCreate = true)
    {
        change_container_t changes;
        bool catalogue = cmd->selector() == parameter::CONTAINER_TYPE_CATALOGUE;
        TRuvoObjectContainer<T>* container = catalogue ? catalogues : objects;
        Json::Value none;
        Json::Value& content = cmd->content() != nullptr ? *cmd->content() : none;
        const long id = idOf__(content);
        T object = container->findObject(id, cmd->subject());
        switch (cmd->type()) {
        case CMD_TYPE_SET:
        case CMD_TYPE_NEW:
            if (object == nullptr && !catalogue && removed__.contains(id)) {
                tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                       "SET for removed object %ld of type %d dropped", id,
                                                       static_cast<int>(cmd->subject()));
                break;
            }
            if (object == nullptr && !catalogue && !mayCreate) {
                tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                       "SET for unknown object %ld of type %d not created", id,
                                                       static_cast<int>(cmd->subject()));
                break;
            }
            if (object == nullptr) {
                object = create__(catalogue ? catalogueFactory : objectFactory, cmd->subject(), content);
                if (object != nullptr) {
                    container->add(object);
                    changes[CHANGE_CONTAINER_TYPE_NEW].push_back(object);
                }
                break;
            }
            object->deruvoize(content);
            if (object->requested() || object->undeployed()) {
                changes[CHANGE_CONTAINER_TYPE_UPDATE].push_back(object);
            }
            break;
        case CMD_TYPE_REMOVE:
            // The catalogues are the factory's process-wide instances, which
            // the rest of the process keeps using: only objects are removed.
            if (catalogue) {
                break;
            }
            if (id != 0 && reusedIdTypes__.count(cmd->subject()) == 0) {
                removed__.add(id);
            }
            if (object != nullptr) {
                objects->remove(object);
                delete object;
            }
            break;
        default:
            break;
        }
        return changes;
    }

    // One SET per stored object of the type and container kind, in store
    // order; the caller sends and frees each command.
    std::deque<ICommand*> buildCommands(uint8_t filter, container_type_t selector)
    {
        bool catalogue = selector == parameter::CONTAINER_TYPE_CATALOGUE;
        TRuvoObjectContainer<T>* matching = (catalogue ? catalogues : objects)->get(filter, selector);
        std::deque<ICommand*> commands;
        for (T object : matching->elements) {
            commands.push_back(CCommandFactory::getInstance(
                CMD_TYPE_SET, filter, catalogue ? parameter::CONTAINER_TYPE_CATALOGUE : parameter::CONTAINER_TYPE_SINGLE,
                object, RUVOIZE_FULL));
        }
        delete matching;
        return commands;
    }

    // Objects of the type get their ids anew each time they are made (a
    // block's id is its place in the block net): their removal is not
    // remembered.
    void reuseIdsOf(command_subject_t type) { reusedIdTypes__.insert(type); }

    // True once a REMOVE named the id (of a type whose ids are not reused).
    bool wasRemoved(long id) const { return removed__.contains(id); }

    IRuvoizableFactory<T>* objectFactory;
    IRuvoizableFactory<T>* catalogueFactory;
    TRuvoObjectContainer<T>* objects;
    TRuvoObjectContainer<T>* catalogues;

private:
    RemovedIds removed__;
    std::set<command_subject_t> reusedIdTypes__;

    // The content's "id"; 0 when it has none.
    static long idOf__(const Json::Value& content)
    {
        if (!content.isObject()) {
            return 0;
        }
        const Json::Value& id = content["id"];
        return id.isInt() ? id.asInt() : 0;
    }

    // A new object from the factory, filled from the content, its values
    // accepted and deployed; null, with a log line, when the factory knows
    // no such type.
    static T create__(IRuvoizableFactory<T>* factory, command_subject_t subject, Json::Value& content)
    {
        T object = factory->getObject(subject);
        if (object == nullptr) {
            LOGGER("Error Creating Object", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            LOGGER(static_cast<int>(subject), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return T();
        }
        object->deruvoize(content);
        object->acceptChange();
        object->deployChange();
        return object;
    }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
