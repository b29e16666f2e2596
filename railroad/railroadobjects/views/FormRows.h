#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_FORMROWS_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_FORMROWS_H

#include <json/json.h>

#include <initializer_list>
#include <map>
#include <string>

#include "parameter/Parameterisable.h"

namespace norvane {
namespace railroadcontrol {

// The setting rows that item views and the plug dialog write alike: live
// rows without a password flag.
class FormRows {
public:
    // A live slider row with its bounds; the bounds keep their JSON type, so
    // a step of 0.1 stays a real and a step of 2 an integer.
    static void slider(Json::Value& root, const char* row, int group, int index, const Json::Value& min,
                       const Json::Value& max, const Json::Value& step)
    {
        parameter::Parameterisable::viewSetupType(root, row, "slider", group, 1, index, -1);
        bounds(root, row, min, max, step);
    }

    static void bounds(Json::Value& root, const char* row, const Json::Value& min, const Json::Value& max,
                       const Json::Value& step)
    {
        root["parameter"][row]["min"] = min;
        root["parameter"][row]["max"] = max;
        root["parameter"][row]["step"] = step;
    }

    // The pulse duration of a switched item in ms, the same row for
    // accessories, signals and turnouts.
    static void pulseDuration(Json::Value& root, int group)
    {
        slider(root, "pulseDuration", group, 30, 20, 10000, 20);
    }

    // A live select row; its choices are written by the caller.
    static void select(Json::Value& root, const char* row, int group, int index)
    {
        parameter::Parameterisable::viewSetupType(root, row, "select", group, 1, index, -1);
    }

    // The kind row of a new item: while the item waits for its kind to be
    // chosen, a live select of `kinds`, else dropped. The wait itself goes
    // out as "notification".
    static void kindChoice(Json::Value& root, bool offer, const std::map<int, std::string>& kinds)
    {
        root["notification"] = offer;
        if (!offer) {
            remove(root, {"subtype"});
            return;
        }
        select(root, "subtype", 1, 0);
        for (const auto& kind : kinds) {
            root["parameter"]["subtype"]["values"][std::to_string(kind.first)] = kind.second;
        }
    }

    // The browser drops these rows from the form.
    static void remove(Json::Value& root, std::initializer_list<const char*> rows)
    {
        for (const char* row : rows) {
            parameter::Parameterisable::viewSetupType(root, row, "none", 0, -1, 0, -1);
        }
    }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
