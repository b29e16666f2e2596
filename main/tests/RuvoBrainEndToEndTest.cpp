// RuvoBrain on the simulated example ovals, used only through a browser's
// websocket frames: the plan drawn from the layout file's rows in the
// editor, the feeds connected to the bridge plugs, a train set on the
// layout and driven round (in DC and in AC), everything back after a
// restart, and the CV editor page on a digital train's decoder.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "main/tests/BrowserFrames.h"
#include "main/tests/OvalDrawing.h"
#include "main/tests/SystemBrowser.h"
#include "main/tests/SystemRun.h"
#include "simulation/layout/LayoutFile.h"

using norvane::maintest::at;
using norvane::maintest::initialState;
using norvane::maintest::OvalDrawing;
using norvane::maintest::parsed;
using norvane::maintest::PATIENCE_S;
using norvane::maintest::SystemRun;
using norvane::maintest::waitFor;
using norvane::simulation::LayoutFile;
namespace frames = norvane::maintest::frames;
typedef norvane::maintest::SystemBrowser Browser;

namespace {

// More frames about plugs than the set-up of an oval shows (some 30).
const size_t PLUG_FRAMES_BOUND = 200;
// Two laps of the oval at 60 km/h take about 90 s.
const int LAPS_PATIENCE_S = 180;
// All waits of the test together end within this, below ctest's 300 s, so
// that a slow step fails with its transcript instead of being killed.
const int BUDGET_S = 250;
std::chrono::steady_clock::time_point budgetEnd = std::chrono::steady_clock::now() + std::chrono::seconds(BUDGET_S);

// `seconds`, or what is left of the test's budget when that is less; at
// least one second.
int within(int seconds)
{
    const long left =
        std::chrono::duration_cast<std::chrono::seconds>(budgetEnd - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::max(1L, std::min(static_cast<long>(seconds), left)));
}

// Starts the system and waits until it served the browser its initial state.
void startServing(SystemRun& run, Browser& browser)
{
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(browser.connect()) << run.printed();
    ASSERT_TRUE(initialState(browser).isArray()) << browser.transcript() << run.printed();
}

// Stops the system as the service does and starts it again on the same
// database; `shown` becomes the objects of the browser's new initial state
// by id.
void restarted(SystemRun& run, Browser& browser, std::map<int, Json::Value>& shown)
{
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int stopped = run.awaitEnd(within(PATIENCE_S));
    ASSERT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped << "\n" << run.printed();
    ASSERT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(browser.connect()) << run.printed();
    Json::Value state = initialState(browser);
    ASSERT_TRUE(state.isArray()) << browser.transcript() << run.printed();
    shown.clear();
    for (const Json::Value& object : state) {
        if (object.isObject() && object["id"].isIntegral()) {
            shown[object["id"].asInt()] = object;
        }
    }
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

// The feeds of the blocks a train is shown entering, as frames mark them
// occupied, from `first` on until `count` are noted or `seconds` passed.
std::vector<int> trackedFeeds(Browser& browser, const Blocks& blocks, std::vector<int> first, size_t count,
                              int seconds)
{
    std::vector<int> tracked = first;
    browser.await(
        [&](const Json::Value& f) {
            if (at(f, {"parameter", "occupied"}) == OvalDrawing::OCCUPIED) {
                const int feed = blocks.feedOf(f["id"].asInt());
                if (tracked.empty() || feed != tracked.back()) {
                    tracked.push_back(feed);
                }
            }
            return tracked.size() == count;
        },
        seconds);
    return tracked;
}

// Whether the train is shown standing after its speed control went to 0.
bool stopped(Browser& browser, int trainId)
{
    browser.send(frames::trainSpeed(trainId, 0));
    return !browser
                .await([&](const Json::Value& f) {
                    const Json::Value speed = at(f, {"parameter", "speed", "value"});
                    return f["id"] == trainId && speed.isNumeric() && speed.asDouble() == 0.0;
                })
                .isNull();
}

// The configuration lines that run the system on the example chain and
// layout of that name instead of the oval's.
std::string example(const std::string& name)
{
    return std::string("board_chain_file = ") + NORVANE_SOURCE_DIR + "/simulation/chain/examples/" + name +
           ".json\nboard_layout_file = " + NORVANE_SOURCE_DIR + "/simulation/layout/examples/" + name + ".json\n";
}

// The values of the calibration stored for the plug, acLUT0 to acLUT10;
// none while there is none.
std::vector<int> storedCalibration(const std::string& database, int plug)
{
    std::vector<int> values;
    norvane::database::CDatabase db;
    if (db.connect("localhost", norvane::testsupport::TestDatabase::user(),
                   norvane::testsupport::TestDatabase::password(), database) != 0 ||
        db.getResult("SELECT * FROM calibrations") != 0) {
        return values;
    }
    while (norvane::database::CDataset* taken = db.result->getNext()) {
        std::unique_ptr<norvane::database::CDataset> row(taken);
        if (row->find("plugID", norvane::parameter::FIND_CRITERIA_NAME)->asInt() != plug) {
            continue;
        }
        for (int i = 0; i <= 10; ++i) {
            const std::string name = "acLUT" + std::to_string(i);
            values.push_back(row->find(name.c_str(), norvane::parameter::FIND_CRITERIA_NAME)->asInt());
        }
    }
    db.clearResult();
    return values;
}

class RuvoBrainEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason = norvane::maintest::enterSystemTestPlace();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
    }
};

