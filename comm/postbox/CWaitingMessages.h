#ifndef NORVANE_COMM_POSTBOX_CWAITINGMESSAGES_H
#define NORVANE_COMM_POSTBOX_CWAITINGMESSAGES_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "comm/message/IMessage.h"

namespace norvane {
namespace railroadcontrol {

// The messages waiting for one receiving queue that cannot take them yet,
// oldest first. A receiver that stops reading must not take the process's
// memory: at most the configured number (key "postbox_waiting_max") wait;
// past it new messages for this receiver are refused. Each refusal episode
// is logged once when it begins and once, with the count, when the receiver
// has taken half of its backlog. Every operation costs the same however many
// messages wait.
class CWaitingMessages {
public:
    explicit CWaitingMessages(const std::string& receiver);
    ~CWaitingMessages();

    // Takes the message over: true when it waits now, false when it was
    // refused (and deleted) because the list is full.
    bool push(IMessage* message);
    bool empty() const;
    size_t size() const;
    // The oldest message, which stays in the list; null when none waits.
    IMessage* front() const;
    // When the oldest message was kept, comparable across every list of the process.
    uint64_t frontOrder() const;
    // Takes the oldest message out of the list; the caller has taken it over.
    void pop();

private:
    CWaitingMessages(const CWaitingMessages&) = delete;
    CWaitingMessages& operator=(const CWaitingMessages&) = delete;

    struct Entry {
        uint64_t order;
        IMessage* message;
    };

    std::string receiver__;
    size_t limit__;
    std::deque<Entry> entries__;
    bool refusing__;
    size_t refusedInEpisode__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
