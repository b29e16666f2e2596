#ifndef NORVANE_MAIN_TESTS_OVALDRAWING_H
#define NORVANE_MAIN_TESTS_OVALDRAWING_H

#include <json/json.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/tests/BrowserFrames.h"
#include "main/tests/SystemBrowser.h"
#include "simulation/layout/LayoutFile.h"

namespace norvane {
namespace maintest {

// An example oval as a user sets it up through a browser's frames: the
// bridge plugs made power supplies, the plan drawn from the layout file's
// rows, the feeds connected, the plan analysed, and a train of one
// locomotive placed where the world's train stands and given a speed. Each
// step answers "" or what went wrong, with the browser's transcript.
class OvalDrawing {
public:
    static constexpr const char* LAYOUT = NORVANE_SOURCE_DIR "/simulation/layout/examples/oval.json";
    // The plug type that makes a bridge feed the track.
    static constexpr int POWER_SUPPLY_PLUG = 5;
    static constexpr int DCC = 1;
    static constexpr int ANALOG_AC = 6;
    static constexpr int ANALOG_DC = 7;
    // A block's "occupied" while a train is in it.
    static constexpr int OCCUPIED = 2;

    // `layout`: the example layout file the system's world runs.
    explicit OvalDrawing(SystemBrowser& browser, const std::string& layout = LAYOUT)
        : layout_(layout), browser_(browser)
    {
    }

    // The layout file, and the bricks of its feeds in the order of the feeds:
    // one bridge each.
    bool load()
    {
        if (file.load(layout_) != 0) {
            return false;
        }
        for (const simulation::LayoutFile::feed_t& feed : file.feeds()) {
            if (std::find(bridgeBricks_.begin(), bridgeBricks_.end(), feed.brick) == bridgeBricks_.end()) {
                bridgeBricks_.push_back(feed.brick);
            }
        }
        return true;
    }

    // The file loaded, and the layout set up from it up to its analysis.
    std::string setUp()
    {
        if (!load()) {
            return std::string("layout file not loaded: ") + layout_;
        }
        std::string failure = powerBridges();
        for (std::string (OvalDrawing::*step)() : {&OvalDrawing::drawPlan, &OvalDrawing::connectFeeds,
                                                    &OvalDrawing::analyse}) {
            failure = failure.empty() ? (this->*step)() : failure;
        }
        return failure;
    }

    // The bridges of the feeds' bricks made power supplies and saved.
    std::string powerBridges()
    {
        // The bricks' plugs whose dialog offers the track's power supply, in
        // the initial state or as the bricks report them: the bridges, in
        // the order of their bricks on the bus.
        std::set<int> bridgeIds;
        browser_.await([&](const Json::Value& f) {
            const Json::Value offered = at(f, {"parameter", "subtype", "values"});
            if (f["type"] == "plug" && offered.isObject() && offered.isMember(std::to_string(POWER_SUPPLY_PLUG))) {
                bridgeIds.insert(f["id"].asInt());
            }
            return bridgeIds.size() == bridgeBricks_.size();
        });
        bridges.assign(bridgeIds.begin(), bridgeIds.end());
        if (bridges.size() != bridgeBricks_.size()) {
            return "not " + std::to_string(bridgeBricks_.size()) + " bridges\n" + browser_.transcript();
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
            // A single-channel bridge keeps its dialog open, showing the
            // name, until the dialog has named the block it feeds; it is
            // saved again then.
            if (singleChannel__() ? !named__(b) : !saved__(b)) {
                return "bridge not saved\n" + browser_.transcript();
            }
        }
        return "";
    }

