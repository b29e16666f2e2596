// RuvoBrain on the simulated example oval, used only through a browser's
// websocket frames: the plan drawn from the layout file's rows in the
// editor, the feeds connected to the bridge plugs, a train set on the
// layout and driven round, and everything back after a restart.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main/tests/BrowserFrames.h"
#include "main/tests/SystemRun.h"
#include "simulation/layout/LayoutFile.h"
#include "testsupport/WebsocketTestClient.h"

using norvane::maintest::SystemRun;
using norvane::maintest::waitFor;
using norvane::simulation::LayoutFile;
using norvane::testsupport::WebsocketTestClient;
namespace frames = norvane::maintest::frames;

namespace {

const int PORT = 8181;
const char* const PROTOCOL = "ruvo-2013-06-19";
const char* const LAYOUT = NORVANE_SOURCE_DIR "/simulation/layout/examples/oval.json";
// The plug type that makes a two-channel bridge feed the track.
const int POWER_SUPPLY_PLUG = 5;
const char* const FIRST_BRIDGE_BRICK = "RB10000000000001";
const int ANALOG_DC = 7;
// A block's "occupied" while a train is in it.
const int OCCUPIED = 2;
// Generous: the system runs under the sanitizers beside other tests.
const int PATIENCE_S = 120;
// Two laps of the oval at 60 km/h take about 90 s.
const int LAPS_PATIENCE_S = 180;

// The editor's names of the layout file's track element subtypes.
const std::map<int, std::string> TRACK_KINDS = {{5, "straight"}, {7, "curve90"}};
const std::map<int, std::string> POWER_KINDS = {{1, "isolator"}, {3, "power"}};

Json::Value parsed(const std::string& text)
{
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        return Json::Value();
    }
    return value;
}

// The member at `path` of a frame, null where the frame has none; frames
// come in many shapes.
Json::Value at(const Json::Value& frame, const std::vector<std::string>& path)
{
    const Json::Value* value = &frame;
    for (const std::string& name : path) {
        if (!value->isObject() || !value->isMember(name)) {
            return Json::Value();
        }
        value = &(*value)[name];
    }
    return *value;
}

// A browser on the system's port: what it sent is kept, and it waits for
// frames it has not looked at yet.
class Browser {
public:
    bool connect()
    {
        return waitFor(
            [&] {
                client_.reset(new WebsocketTestClient());
                seen_ = 0;
                if (!client_->connect(PORT, PROTOCOL)) {
                    return false;
                }
                return waitFor(
                           [&] {
                               client_->poll();
                               return client_->upgraded() || client_->ended();
                           },
                           10) &&
                       client_->upgraded();
            },
            PATIENCE_S);
    }

    void send(const std::string& frame)
    {
        client_->sendText(frame);
        client_->poll();
    }

    // The first object frame, or object of an array frame, not looked at
    // yet for which `match` holds; null when none came within `seconds`.
    // The frames before it count as looked at.
    Json::Value await(const std::function<bool(const Json::Value&)>& match, int seconds = PATIENCE_S)
    {
        Json::Value found;
        waitFor(
            [&] {
                client_->poll();
                for (; seen_ < client_->texts().size() && found.isNull(); ++seen_) {
                    Json::Value frame = parsed(client_->texts()[seen_]);
                    if (!frame.isArray()) {
                        Json::Value single(Json::arrayValue);
                        single.append(frame);
                        frame = single;
                    }
                    for (const Json::Value& part : frame) {
                        if (part.isObject() && watch) {
                            watch(part);
                        }
                        if (found.isNull() && part.isObject() && match(part)) {
                            found = part;
                        }
                    }
                }
                return !found.isNull();
            },
            seconds);
        return found;
    }

