// RuvoBrain on the simulated example oval with a train running, and a
// browser that sends it, from a fixed seed, frames drawn from everything the
// web manager takes: edits of every member the views show, with values of
// the right type, at the edges and of wrong types; ids naming other objects,
// the object itself and removed ones; new objects, removals, the editor's
// switch, connection menus, plug dialogs, settings pages and system
// commands, train speeds, directions and placements. No process may end, no
// sanitizer may report, a fresh browser still gets the initial state, and
// every object it shows is in the database. A failing run prints its seed
// and its frames; RUVO_RANDOM_SEED and RUVO_RANDOM_FRAMES choose others
// (scripts/random-browser runs many).
#include <gtest/gtest.h>
#include <json/json.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "main/tests/BrowserFrames.h"
#include "main/tests/OvalDrawing.h"
#include "main/tests/SystemBrowser.h"
#include "main/tests/SystemRun.h"
#include "testsupport/TestDatabase.h"
#include "tools/Configuration.h"

using norvane::maintest::at;
using norvane::maintest::OvalDrawing;
using norvane::maintest::PATIENCE_S;
using norvane::maintest::SystemBrowser;
using norvane::maintest::SystemRun;
using norvane::maintest::waitFor;
using norvane::tools::Configuration;
namespace frames = norvane::maintest::frames;

