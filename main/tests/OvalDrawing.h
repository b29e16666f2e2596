#ifndef NORVANE_MAIN_TESTS_OVALDRAWING_H
#define NORVANE_MAIN_TESTS_OVALDRAWING_H

#include <json/json.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/tests/BrowserFrames.h"
#include "main/tests/SystemBrowser.h"
#include "simulation/layout/LayoutFile.h"

namespace norvane {
namespace maintest {

// The example oval as a user sets it up through a browser's frames: the
// bridge plugs made power supplies, the plan drawn from the layout file's
// rows, the feeds connected, the plan analysed, and a DC train of one
// locomotive placed where the world's train stands and given a speed. Each
// step answers "" or what went wrong, with the browser's transcript.
class OvalDrawing {
public:
    static constexpr const char* LAYOUT = NORVANE_SOURCE_DIR "/simulation/layout/examples/oval.json";
    // The plug type that makes a two-channel bridge feed the track.
    static constexpr int POWER_SUPPLY_PLUG = 5;
    static constexpr const char* FIRST_BRIDGE_BRICK = "RB10000000000001";
    static constexpr int ANALOG_DC = 7;
    // A block's "occupied" while a train is in it.
    static constexpr int OCCUPIED = 2;

    explicit OvalDrawing(SystemBrowser& browser) : browser_(browser) {}

    bool load() { return file.load(LAYOUT) == 0; }

    // The two bridges of the bricks made power supplies and saved.
    std::string powerBridges()
    {
        // The bricks' plugs whose dialog offers the track's power supply, in
        // the initial state or as the bricks report them: the two bridges,
        // in the order of their bricks on the bus.
        std::set<int> bridgeIds;
        browser_.await([&](const Json::Value& f) {
            const Json::Value offered = at(f, {"parameter", "subtype", "values"});
            if (f["type"] == "plug" && offered.isObject() && offered.isMember(std::to_string(POWER_SUPPLY_PLUG))) {
                bridgeIds.insert(f["id"].asInt());
            }
            return bridgeIds.size() == 2;
        });
        bridges.assign(bridgeIds.begin(), bridgeIds.end());
        if (bridges.size() != 2) {
            return "not two bridges\n" + browser_.transcript();
        }
        for (size_t b = 0; b < bridges.size(); ++b) {
            Json::Value type;
            type["subtype"] = POWER_SUPPLY_PLUG;
            browser_.send(frames::change(bridges[b], type));
            if (browser_
                    .await([&](const Json::Value& f) {
                        return f["id"] == bridges[b] && at(f, {"parameter", "type", "value"}) == POWER_SUPPLY_PLUG;
                    })
                    .isNull()) {
                return "bridge not made a power supply\n" + browser_.transcript();
            }
            browser_.send(frames::save(bridges[b], "Bruecke " + std::to_string(b + 1)));
            if (browser_
                    .await([&](const Json::Value& f) {
                        return f["id"] == bridges[b] && f["notification"] == false;
                    })
                    .isNull()) {
                return "bridge not saved\n" + browser_.transcript();
            }
        }
        return "";
    }

    // The bridge that feeds the feed's block.
    int bridgeOf(const simulation::LayoutFile::feed_t& feed) const
    {
        return bridges.at(feed.brick == FIRST_BRIDGE_BRICK ? 0 : 1);
    }

    // The plan, element by element from the file's rows, each with a
    // session of its own.
    std::string drawPlan()
    {
        const std::map<int, std::string> trackKinds = {{5, "straight"}, {7, "curve90"}};
        const std::map<int, std::string> powerKinds = {{1, "isolator"}, {3, "power"}};
        for (const Json::Value& element : file.elements()) {
            const Json::Value& p = element["parameter"];
            const std::string session = "e" + element["id"].asString();
            const std::string& kind = trackKinds.at(p["subtype"]["value"].asInt());
            const int id = created(session, frames::newTrackElement(session, kind, p["x1"]["value"], p["y1"]["value"],
                                                                    p["layer"]["value"], p["rotation"]["value"]));
            if (id <= 0) {
                return session + " not created\n" + browser_.transcript();
            }
            rowOf[element["id"].asInt()] = id;
        }
        for (const Json::Value& micro : file.microElements()) {
            const Json::Value& p = micro["parameter"];
            const auto kind = powerKinds.find(p["subtype"]["value"].asInt());
            if (kind == powerKinds.end()) {
                continue;
            }
            const std::string session = "m" + micro["id"].asString();
            const int id = created(session, frames::newPowerMicroElement(session, kind->second, p["x1"]["value"],
                                                                         p["y1"]["value"], p["layer"]["value"],
                                                                         p["x2"]["value"], p["y2"]["value"]));
            if (id <= 0) {
                return session + " not created\n" + browser_.transcript();
            }
            rowOf[micro["id"].asInt()] = id;
        }
        return "";
    }

