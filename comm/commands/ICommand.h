#ifndef NORVANE_COMM_COMMANDS_ICOMMAND_H
#define NORVANE_COMM_COMMANDS_ICOMMAND_H

#include <json/json.h>

#include <cstdint>

#include "comm/IRuvoizable.h"
#include "parameter/IContainer.h"

namespace norvane {
namespace railroadcontrol {

// What one manager asks of another.
enum command_type_t {
    CMD_TYPE_NDEF = 0,              // not set: a fresh or unreadable command
    CMD_TYPE_GET = 1,               // answered by one SET per object, then FINISHED
    CMD_TYPE_SET = 2,               // an object's current state
    CMD_TYPE_NEW = 3,               // create an object
    CMD_TYPE_REMOVE = 4,            // remove an object
    CMD_TYPE_FINISHED = 5,          // end of the answers to a GET
    CMD_TYPE_READY = 6,             // start-up handshake: the sender is ready
    CMD_TYPE_NOTIFICATION = 7,      // a user notification for the browser
    CMD_TYPE_ACTION = 8,            // an internal action with object ids
    CMD_TYPE_ACTION_CMD_CONTENT = 9 // an internal action whose data is the content
};

// The object type a command concerns.
typedef uint8_t command_subject_t;

using parameter::container_type_t;

class ICommand : public virtual IRuvoizable {
public:
    virtual ~ICommand() {}
    // The command's data; the caller may read and change it.
    virtual Json::Value* content() = 0;
    virtual command_type_t type() const = 0;
    virtual container_type_t selector() const = 0;
    virtual command_subject_t subject() const = 0;

protected:
    ICommand() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
