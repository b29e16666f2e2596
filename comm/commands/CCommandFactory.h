#ifndef NORVANE_COMM_COMMANDS_CCOMMANDFACTORY_H
#define NORVANE_COMM_COMMANDS_CCOMMANDFACTORY_H

#include "comm/commands/ICommand.h"

namespace norvane {
namespace railroadcontrol {

// Makes commands; the caller owns each one it gets.
class CCommandFactory {
public:
    // A GET for the subject and selector, without content.
    static ICommand* getInstance(command_subject_t subject, container_type_t selector);
    // A command whose content is the object's inter-manager form.
    static ICommand* getInstance(command_type_t type, command_subject_t subject, container_type_t selector,
                                 IRuvoizable* object, ruvoize_type_t extent);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
