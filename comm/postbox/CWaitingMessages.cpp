/*
 * Keeps the messages for one queue in a deque and decides whether another may join. push() weighs
 * count and bytes against the configured limits and against the time in idleSinceUs__, which pop()
 * renews. Callers must therefore pop() each message that left, or a working receiver would look
 * stalled. Order numbers from one counter shared by the lists let a caller merge several of them
 * by age.
 */
#include "comm/postbox/CWaitingMessages.h"

#include <algorithm>
#include <cstring>

#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"

namespace norvane {
namespace railroadcontrol {

using tools::ClockSource;
using tools::CLogger;
using tools::Configuration;
using tools::LOG_LEVEL_BASIC;

namespace {

// Order in which messages were kept, across the lists of the process.
uint64_t nextOrder = 0;

size_t configured(const char* key)
{
    // At least 1: a negative setting would turn into a huge size_t, and a message limit of zero
    // would refuse everything.
    return static_cast<size_t>(std::max(1L, Configuration::getInstance()->getInteger(key)));
}

} // namespace

CWaitingMessages::CWaitingMessages(const std::string& receiver)
    : receiver__(receiver), limit__(configured(Configuration::KEY_POSTBOX_WAITING_MAX)),
      byteLimit__(configured(Configuration::KEY_POSTBOX_WAITING_BYTES_MAX)), entries__(), bytes__(0),
      idleSinceUs__(0), refusing__(false), refusedInEpisode__(0)
{
}

CWaitingMessages::~CWaitingMessages()
{
    for (const Entry& entry : entries__) {
        delete entry.message;
    }
}

bool CWaitingMessages::stalled__() const
{
    uint64_t now = ClockSource::getInstance()->microseconds();
    // The first test keeps the unsigned difference from wrapping to a huge value should the clock
    // stand before the mark.
    return now >= idleSinceUs__ && now - idleSinceUs__ >= STALL_SECONDS * 1000000ull;
}

bool CWaitingMessages::push(IMessage* message)
{
    size_t length = std::strlen(message->data());
    // With a limit of 100, the 101st message still joins if the receiver took something within the
    // last 5 s; once 200 wait, the next is refused regardless. The byte sums include the new text,
    // so landing exactly on a byte bound is allowed.
    bool past = entries__.size() >= limit__ || bytes__ + length > byteLimit__;
    // However fast the receiver may yet become, this much never waits.
    bool pastHard = entries__.size() >= HARD_FACTOR * limit__ || bytes__ + length > HARD_FACTOR * byteLimit__;
    bool stalled = past && !entries__.empty() && stalled__();
    if (pastHard || stalled) {
        if (!refusing__) {
            refusing__ = true;
            if (stalled) {
                CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                              "queue %s: %zu messages of %zu bytes wait for it and it has taken none "
                                              "for %ld s, further messages are refused",
                                              receiver__.c_str(), entries__.size(), bytes__, STALL_SECONDS);
            } else {
                CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                              "queue %s: %zu messages of %zu bytes wait for it, %zu times its "
                                              "bound, further messages are refused",
                                              receiver__.c_str(), entries__.size(), bytes__, HARD_FACTOR);
            }
        }
        ++refusedInEpisode__;
        delete message;
        return false;
    }
    if (entries__.empty()) {
        // Restarts the time for a list that was empty: the old mark may be long past, and a burst
        // over the limit would look stalled at once.
        idleSinceUs__ = ClockSource::getInstance()->microseconds();
    }
    entries__.push_back(Entry{nextOrder++, message, length});
    bytes__ += length;
    return true;
}

bool CWaitingMessages::empty() const
{
    return entries__.empty();
}

size_t CWaitingMessages::size() const
{
    return entries__.size();
}

size_t CWaitingMessages::bytes() const
{
    return bytes__;
}

IMessage* CWaitingMessages::front() const
{
    return entries__.empty() ? nullptr : entries__.front().message;
}

uint64_t CWaitingMessages::frontOrder() const
{
    // The highest value, so that an empty list sorts behind those with messages.
    return entries__.empty() ? UINT64_MAX : entries__.front().order;
}

void CWaitingMessages::pop()
{
    if (entries__.empty()) {
        return;
    }
    // Uses the length stored by push(), because the message itself may already be deleted.
    bytes__ -= entries__.front().bytes;
    entries__.pop_front();
    idleSinceUs__ = ClockSource::getInstance()->microseconds();
    if (refusing__) {
        refusing__ = false;
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "queue %s takes messages again, %zu were refused", receiver__.c_str(),
                                        refusedInEpisode__);
        refusedInEpisode__ = 0;
    }
}

} // namespace railroadcontrol
} // namespace norvane