    // Whether a frame holding `text` came since the connection, within `seconds`.
    bool heard(const std::string& text, int seconds = PATIENCE_S)
    {
        return waitFor(
            [&] {
                client_->poll();
                for (const std::string& frame : client_->texts()) {
                    if (frame.find(text) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            seconds);
    }

    // The state arrays received since the connection, in order.
    std::vector<Json::Value> states() const
    {
        std::vector<Json::Value> arrays;
        for (const std::string& text : client_->texts()) {
            Json::Value frame = parsed(text);
            if (frame.isArray()) {
                arrays.push_back(frame);
            }
        }
        return arrays;
    }

    // Shown every object frame as it is looked at, once per connection.
    std::function<void(const Json::Value&)> watch;

    // Every frame received, for a failure's message.
    std::string transcript() const
    {
        std::string all;
        for (const std::string& text : client_->texts()) {
            all += text + "\n";
        }
        return all;
    }

private:
    std::unique_ptr<WebsocketTestClient> client_;
    size_t seen_ = 0;
};

// The initial state once the system announced its start; null when it did
// not come.
Json::Value initialState(Browser& browser)
{
    if (!browser.heard("Das System ist gestartet")) {
        return Json::Value();
    }
    // Other arrays may follow it; it is the one with the most objects.
    Json::Value state;
    for (const Json::Value& array : browser.states()) {
        if (array.size() > state.size()) {
            state = array;
        }
    }
    return state;
}

std::vector<Json::Value> objectsOf(const Json::Value& state, const std::string& type)
{
    std::vector<Json::Value> found;
    for (const Json::Value& object : state) {
        if (object.isObject() && object["type"] == type) {
            found.push_back(object);
        }
    }
    return found;
}

// The row ids of the track elements under the file's feeds, in the order
// of the feeds, from the rows made of the file's elements (`rowOf`: file id
// to row id).
std::vector<int> fedElements(const LayoutFile& file, const std::map<int, int>& rowOf)
{
    std::vector<int> fed;
    for (const LayoutFile::feed_t& feed : file.feeds()) {
        for (const Json::Value& micro : file.microElements()) {
            if (micro["id"].asInt() != feed.microElement) {
                continue;
            }
            for (const Json::Value& element : file.elements()) {
                const Json::Value& a = element["parameter"];
                const Json::Value& b = micro["parameter"];
                if (a["x1"] == b["x1"] && a["y1"] == b["y1"] && a["layer"] == b["layer"]) {
                    fed.push_back(rowOf.at(element["id"].asInt()));
                }
            }
        }
    }
    return fed;
}

// The blocks as their frames show them: each named by the place among the
// feeds of the fed element it holds.
class Blocks {
public:
    explicit Blocks(const std::vector<int>& fed) : fed_(fed) {}

    void note(const Json::Value& frame)
    {
        const Json::Value items = at(frame, {"parameter", "items"});
        if (!items.isArray() || at(frame, {"parameter", "occupied"}).isNull()) {
            return;
        }
        for (const Json::Value& item : items) {
            for (size_t f = 0; f < fed_.size(); ++f) {
                if (item == fed_[f]) {
                    feedOfBlock_[frame["id"].asInt()] = static_cast<int>(f);
                }
            }
        }
    }

    // -1 for a block not seen.
    int feedOf(int block) const
    {
        const auto found = feedOfBlock_.find(block);
        return found != feedOfBlock_.end() ? found->second : -1;
    }

private:
    std::vector<int> fed_;
    std::map<int, int> feedOfBlock_;
};

class RuvoBrainEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason = norvane::maintest::enterSystemTestPlace();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_EQ(file.load(LAYOUT), 0);
    }

    // A new object asked for with a session; its id, 0 when it did not come.
    int created(Browser& browser, const std::string& session, const std::string& frame)
    {
        browser.send(frame);
        Json::Value view = browser.await([&](const Json::Value& f) { return f["session"] == session; });
        return view["id"].asInt();
    }

    // A new item asked for under a name; its id, 0 when it did not come.
    int named(Browser& browser, const std::string& name, const std::string& frame)
    {
        browser.send(frame);
        Json::Value view =
            browser.await([&](const Json::Value& f) { return at(f, {"parameter", "name", "value"}) == name; });
        return view["id"].asInt();
    }

    LayoutFile file;
};

TEST_F(RuvoBrainEndToEndTest, ABrowserDrawsTheOvalDrivesATrainRoundAndFindsAllAgainAfterARestart)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    Browser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();

    // Start-up: the page frame without objects, then the full state.
    Json::Value state = initialState(browser);
    ASSERT_TRUE(state.isArray()) << browser.transcript() << run.printed();
    EXPECT_TRUE(objectsOf(browser.states().front(), "plug").empty());

