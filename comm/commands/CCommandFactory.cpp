/*
 * Builds CCommand objects on the heap and hands them out as ICommand. The GET form passes no
 * object, so its content stays null without an error being logged.
 */
#include "comm/commands/CCommandFactory.h"

#include "comm/commands/CCommand.h"

namespace norvane {
namespace railroadcontrol {

ICommand* CCommandFactory::getInstance(command_subject_t subject, container_type_t selector)
{
    return new CCommand(CMD_TYPE_GET, subject, selector);
}

ICommand* CCommandFactory::getInstance(command_type_t type, command_subject_t subject, container_type_t selector,
                                       IRuvoizable* object, ruvoize_type_t extent)
{
    return new CCommand(type, subject, selector, object, extent);
}

} // namespace railroadcontrol
} // namespace norvane