TEST_F(RuvoBrainEndToEndTest, ABrowserDrawsTheOvalDrivesATrainRoundAndFindsAllAgainAfterARestart)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    Browser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();
    OvalDrawing oval(browser);
    const LayoutFile& file = oval.file;

    // Start-up: the full state, whenever during the start the browser came;
    // the plugs are in it or follow as the bricks report them.
    Json::Value state = initialState(browser);
    ASSERT_TRUE(state.isArray()) << browser.transcript() << run.printed();

    ASSERT_EQ(oval.setUp(), "");
    // Each connection worked from the start: nothing was reported as failed.
    EXPECT_EQ(run.printed().find("Error in dynamic Cast PowerSupply"), std::string::npos);

    // The browser reloads, as it was told; the new state holds the blocks.
    ASSERT_TRUE(browser.connect()) << run.printed();
    Blocks blocks(fedElements(file, oval.rowOf));
    browser.watch = [&](const Json::Value& f) { blocks.note(f); };
    ASSERT_FALSE(browser.await([&](const Json::Value& f) { return f["type"] == "block"; }).isNull())
        << browser.transcript();

    ASSERT_EQ(oval.buildTrain(), "");
    const int locoId = oval.locoId;
    const int trainId = oval.trainId;
    const Json::Value members = oval.members();
    ASSERT_EQ(oval.placeTrain(60), "");
    EXPECT_EQ(blocks.feedOf(oval.standing), 0);

    // Round the oval in the order of the file's feeds, twice.
    EXPECT_EQ(trackedFeeds(browser, blocks, {0}, 9, within(LAPS_PATIENCE_S)),
              (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}))
        << browser.transcript();
    EXPECT_TRUE(stopped(browser, trainId)) << browser.transcript();

    // Stopped and started again on the same database, as the service does.
    std::map<int, Json::Value> shown;
    restarted(run, browser, shown);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& row : oval.rowOf) {
        EXPECT_EQ(shown.count(row.second), 1u) << "no element " << row.second << " of the file's " << row.first;
    }
    for (size_t f = 0; f < file.feeds().size(); ++f) {
        const LayoutFile::feed_t& feed = file.feeds()[f];
        const Json::Value supply = shown[at(shown[oval.rowOf.at(feed.microElement)], {"parameter", "itemID"}).asInt()];
        EXPECT_EQ(at(supply, {"parameter", "plugID", "value"}), oval.bridgeOf(feed)) << f;
    }
    for (size_t b = 0; b < oval.bridges.size(); ++b) {
        EXPECT_EQ(at(shown[oval.bridges[b]], {"parameter", "type", "value"}), OvalDrawing::POWER_SUPPLY_PLUG);
        EXPECT_EQ(at(shown[oval.bridges[b]], {"parameter", "name", "value"}), "Bruecke " + std::to_string(b + 1));
    }
    EXPECT_EQ(at(shown[locoId], {"parameter", "decoderType", "value"}), OvalDrawing::ANALOG_DC);
    EXPECT_EQ(at(shown[locoId], {"parameter", "name", "value"}), "Lok 1");
    EXPECT_EQ(at(shown[trainId], {"parameter", "items"}), members);

    // The standing train removed, and the second bridge while it sits in its
    // brick: the train goes from every browser and does not come back, and
    // after another restart it is not listed and no feed names the bridge.
    browser.send(frames::removal(trainId));
    ASSERT_FALSE(
        browser.await([&](const Json::Value& f) { return f["action"] == "remove" && f["id"] == trainId; }).isNull())
        << browser.transcript();
    const size_t afterRemoval = browser.received();
    browser.send(frames::removal(oval.bridges[1]));
    ASSERT_FALSE(browser
                     .await([&](const Json::Value& f) {
                         return f["action"] == "remove" && f["id"] == oval.bridges[1];
                     })
                     .isNull())
        << browser.transcript();
    Browser later;
    ASSERT_TRUE(later.connect()) << run.printed();
    Json::Value laterState = initialState(later);
    ASSERT_TRUE(laterState.isArray()) << later.transcript() << run.printed();
    for (const Json::Value& object : laterState) {
        EXPECT_NE(object["id"], trainId) << object;
    }
    for (const Json::Value& object : browser.objectsSince(afterRemoval)) {
        EXPECT_FALSE(object["id"] == trainId && object.isMember("parameter")) << object;
    }
    restarted(run, browser, shown);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shown.count(trainId), 0u);
    for (size_t f = 0; f < file.feeds().size(); ++f) {
        const LayoutFile::feed_t& feed = file.feeds()[f];
        const Json::Value supply = shown[at(shown[oval.rowOf.at(feed.microElement)], {"parameter", "itemID"}).asInt()];
        EXPECT_EQ(at(supply, {"parameter", "plugID", "value"}), oval.bridgeOf(feed) == oval.bridges[1] ? 0 : oval.bridges[0])
            << f;
    }

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int status = run.awaitEnd(within(PATIENCE_S));
    ASSERT_NE(status, -1) << "RuvoBrain did not end after SIGTERM\n" << run.printed();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.printed();
    EXPECT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
}

