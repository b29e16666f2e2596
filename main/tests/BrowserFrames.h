#ifndef NORVANE_MAIN_TESTS_BROWSERFRAMES_H
#define NORVANE_MAIN_TESTS_BROWSERFRAMES_H

#include <json/json.h>

#include <string>
#include <vector>

namespace norvane {
namespace maintest {

// The frames a browser's pages send to the web manager, as the plan editor,
// the connection menu, the plug dialog and the train pages build them.
namespace frames {

inline std::string text(const Json::Value& frame)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, frame);
}

// A new object of the plan editor's palette `type`, with its session, kind
// and place.
inline Json::Value newPlanObject(const std::string& session, const std::string& type, const std::string& kind,
                                 const Json::Value& x1, const Json::Value& y1, const Json::Value& layer)
{
    Json::Value frame;
    frame["id"] = 0;
    frame["target"] = "plan";
    frame["type"] = type;
    frame["session"] = session;
    frame["parameter"]["type"]["value"] = kind;
    frame["parameter"]["x1"] = x1;
    frame["parameter"]["y1"] = y1;
    frame["parameter"]["layer"] = layer;
    return frame;
}

// A new track element of the editor's palette (`kind` as "straight" or
// "curve90") on a grid cell; it comes back with `session`.
inline std::string newTrackElement(const std::string& session, const std::string& kind, const Json::Value& x1,
                                   const Json::Value& y1, const Json::Value& layer, const Json::Value& rotation)
{
    Json::Value frame = newPlanObject(session, "track", kind, x1, y1, layer);
    frame["parameter"]["rotation"] = rotation;
    return text(frame);
}

// A new micro element of the power palette (`kind` "isolator" or "power")
// at a place within a grid cell.
inline std::string newPowerMicroElement(const std::string& session, const std::string& kind, const Json::Value& x1,
                                        const Json::Value& y1, const Json::Value& layer, const Json::Value& x2,
                                        const Json::Value& y2)
{
    Json::Value frame = newPlanObject(session, "power", kind, x1, y1, layer);
    frame["parameter"]["x2"] = x2;
    frame["parameter"]["y2"] = y2;
    return text(frame);
}

// Each value as {"value": v} under its name, as a frame's "parameter".
inline Json::Value parameters(const Json::Value& values)
{
    Json::Value members(Json::objectValue);
    for (const std::string& name : values.getMemberNames()) {
        members[name]["value"] = values[name];
    }
    return members;
}

// A new object of the items pages ("trainItem", "train") with its
// parameters as {"value": ...} members.
inline std::string newItem(const std::string& type, const Json::Value& values)
{
    Json::Value frame;
    frame["id"] = 0;
    frame["target"] = "items";
    frame["type"] = type;
    frame["parameter"] = parameters(values);
    return text(frame);
}

// A change of an object's parameters, each given as {"value": v}.
inline std::string change(int id, const Json::Value& values)
{
    Json::Value frame;
    frame["id"] = id;
    frame["parameter"] = parameters(values);
    return text(frame);
}

// The save button of an item's dialog, with the name entered.
inline std::string save(int id, const std::string& name)
{
    Json::Value frame;
    frame["id"] = id;
    frame["target"] = "items";
    frame["action"] = "save";
    frame["parameter"]["name"]["value"] = name;
    return text(frame);
}

// The remove button of an object's dialog.
inline std::string removal(int id)
{
    Json::Value frame;
    frame["action"] = "remove";
    frame["id"] = id;
    return text(frame);
}

// The plan editor's switch turned off.
inline std::string leaveEditor()
{
    return R"({"id": 65, "parameter": {"editMode": false}})";
}

// A train's members, as the train dialog lists them.
inline std::string trainMembers(int train, const std::vector<int>& members)
{
    Json::Value frame;
    frame["id"] = train;
    frame["parameter"]["items"] = Json::Value(Json::arrayValue);
    for (int member : members) {
        frame["parameter"]["items"].append(member);
    }
    return text(frame);
}

// A train's speed control.
inline std::string trainSpeed(int train, double kmh)
{
    Json::Value frame;
    frame["id"] = train;
    frame["parameter"]["speed"]["target"] = kmh;
    return text(frame);
}

// A train's direction switch: 1 forward, -1 backward.
inline std::string trainDirection(int train, int direction)
{
    Json::Value frame;
    frame["id"] = train;
    frame["parameter"]["direction"] = direction;
    return text(frame);
}

// A setting of a settings page (`page` its root id, as "sysGeneral") chosen
// in its select.
inline std::string setting(const std::string& page, const std::string& name, const std::string& value)
{
    Json::Value frame;
    frame["id"] = page;
    frame["target"] = "system";
    frame["parameter"][name]["value"] = value;
    return text(frame);
}

// Controls of the CV editor page set, each given as {"value": v}.
inline std::string cvEditor(const Json::Value& values)
{
    Json::Value frame;
    frame["id"] = "s11";
    frame["target"] = "system";
    frame["parameter"] = parameters(values);
    return text(frame);
}

} // namespace frames
} // namespace maintest
} // namespace norvane

#endif
