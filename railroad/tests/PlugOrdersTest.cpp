/*
 * Builds plugs in memory, asks them for the command lines they would send, and compares the text
 * with what is expected, down to the order of the lines. The helpers set the old state as current
 * and the new one as requested; a produce call then turns that pair into lines and normally takes
 * the request, so a plug must be fully set up before the call. The static "ParametersSet" methods
 * are tested one step earlier, as bare output numbers and on/off flags without a plug. Signal
 * fading and the log level belong to the whole process, so small guard objects change them and put
 * them back. The last tests connect real turnouts, signals and accessories to a digital-bus plug
 * and check the parameter set it keeps for each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::IProp;
using norvane::parameter::Parameterisable;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

typedef std::vector<std::string> lines_t;
typedef PlugView::acc_sig_to_params_set_result_t result_t;

const char* const SERIAL = "ABCDEFGH0840WXYZ";

// The produce methods return a list while the expected rows are vectors; copying keeps the order,
// so a comparison also fails when the right lines come in the wrong order.
lines_t asVector(const std::list<std::string>& lines)
{
    return lines_t(lines.begin(), lines.end());
}

// A plug of that type as the base manager holds it: typed, with a serial,
// every value current and deployed.
std::unique_ptr<PlugView> plug(plug_type_t type, const char* subSubtype)
{
    std::unique_ptr<PlugView> made(new PlugView());
    made->setParValue("id", 77);
    made->setParValue("subtype", type);
    made->setParValue("subSubtype", subSubtype);
    made->setSerialNumber(hardware::Serial(SERIAL));
    // Needs the subtype set above. It adds the parameters of that plug type, "state" among them,
    // which the helpers below then look up by name.
    made->initPlugType();
    // Clears what the setup has left pending, so a later requested() speaks only of what the test
    // itself asks for.
    made->acceptChange();
    made->deployChange();
    return made;
}

// Writes the current value and requests nothing. The name has to be a parameter the plug already
// has, so call this after plug() has set the type.
void setInt(PlugView& plug, const char* name, int value)
{
    plug.getValueP(name)->set(value);
}

// Kept apart from setInt so that fractions of a second, such as 1.5 or 0.0015, reach the parameter
// uncut.
void setDouble(PlugView& plug, const char* name, double value)
{
    plug.getValueP(name)->set(value);
}

// A state as the plug receives it: the old one current, the new one requested.
void moveState(PlugView& plug, int from, int to)
{
    setInt(plug, "state", from);
    plug.getValueP("state")->request(to);
}

// The type is text, as the plug stores it, which lets a test pass something that is no number,
// such as "Hp".
std::unique_ptr<PlugView> signalPlug(const char* type, int aspect)
{
    std::unique_ptr<PlugView> made = plug(PLUG_TYPE_SIGNAL, type);
    moveState(*made, 0, aspect);
    return made;
}

// The starting state matters as well as the target: a three-way turnout going from 2 to 1 needs
// two pulses, from 3 to 1 only one.
std::unique_ptr<PlugView> turnoutPlug(int type, int from, int to)
{
    std::unique_ptr<PlugView> made = plug(PLUG_TYPE_TURNOUT, std::to_string(type).c_str());
    moveState(*made, from, to);
    return made;
}

// Only requests the new state; the current one stays as the plug type set it up, since accessory
// lines are expected here by the requested state alone.
std::unique_ptr<PlugView> accessoryPlug(const char* type, int state)
{
    std::unique_ptr<PlugView> made = plug(PLUG_TYPE_ACCESSORY, type);
    made->getValueP("state")->request(state);
    return made;
}

// The signal fading settings of the process, restored at the end.
class Fading {
public:
    // The old values are read in the initialiser list, before the body overwrites them. Guards may
    // be nested: an inner one saves the outer one's values and hands them back when it ends.
    Fading(bool on, double outSeconds, double waitSeconds, double inSeconds)
        : settings__(Settings::getInstance()),
          on__(settings__->isSignalFadeEnabled()),
          out__(settings__->getSignalFadeOut()),
          wait__(settings__->getSignalFadeWait()),
          in__(settings__->getSignalFadeIn())
    {
        settings__->setSignalFadeEnabled(on);
        settings__->setSignalFadeOut(outSeconds);
        settings__->setSignalFadeWait(waitSeconds);
        settings__->setSignalFadeIn(inSeconds);
    }
    ~Fading()
    {
        settings__->setSignalFadeEnabled(on__);
        settings__->setSignalFadeOut(out__);
        settings__->setSignalFadeWait(wait__);
        settings__->setSignalFadeIn(in__);
    }

private:
    // Must stay the first member. Members are initialised in the order of declaration, and the
    // four below are read through this pointer.
    Settings* settings__;
    bool on__;
    double out__;
    double wait__;
    double in__;
};

// Keeps the sweeps over every type and aspect out of the log.
class QuietLog {
public:
    // While this object lives nothing is logged, so it must be gone before a test captures output
    // and looks for a message in it.
    QuietLog() : level__(tools::CLogger::getInstance()->getLogLevel())
    {
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    }
    ~QuietLog() { tools::CLogger::getInstance()->setLogLevel(level__); }

private:
    tools::log_level_t level__;
};

// A result written as "pulse" or "steady", then "+n" or "-n" per entry.
std::string text(const result_t& result)
{
    // Entries keep their order. A pulse set with output 1 on and then output 0 off reads "pulse +1
    // -0"; a set without entries is just "pulse" or "steady".
    std::string written = result.usePulseDuration ? "pulse" : "steady";
    for (const PlugView::acc_sig_to_params_set_chan_result_t& entry : result.channelParameters) {
        written += std::string(" ") + (entry.onOff ? "+" : "-") + std::to_string(entry.channel);
    }
    return written;
}

// Takes plain ints and casts them, so that the sweeps can count through types and aspects and also
// pass type numbers without a name, such as 90 or -3.
result_t signalSet(int type, int aspect, int invert, bool digital)
{
    return PlugView::produceSignalParametersSet(static_cast<signal_type_t>(type), static_cast<signal_state_t>(aspect),
                                                invert, digital);
}

// The sweeps run from 0 up to and including this aspect. An aspect added behind it would not be
// covered until this constant moves.
const int LAST_ASPECT = SIGNAL_STATE_BUMPER;

struct GoldenCase {
    const char* name;
    // A function rather than a finished result, so the plug is built, and any fading guard set,
    // only when the loop reaches the case.
    std::function<std::list<std::string>()> produce;
    lines_t lines;
};

} // namespace

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Connects and disconnects items the way the plan manager's binding does.
class PlugViewItemAccess {
public:
    // Both calls return 0 on success. The tests below expect -1 for a null item or an item class
    // no plug drives, and -2 for removing an item that is no longer held.
    static int connect(PlugView& plug, Acting* item) { return plug.applyDigiPars__(item); }
    static int disconnect(PlugView& plug, Acting* item) { return plug.removeDigiItem__(item); }
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

namespace {

// A digital item set as a digital-bus plug holds it, its state requested.
Parameterisable* digitalItem(PlugView& owner, int id, int objectType, int subtype, int protocol, int address, int slot,
                             int from, int to)
{
    Json::Value form;
    // Lists the items the plug already holds next to the new one, while "objects" carries the
    // values of the new one only. Adding item 11 to a plug with 9 and 10 thus names all three ids.
    for (const auto& held : *owner.getDigitalItemList()) {
        form["objectIds"].append(held.first);
    }
    Json::Value set;
    set["id"] = id;
    set["type"] = objectType;
    set["subtype"] = subtype;
    set["digitalProtocol"] = protocol;
    set["digitalAddress"] = address;
    set["digitalSlot"] = slot;
    // This is the time that shows up at the end of the MM lines whose set is a pulse.
    set["pulseDuration"] = 250;
    set["state"] = from;
    form["objectIds"].append(id);
    form["objects"].append(set);
    owner.deruvoize(form);
    // Has to come before the request below, or it would take the new state at once and leave
    // nothing pending to send.
    owner.acceptChange();
    // The set stays in the plug's map and the caller only borrows it, so the plug must be kept
    // alive as long as the pointer is used.
    Parameterisable* item = (*owner.getDigitalItemList())[id];
    item->getValueP("state")->request(to);
    return item;
}

std::unique_ptr<PlugView> digitalBusPlug()
{
    return plug(PLUG_TYPE_DIGITALBUS, "");
}

} // namespace

// Checks whole lines for one or more typical cases of each plug kind, from the stored parameters
// to the final text.
TEST(PlugOrdersTest, GoldenLines)
{
    // Holds for the whole table, whatever the process had set before; the one case that needs
    // fading switches it on for itself.
    Fading off(false, 0, 0, 0);
    // The number passed to a produce call is added to the output number. The left turnout uses
    // output 2 for straight, so with 4 it pulses 4 + 2 = 6.
    const std::vector<GoldenCase> cases = {
        {"light signal 6, HP0_FB0",
         [] { return signalPlug("6", SIGNAL_STATE_HP0_FB0)->produceSignalOrders(0); },
         {"charlie pwm 1 0 2", "charlie pwm 3 0 2", "charlie pwm 5 0 2", "charlie pwm 2 1000 2",
          "charlie pwm 4 1000 2"}},
        {"semaphore 1, HP1_FB1",
         [] { return signalPlug("1", SIGNAL_STATE_HP1_FB1)->produceSignalOrders(0); },
         {"charliePulse set 2 0xFFFF 500"}},
        {"light signal 5, HP2, fading",
         [] {
             // The times are in seconds and appear in the line as milliseconds: 1.0, 0.2 and 1.0
             // become 1000, 200 and 1000. The guard lives until the lines have been built and then
             // gives back the outer setting.
             Fading on(true, 1.0, 0.2, 1.0);
             return signalPlug("5", SIGNAL_STATE_HP2)->produceSignalOrders(0);
         },
         {"charlie fade 0 1,2,3 0 1000 false 200 3 1000 1000 2"}},
        {"left turnout to straight",
         [] { return turnoutPlug(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 3)->produceTurnoutOrders(4); },
         {"charliePulse set 6 0xFFFF 500"}},
        {"left turnout to straight, inverted",
         [] {
             std::unique_ptr<PlugView> left = turnoutPlug(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 3);
             // Inverting swaps the two coils, so straight now uses output 1 and the line names 4 +
             // 1 = 5 instead of 6.
             setInt(*left, "invert", 1);
             return left->produceTurnoutOrders(4);
         },
         {"charliePulse set 5 0xFFFF 500"}},
        {"three-way from right to left",
         [] {
             // Leaving the right position for the left one takes two pulses, output 2 first and
             // then output 1; their order is part of the expectation.
             std::unique_ptr<PlugView> threeWay = turnoutPlug(TRACKPLAN_ELEMENT_TYPE_3WAY, 2, 1);
             // Replaces the 500 that the turnout cases above show when the pulse duration is left
             // alone.
             setInt(*threeWay, "pulseDuration", 300);
             return threeWay->produceTurnoutOrders(0);
         },
         {"charliePulse set 2 0xFFFF 300", "charliePulse set 1 0xFFFF 300"}},
        {"three-way from straight to left",
         [] {
             // From straight there is no other position to undo first, so the single pulse on
             // output 1 is enough.
             std::unique_ptr<PlugView> threeWay = turnoutPlug(TRACKPLAN_ELEMENT_TYPE_3WAY, 3, 1);
             setInt(*threeWay, "pulseDuration", 300);
             return threeWay->produceTurnoutOrders(0);
         },
         {"charliePulse set 1 0xFFFF 300"}},
        {"LED fading on",
         [] {
             std::unique_ptr<PlugView> led = accessoryPlug("11", 5);
             // Seconds again: 1.5 becomes 1500 in the fade line.
             setDouble(*led, "fadeUpOnce", 1.5);
             return led->produceAccessoryOrders(0);
         },
         {"charlie fade 0 1 1000 1500 false 0 0 0 0 2"}},
        {"LED blinking on",
         [] {
             std::unique_ptr<PlugView> led = accessoryPlug("11", 5);
             setInt(*led, "mode", 1);
             // Both fade values are per cent of the period. With a period of 1000 ms, 10 and 20
             // per cent give the 100 and the 200 in the line, and the 500 is half the period.
             setInt(*led, "fadeUpPer", 10);
             setInt(*led, "fadeDownPer", 20);
             return led->produceAccessoryOrders(0);
         },
         {"charlie blink 0 1 0 200 1000 100 500 1000 2"}},
        {"motor on",
         [] { return accessoryPlug("13", 5)->produceAccessoryOrders(0); },
         {"reg mv 8000", "ruvo reg mv 8000", "pwm duty all 1000", "pwm dir all 0"}},
        {"DCC three-way item, slot 2, to left",
         [] {
             // The plug needs a name of its own because the item belongs to it and is used again
             // in the same expression. From slot 2 the three-way item covers slots 2 and 3; output
             // 1 is switched on first, at slot 3, then output 0 off, at slot 2.
             std::unique_ptr<PlugView> bus = digitalBusPlug();
             return bus->produceDigitalBusOrders(
                 digitalItem(*bus, 5, OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_3WAY, 4, 10, 2, 3, 1), false);
         },
         {"digi accDCC 10 3 1 1", "digi accDCC 10 2 0 1"}},
        {"DCC three-way item, slot 3, to right",
         [] {
             // An address has the slots 0 to 3, so the second output of an item at slot 3 carries
             // over: address 10, slot 4 is written as address 11, slot 0.
             std::unique_ptr<PlugView> bus = digitalBusPlug();
             return bus->produceDigitalBusOrders(
                 digitalItem(*bus, 5, OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_3WAY, 4, 10, 3, 3, 2), false);
         },
         {"digi accDCC 10 3 1 1", "digi accDCC 11 0 0 1"}},
    };
    for (const GoldenCase& golden : cases) {
        EXPECT_EQ(asVector(golden.produce()), golden.lines) << golden.name;
    }
}

// The period is 1000 divided by the frequency: 250 gives 4, and 600 gives 1.67, written as 2 and
// not cut to 1. Zero and negative frequencies, which cannot be divided by sensibly, give the same
// 10 as a frequency of 100.
TEST(PlugOrdersTest, AcTurnoutPeriodFollowsFrequency)
{
    struct Case {
        int frequency;
        int period;
    };
    for (const Case& c : std::vector<Case>{{100, 10}, {0, 10}, {-5, 10}, {600, 2}, {250, 4}}) {
        std::unique_ptr<PlugView> ac = turnoutPlug(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 3, 1);
        setInt(*ac, "ac", 1);
        setInt(*ac, "pulseFrequency", c.frequency);
        // An AC turnout differs from a plain pulse in the mask, 0xFFFE instead of 0xFFFF, and in
        // the two numbers behind the duration, of which the first is the period.
        EXPECT_EQ(asVector(ac->produceTurnoutOrders(0)),
                  lines_t{"charliePulse set 1 0xFFFE 500 " + std::to_string(c.period) + " 50"})
            << c.frequency;
    }
}

TEST(PlugOrdersTest, TurnoutSetsByGroupStateAndForm)
{
    struct Case {
        int type;
        int from;
        int to;
        int invert;
        bool digital;
        const char* set;
    };
    // Without the decoder form, outputs count from 1 and a position is chosen by which output gets
    // the pulse. In the decoder form they count from 0 and the sign carries the position, so
    // inverting the right turnout from 3 to 2 turns "-0" into "+0". A three-way turnout going
    // straight from 1 has the same set with and without inversion.
    const std::vector<Case> cases = {
        {TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, 3, 2, 0, true, "pulse -0"},
        {TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, 2, 3, 0, true, "pulse +0"},
        {TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, 3, 2, 1, true, "pulse +0"},
        {TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT, 3, 2, 0, false, "pulse +1"},
        {TRACKPLAN_ELEMENT_TYPE_SCISSOR, 3, 4, 0, false, "pulse +1"},
        {TRACKPLAN_ELEMENT_TYPE_CROSSING, 4, 3, 1, false, "pulse +1"},
        {TRACKPLAN_ELEMENT_TYPE_Y, 1, 2, 0, false, "pulse +2"},
        {TRACKPLAN_ELEMENT_TYPE_Y, 1, 3, 0, false, "pulse"},
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 3, 0, false, "pulse"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 1, 2, 1, false, "pulse +2 +1"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 3, 1, 1, false, "pulse +3"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 1, 3, 1, true, "pulse +0 +1"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 1, 3, 0, true, "pulse +0 +1"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 3, 2, 1, true, "pulse +1 -0"},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, 3, 4, 0, true, "pulse"},
    };
    for (const Case& c : cases) {
        // The wanted state is passed before the current one. Both are plain ints, so exchanging
        // them would compile and only show in the three-way rows and the like.
        EXPECT_EQ(text(PlugView::produceTurnoutParametersSet(static_cast<trackplan_element_type_t>(c.type), c.to,
                                                             c.from, c.invert, c.digital)),
                  c.set)
            << c.type << ": " << c.from << " -> " << c.to << " inv " << c.invert << " digi " << c.digital;
    }
}

TEST(PlugOrdersTest, SemaphoresPulseOneCoilAndSwapOnlyTheFirstTwo)
{
    // Held by pointer so that the silence can end in the middle of the test, before the log is
    // read.
    std::unique_ptr<QuietLog> quiet(new QuietLog());
    for (int type = 1; type <= 4; ++type) {
        for (int aspect = 0; aspect <= LAST_ASPECT; ++aspect) {
            result_t plain = signalSet(type, aspect, 0, false);
            result_t inverted = signalSet(type, aspect, 1, false);
            ASSERT_TRUE(plain.usePulseDuration);
            // An assertion that stops the test, since the lines below index entry 0 of both sets
            // and rely on their sizes being equal.
            ASSERT_LE(plain.channelParameters.size(), 1u);
            ASSERT_EQ(plain.channelParameters.size(), inverted.channelParameters.size());
            // Some aspects may give a semaphore nothing to do; there is no coil to compare then.
            if (plain.channelParameters.empty()) {
                continue;
            }
            int output = plain.channelParameters[0].channel;
            // Inverting exchanges outputs 1 and 2, as 3 - 1 = 2 and 3 - 2 = 1, and leaves output 3
            // where it is.
            int swapped = output == 3 ? 3 : 3 - output;
            EXPECT_TRUE(plain.channelParameters[0].onOff);
            EXPECT_EQ(inverted.channelParameters[0].channel, swapped) << type << "/" << aspect;
        }
    }
    // Logging must be back on here, because the message is looked for in the captured output
    // below.
    quiet.reset();
    // Fading is switched on to show that it does not touch semaphores: the line stays a pulse and
    // does not become a fade.
    Fading on(true, 1.0, 0.2, 1.0);
    std::string log;
    lines_t lines;
    log = capturedOutput([&] { lines = asVector(signalPlug("3", SIGNAL_STATE_HP2)->produceSignalOrders(0)); });
    EXPECT_EQ(lines, lines_t{"charliePulse set 3 0xFFFF 500"});
    EXPECT_TRUE(contains(log, "Liste der ein- oder auszuschaltenden Leuchten"));
}

TEST(PlugOrdersTest, LightSignalEntriesAreOffLampsThenOnLampsAscending)
{
    QuietLog quiet;
    // Starts at 5 because types 1 to 4 are the semaphores, which pulse.
    for (int type = 5; type <= 90; ++type) {
        for (int aspect = 0; aspect <= LAST_ASPECT; ++aspect) {
            for (int invert = 0; invert <= 1; ++invert) {
                result_t set = signalSet(type, aspect, invert, false);
                ASSERT_FALSE(set.usePulseDuration);
                // The walk expects off entries first and allows one change, to on. For "-2 -3 -5
                // +1 +4" the last channel goes 2, 3, 5, is reset to 0, then goes 1, 4. An off
                // entry after an on entry fails the inner assertion.
                bool on = false;
                int last = 0;
                for (const PlugView::acc_sig_to_params_set_chan_result_t& entry : set.channelParameters) {
                    if (entry.onOff != on) {
                        ASSERT_TRUE(entry.onOff) << type << "/" << aspect << ": an off lamp after an on lamp";
                        on = true;
                        last = 0;
                    }
                    // Strictly greater, so a lamp listed twice within the off or the on part fails
                    // too, and so does a channel below 1.
                    ASSERT_GT(entry.channel, last) << type << "/" << aspect;
                    last = entry.channel;
                }
            }
        }
    }
}

// The sweep includes the semaphores and type 0. Comparing the written text covers the pulse flag
// as well as the outputs.
TEST(PlugOrdersTest, DecoderFormIgnoresInvertAndGivesAtMostOneInstruction)
{
    QuietLog quiet;
    for (int type = 0; type <= 90; ++type) {
        for (int aspect = 0; aspect <= LAST_ASPECT; ++aspect) {
            result_t plain = signalSet(type, aspect, 0, true);
            ASSERT_LE(plain.channelParameters.size(), 1u);
            ASSERT_EQ(text(plain), text(signalSet(type, aspect, 1, true))) << type << "/" << aspect;
        }
    }
}

TEST(PlugOrdersTest, SignalRowsOfTheTables)
{
    struct Case {
        int type;
        int aspect;
        int invert;
        bool digital;
        const char* set;
    };
    // In the first row inversion exchanges lamps 1 and 2. Type 6 at HP0_FB0 is plainly "-1 -3 -5
    // +2 +4", as the golden lines show; after the exchange the entries are in ascending order
    // again, "-2 -3 -5 +1 +4". Rows with just "steady" or "pulse" stand for an aspect that gives
    // that type no instruction.
    const std::vector<Case> cases = {
        {6, SIGNAL_STATE_HP0_FB0, 1, false, "steady -2 -3 -5 +1 +4"},
        {89, SIGNAL_STATE_HL1, 1, false, "steady -1 +3"},
        {89, SIGNAL_STATE_HL10, 1, false, "steady -3 +1"},
        {82, SIGNAL_STATE_HL1, 1, false, "steady -2 -3 -4 +1"},
        {14, SIGNAL_STATE_VR1, 0, false, "steady -3 -4 +1 +2"},
        {5, SIGNAL_STATE_VR1, 0, false, "steady"},
        {5, SIGNAL_STATE_OFF, 0, false, "steady -1 -2"},
        {15, SIGNAL_STATE_OFF, 0, false, "steady -1"},
        {5, SIGNAL_STATE_ON_BLINK, 0, false, "steady +1"},
        {5, SIGNAL_STATE_ON_BLINK, 0, true, "steady"},
        {54, SIGNAL_STATE_CH_FB5, 0, false, "steady -2 -3 +1 +4 +5"},
        {86, SIGNAL_STATE_HL2, 0, false, "steady -2 -4 +1 +3 +5"},
        {85, SIGNAL_STATE_HL2, 0, false, "steady"},
        {86, SIGNAL_STATE_HL10, 0, true, "steady +6"},
        {89, SIGNAL_STATE_HL10, 0, true, "steady -0"},
        {81, SIGNAL_STATE_HL10, 0, true, "steady"},
        {5, SIGNAL_STATE_CH_FB6, 0, true, "steady +2"},
        {2, SIGNAL_STATE_VR2, 1, true, "pulse +1"},
        {2, SIGNAL_STATE_SH0, 0, true, "pulse -0"},
        {2, SIGNAL_STATE_OFF, 0, true, "pulse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(signalSet(c.type, c.aspect, c.invert, c.digital)), c.set)
            << c.type << "/" << c.aspect << " inv " << c.invert << " digi " << c.digital;
    }
}

TEST(PlugOrdersTest, UnnamedSignalTypesAreLightSignalsOfTheGeneralRows)
{
    QuietLog quiet;
    // Type 5 has no row of its own in any table.
    for (int aspect = 0; aspect <= LAST_ASPECT; ++aspect) {
        // Zero, a number past the tables and a negative one: none may fail or read outside a
        // table, and each must give the same set as type 5.
        for (int type : {0, 90, -3}) {
            for (bool digital : {false, true}) {
                EXPECT_EQ(text(signalSet(type, aspect, 1, digital)), text(signalSet(5, aspect, 1, digital)))
                    << type << "/" << aspect;
            }
        }
    }
    Fading off(false, 0, 0, 0);
    // A type text that holds no number is treated alike, so both plugs must give the same lines.
    EXPECT_EQ(asVector(signalPlug("Hp", SIGNAL_STATE_HP0_FB0)->produceSignalOrders(0)),
              asVector(signalPlug("5", SIGNAL_STATE_HP0_FB0)->produceSignalOrders(0)));
}

// The sets themselves do not depend on fading; the difference for a dark signal arises only when
// the lines are written.
TEST(PlugOrdersTest, DarkSignalSwitchesLampsOffOnlyWithoutFading)
{
    struct Case {
        const char* type;
        bool fading;
        lines_t lines;
    };
    const std::vector<Case> cases = {
        {"5", false, {"charlie pwm 7 0 2", "charlie pwm 8 0 2"}},
        {"16", false, {"charlie pwm 7 0 2"}},
        {"5", true, {}},
    };
    for (const Case& c : cases) {
        // Made anew for each case and ended with it, so a case with fading cannot influence the
        // next one.
        Fading fading(c.fading, 1.0, 0.2, 1.0);
        EXPECT_EQ(asVector(signalPlug(c.type, SIGNAL_STATE_OFF)->produceSignalOrders(6)), c.lines) << c.type;
    }
}

TEST(PlugOrdersTest, SignalShowsTheRequestedAspectAndKeepsIt)
{
    Fading off(false, 0, 0, 0);
    std::unique_ptr<PlugView> signal = plug(PLUG_TYPE_SIGNAL, "5");
    // The lamp of the old aspect goes off before the new one goes on, which is why channel 2 comes
    // first in the expected lines.
    moveState(*signal, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP1_FB1);
    EXPECT_EQ(asVector(signal->produceSignalOrders(0)), (lines_t{"charlie pwm 2 0 2", "charlie pwm 1 1000 2"}));
    // Producing the lines is also what takes the request: the new aspect is now the current one
    // and nothing is pending.
    EXPECT_EQ(signal->getValueP("state")->asInt(), SIGNAL_STATE_HP1_FB1);
    EXPECT_FALSE(signal->requested());
}

TEST(PlugOrdersTest, PlugWithoutSerialKeepsItsPendingState)
{
    const std::vector<std::function<std::unique_ptr<PlugView>()>> plugs = {
        [] { return signalPlug("5", SIGNAL_STATE_HP2); },
        [] { return turnoutPlug(TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 3); },
        [] { return accessoryPlug("11", 5); },
    };
    for (const auto& make : plugs) {
        std::unique_ptr<PlugView> unserial = make();
        // Done last, after the state has been requested, so that the produce call meets a plug
        // with real work and no usable serial.
        unserial->setSerialNumber(hardware::Serial(SERIAL_NULL));
        std::list<std::string> lines;
        std::string log = capturedOutput([&] {
            // Each plug has to go to the method of its own kind, since the three builders return
            // the same type.
            switch (unserial->getSubtype()) {
            case PLUG_TYPE_SIGNAL:
                lines = unserial->produceSignalOrders(0);
                break;
            case PLUG_TYPE_TURNOUT:
                lines = unserial->produceTurnoutOrders(0);
                break;
            default:
                lines = unserial->produceAccessoryOrders(0);
                break;
            }
        });
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(contains(log, "Serialnumber is 0"));
        // The request must survive, so that the lines can still be produced once the plug has a
        // serial.
        EXPECT_TRUE(unserial->getValueP("state")->requested()) << unserial->getSubtype();
    }
}

TEST(PlugOrdersTest, MissingParameterIsLoggedAndProducesNothing)
{
    // A plug whose type parameters were never added lacks "state".
    PlugView bare;
    bare.setSerialNumber(hardware::Serial(SERIAL));
    bare.setParValue("subSubtype", "1");
    // With no "state" to watch, this pending name shows through requested() whether a call has
    // taken the plug's changes.
    bare.getValueP("name")->request("pending");
    std::list<std::string> lines;
    std::string log = capturedOutput([&] { lines = bare.produceTurnoutOrders(0); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(contains(log, "Assertion would fail"));
    EXPECT_TRUE(bare.requested());
    log = capturedOutput([&] { lines = bare.produceSignalOrders(0); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(contains(log, "Assertion would fail"));
    EXPECT_TRUE(bare.requested());
    // Has to be the last of the three calls, because it clears the request that the checks after
    // the other two rely on.
    log = capturedOutput([&] { lines = bare.produceAccessoryOrders(0); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(contains(log, "Assertion would fail"));
    // The accessory plug takes its changes once the serial is good.
    EXPECT_FALSE(bare.requested());
}

// The neighbours 4 and 6 give off just as 0 does, so any state compared here other than 5 means
// off. Only the uncoupling track is a pulse; types that have no output, such as the crane, give an
// empty set.
TEST(PlugOrdersTest, AccessorySetsSwitchOnOnlyInStateFive)
{
    struct Case {
        int type;
        int state;
        const char* set;
    };
    const std::vector<Case> cases = {
        {ACCESSORY_TYPE_LED, 5, "steady +0"},        {ACCESSORY_TYPE_LED, 0, "steady -0"},
        {ACCESSORY_TYPE_LAMP, 4, "steady -0"},       {ACCESSORY_TYPE_MOTOR, 6, "steady -0"},
        {ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS, 5, "pulse +0"}, {ACCESSORY_TYPE_CRANE, 5, "steady"},
        {ACCESSORY_TYPE_UNKNOWN, 5, "steady"},       {15, 5, "steady"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(PlugView::produceAccessoryParametersSet(static_cast<accessory_type_t>(c.type), c.state)), c.set)
            << c.type << "/" << c.state;
    }
}

TEST(PlugOrdersTest, AccessoryLinesByTypeAndState)
{
    struct Case {
        const char* name;
        const char* type;
        int state;
        std::function<void(PlugView&)> setUp;
        lines_t lines;
    };
    // The calls pass 6, so the single output appears as 7. Times are cut toward zero: 0.0015 s is
    // 1.5 ms and becomes 1, -0.0015 s becomes -1 and not -2. The voltage is multiplied by 1000,
    // and 5000000 would give 5000000000, so it stops at the largest int, 2147483647. An invert
    // value of 7 counts simply as inverted.
    const std::vector<Case> cases = {
        {"uncoupling off", "14", 0, [](PlugView&) {}, {}},
        {"uncoupling on", "14", 5, [](PlugView&) {}, {"charliePulse set 7 0xFFFF 500"}},
        {"motor off, inverted", "13", 4, [](PlugView& p) { setInt(p, "invert", 7); },
         {"reg mv 8000", "ruvo reg mv 8000", "pwm duty all 0", "pwm dir all 1"}},
        {"LED fading off", "12", 0, [](PlugView& p) { setDouble(p, "fadeDownOnce", 0.0015); },
         {"charlie fade 0 7 0 1 false 0 0 0 0 2"}},
        {"LED blinking off", "11", 0, [](PlugView& p) { setInt(p, "mode", 1); },
         {"charlie fade 0 7 0 0 false 0 0 0 0 2"}},
        {"LED blinking, whole milliseconds", "11", 5,
         [](PlugView& p) {
             setInt(p, "mode", 1);
             // The period is 999 ms. A third of it, 33 per cent, is 329.67 and is written as 329;
             // half of it is 499.5 and is written as 499.
             setDouble(p, "period", 0.999);
             setInt(p, "fadeUpPer", 33);
         },
         {"charlie blink 0 7 0 0 1000 329 499 999 2"}},
        {"LED fading toward zero", "11", 5, [](PlugView& p) { setDouble(p, "fadeUpOnce", -0.0015); },
         {"charlie fade 0 7 1000 -1 false 0 0 0 0 2"}},
        {"motor voltage beyond the int range", "13", 5, [](PlugView& p) { setInt(p, "voltage", 5000000); },
         {"reg mv 2147483647", "ruvo reg mv 2147483647", "pwm duty all 1000", "pwm dir all 0"}},
        {"crane", "1", 5, [](PlugView&) {}, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlugView> accessory = accessoryPlug(c.type, c.state);
        c.setUp(*accessory);
        EXPECT_EQ(asVector(accessory->produceAccessoryOrders(6)), c.lines) << c.name;
        // The request is taken even where no line comes out, as for the crane or the uncoupling
        // track switched off.
        EXPECT_FALSE(accessory->requested()) << c.name;
    }
}

TEST(PlugOrdersTest, MultiItemAccessoryPlugDrivesItsItemsInMapOrder)
{
    std::unique_ptr<PlugView> multi = plug(PLUG_TYPE_ACCESSORY, "11");
    // This makes the plug drive a list of items, each with its own type, state and channel,
    // instead of its own single output.
    setInt(*multi, "itemSubtype", ITEM_SUBTYPE_BRIDGE_WAV);
    ASSERT_TRUE(multi->multiItem());
    PlugView::digital_items_t& items = *multi->getDigitalItemList();
    auto item = [](int type, const char* subtype, int state, int channel) {
        Parameterisable* set = new Parameterisable();
        // A parameter must be added before it can be given a value, and the walk below ends at an
        // item that lacks one it needs.
        for (const char* name : {"type", "state", "current", "invert", "pulseDuration", "brightness", "channel"}) {
            set->addPar(name, parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        }
        // A decimal text is read as the number it holds.
        set->addPar("subtype", parameter::NORVANE_PAR_TEXT, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        set->setPar("type", type);
        set->setPar("subtype", subtype);
        set->setPar("state", state);
        set->setPar("current", 2);
        // Brightness is in per cent and the line counts in thousandths, so 80 is written as 800.
        set->setPar("brightness", 80);
        set->setPar("channel", channel);
        return set;
    };
    // Filled in the order 3, 1, 2 on purpose: lines in the order of insertion would differ from
    // lines in the order of the ids.
    items[3] = item(OBJECT_TYPE_ACCESSORY, "11", 5, 1);
    items[1] = item(OBJECT_TYPE_ACCESSORY, "12", 0, 3);
    items[2] = item(OBJECT_TYPE_TURNOUT, "1", 5, 2);
    std::list<std::string> lines;
    std::string log = capturedOutput([&] { lines = multi->produceAccessoryOrders(4); });
    // Items by id: 1 off on output 4 + 3, 2 skipped, 3 on output 4 + 1.
    EXPECT_EQ(asVector(lines), (lines_t{"charlie pwm 7 0 2", "charlie pwm 5 800 2"}));
    EXPECT_TRUE(contains(log, "object is not accessory -> skipped"));

    // An accessory item without "channel" ends the walk where it stands:
    // item 5 after it is not driven.
    items[4] = new Parameterisable();
    items[4]->addPar("type", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    items[4]->setPar("type", OBJECT_TYPE_ACCESSORY);
    items[5] = item(OBJECT_TYPE_ACCESSORY, "11", 5, 6);
    // Items 1 and 3 give their lines again though nothing has changed since the first call, and
    // the lines made before the walk ends are kept.
    log = capturedOutput([&] { lines = multi->produceAccessoryOrders(4); });
    EXPECT_EQ(asVector(lines), (lines_t{"charlie pwm 7 0 2", "charlie pwm 5 800 2"}));
    EXPECT_TRUE(contains(log, "assertion would fail here"));
}

TEST(PlugOrdersTest, DecoderLinesEndWithThePulseTimeWhereTheSetUsesIt)
{
    struct Case {
        const char* name;
        int objectType;
        int subtype;
        int to;
        lines_t lines;
    };
    // At slot 1 a set of "-0" becomes slot 1, value 0, and a set of "+1" becomes slot 1 + 1 = 2,
    // value 1. The last number is the item's own 250 for a pulse set and a fixed 20 for a steady
    // one.
    const std::vector<Case> cases = {
        {"MM turnout", OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, 2, {"digi accMM 7 1 0 250"}},
        {"MM semaphore", OBJECT_TYPE_SIGNAL, SIGNAL_TYPE_SIGNAL_2, SIGNAL_STATE_HP2, {"digi accMM 7 2 1 250"}},
        {"MM light signal", OBJECT_TYPE_SIGNAL, SIGNAL_TYPE_SIGNAL_5, SIGNAL_STATE_HP2, {"digi accMM 7 2 1 20"}},
        {"MM LED", OBJECT_TYPE_ACCESSORY, ACCESSORY_TYPE_LED, 5, {"digi accMM 7 1 1 20"}},
        {"MM uncoupling track", OBJECT_TYPE_ACCESSORY, ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS, 5, {"digi accMM 7 1 1 250"}},
        {"other object", OBJECT_TYPE_PLUG, 1, 5, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlugView> bus = digitalBusPlug();
        Parameterisable* item = digitalItem(*bus, 9, c.objectType, c.subtype, 5, 7, 1, 0, c.to);
        EXPECT_EQ(asVector(bus->produceDigitalBusOrders(item, false)), c.lines) << c.name;
    }
}

TEST(PlugOrdersTest, DecoderLinesTakeThePendingStateOnce)
{
    std::unique_ptr<PlugView> bus = digitalBusPlug();
    Parameterisable* item = digitalItem(*bus, 9, OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 7, 0, 3, 1);
    EXPECT_EQ(asVector(bus->produceDigitalBusOrders(item, false)), lines_t{"digi accDCC 7 0 0 1"});
    // The first call has taken the state, so without a new request there is nothing to send. The
    // call below passes true and gets the current state written once more.
    EXPECT_TRUE(bus->produceDigitalBusOrders(item, false).empty());
    EXPECT_EQ(asVector(bus->produceDigitalBusOrders(item, true)), lines_t{"digi accDCC 7 0 0 1"});

    // Without a group address nothing goes out, and the state is taken all the same.
    Parameterisable* unaddressed =
        digitalItem(*bus, 10, OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 0, 0, 3, 1);
    std::list<std::string> lines;
    std::string log = capturedOutput([&] { lines = bus->produceDigitalBusOrders(unaddressed, false); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(contains(log, "ID 10: Decoder-Gruppenadresse ist 0!"));
    EXPECT_FALSE(unaddressed->getValueP("state")->requested());
    EXPECT_EQ(unaddressed->getValueP("state")->asInt(), 1);

    Parameterisable* unknownProtocol =
        digitalItem(*bus, 11, OBJECT_TYPE_TURNOUT, TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 1, 7, 0, 3, 1);
    // Protocol 1 has no line format here, so the item gives a message with its id instead of a
    // line.
    log = capturedOutput([&] { lines = bus->produceDigitalBusOrders(unknownProtocol, false); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(contains(log, "ID 11: decoder_type_t 1 nicht unterst"));
}

TEST(PlugOrdersTest, DecoderLinesBeyondTheProtocolsRangeAreNotWritten)
{
    struct Case {
        const char* name;
        int subtype;
        int protocol;
        int address;
        int slot;
        int to;
        lines_t lines;
    };
    // The limits are slots 0 to 3 for both, address 511 for DCC and 80 for MM. The rows sit right
    // at the edges, with the last valid address next to one beyond it for MM.
    const std::vector<Case> cases = {
        {"DCC slot -1", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 10, -1, 1, {}},
        {"DCC slot 4", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 10, 4, 1, {}},
        {"DCC address 599999", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 599999, 0, 1, {}},
        {"DCC address -3", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, -3, 0, 1, {}},
        {"DCC last address and slot", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 4, 511, 3, 1, {"digi accDCC 511 3 0 1"}},
        {"MM address 81", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 5, 81, 0, 1, {}},
        {"MM last address", TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 5, 80, 3, 1, {"digi accMM 80 3 0 250"}},
        // The second output runs on to address 512, which DCC lacks.
        {"DCC three-way past the last address", TRACKPLAN_ELEMENT_TYPE_3WAY, 4, 511, 3, 2, {"digi accDCC 511 3 1 1"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlugView> bus = digitalBusPlug();
        // Starts from straight, so a three-way item going right needs both of its outputs, and
        // only the one past the range is dropped.
        Parameterisable* item = digitalItem(*bus, 9, OBJECT_TYPE_TURNOUT, c.subtype, c.protocol, c.address, c.slot, 3, c.to);
        std::list<std::string> lines;
        std::string log = capturedOutput([&] { lines = bus->produceDigitalBusOrders(item, false); });
        EXPECT_EQ(asVector(lines), c.lines) << c.name;
        // Every case but the two last addresses leaves an output out, with a warning.
        const bool whole = c.address == 511 && c.subtype == TRACKPLAN_ELEMENT_TYPE_2WAYLEFT;
        // Address 511 occurs twice, so the subtype is needed to tell the two-way turnout that fits
        // from the three-way one whose second output does not.
        EXPECT_EQ(contains(log, "außerhalb Bereich"), !whole && c.address != 80) << c.name << log;
    }
}

namespace {

// An item of a class that no plug drives.
class Lever : public Acting {
public:
    // The overrides only make the class usable; their values do not matter, since the plug decides
    // by the class of the item.
    int getState() const override { return 0; }
    int getType() const override { return 0; }
};

// Reads the current value, not a requested one. The id must be one the plug holds, as indexing the
// map with another would add an empty entry.
int itemValue(PlugView& plug, int id, const char* name)
{
    return (*plug.getDigitalItemList())[id]->getValueP(name)->asInt();
}

} // namespace

TEST(PlugOrdersTest, ConnectedItemGetsItsSetOnce)
{
    std::unique_ptr<PlugView> bus = digitalBusPlug();
    // Connecting passes this on to the item, which is why the turnout is expected to be inactive
    // afterwards.
    bus->setPar("active", false);
    Turnout turnout;
    turnout.setID(31);
    turnout.setType(TRACKPLAN_ELEMENT_TYPE_3WAY);
    turnout.setDigitalAddress(5);
    turnout.setDigitalProtocol(4);
    turnout.setDigitalSlot(2);
    turnout.setPulseDuration(300);
    turnout.setUserInducedState(statemachine::State(2));
    ASSERT_EQ(PlugViewItemAccess::connect(*bus, &turnout), 0);
    Parameterisable* set = (*bus->getDigitalItemList())[31];
    std::vector<std::string> names;
    for (size_t i = 0; i < set->countPar(); ++i) {
        names.push_back(set->getPar(i)->name());
    }
    // The order is compared too, so a parameter added to the set or moved within it has to be
    // changed here as well.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "subtype", "type", "cmd", "invert", "pulseDuration", "state",
                                               "current", "brightness", "speed", "channel", "digitalSlot",
                                               "digitalProtocol", "digitalAddress"}));
    EXPECT_EQ(itemValue(*bus, 31, "cmd"), PlugView::ITEM_CMD_ADDED);
    EXPECT_EQ(itemValue(*bus, 31, "type"), OBJECT_TYPE_TURNOUT);
    EXPECT_EQ(itemValue(*bus, 31, "subtype"), TRACKPLAN_ELEMENT_TYPE_3WAY);
    EXPECT_EQ(itemValue(*bus, 31, "state"), 2);
    EXPECT_EQ(itemValue(*bus, 31, "digitalSlot"), 2);
    EXPECT_FALSE(turnout.getActive());

    // Connected again, only the pulse duration and the state follow the item.
    turnout.setDigitalAddress(9);
    turnout.setPulseDuration(400);
    turnout.setUserInducedState(statemachine::State(1));
    // Set against the inactive plug, so it would show if connecting again switched the turnout off
    // a second time.
    turnout.setActive(true);
    ASSERT_EQ(PlugViewItemAccess::connect(*bus, &turnout), 0);
    EXPECT_EQ(bus->getDigitalItemList()->size(), 1u);
    EXPECT_EQ(itemValue(*bus, 31, "pulseDuration"), 400);
    EXPECT_EQ(itemValue(*bus, 31, "state"), 1);
    EXPECT_EQ(itemValue(*bus, 31, "digitalAddress"), 5);
    EXPECT_TRUE(turnout.getActive());

    // The numbers are protocol, address and slot. The item holds slot 2, yet slots 0 and 3 count
    // as used as well, so protocol and address decide. Address 9 is free because the set has kept
    // its 5.
    EXPECT_TRUE(bus->checkDigitalParametersUsed({4, 5, 0}));
    EXPECT_TRUE(bus->checkDigitalParametersUsed({4, 5, 3}));
    EXPECT_FALSE(bus->checkDigitalParametersUsed({5, 5, 2}));
    EXPECT_FALSE(bus->checkDigitalParametersUsed({4, 9, 2}));
}

TEST(PlugOrdersTest, ItemClassGivesTheSetsObjectType)
{
    std::unique_ptr<PlugView> bus = digitalBusPlug();
    Signal signal(SIGNAL_TYPE_SIGNAL_5);
    signal.setID(1);
    Accessory accessory(ACCESSORY_TYPE_MOTOR);
    accessory.setID(2);
    Lever lever;
    lever.setID(3);
    ASSERT_EQ(PlugViewItemAccess::connect(*bus, &signal), 0);
    ASSERT_EQ(PlugViewItemAccess::connect(*bus, &accessory), 0);
    EXPECT_EQ(itemValue(*bus, 1, "type"), OBJECT_TYPE_SIGNAL);
    EXPECT_EQ(itemValue(*bus, 1, "subtype"), SIGNAL_TYPE_SIGNAL_5);
    EXPECT_EQ(itemValue(*bus, 2, "type"), OBJECT_TYPE_ACCESSORY);
    EXPECT_EQ(itemValue(*bus, 2, "subtype"), ACCESSORY_TYPE_MOTOR);
    std::string log = capturedOutput([&] { EXPECT_EQ(PlugViewItemAccess::connect(*bus, &lever), -1); });
    EXPECT_TRUE(contains(log, "unknown type"));
    // Asked with count, because indexing the map would itself create the entry whose absence is
    // checked.
    EXPECT_EQ(bus->getDigitalItemList()->count(3), 0u);
    EXPECT_EQ(PlugViewItemAccess::connect(*bus, nullptr), -1);
    EXPECT_EQ(PlugViewItemAccess::disconnect(*bus, nullptr), -1);
}

// The item was made inactive by the plug, so removing it must make it active again; otherwise it
// would stay off with no plug left to switch it on.
TEST(PlugOrdersTest, DisconnectedItemIsSwitchedOnAndRemovedOnce)
{
    std::unique_ptr<PlugView> bus = digitalBusPlug();
    bus->setPar("active", false);
    Accessory accessory(ACCESSORY_TYPE_LED);
    accessory.setID(8);
    ASSERT_EQ(PlugViewItemAccess::connect(*bus, &accessory), 0);
    ASSERT_FALSE(accessory.getActive());
    EXPECT_EQ(PlugViewItemAccess::disconnect(*bus, &accessory), 0);
    EXPECT_TRUE(accessory.getActive());
    EXPECT_TRUE(bus->getDigitalItemList()->empty());
    // Starts with the value for success, so the check below fails unless the second removal really
    // reports something else.
    int second = 0;
    std::string log = capturedOutput([&] { second = PlugViewItemAccess::disconnect(*bus, &accessory); });
    EXPECT_EQ(second, -2);
    EXPECT_TRUE(contains(log, "item is already removed"));
}
