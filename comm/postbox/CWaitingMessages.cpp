#include "comm/postbox/CWaitingMessages.h"

#include <algorithm>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::Configuration;
using tools::LOG_LEVEL_BASIC;

namespace {

// Order in which messages were kept, across the lists of the process.
uint64_t nextOrder = 0;

} // namespace

CWaitingMessages::CWaitingMessages(const std::string& receiver)
    : receiver__(receiver),
      limit__(static_cast<size_t>(
          std::max(1L, Configuration::getInstance()->getInteger(Configuration::KEY_POSTBOX_WAITING_MAX)))),
      entries__(), refusing__(false), refusedInEpisode__(0)
{
}

CWaitingMessages::~CWaitingMessages()
{
    for (const Entry& entry : entries__) {
        delete entry.message;
    }
}

bool CWaitingMessages::push(IMessage* message)
{
    if (entries__.size() >= limit__) {
        if (!refusing__) {
            refusing__ = true;
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "queue %s: %zu messages wait for it, further messages are refused",
                                          receiver__.c_str(), entries__.size());
        }
        ++refusedInEpisode__;
        delete message;
        return false;
    }
    entries__.push_back(Entry{nextOrder++, message});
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

IMessage* CWaitingMessages::front() const
{
    return entries__.empty() ? nullptr : entries__.front().message;
}

uint64_t CWaitingMessages::frontOrder() const
{
    return entries__.empty() ? UINT64_MAX : entries__.front().order;
}

void CWaitingMessages::pop()
{
    if (entries__.empty()) {
        return;
    }
    entries__.pop_front();
    // The episode ends with room for many messages, not for one: a receiver
    // that reads slowly would otherwise start a new one at every message.
    if (refusing__ && entries__.size() <= limit__ / 2) {
        refusing__ = false;
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "queue %s takes messages again, %zu were refused", receiver__.c_str(),
                                        refusedInEpisode__);
        refusedInEpisode__ = 0;
    }
}

} // namespace railroadcontrol
} // namespace norvane
