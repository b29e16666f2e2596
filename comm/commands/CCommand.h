#ifndef NORVANE_COMM_COMMANDS_CCOMMAND_H
#define NORVANE_COMM_COMMANDS_CCOMMAND_H

#include <json/json.h>

#include <string>

#include "comm/commands/ICommand.h"

namespace norvane {
namespace railroadcontrol {

// A command: kind, subject (object type), selector and JSON content. JSON form
// {"content":...,"selector":n,"subject":n,"type":n}; a content that is the
// integer 0 is left out.
class CCommand : public ICommand {
public:
    CCommand();
    CCommand(command_type_t type, command_subject_t subject, container_type_t selector);
    // The content is the object's inter-manager form; the object is not kept.
    CCommand(command_type_t type, command_subject_t subject, container_type_t selector, IRuvoizable* object,
             ruvoize_type_t extent);
    virtual ~CCommand();

    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // The compact text of what ruvoize writes, made without copying the
    // content into another JSON value: a message carries it as its content.
    std::string compactText() const;
    // Values of the wrong type or range are read as 0 (not set), with a log line;
    // the result is then -1.
    int deruvoize(Json::Value& root) override;

    Json::Value* content() override;
    command_type_t type() const override;
    container_type_t selector() const override;
    command_subject_t subject() const override;

protected:
    command_type_t type_;
    uint8_t subject_;
    container_type_t selector_;
    Json::Value content_;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