namespace {

// The seed alone does not fix a run. Many draws depend on what LiveObjects holds at that moment,
// and that changes with the timing of the system's answers, so the same seed can lead to other
// frames. That is why a failure prints the frames themselves and not just the seed.
const unsigned DEFAULT_SEED = 1;
// With the 2 ms pause after each frame, 2500 frames take at least 5 seconds, and the longer pause
// after every fiftieth adds one more.
const int DEFAULT_FRAMES = 2500;
// The editor's switch.
const int EDIT_MODE_SWITCH = 65;

// An unset or empty variable gives the fallback. Text that does not begin with a number gives 0,
// because strtoul finds no digits, and 0 as the frame count means that the loop sends nothing.
unsigned long fromEnvironment(const char* name, unsigned long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// What the browser knows of the live objects: every object frame it
// received, by id, and the ids it saw removed.
class LiveObjects {
public:
    void note(const Json::Value& frame)
    {
        // Only whole-number ids are kept. Frames whose id is a string, as on the settings pages,
        // name no object that a later draw could use.
        if (!frame["id"].isInt()) {
            return;
        }
        const int id = frame["id"].asInt();
        if (frame["action"] == "remove") {
            // An id stays in removed_ for good. If a later frame brings the same id again, it is
            // in both collections.
            objects_.erase(id);
            removed_.insert(id);
            return;
        }
        // The first frame for an id creates its entry, even when it carries neither type nor
        // target. Such an object is found by ids() without a type, but by no typed search.
        Json::Value& known = objects_[id];
        // Only a string replaces what is known, so a later frame that leaves out type or target
        // does not erase them.
        for (const char* member : {"type", "target"}) {
            if (frame[member].isString()) {
                known[member] = frame[member];
            }
        }
        const Json::Value parameters = at(frame, {"parameter"});
        if (parameters.isObject()) {
            // Parameters are merged one by one. A frame with a single changed member leaves the
            // others as earlier frames showed them, so edit() can still choose among all of them.
            for (const std::string& name : parameters.getMemberNames()) {
                known["parameter"][name] = parameters[name];
            }
        }
    }

    const std::map<int, Json::Value>& objects() const { return objects_; }
    const std::set<int>& removed() const { return removed_; }

    // The ids of the objects whose type is `type`; all when it is empty.
    std::vector<int> ids(const std::string& type = "") const
    {
        std::vector<int> found;
        for (const auto& object : objects_) {
            if (type.empty() || object.second["type"] == type) {
                found.push_back(object.first);
            }
        }
        return found;
    }

private:
    // Sorted by id, so that the same draw over the same set of objects picks the same one.
    std::map<int, Json::Value> objects_;
    std::set<int> removed_;
};

// Frames drawn from one seed.
class RandomFrames {
public:
    // live is held by reference and must outlive this object. What the browser notes between two
    // calls of next() counts for the next draw, while train stays the one given here.
    RandomFrames(unsigned seed, const LiveObjects& live, int train) : random_(seed), live_(live), train_(train) {}

    std::string next()
    {
        // One draw out of 100 against rising limits, so a kind's share is the distance from the
        // limit before it: 30 edits, 15 links, 7 new objects, 6 removals, 4 edit mode switches, 6
        // connection menus, 6 plug dialogs, 4 settings pages, 5 member lists and the remaining 17
        // driving. A 50, for example, is past 45 and under 52 and makes a new object.
        const int kind = below(100);
        if (kind < 30) {
            return edit();
        }
        if (kind < 45) {
            return link();
        }
        if (kind < 52) {
            return newObject();
        }
        if (kind < 58) {
            return removal();
        }
        if (kind < 62) {
            return editMode();
        }
        if (kind < 68) {
            return connectionMenu();
        }
        if (kind < 74) {
            return plugDialog();
        }
        if (kind < 78) {
            return settingsPage();
        }
        if (kind < 83) {
            return members();
        }
        return driving();
    }

private:
    // Gives 0 to bound - 1, so bound must be at least 1. The distribution is made anew for each
    // draw, which leaves random_ as the only state that carries over.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    template <typename T>
    T pick(const std::vector<T>& choices)
    {
        // choices must not be empty, since below(0) has no valid range. Callers with a list that
        // may be empty check it first.
        return choices[static_cast<size_t>(below(static_cast<int>(choices.size())))];
    }

    // A live id, often of the given type; 0 when none is known.
    int object(const std::string& type = "")
    {
        std::vector<int> ids = live_.ids(type);
        // With no object of the wanted type, any live one serves, so a frame meant for a plug or a
        // block may reach an object of another kind.
        if (ids.empty()) {
            ids = live_.ids();
        }
        return ids.empty() ? 0 : pick(ids);
    }

    // An id that names another object, the object itself, a removed one or none.
    int someId(int self)
    {
        // Two of the five draws fall to the default, so a live object is the most frequent answer.
        // The middle case gives -1, 0 or 1.
        switch (below(5)) {
        case 0:
            return self;
        case 1:
            // pick() needs access by index, which a set does not offer, hence the copy into a
            // vector.
            return live_.removed().empty() ? 0 : pick(std::vector<int>(live_.removed().begin(), live_.removed().end()));
        case 2:
            return below(3) - 1;
        default:
            return object();
        }
    }

    Json::Value value(const Json::Value& current)
    {
        // Four equally likely sorts of value: close to the current one, at the edge of a number or
        // text range, of an arbitrary type, or a plain number from -20 to 179.
        switch (below(4)) {
        case 0: {
            // Of the right type, near the current value.
            if (current.isBool()) {
                return !current.asBool();
            }
            if (current.isInt()) {
                // Widened before the sum, because the current value may be at the edge of int:
                // INT_MAX with a draw of 4 gives 2147483649, which an int cannot hold. The result
                // lies within 2 of the current value.
                return static_cast<Json::Int64>(current.asInt()) + below(5) - 2;
            }
            if (current.isNumeric()) {
                // Reached by fractions and by whole numbers outside the range of int. The factor
                // is -1, 0 or 1 and the addend 0 to 9: 0.5 with factor -1 and addend 4 gives 3.5.
                return current.asDouble() * (below(3) - 1) + below(10);
            }
            // Everything that is neither a boolean nor a number ends here, so null, lists and
            // objects also get a short text.
            return "r" + std::to_string(below(1000));
        }
        case 1:
            // 2147483648 is one more than INT_MAX. It comes both as a number and as text, as a
            // reader may convert the two in different ways.
            return pick(std::vector<Json::Value>{0, -1, 1, INT_MIN, INT_MAX, 2147483648.0, 1e308, -1e308, 0.5,
                                                 "", std::string(300, 'x'), "-1", "2147483648"});
        case 2:
            return pick(std::vector<Json::Value>{true, Json::Value(), Json::Value(Json::arrayValue),
                                                 Json::Value(Json::objectValue), "abc", parsed("[1, 2]")});
        default:
            return below(200) - 20;
        }
    }

    static Json::Value parsed(const std::string& text) { return norvane::maintest::parsed(text); }

    // The member in the form the pages send: {"value": v}, or bare.
    Json::Value member(const Json::Value& v) { return below(5) == 0 ? v : wrapped(v); }

    static Json::Value wrapped(const Json::Value& v)
    {
        Json::Value m;
        m["value"] = v;
        return m;
    }

    std::string frame(int id, const std::string& name, const Json::Value& v)
    {
        Json::Value f;
        f["id"] = id;
        const auto known = live_.objects().find(id);
        // The draw is made only when a target is known, so what is known of the object also
        // decides how many numbers a frame uses up.
        if (known != live_.objects().end() && known->second["target"].isString() && below(2) == 0) {
            f["target"] = known->second["target"];
        }
        f["parameter"][name] = member(v);
        return frames::text(f);
    }

    // An edit of a member the object's view showed.
    std::string edit()
    {
        const int id = object();
        const auto known = live_.objects().find(id);
        // Also true when no object is known at all, as object() then gives 0. Driving needs no
        // known members and takes the place of the edit.
        if (known == live_.objects().end() || !known->second["parameter"].isObject() ||
            known->second["parameter"].getMemberNames().empty()) {
            return driving();
        }
        const Json::Value& parameters = known->second["parameter"];
        const std::string name = pick(parameters.getMemberNames());
        const Json::Value shown = parameters[name];
        // A member shown as {"value": 5} is unwrapped first, so that value() sees the 5 and can
        // stay near it. Given the wrapper, its first case would only ever produce text.
        return frame(id, name, value(shown.isObject() && shown.isMember("value") ? shown["value"] : shown));
    }

    std::string link()
    {
        const int id = object();
        // The member is chosen without regard to the object, so it may be sent to one whose view
        // never showed it.
        const std::string name = pick(std::vector<std::string>{"itemID", "plugID", "layer", "connElem", "connectedItem",
                                                               "connectedPlug", "conPlugID", "connDelimME",
                                                               "connSigME", "elementID"});
        return frame(id, name, someId(id));
    }

    std::string newObject()
    {
        // Counted up for every new object, so the names built from it differ within a run: "Lr1",
        // "Zr2", "Er3".
        const std::string session = "r" + std::to_string(++sessions_);
        // x and y are drawn in statements of their own, which fixes their order. The draws inside
        // the arguments of the calls below happen in an order that C++ leaves open.
        const int x = below(12);
        const int y = below(8);
        switch (below(6)) {
        case 0:
        case 1:
            // The last argument runs from 0 to 360 in steps of 45, both ends included.
            return frames::newTrackElement(session, pick(std::vector<std::string>{"straight", "curve90", "bumper",
                                                                                  "turnoutLeft", "crossover", "x"}),
                                           x, y, pick(std::vector<int>{0, 1, -1}), 45 * below(9));
        case 2:
            // The last two arguments run from 0 to 1 in quarters.
            return frames::newPowerMicroElement(session, pick(std::vector<std::string>{"isolator", "power", "y"}), x, y,
                                                0, 0.25 * below(5), 0.25 * below(5));
        case 3: {
            Json::Value loco;
            loco["name"] = "L" + session;
            loco["type"] = below(7);
            // 1000 is only the centre for value(): the frame may carry 998 to 1002, an edge value
            // or something that is no number.
            loco["speedIntMax"] = value(1000);
            loco["length"] = value(10);
            return frames::newItem("trainItem", loco);
        }
        case 4: {
            Json::Value train;
            train["name"] = "Z" + session;
            return frames::newItem("train", train);
        }
        default: {
            Json::Value layer;
            layer["name"] = "E" + session;
            return frames::newItem("layer", layer);
        }
        }
    }

    std::string removal()
    {
        Json::Value f;
        f["action"] = "remove";
        // Now and then what others hold: the running train, its locomotive,
        // the bridges.
        int id = below(3) == 0 ? someId(train_) : object();
        f["id"] = id;
        // The target is drawn independently of the object, so it may differ from the one the
        // object was shown with. In the other half of the cases it is left out.
        if (below(2) == 0) {
            f["target"] = pick(std::vector<std::string>{"plan", "items", "system"});
        }
        return frames::text(f);
    }

    std::string editMode()
    {
        Json::Value f;
        f["id"] = EDIT_MODE_SWITCH;
        f["parameter"]["editMode"] = below(2) == 0;
        return frames::text(f);
    }

    std::string connectionMenu()
    {
        const int micro = object("power");
        Json::Value values;
        // Each frame carries one group of members, drawn without memory of the last one. The
        // groups therefore arrive in any order, repeated or with others left out.
        switch (below(4)) {
        case 0:
            values["connector"] = below(3);
            break;
        case 1:
            values["conPlugID"] = someId(micro);
            values["conSensorSlot"] = below(4) - 1;
            break;
        case 2:
            values["con_OK_power"] = 1;
            break;
        default:
            values["conDigitalAddress"] = value(3);
            values["conDigitalProtocol"] = below(3);
            break;
        }
        return frames::change(micro, values);
    }

    std::string plugDialog()
    {
        const int plug = object("plug");
        if (below(3) == 0) {
            return frames::save(plug, "P" + std::to_string(below(100)));
        }
        // The target is fixed here, even when object() had no plug to offer and gave some other
        // object.
        Json::Value f;
        f["id"] = plug;
        f["target"] = "items";
        const std::string name = pick(std::vector<std::string>{"subtype", "subSubtype", "sensorSlot", "connectedItem",
                                                               "terminalBlock", "invert", "name", "testState"});
        // connectedItem gets an id, which may be the plug's own or a removed one. The other
        // members get a value around a number from 0 to 29.
        f["parameter"][name] = member(name == "connectedItem" ? Json::Value(someId(plug)) : value(below(30)));
        return frames::text(f);
    }

    std::string settingsPage()
    {
        // These texts are sent as they stand. Some ask for a restart, a shutdown or an update,
        // which is bearable because the commands of the run's configuration lead to a recorder, as
        // the rig test below checks.
        return pick(std::vector<std::string>{
            R"({"id": "sysGeneral", "target": "system", "parameter": {"Restart": {"value": "1"}}})",
            R"({"id": "sysGeneral", "target": "system", "parameter": {"voltage": {"value": "12"}}})",
            R"({"id": "sysGeneral", "target": "system", "parameter": {"language": {"value": "en"}}})",
            R"({"id": "s5", "target": "system", "parameter": {"shutdown": {"value": "1"}}})",
            R"({"id": "s6", "target": "system", "parameter": {"backupStart": {"value": "1"},
                                                             "backupFileName": {"value": "b1"}}})",
            R"({"id": "s6", "target": "system", "parameter": {"restoreStart": {"value": "b1"}}})",
            R"({"id": "s8", "target": "system", "parameter": {"updateStart": {"value": "1"}}})",
            R"({"id": "s1", "target": "system", "parameter": {"wifiName": {"value": "net"}}})",
            R"({"id": "s4", "target": "system", "parameter": {"pureDigital": {"value": "0"}}})",
            R"({"id": "s3", "target": "system", "parameter": {"current": {"value": 5}}})"});
    }

    std::string members()
    {
        const int train = below(2) == 0 ? train_ : object("train");
        std::vector<int> ids;
        // Zero to three ids, so the empty list occurs too. Each is drawn separately: the same id
        // can come twice, and the train can be listed as its own member.
        for (int n = below(4); n > 0; --n) {
            ids.push_back(someId(train));
        }
        return frames::trainMembers(train, ids);
    }

    std::string driving()
    {
        // Three of four frames go to the train placed at the start, to keep up the traffic on the
        // oval.
        const int train = below(4) != 0 ? train_ : object("train");
        // Half of these frames set a speed, a quarter a direction of -1, 0 or 1, and a quarter
        // place the train on a block.
        switch (below(4)) {
        case 0:
        case 1:
            return frames::trainSpeed(train, pick(std::vector<double>{0, 20, 60, 120, -1, 1e308}));
        case 2: {
            Json::Value f;
            f["id"] = train;
            f["parameter"]["direction"] = below(3) - 1;
            return frames::text(f);
        }
        default: {
            Json::Value placing;
            placing["itemID"] = train;
            return frames::change(object("block"), placing);
        }
        }
    }

    std::mt19937 random_;
    const LiveObjects& live_;
    int train_;
    int sessions_ = 0;
};

