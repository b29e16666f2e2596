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
// memory: past the configured number (key "postbox_waiting_max") or bytes
// of text ("postbox_waiting_bytes_max") new messages for it are refused,
// but only once it has taken nothing for STALL_SECONDS on the process
// clock, so that a receiver that is slow to take a start-up burst loses
// none of it. Past HARD_FACTOR times either bound new messages are refused at
// once, so that not even a stall's first seconds can take the memory. Each
// refusal episode is logged once when it begins and once,
// with the count, when the receiver takes a message again. Every operation
// costs the same however many messages wait.
class CWaitingMessages {
public:
    // How long a receiver past a bound may take nothing before it is refused.
    static const long STALL_SECONDS = 5;
    // The bound that holds from the first message, in multiples of the configured ones.
    static const size_t HARD_FACTOR = 2;

    explicit CWaitingMessages(const std::string& receiver);
    ~CWaitingMessages();

    // Takes the message over: true when it waits now, false when it was
    // refused (and deleted).
    bool push(IMessage* message);
    bool empty() const;
    size_t size() const;
    // Bytes of text of the waiting messages.
    size_t bytes() const;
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
        size_t bytes;
    };

    // True when the receiver has taken nothing for STALL_SECONDS.
    bool stalled__() const;

    std::string receiver__;
    size_t limit__;
    size_t byteLimit__;
    std::deque<Entry> entries__;
    size_t bytes__;
    // Since when the receiver has taken nothing: the last message it took,
    // or the first message that waited for it.
    uint64_t idleSinceUs__;
    bool refusing__;
    size_t refusedInEpisode__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
