/*
 * Gets the message queue interface for a name from the factory and owns it until destruction,
 * opening it at once as server for an inbox and leaving it closed for an outbox.
 */
#include "comm/postbox/CPostbox.h"

#include "system/interfaces/CInterfaceFactory.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

CPostbox::CPostbox(const char* name, postbox_t kind)
    : name(name), interface_(interfaces::CInterfaceFactory::getInstance(interfaces::INTERFACE_TYPE_MSGQUEUE, name))
{
    if (kind == INBOX && interface_ != nullptr && interface_->open(interfaces::INTERFACE_SUBTYPE_SERVER) != 0) {
        // A failed open is only logged; the inbox object lives on.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                             "inbox %s: the queue could not be created, no message will arrive",
                                             this->name.get());
    }
}

CPostbox::~CPostbox()
{
    delete interface_;
}

} // namespace railroadcontrol
} // namespace norvane