// Lines that only a sanitizer writes.
bool sanitizerReported(const std::string& output)
{
    // "runtime error:" is the wording of UndefinedBehaviorSanitizer, which does not put its name
    // on that line.
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"}) {
        if (output.find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The sanitizers' report lines, then the end of the system's output.
std::string excerpt(const std::string& output)
{
    std::string report;
    std::istringstream lines(output);
    std::string line;
    // Only matching lines count towards the limit of 300, so a report that comes after much
    // ordinary output is still found.
    int kept = 0;
    while (std::getline(lines, line) && kept < 300) {
        // "==" opens the headers with the process number, and "    #" the frames of a call stack.
        const bool reportLine = line.compare(0, 2, "==") == 0 || line.compare(0, 5, "    #") == 0 ||
                                line.find("SUMMARY:") != std::string::npos ||
                                line.find("runtime error:") != std::string::npos ||
                                line.find(" by thread ") != std::string::npos ||
                                line.find("is located") != std::string::npos;
        if (reportLine) {
            report += line + "\n";
            ++kept;
        }
    }
    const size_t shown = 20000;
    // The subtraction is made only when the output is longer than the limit, as it would wrap
    // around otherwise. Of 50000 characters the last 20000 are kept, and a shorter output is kept
    // whole.
    return report + "\n...\n" + output.substr(output.size() > shown ? output.size() - shown : 0);
}

// The ids of the rows of the objects table.
std::set<int> storedIds(const std::string& database)
{
    std::set<int> ids;
    norvane::database::CDatabase db;
    // A failed connection or query gives the empty set, the same as an empty table. The caller
    // then finds every shown object missing and asks again until its time is up.
    if (db.connect("localhost", norvane::testsupport::TestDatabase::user(),
                   norvane::testsupport::TestDatabase::password(), database) != 0 ||
        db.getResult("SELECT id FROM objects") != 0) {
        return ids;
    }
    while (norvane::database::CDataset* taken = db.result->getNext()) {
        // The caller owns each row that getNext() hands out, and the unique_ptr frees it at the
        // end of the pass.
        std::unique_ptr<norvane::database::CDataset> row(taken);
        ids.insert(row->find("id", norvane::parameter::FIND_CRITERIA_NAME)->asInt());
    }
    db.clearResult();
    return ids;
}

// When the place for system tests cannot be entered, the skip in SetUp keeps the test body from
// running and gives the reason.
class RuvoBrainRandomBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason = norvane::maintest::enterSystemTestPlace();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
    }
};

