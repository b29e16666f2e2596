#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_RAILROADOBJECT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_RAILROADOBJECT_H

#include <functional>
#include <string>

#include "railroad/railroadobjects/CCommonObject.h"

namespace norvane {
namespace railroadcontrol {

// Base of every object view: fills parameters from database rows, writes and
// reads the web form, and gives every manager hook its default. A view adds
// its parameters in its constructor and supplies its model through
// createViewObjectModel().
class RailroadObject : public CCommonObject {
public:
    explicit RailroadObject(object_types_t type);
    ~RailroadObject() override;

    // Every column but "id" becomes a database parameter with the column's value.
    int readFromDataset(database::CDataset* dataSet) override;
    bool managerTask() override;
    void activate() override;
    void inactivate() override;
    bool managerInterpreter() override;
    // Accepts every pending request; true when there was one.
    bool trackplanManagerTask() override;
    // The value of "name"; the empty text without one.
    const char* name() override;
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    int view(Json::Value& root, parameter::IPar* par, parameter::view_type_t type) override;
    int unview(Json::Value& root) override;
    int buildBrickCommand(char* buf) override;
    int updateViewObjectModel() override;
    int initViewObjectModel() override;

protected:
    // Requests the members of the browser message's "parameter", in name
    // order. A member that holds a "value" is first offered to `ownHandling`,
    // which answers false when it has taken the member itself.
    void unviewMembers_(Json::Value& root, const std::function<bool(const char*, const Json::Value&)>& ownHandling);
    // Refuses, with a log line, the object's identity ("id" and "type",
    // which the web manager and the factory own), a text longer than its
    // database column and a number the object does not admit.
    bool acceptsBrowserValue_(parameter::IPar* par, const Json::Value& value) override;
    // Whether the object takes the number a browser gives its parameter
    // `name`; every number by default.
    virtual bool admitsBrowserNumber_(const std::string& name, double number);

private:
    void setActive__(bool active);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