    // The bricks' plugs whose dialog offers the track's power supply, in
    // the initial state or as the bricks report them: the two bridges, in
    // the order of their bricks on the bus.
    std::set<int> bridgeIds;
    browser.await([&](const Json::Value& f) {
        const Json::Value offered = at(f, {"parameter", "subtype", "values"});
        if (f["type"] == "plug" && offered.isObject() && offered.isMember(std::to_string(POWER_SUPPLY_PLUG))) {
            bridgeIds.insert(f["id"].asInt());
        }
        return bridgeIds.size() == 2;
    });
    const std::vector<int> bridges(bridgeIds.begin(), bridgeIds.end());
    ASSERT_EQ(bridges.size(), 2u) << browser.transcript();
    // The chain's first train brick comes first.
    const auto bridgeOf = [&](const LayoutFile::feed_t& feed) {
        return bridges.at(feed.brick == FIRST_BRIDGE_BRICK ? 0 : 1);
    };
    for (size_t b = 0; b < bridges.size(); ++b) {
        Json::Value type;
        type["subtype"] = POWER_SUPPLY_PLUG;
        browser.send(frames::change(bridges[b], type));
        ASSERT_FALSE(browser
                         .await([&](const Json::Value& f) {
                             return f["id"] == bridges[b] && at(f, {"parameter", "type", "value"}) == POWER_SUPPLY_PLUG;
                         })
                         .isNull())
            << browser.transcript();
        browser.send(frames::save(bridges[b], "Bruecke " + std::to_string(b + 1)));
        ASSERT_FALSE(browser
                         .await([&](const Json::Value& f) {
                             return f["id"] == bridges[b] && f["notification"] == false;
                         })
                         .isNull())
            << browser.transcript();
    }

    // The plan, element by element from the file's rows, each with a
    // session of its own.
    std::map<int, int> rowOf;
    for (const Json::Value& element : file.elements()) {
        const Json::Value& p = element["parameter"];
        const std::string session = "e" + element["id"].asString();
        const int id =
            created(browser, session,
                    frames::newTrackElement(session, TRACK_KINDS.at(p["subtype"]["value"].asInt()), p["x1"]["value"],
                                            p["y1"]["value"], p["layer"]["value"], p["rotation"]["value"]));
        ASSERT_GT(id, 0) << session << "\n" << browser.transcript();
        rowOf[element["id"].asInt()] = id;
    }
    for (const Json::Value& micro : file.microElements()) {
        const Json::Value& p = micro["parameter"];
        const auto kind = POWER_KINDS.find(p["subtype"]["value"].asInt());
        if (kind == POWER_KINDS.end()) {
            continue;
        }
        const std::string session = "m" + micro["id"].asString();
        const int id = created(browser, session,
                               frames::newPowerMicroElement(session, kind->second, p["x1"]["value"], p["y1"]["value"],
                                                            p["layer"]["value"], p["x2"]["value"], p["y2"]["value"]));
        ASSERT_GT(id, 0) << session << "\n" << browser.transcript();
        rowOf[micro["id"].asInt()] = id;
    }

    // Each feed through its connection menu to its bridge's channel.
    for (const LayoutFile::feed_t& feed : file.feeds()) {
        const int micro = rowOf.at(feed.microElement);
        const int plug = bridgeOf(feed);
        Json::Value connector;
        connector["connector"] = 1;
        browser.send(frames::change(micro, connector));
        Json::Value menu = browser.await([&](const Json::Value& f) {
            return f["id"] == micro && !at(f, {"parameter", "con_OK_power"}).isNull();
        });
        ASSERT_FALSE(menu.isNull()) << browser.transcript();
        EXPECT_EQ(menu["parameter"]["conPlugID"]["values"], parsed("[" + std::to_string(bridges[0]) + ", " +
                                                                   std::to_string(bridges[1]) + "]"));
        Json::Value choice;
        choice["conPlugID"] = plug;
        choice["conSensorSlot"] = feed.channel - 1;
        browser.send(frames::change(micro, choice));
        Json::Value ok;
        ok["con_OK_power"] = 1;
        browser.send(frames::change(micro, ok));
        ASSERT_FALSE(browser
                         .await([&](const Json::Value& f) {
                             const Json::Value item = at(f, {"parameter", "itemID"});
                             return f["id"] == micro && (item.isObject() ? item["value"] : item).isIntegral() &&
                                    (item.isObject() ? item["value"] : item).asInt() > 0;
                         })
                         .isNull())
            << browser.transcript();
    }

