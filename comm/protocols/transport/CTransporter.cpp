/*
 * Keeps the queues that derived transporters work on and frees what is left in them at the end.
 * sendNext() passes the head of packed_ to CInterfaceController and removes it only after success,
 * so a failed packet stays first and is tried again by the next call unless dropNext() gives it
 * up. A derived class has to override deliver(), collect() and pack(), since these versions log an
 * error and exit.
 */
#include "comm/protocols/transport/CTransporter.h"

#include <cstdlib>

#include "comm/protocols/CInterfaceController.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;

CTransporter::CTransporter() {}

CTransporter::~CTransporter()
{
    // Packets still queued are not sent.
    for (ITransportMsg* msg : delivered_) {
        delete msg;
    }
    for (IRawMsg* raw : packed_) {
        delete raw;
    }
    clearReceived_();
    for (ITransportMsg* msg : unpacked_) {
        // CTransportMsg does not delete its application message when destroyed, so one that was
        // never collected is freed here, before its wrapper.
        delete msg->getData();
        delete msg;
    }
}

void CTransporter::clearReceived_()
{
    for (IRawMsg* raw : received_) {
        delete raw;
    }
    received_.clear();
}

int CTransporter::buffersize()
{
    return static_cast<int>(packed_.size());
}

int CTransporter::deliver(IApplicationMsg*, interfaces::IInterface*, interfaces::IHardwareAddr*)
{
    tools::CLogger::getInstance()->error("CTransporter: deliver should never be called...", LOG_LEVEL_BASIC, __FILE__,
                                         __LINE__, __FUNCTION__);
    exit(-1);
}

IApplicationMsg* CTransporter::collect(interfaces::IInterface*, interfaces::IHardwareAddr*)
{
    tools::CLogger::getInstance()->error("CTransporter: collect should never be called...", LOG_LEVEL_BASIC, __FILE__,
                                         __LINE__, __FUNCTION__);
    exit(-1);
}

int CTransporter::pack(ITransportMsg*, int)
{
    tools::CLogger::getInstance()->error("CTransporter: pack should never be called...", LOG_LEVEL_BASIC, __FILE__,
                                         __LINE__, __FUNCTION__);
    exit(-1);
}

int CTransporter::sendNext(interfaces::IInterface* interface)
{
    if (packed_.empty()) {
        return -1;
    }
    // Returning before the delete keeps both the packet and the sending order.
    if (CInterfaceController::send(packed_.front(), interface) < 0) {
        return -1;
    }
    delete packed_.front();
    packed_.pop_front();
    return 0;
}

int CTransporter::dropNext()
{
    if (buffersize() < 1) {
        return -1;
    }
    delete packed_.front();
    packed_.pop_front();
    return 0;
}

int CTransporter::dropNextMessage()
{
    return dropNext();
}

} // namespace protocols
} // namespace norvane
