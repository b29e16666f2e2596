#ifndef NORVANE_COMM_POSTBOX_CPOSTOFFICE_H
#define NORVANE_COMM_POSTBOX_CPOSTOFFICE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "comm/address/Address.h"
#include "comm/message/IMessage.h"
#include "comm/postbox/COutbox.h"

namespace norvane {
namespace railroadcontrol {

// The communication manager's outboxes, one per other manager, routing each
// message by its receiver's manager id. Messages that cannot leave yet wait
// and leave on later turns; each receiver gets its messages in order.
class CPostoffice {
public:
    // `names`: the queue name of each manager id. The id is not used.
    CPostoffice(uint8_t id, const std::map<uint8_t, std::string>& names);
    virtual ~CPostoffice();

    // Adds an outbox to the queue of manager `id`, which must have a name.
    void createOutbox(uint8_t id);
    void deleteOutbox(uint8_t id);
    // The first outbox to the receiver's queue, or null.
    COutbox* getOutbox(Address receiver);

    // Takes the message over. 0 when it was sent or waits to be sent; -1 when
    // it cannot be delivered (no outbox for its receiver, refused for good by
    // the queue), after log lines; the message is then deleted.
    int send(IMessage* message);
    // One turn: a connection attempt for every outbox not connected, then at
    // most one waiting message out (those refused for good on the way are
    // dropped with a log line).
    void task();
    // Messages that wait to leave.
    size_t numOutMessages() const;

private:
    CPostoffice(const CPostoffice&) = delete;
    CPostoffice& operator=(const CPostoffice&) = delete;

    bool isWaitingFor__(const COutbox* outbox);

    std::vector<COutbox*> outboxes__;
    std::map<uint8_t, std::string> names__;
    COutbox::waiting_t txQueue__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