// The AC oval as a user of a middle-rail layout sets it up: AC operation
// chosen on the settings page first, four single-channel bridges named and
// then connected to the blocks they feed, one bridge calibrated, an AC
// locomotive driven round block by block, stopped, reversed by the bricks'
// switching pulse, driven the other way and stopped.
TEST_F(RuvoBrainEndToEndTest, AnAcTrainIsDrivenRoundReversedAndDrivenBack)
{
    SystemRun run(example("oval-ac"));
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    Browser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();
    ASSERT_TRUE(initialState(browser).isArray()) << browser.transcript() << run.printed();
    browser.send(frames::setting("sysGeneral", "middleRail", "1"));
    ASSERT_TRUE(browser.heard(R"({"id":"sysGeneral","parameter":{"middleRail":{"value":"1"}})"))
        << browser.transcript();
    // A bridge's waiting flag, set and cleared by the base and plan managers
    // in turn while it feeds nothing, settles: the browser is shown each
    // plug a few times, not without end.
    size_t plugFrames = 0;
    browser.watch = [&](const Json::Value& f) { plugFrames += f["type"] == "plug" ? 1 : 0; };
    OvalDrawing oval(browser, NORVANE_SOURCE_DIR "/simulation/layout/examples/oval-ac.json");
    ASSERT_EQ(oval.setUp(), "");
    EXPECT_LT(plugFrames, PLUG_FRAMES_BOUND) << browser.transcript();
    ASSERT_TRUE(browser.connect()) << run.printed();
    Blocks blocks(fedElements(oval.file, oval.rowOf));
    browser.watch = [&](const Json::Value& f) { blocks.note(f); };
    ASSERT_FALSE(browser.await([&](const Json::Value& f) { return f["type"] == "block"; }).isNull())
        << browser.transcript();

    // A calibration asked for in the first bridge's dialog: its brick
    // measures its track, and the table is stored for the plug as the AC
    // calibration view keeps it.
    Json::Value calibration;
    calibration["startCalibration"] = 1;
    browser.send(frames::change(oval.bridges[0], calibration));
    const std::vector<int> measured = {0, 50, 80, 100, 130, 160, 190, 240, 280, 330, 420};
    EXPECT_TRUE(waitFor([&] { return storedCalibration(run.database.name(), oval.bridges[0]) == measured; },
                        within(PATIENCE_S)))
        << testing::PrintToString(storedCalibration(run.database.name(), oval.bridges[0]));

    ASSERT_EQ(oval.buildTrain(OvalDrawing::ANALOG_AC), "");
    const int trainId = oval.trainId;
    ASSERT_EQ(oval.placeTrain(60), "");
    EXPECT_EQ(blocks.feedOf(oval.standing), 0);
    EXPECT_EQ(trackedFeeds(browser, blocks, {0}, 5, within(LAPS_PATIENCE_S)), (std::vector<int>{0, 1, 2, 3, 0}))
        << browser.transcript();
    ASSERT_TRUE(stopped(browser, trainId)) << browser.transcript();

    // An AC locomotive's direction is not known to the layout: the user
    // first says which way it heads (no pulse), then reverses it.
    const auto turned = [&](int direction) {
        browser.send(frames::trainDirection(trainId, direction));
        return !browser
                    .await([&](const Json::Value& f) {
                        return f["id"] == trainId && at(f, {"parameter", "direction"}) == direction;
                    })
                    .isNull();
    };
    ASSERT_TRUE(turned(1)) << browser.transcript();
    ASSERT_TRUE(turned(-1)) << browser.transcript();
    browser.send(frames::trainSpeed(trainId, 60));
    // Backwards round the oval: each block entered is the one before.
    const std::vector<int> back = trackedFeeds(browser, blocks, {}, 4, within(LAPS_PATIENCE_S));
    ASSERT_EQ(back.size(), 4u) << browser.transcript();
    for (size_t b = 1; b < back.size(); ++b) {
        EXPECT_EQ((back[b - 1] + 3) % 4, back[b]) << testing::PrintToString(back);
    }
    EXPECT_TRUE(stopped(browser, trainId)) << browser.transcript();

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int status = run.awaitEnd(within(PATIENCE_S));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.printed();
}