    // Each connection works from the start: nothing is reported as failed.
    EXPECT_EQ(run.printed().find("Error in dynamic Cast PowerSupply"), std::string::npos);

    browser.send(frames::leaveEditor());
    EXPECT_TRUE(browser.heard("Gleisplan-Analyse wird durchgeführt")) << browser.transcript();
    EXPECT_TRUE(browser.heard("Gleisplan erfolgreich analysiert. Er hat 4 Blöcke")) << browser.transcript();

    // The browser reloads, as it was told; the new state holds the blocks.
    ASSERT_TRUE(browser.connect()) << run.printed();
    Blocks blocks(fedElements(file, rowOf));
    browser.watch = [&](const Json::Value& f) { blocks.note(f); };
    ASSERT_FALSE(browser.await([&](const Json::Value& f) { return f["type"] == "block"; }).isNull())
        << browser.transcript();

    // An analogue locomotive as the world's train is built, and a train of it.
    Json::Value loco;
    loco["name"] = "Lok 1";
    loco["type"] = 1;
    loco["speedMax"] = 120;
    loco["speedIntMin"] = 100;
    loco["speedIntMax"] = 1000;
    loco["length"] = 150;
    const int locoId = named(browser, "Lok 1", frames::newItem("trainItem", loco));
    ASSERT_GT(locoId, 0) << browser.transcript();
    // Its dialog offers the decoder types once it exists.
    Json::Value decoder;
    decoder["decoderType"] = ANALOG_DC;
    browser.send(frames::change(locoId, decoder));
    ASSERT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         return f["id"] == locoId && at(f, {"parameter", "decoderType", "value"}) == ANALOG_DC;
                     })
                     .isNull())
        << browser.transcript();
    Json::Value train;
    train["name"] = "Zug 1";
    const int trainId = named(browser, "Zug 1", frames::newItem("train", train));
    ASSERT_GT(trainId, 0) << browser.transcript();
    browser.send(frames::trainMembers(trainId, {locoId}));
    const Json::Value members = parsed("[" + std::to_string(locoId) + "]");
    ASSERT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         return f["id"] == trainId && at(f, {"parameter", "items"}) == members;
                     })
                     .isNull())
        << browser.transcript();

    // The block the world's train stands in asks which train it is: it
    // lists the new train there as soon as the train has its member.
    int standing = 0;
    ASSERT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         const Json::Value offered = at(f, {"parameter", "itemID", "values"});
                         bool listed = false;
                         for (const Json::Value& id : offered) {
                             listed = listed || id == trainId;
                         }
                         if (listed && at(f, {"parameter", "occupied"}) == OCCUPIED) {
                             standing = f["id"].asInt();
                         }
                         return standing != 0;
                     })
                     .isNull())
        << browser.transcript();
    EXPECT_EQ(blocks.feedOf(standing), 0);
    // Placed and given its speed at once.
    Json::Value placing;
    placing["itemID"] = trainId;
    browser.send(frames::change(standing, placing));
    browser.send(frames::trainSpeed(trainId, 60));
    ASSERT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         return f["id"] == trainId && (f["active"] == 1 || f["active"] == true);
                     })
                     .isNull())
        << browser.transcript();

    // Round the oval in the order of the file's feeds, twice.
    std::vector<int> tracked = {0};
    browser.await(
        [&](const Json::Value& f) {
            if (at(f, {"parameter", "occupied"}) == OCCUPIED) {
                const int feed = blocks.feedOf(f["id"].asInt());
                if (feed != tracked.back()) {
                    tracked.push_back(feed);
                }
            }
            return tracked.size() == 9;
        },
        LAPS_PATIENCE_S);
    EXPECT_EQ(tracked, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0})) << browser.transcript();
    browser.send(frames::trainSpeed(trainId, 0));
    EXPECT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         const Json::Value speed = at(f, {"parameter", "speed", "value"});
                         return f["id"] == trainId && speed.isNumeric() && speed.asDouble() == 0.0;
                     })
                     .isNull())
        << browser.transcript();

    // Stopped and started again on the same database, as the service does.
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int stopped = run.awaitEnd(PATIENCE_S);
    ASSERT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped << "\n" << run.printed();
    ASSERT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(browser.connect()) << run.printed();
    state = initialState(browser);
    ASSERT_TRUE(state.isArray()) << browser.transcript() << run.printed();
    std::map<int, Json::Value> shown;
    for (const Json::Value& object : state) {
        if (object.isObject() && object["id"].isIntegral()) {
            shown[object["id"].asInt()] = object;
        }
    }
    for (const auto& row : rowOf) {
        EXPECT_EQ(shown.count(row.second), 1u) << "no element " << row.second << " of the file's " << row.first;
    }
    for (size_t f = 0; f < file.feeds().size(); ++f) {
        const LayoutFile::feed_t& feed = file.feeds()[f];
        const Json::Value supply = shown[at(shown[rowOf.at(feed.microElement)], {"parameter", "itemID"}).asInt()];
        EXPECT_EQ(at(supply, {"parameter", "plugID", "value"}), bridgeOf(feed)) << f;
    }
    for (size_t b = 0; b < bridges.size(); ++b) {
        EXPECT_EQ(at(shown[bridges[b]], {"parameter", "type", "value"}), POWER_SUPPLY_PLUG);
        EXPECT_EQ(at(shown[bridges[b]], {"parameter", "name", "value"}), "Bruecke " + std::to_string(b + 1));
    }
    EXPECT_EQ(at(shown[locoId], {"parameter", "decoderType", "value"}), ANALOG_DC);
    EXPECT_EQ(at(shown[locoId], {"parameter", "name", "value"}), "Lok 1");
    EXPECT_EQ(at(shown[trainId], {"parameter", "items"}), members);

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int status = run.awaitEnd(PATIENCE_S);
    ASSERT_NE(status, -1) << "RuvoBrain did not end after SIGTERM\n" << run.printed();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.printed();
    EXPECT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
}

