#ifndef NORVANE_COMM_POSTBOX_CPOSTBOX_H
#define NORVANE_COMM_POSTBOX_CPOSTBOX_H

#include "comm/message/TValue.h"
#include "system/interfaces/IInterface.h"

namespace norvane {
namespace railroadcontrol {

// The kind of a postbox; no postbox of kind MIXED is made.
enum postbox_t { INBOX = 0, OUTBOX = 1, MIXED = 2 };

// One end of a named message queue between manager processes.
class CPostbox {
public:
    // Removes the queue from the system when this postbox is its reader.
    virtual ~CPostbox();

    // The queue's name.
    objecttree::TValue<const char*> name;

protected:
    // An inbox creates its queue at once; an outbox attaches later.
    CPostbox(const char* name, postbox_t kind);

    interfaces::IInterface* interface_;

private:
    CPostbox(const CPostbox&) = delete;
    CPostbox& operator=(const CPostbox&) = delete;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