// The CV editor page on a DCC locomotive that stands on the track of a
// single-channel bridge in mixed operation: the page lists its train, reads
// a CV, writes one and reads it back, and reads the decoder's address, each
// through the base manager and the bridge's brick to the decoder and back.
TEST_F(RuvoBrainEndToEndTest, TheCvEditorPageReadsAndWritesTheDecoderOfAStandingTrain)
{
    SystemRun run(example("oval-dcc"));
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    Browser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();
    ASSERT_TRUE(initialState(browser).isArray()) << browser.transcript() << run.printed();
    OvalDrawing oval(browser, NORVANE_SOURCE_DIR "/simulation/layout/examples/oval-dcc.json");
    ASSERT_EQ(oval.setUp(), "");
    ASSERT_TRUE(browser.connect()) << run.printed();
    Json::Value decoder;
    decoder["address"] = 3;
    decoder["speedSteps"] = 28;
    ASSERT_EQ(oval.buildTrain(OvalDrawing::DCC, decoder), "");
    const int trainId = oval.trainId;
    ASSERT_EQ(oval.placeTrain(0), "");

    // What the page shows of a control, from its frames only.
    const auto page = [&](const std::string& control, const std::function<bool(const Json::Value&)>& shown) {
        return !browser
                    .await([&](const Json::Value& f) {
                        return f["id"] == "s11" && shown(at(f, {"parameter", control}));
                    })
                    .isNull();
    };
    Json::Value refresh;
    refresh["trainListRefresh"] = "1";
    browser.send(frames::cvEditor(refresh));
    ASSERT_TRUE(page("trainList", [&](const Json::Value& list) {
        const Json::Value ids = list["values"];
        return ids.isArray() && std::find(ids.begin(), ids.end(), Json::Value(trainId)) != ids.end();
    })) << browser.transcript();
    Json::Value chosen;
    chosen["trainList"] = trainId;
    browser.send(frames::cvEditor(chosen));

    // A request is done when its button is ready again; the answer is the
    // last value the page showed of `control` by then.
    const auto answered = [&](const std::string& button, const Json::Value& request,
                              const std::string& control) {
        Json::Value values = request;
        values[button] = "1";
        browser.send(frames::cvEditor(values));
        Json::Value last;
        const bool ready = page(button, [&](const Json::Value& shown) { return shown["value"] == 2; }) &&
                           page(button, [&](const Json::Value& shown) {
                               return shown["value"] == 0;
                           });
        for (const Json::Value& object : browser.objectsSince(0)) {
            const Json::Value value = at(object, {"parameter", control, "value"});
            if (object["id"] == "s11" && !value.isNull()) {
                last = value;
            }
        }
        return ready ? last : Json::Value("no answer");
    };
    Json::Value read;
    read["cvNumber"] = 8;
    EXPECT_EQ(answered("readCV", read, "cvValue"), 151) << browser.transcript();
    Json::Value written;
    written["cvNumber"] = 3;
    written["cvValue"] = 12;
    EXPECT_EQ(answered("writeCV", written, "writeCV"), 0) << browser.transcript();
    read["cvNumber"] = 3;
    EXPECT_EQ(answered("readCV", read, "cvValue"), 12) << browser.transcript();
    EXPECT_EQ(answered("readDecoderAddress", Json::Value(Json::objectValue), "addressValue"), 3)
        << browser.transcript();
    // No request failed: none of the page's failure notifications came.
    for (const char* failure : {"11000045", "11000046", "11000047", "11000049"}) {
        EXPECT_FALSE(browser.heard(std::string("\"id\":") + failure, 0)) << failure;
    }

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int status = run.awaitEnd(within(PATIENCE_S));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.printed();
}