    // The bridge that feeds the feed's block.
    int bridgeOf(const simulation::LayoutFile::feed_t& feed) const
    {
        const auto brick = std::find(bridgeBricks_.begin(), bridgeBricks_.end(), feed.brick);
        return bridges.at(static_cast<size_t>(brick - bridgeBricks_.begin()));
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

    // Each feed to its bridge: through the feed's connection menu to the
    // channel of a two-channel bridge, or, where each feed has a bridge of
    // its own, from the bridge's dialog, which is then saved.
    std::string connectFeeds()
    {
        for (const simulation::LayoutFile::feed_t& feed : file.feeds()) {
            const int micro = rowOf.at(feed.microElement);
            if (singleChannel__()) {
                Json::Value connection;
                connection["connectedItem"] = micro;
                browser_.send(frames::change(bridgeOf(feed), connection));
                if (!connected__(micro)) {
                    return "feed not connected\n" + browser_.transcript();
                }
                const auto bridge = std::find(bridges.begin(), bridges.end(), bridgeOf(feed));
                if (!saved__(static_cast<size_t>(bridge - bridges.begin()))) {
                    return "bridge not saved\n" + browser_.transcript();
                }
                continue;
            }
            Json::Value connector;
            connector["connector"] = 1;
            browser_.send(frames::change(micro, connector));
            Json::Value menu = browser_.await([&](const Json::Value& f) {
                return f["id"] == micro && !at(f, {"parameter", "con_OK_power"}).isNull();
            });
            if (menu.isNull()) {
                return "no connection menu\n" + browser_.transcript();
            }
            Json::Value offered(Json::arrayValue);
            for (int bridge : bridges) {
                offered.append(bridge);
            }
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
            if (!connected__(micro)) {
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

    // A locomotive as the world's train is built, with its decoder type and
    // the values its dialog then offers (`decoder`, such as a digital
    // address), and a train of it; the browser must have reloaded after the
    // analysis.
    std::string buildTrain(int decoderType = ANALOG_DC, const Json::Value& decoder = Json::Value(Json::objectValue))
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
        Json::Value type;
        type["decoderType"] = decoderType;
        browser_.send(frames::change(locoId, type));
        if (browser_
                .await([&](const Json::Value& f) {
                    return f["id"] == locoId && at(f, {"parameter", "decoderType", "value"}) == decoderType;
                })
                .isNull()) {
            return "no decoder type\n" + browser_.transcript();
        }
        for (const std::string& name : decoder.getMemberNames()) {
            Json::Value value;
            value[name] = decoder[name];
            browser_.send(frames::change(locoId, value));
            if (browser_
                    .await([&](const Json::Value& f) {
                        return f["id"] == locoId && at(f, {"parameter", name, "value"}) == decoder[name];
                    })
                    .isNull()) {
                return "no " + name + "\n" + browser_.transcript();
            }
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
    // Each feed has a bridge of its own.
    bool singleChannel__() const { return bridgeBricks_.size() == file.feeds().size(); }

    // The `b`th bridge saved under its name, its dialog closed.
    bool saved__(size_t b)
    {
        browser_.send(frames::save(bridges[b], "Bruecke " + std::to_string(b + 1)));
        return !browser_
                    .await([&](const Json::Value& f) {
                        return f["id"] == bridges[b] && f["notification"] == false;
                    })
                    .isNull();
    }

    // The `b`th bridge saved under its name while it feeds nothing: its
    // dialog closes or shows the name.
    bool named__(size_t b)
    {
        const std::string name = "Bruecke " + std::to_string(b + 1);
        browser_.send(frames::save(bridges[b], name));
        return !browser_
                    .await([&](const Json::Value& f) {
                        return f["id"] == bridges[b] &&
                               (f["notification"] == false || at(f, {"parameter", "name", "value"}) == name);
                    })
                    .isNull();
    }

    // Whether the feed's micro element is shown with its power supply item.
    bool connected__(int micro)
    {
        return !browser_
                    .await([&](const Json::Value& f) {
                        const Json::Value item = at(f, {"parameter", "itemID"});
                        const Json::Value value = item.isObject() ? item["value"] : item;
                        return f["id"] == micro && value.isIntegral() && value.asInt() > 0;
                    })
                    .isNull();
    }

    // A new object asked for with a session; its id, 0 when it did not come.
    int created(const std::string& session, const std::string& frame)
    {
        browser_.send(frame);
        return browser_.await([&](const Json::Value& f) { return f["session"] == session; })["id"].asInt();
    }

    std::string layout_;
    std::vector<std::string> bridgeBricks_;
    SystemBrowser& browser_;
};

} // namespace maintest
} // namespace norvane

#endif
