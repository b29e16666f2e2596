/*
 * Fixes the level of a CMessage to COMMUNICATION_LEVEL_MANAGER; the base constructor turns the
 * command into text.
 */
#include "comm/message/CManagerMessage.h"

namespace norvane {
namespace railroadcontrol {

CManagerMessage::CManagerMessage(const Address& sender, const Address& receiver, ICommand* command)
    : CMessage(sender, receiver, COMMUNICATION_LEVEL_MANAGER, command)
{
}

CManagerMessage::~CManagerMessage() {}

} // namespace railroadcontrol
} // namespace norvane