// Edits come faster than one per turn of the manager that keeps them; the
// browsers show each at once. A stop right after the last was shown loses
// none of them, and ends without an error line.
TEST_F(RuvoBrainEndToEndTest, EveryRenameABrowserWasShownIsThereAfterAStop)
{
    const int ROUNDS = 30;
    SystemRun run;
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(startServing(run, browser));

    std::vector<int> ids;
    for (int l = 0; l < 4; ++l) {
        Json::Value loco;
        loco["name"] = "Lok " + std::to_string(l);
        loco["type"] = 1;
        loco["length"] = 150;
        ids.push_back(browser.createdNamed(loco["name"].asString(), frames::newItem("trainItem", loco)));
    }
    for (int t = 0; t < 2; ++t) {
        Json::Value train;
        train["name"] = "Zug " + std::to_string(t);
        ids.push_back(browser.createdNamed(train["name"].asString(), frames::newItem("train", train)));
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

// Locomotives asked for faster than any manager on their way turns: each
// is shown once, in the order the browser asked for them, and stored once.
TEST_F(RuvoBrainEndToEndTest, HundredsOfNewLocomotivesAreShownInTheirOrderAndStoredOnce)
{
    const size_t LOCOMOTIVES = 300;
    SystemRun run;
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(startServing(run, browser));
    auto nameOf = [](size_t l) { return "Neue Lok " + std::to_string(l); };
    for (size_t l = 0; l < LOCOMOTIVES; ++l) {
        Json::Value loco;
        loco["name"] = nameOf(l);
        loco["type"] = 1;
        loco["length"] = 150;
        browser.send(frames::newItem("trainItem", loco));
    }
    // The first view of each new locomotive.
    std::vector<std::string> shown;
    std::vector<int> ids;
    std::set<std::string> seen;
    browser.await(
        [&](const Json::Value& f) {
            const std::string name = at(f, {"parameter", "name", "value"}).asString();
            if (name.rfind("Neue Lok ", 0) == 0 && seen.insert(name).second) {
                shown.push_back(name);
                ids.push_back(f["id"].asInt());
            }
            return shown.size() == LOCOMOTIVES;
        },
        within(PATIENCE_S));
    ASSERT_EQ(shown.size(), LOCOMOTIVES) << browser.transcript();
    for (size_t l = 0; l < LOCOMOTIVES; ++l) {
        EXPECT_EQ(shown[l], nameOf(l));
    }
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end());

    // A creation is answered once its row is committed.
    std::map<std::string, int> stored;
    norvane::database::CDatabase db;
    ASSERT_EQ(db.connect("localhost", norvane::testsupport::TestDatabase::user(),
                         norvane::testsupport::TestDatabase::password(), run.database.name()),
              0);
    ASSERT_EQ(db.getResult("SELECT name FROM v_locomotives"), 0);
    while (norvane::database::CDataset* taken = db.result->getNext()) {
        std::unique_ptr<norvane::database::CDataset> row(taken);
        ++stored[row->find("name", norvane::parameter::FIND_CRITERIA_NAME)->asChar()];
    }
    db.clearResult();
    for (size_t l = 0; l < LOCOMOTIVES; ++l) {
        EXPECT_EQ(stored[nameOf(l)], 1) << nameOf(l);
    }
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    EXPECT_NE(run.awaitEnd(within(PATIENCE_S)), -1);
}

} // namespace
