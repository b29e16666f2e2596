/*
 * Connects one hardware channel with one packet queue and carries messages between them and the
 * caller. deliver() only hands a message to the transporter's queue; it goes out when send()
 * drains that queue through the interface. receive() works the other way and asks the transporter
 * to collect a reply. Either part may be null, so the methods test before use. An error met while
 * sending is kept in one state field until it is read, and reading clears it.
 */
#include "comm/protocols/CCom.h"

#include <cstdlib>

#include "system/interfaces/CInterfaceFactory.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_DEBUG;
using tools::LOG_LEVEL_OFF;

CCom::CCom(interfaces::IInterface* interface, ITransporter* transporter)
    : interface__(interface), transporter__(transporter), state__(COM_STATE_OK)
{
    logParts__();
}

CCom::CCom(interfaces::interface_type_t interface, const char* name, transport_protocol_t transporter)
    : interface__(interfaces::CInterfaceFactory::getInstance(interface, name)),
      transporter__(CTransporterFactory::getInstance(transporter)),
      state__(COM_STATE_OK)
{
    logParts__();
}

CCom::~CCom()
{
    // The interface is closed while the object still exists; both parts are owned here and end
    // with this object.
    if (interface__ != nullptr) {
        interface__->close();
    }
    delete interface__;
    delete transporter__;
}

void CCom::logParts__()
{
    if (transporter__ != nullptr) {
        LOGGER(transporter__->buffersize(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    if (interface__ != nullptr) {
        LOGGER(static_cast<int>(interface__->type()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

int CCom::setMode(interfaces::interface_connection_type_t mode)
{
    if (interface__ == nullptr) {
        LOGGER("No interface assigned", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    return interface__->open(mode);
}

int CCom::deliver(IApplicationMsg* msg, interfaces::IHardwareAddr* addr)
{
    if (interface__ == nullptr || transporter__ == nullptr) {
        return -1;
    }
    return transporter__->deliver(msg, interface__, addr);
}

com_state_t CCom::send(int cnt)
{
    // `cnt` only gates the call: any positive value drains the whole queue.
    if (interface__ == nullptr || transporter__ == nullptr || cnt <= 0) {
        return getState();
    }
    int failures = 0;
    while (transporter__->buffersize() > 0) {
        if (transporter__->sendNext(interface__) < 0) {
            // Failures add up over all packets of this call and a success does not reset them:
            // failed, sent, failed, failed reaches 3 and gives up.
            ++failures;
            tools::Delay::getInstance()->us(RETRY_PAUSE_US);
        }
        if (failures >= MAX_SEND_FAILURES) {
            setState(COM_STATE_COMMUNICATION_ERROR);
            // The whole message goes: its remaining packets alone would
            // reach the device as orphans.
            transporter__->dropNextMessage();
            // Messages queued behind the dropped one stay for the next send().
            break;
        }
    }
    return getState();
}

IApplicationMsg* CCom::receive(interfaces::IHardwareAddr* addr)
{
    if (interface__ == nullptr || transporter__ == nullptr) {
        return nullptr;
    }
    IApplicationMsg* msg = transporter__->collect(interface__, addr);
    if (msg != nullptr) {
        LOGGER("", LOG_LEVEL_DEBUG, __FILE__, __LINE__, __FUNCTION__);
    }
    return msg;
}

int CCom::queueLength()
{
    // A missing transporter gives -1, which keeps it apart from an empty queue with 0.
    return transporter__ != nullptr ? transporter__->buffersize() : -1;
}

int CCom::setState(com_state_t state)
{
    // The first error wins: a later one is refused with -1 until getState() has reset the field.
    if (state__ != COM_STATE_OK) {
        return -1;
    }
    state__ = state;
    return 0;
}

com_state_t CCom::getState()
{
    com_state_t state = state__;
    state__ = COM_STATE_OK;
    return state;
}

int CCom::changeInterface(interfaces::interface_type_t interface, const char* name)
{
    delete interface__;
    interface__ = interfaces::CInterfaceFactory::getInstance(interface, name);
    // A null from the factory stays stored, so deliver() then returns -1 and receive() null until
    // a later change succeeds.
    return interface__ != nullptr ? 0 : -1;
}

int CCom::changeTransporter(transport_protocol_t transporter)
{
    delete transporter__;
    transporter__ = CTransporterFactory::getInstance(transporter);
    return transporter__ != nullptr ? 0 : -1;
}

int CCom::task()
{
    return 0;
}

int CCom::broadcast(IApplicationMsg*)
{
    tools::CLogger::getInstance()->error("CCom::broadcast() is not implemented yet!", LOG_LEVEL_OFF, __FILE__, __LINE__,
                                         __FUNCTION__);
    exit(-1);
}

} // namespace protocols
} // namespace norvane