    // Each feed through its connection menu to its bridge's channel.
    std::string connectFeeds()
    {
        for (const simulation::LayoutFile::feed_t& feed : file.feeds()) {
            const int micro = rowOf.at(feed.microElement);
            Json::Value connector;
            connector["connector"] = 1;
            browser_.send(frames::change(micro, connector));
            Json::Value menu = browser_.await([&](const Json::Value& f) {
                return f["id"] == micro && !at(f, {"parameter", "con_OK_power"}).isNull();
            });
            if (menu.isNull()) {
                return "no connection menu\n" + browser_.transcript();
            }
            const Json::Value offered =
                parsed("[" + std::to_string(bridges[0]) + ", " + std::to_string(bridges[1]) + "]");
            if (menu["parameter"]["conPlugID"]["values"] != offered) {
                return "the menu offers " + frames::text(menu["parameter"]["conPlugID"]["values"]);
            }
            Json::Value choice;
            choice["conPlugID"] = bridgeOf(feed);
            choice["conSensorSlot"] = feed.channel - 1;
            browser_.send(frames::change(micro, choice));
            Json::Value ok;
            ok["con_OK_power"] = 1;
            browser_.send(frames::change(micro, ok));
            if (browser_
                    .await([&](const Json::Value& f) {
                        const Json::Value item = at(f, {"parameter", "itemID"});
                        const Json::Value value = item.isObject() ? item["value"] : item;
                        return f["id"] == micro && value.isIntegral() && value.asInt() > 0;
                    })
                    .isNull()) {
                return "feed not connected\n" + browser_.transcript();
            }
        }
        return "";
    }

    // The editor left: the plan analysed into its four blocks.
    std::string analyse()
    {
        browser_.send(frames::leaveEditor());
        if (!browser_.heard("Gleisplan-Analyse wird durchgeführt") ||
            !browser_.heard("Gleisplan erfolgreich analysiert. Er hat 4 Blöcke")) {
            return "plan not analysed\n" + browser_.transcript();
        }
        return "";
    }

    // An analogue locomotive as the world's train is built, and a train of
    // it; the browser must have reloaded after the analysis.
    std::string buildTrain()
    {
        Json::Value loco;
        loco["name"] = "Lok 1";
        loco["type"] = 1;
        loco["speedMax"] = 120;
        loco["speedIntMin"] = 100;
        loco["speedIntMax"] = 1000;
        loco["length"] = 150;
        locoId = browser_.createdNamed("Lok 1", frames::newItem("trainItem", loco));
        if (locoId <= 0) {
            return "no locomotive\n" + browser_.transcript();
        }
        // Its dialog offers the decoder types once it exists.
        Json::Value decoder;
        decoder["decoderType"] = ANALOG_DC;
        browser_.send(frames::change(locoId, decoder));
        if (browser_
                .await([&](const Json::Value& f) {
                    return f["id"] == locoId && at(f, {"parameter", "decoderType", "value"}) == ANALOG_DC;
                })
                .isNull()) {
            return "no decoder type\n" + browser_.transcript();
        }
        Json::Value train;
        train["name"] = "Zug 1";
        trainId = browser_.createdNamed("Zug 1", frames::newItem("train", train));
        if (trainId <= 0) {
            return "no train\n" + browser_.transcript();
        }
        browser_.send(frames::trainMembers(trainId, {locoId}));
        if (browser_
                .await([&](const Json::Value& f) {
                    return f["id"] == trainId && at(f, {"parameter", "items"}) == members();
                })
                .isNull()) {
            return "no members\n" + browser_.transcript();
        }
        return "";
    }

    Json::Value members() const { return parsed("[" + std::to_string(locoId) + "]"); }

    // The block the world's train stands in asks which train it is: it
    // lists the new train there as soon as the train has its member. The
    // train is placed there and given its speed at once.
    std::string placeTrain(double kmh)
    {
        standing = 0;
        browser_.await([&](const Json::Value& f) {
            bool listed = false;
            for (const Json::Value& id : at(f, {"parameter", "itemID", "values"})) {
                listed = listed || id == trainId;
            }
            if (listed && at(f, {"parameter", "occupied"}) == OCCUPIED) {
                standing = f["id"].asInt();
            }
            return standing != 0;
        });
        if (standing == 0) {
            return "the train is offered on no block\n" + browser_.transcript();
        }
        Json::Value placing;
        placing["itemID"] = trainId;
        browser_.send(frames::change(standing, placing));
        browser_.send(frames::trainSpeed(trainId, kmh));
        if (browser_
                .await([&](const Json::Value& f) {
                    return f["id"] == trainId && (f["active"] == 1 || f["active"] == true);
                })
                .isNull()) {
            return "the train did not start\n" + browser_.transcript();
        }
        return "";
    }

    simulation::LayoutFile file;
    std::vector<int> bridges;
    // File id to row id of the elements and micro elements drawn.
    std::map<int, int> rowOf;
    int locoId = 0;
    int trainId = 0;
    // The block the train was placed on.
    int standing = 0;

private:
    // A new object asked for with a session; its id, 0 when it did not come.
    int created(const std::string& session, const std::string& frame)
    {
        browser_.send(frame);
        return browser_.await([&](const Json::Value& f) { return f["session"] == session; })["id"].asInt();
    }

    SystemBrowser& browser_;
};

} // namespace maintest
} // namespace norvane

#endif