// Edits come faster than one per turn of the manager that keeps them; the
// browsers show each at once. A stop right after the last was shown loses
// none of them, and ends without an error line.
TEST_F(RuvoBrainEndToEndTest, EveryRenameABrowserWasShownIsThereAfterAStop)
{
    const int ROUNDS = 30;
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    Browser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();
    ASSERT_TRUE(initialState(browser).isArray()) << browser.transcript() << run.printed();

    std::vector<int> ids;
    for (int l = 0; l < 4; ++l) {
        Json::Value loco;
        loco["name"] = "Lok " + std::to_string(l);
        loco["type"] = 1;
        loco["length"] = 150;
        ids.push_back(named(browser, loco["name"].asString(), frames::newItem("trainItem", loco)));
    }
    for (int t = 0; t < 2; ++t) {
        Json::Value train;
        train["name"] = "Zug " + std::to_string(t);
        ids.push_back(named(browser, train["name"].asString(), frames::newItem("train", train)));
    }
    for (int id : ids) {
        ASSERT_GT(id, 0) << browser.transcript();
    }
    auto nameOf = [](int id, int round) { return "Name " + std::to_string(id) + "." + std::to_string(round); };
    for (int round = 1; round <= ROUNDS; ++round) {
        for (int id : ids) {
            Json::Value name;
            name["name"] = nameOf(id, round);
            browser.send(frames::change(id, name));
        }
    }
    std::set<int> shownLast;
    browser.await([&](const Json::Value& f) {
        for (int id : ids) {
            if (f["id"] == id && at(f, {"parameter", "name", "value"}) == nameOf(id, ROUNDS)) {
                shownLast.insert(id);
            }
        }
        return shownLast.size() == ids.size();
    });
    ASSERT_EQ(shownLast.size(), ids.size()) << browser.transcript();

    const size_t beforeStop = run.printed().size();
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int stopped = run.awaitEnd(PATIENCE_S);
    ASSERT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped << "\n" << run.printed();
    ASSERT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
    const std::string stopLines = run.printed().substr(beforeStop);
    EXPECT_EQ(stopLines.find("<3>"), std::string::npos) << stopLines;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(browser.connect()) << run.printed();
    Json::Value state = initialState(browser);
    ASSERT_TRUE(state.isArray()) << browser.transcript() << run.printed();
    std::map<int, std::string> names;
    for (const Json::Value& object : state) {
        if (object.isObject() && object["id"].isIntegral()) {
            names[object["id"].asInt()] = at(object, {"parameter", "name", "value"}).asString();
        }
    }
    for (int id : ids) {
        EXPECT_EQ(names[id], nameOf(id, ROUNDS)) << id;
    }

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    EXPECT_NE(run.awaitEnd(PATIENCE_S), -1);
}

} // namespace