// Guards the random test, whose settings frames ask for system commands: every command key in the
// run's configuration must resolve to the recorder followed by the key itself. It stands outside
// the fixture because it never starts the system.
TEST(RuvoBrainRandomBrowserRigTest, EveryCommandOfTheInstallationOnlyReachesTheRecorder)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    Configuration* configuration = Configuration::getInstance();
    ASSERT_EQ(configuration->load(run.config), 0);
    const std::vector<std::string> keys = Configuration::keys(Configuration::VALUE_KIND_COMMAND);
    // Without this check an empty list would let the loop below pass having compared nothing.
    EXPECT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        EXPECT_EQ(configuration->getCommand(key), (std::vector<std::string>{run.recorder, key})) << key;
    }
    // The configuration is one instance for the whole process and was loaded with this run's file,
    // so it is reloaded before other tests use it.
    configuration->reload();
}

// Sets up the oval and the train, sends the frames one at a time while taking in the answers, then
// compares what a fresh browser shows with the database. The first failure is kept in a text, and
// the later stages run only while that is empty, so the single check at the end reports the cause
// together with the frames.
TEST_F(RuvoBrainRandomBrowserTest, ARandomBrowserOnTheRunningSystemFindsNoCrash)
{
    const unsigned seed = static_cast<unsigned>(fromEnvironment("RUVO_RANDOM_SEED", DEFAULT_SEED));
    const int count = static_cast<int>(fromEnvironment("RUVO_RANDOM_FRAMES", DEFAULT_FRAMES));
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    SystemBrowser browser;
    ASSERT_TRUE(browser.connect()) << run.printed();
    ASSERT_TRUE(norvane::maintest::initialState(browser).isArray()) << browser.transcript() << run.printed();

    // The oval set up and a train running on it.
    OvalDrawing oval(browser);
    ASSERT_EQ(oval.setUp(), "");
    ASSERT_TRUE(browser.connect()) << run.printed();
    LiveObjects live;
    // live learns of objects through this watch alone. It is set before the train is built, so
    // that the frames about the train are noted.
    browser.watch = [&](const Json::Value& f) { live.note(f); };
    ASSERT_EQ(oval.buildTrain(), "");
    ASSERT_EQ(oval.placeTrain(60), "");
    // Counted while the system is known to work. Any other number later on is taken as a failure.
    const size_t processes = run.processes().size();

    RandomFrames random(seed, live, oval.trainId);
    std::vector<std::string> sent;
    std::string failure;
    // The condition never holds and the wait is 0, so this only takes in what has already arrived.
    // Through the watch it also brings live up to date before the next frame is drawn.
    const auto drain = [&] { browser.await([](const Json::Value&) { return false; }, 0); };
    for (int n = 0; n < count && failure.empty(); ++n) {
        // A lost connection is no failure in itself, as some frames make the system send the page
        // away. Only a browser that cannot come back is one.
        if (!browser.connected()) {
            // Told to reload: the page comes again.
            if (!browser.connect()) {
                failure = "the browser could not connect again";
                break;
            }
        }
        // Noted before it is sent, so that the frame that brings a process down is in the printed
        // list.
        sent.push_back(random.next());
        browser.send(sent.back());
        // Spread over some seconds, so that they meet the train on its way.
        usleep(2000);
        drain();
        // Holds for n = 49, 99, 149 and so on, after every fiftieth frame. The longer pause gives
        // a dying process time to vanish before the count.
        if (n % 50 == 49) {
            usleep(20000);
            drain();
            if (run.processes().size() != processes) {
                failure = "a process of the system ended";
            }
        }
    }
    drain();
    // Covers the frames after the last full fifty: of 120 frames, the loop checks after 50 and
    // 100, and this check sees the last 20.
    if (failure.empty() && run.processes().size() != processes) {
        failure = "a process of the system ended";
    }

    // A fresh browser still gets the state, and all it shows is stored. The
    // web manager may still be working off the frames sent above when it
    // writes that state; it tells the browser of their removals afterwards,
    // so the browser shows its state changed by every frame since, judged
    // once the system is quiet.
    Json::Value state;
    SystemBrowser fresh;
    LiveObjects view;
    // Set before connecting, so that view misses none of the frames that follow the state.
    fresh.watch = [&](const Json::Value& f) { view.note(f); };
    if (failure.empty()) {
        if (!fresh.connect()) {
            failure = "a fresh browser cannot connect";
        } else if (!waitFor(
                       [&] {
                           fresh.await([](const Json::Value&) { return false; }, 0);
                           for (const Json::Value& array : fresh.states()) {
                               // More than one array may arrive, and the longest is kept. One with
                               // a single entry does not count as the state, so the wait goes on.
                               state = array.size() > state.size() ? array : state;
                           }
                           return state.size() > 1;
                       },
                       PATIENCE_S)) {
            failure = "a fresh browser got no initial state";
        }
    }
    std::vector<int> missing;
    std::map<int, Json::Value> shown;
    if (failure.empty()) {
        // The database manager writes what the others sent it in its own time.
        waitFor(
            [&] {
                fresh.await([](const Json::Value&) { return false; }, 0);
                // Blocks, the open notifications and the page's own switches have no row.
                shown.clear();
                for (const auto& object : view.objects()) {
                    // An object whose frames never carried a type as text is left out as well.
                    if (object.second["type"].isString() && object.second["type"] != "block" &&
                        object.second["target"] != "notifications") {
                        shown[object.first] = object.second;
                    }
                }
                // Read after the browser has taken in its frames, and read anew each round, so
                // that rows written late are still found.
                const std::set<int> stored = storedIds(run.database.name());
                missing.clear();
                for (const auto& object : shown) {
                    if (stored.count(object.first) == 0) {
                        missing.push_back(object.first);
                    }
                }
                return missing.empty();
            },
            30);
        // Holds the result of the last round. If that found every object, the loop adds nothing
        // and failure stays empty.
        for (int id : missing) {
            failure += "shown but not stored: " + frames::text(shown[id]) + "\n";
        }
    }
    if (failure.empty() && sanitizerReported(run.printed())) {
        failure = "a sanitizer reported";
    }
    std::string replay = "seed " + std::to_string(seed) + ", " + std::to_string(sent.size()) + " frames:\n";
    for (const std::string& frame : sent) {
        replay += frame + "\n";
    }
    // The text after the check is put together only when it fails, so a passing run prints neither
    // the frames nor the output.
    EXPECT_EQ(failure, "") << replay << "\nsystem output:\n" << excerpt(run.printed());
}

} // namespace
