// Plugs put into and pulled from the bricks' sockets and the slots of boxes,
// reported by simulated bricks and polled by the base manager's run turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/manager/base/tests/TrackPlug.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using protocols::RuvoAppMsg;
using testplugs::BaseManagerRig;
using testsupport::contains;
using trackplan::PlugView;

// Used as the serial a position reports once the test has emptied it: slot 1 in the bounce, the
// socket under the pulled multiplexer.
const char* const EMPTY = "0000000000000000";
const char* const BOX = "BX01000000000001";
const char* const IN_SLOT_1 = "PL01000000000011";
const char* const IN_SLOT_2 = "PL01000000000012";
// A terminal block of a CON: the brick's serial and the block's number.
const char* const TERMINAL_BLOCK = "RB01000000000001-T-02";

// The parameter must be one the plug has, as the pointer that getValueP() returns is used without
// a check.
int value(PlugView* plug, const char* name)
{
    return plug->getValueP(name)->asInt();
}

// Takes the serials out of the contents of NEW commands. Order and duplicates are kept, so
// comparing the result with a full list checks in one go how many requests were made, for which
// plugs and in which order.
std::vector<std::string> newPlugSerials(const std::vector<Json::Value>& news)
{
    std::vector<std::string> serials;
    for (const Json::Value& content : news) {
        serials.push_back(content["parameter"]["serialNumber"]["value"].asString());
    }
    return serials;
}

// Plugs are the base manager's own objects: it asks itself for a new one,
// and passes the request on to the database manager when it comes back.
class BaseManagerPlugRegistrationTest : public BaseManagerRig {};

// A brick has one open NEW request at a time. The box is reported first and opens it, the two slot
// plugs queue up behind it, and each further request needs the answer to the one before.
TEST_F(BaseManagerPlugRegistrationTest, UnknownPlugsOfOneBrickAreRequestedOneAtATime)
{
    device(1).reportPnpId(RuvoAppMsg::BRICK, BOX);
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    device(1).reportPnpId(RuvoAppMsg::CA02, IN_SLOT_2);
    // All three reports are handled within this call; the log it returns shows which of them had
    // to wait.
    std::string log = turns();
    EXPECT_TRUE(contains(log, "brick has new plugs requested now, this one has to wait")) << log;
    EXPECT_EQ(newPlugSerials(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW)), std::vector<std::string>{BOX});
    EXPECT_EQ(access->waitingNewPlugs(brick(1)), 2u);
    // The brick and the box table are filled from the reports alone. Neither waits for the plug
    // objects, which do not exist yet at this point.
    EXPECT_EQ(brick(1)->getPnpSerial().getAsStr(), BOX);
    EXPECT_EQ(access->boxes().at(Serial(IN_SLOT_1)).getAsStr(), BOX);

    // The box comes back created: the call that clears the request asks for
    // nothing, the next one for the next waiting plug.
    storedPlug(11, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    access->newPlugReceived(Serial(BOX));
    // The pair tells whether a request is open and for which serial. After the first call none is
    // open, although two plugs still wait.
    EXPECT_FALSE(access->newPlugRequest(brick(1)).first);
    EXPECT_EQ(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW).size(), 1u);
    access->newPlugReceived(Serial(BOX));
    std::vector<std::string> serials = newPlugSerials(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW));
    ASSERT_EQ(serials.size(), 2u);
    // Which of the two slot plugs goes next is left open: the test only wants the open request to
    // name the same plug as the NEW just sent. With one of the two moved on, one stays waiting.
    EXPECT_EQ(access->newPlugRequest(brick(1)).second.getAsStr(), serials[1]);
    EXPECT_EQ(access->waitingNewPlugs(brick(1)), 1u);
}

// Five reports for two unknown plugs must give one NEW and one waiting plug. A loose contact
// repeats its report, and without the check against open and waiting plugs each repeat would ask
// for the same plug again.
TEST_F(BaseManagerPlugRegistrationTest, ABouncingUnknownPlugIsRequestedOnce)
{
    device(1).reportPnpId(RuvoAppMsg::BRICK, BOX);
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    // Emptying the slot does not take the plug off the waiting list: the next report of the same
    // serial is still answered with "already requested or waiting".
    device(1).reportPnpId(RuvoAppMsg::CA01, EMPTY);
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    device(1).reportPnpId(RuvoAppMsg::BRICK, BOX);
    std::string log = turns();
    EXPECT_TRUE(contains(log, "plug PL01000000000011 is already requested or waiting")) << log;
    EXPECT_TRUE(contains(log, "plug BX01000000000001 is already requested or waiting")) << log;
    EXPECT_EQ(newPlugSerials(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW)), std::vector<std::string>{BOX});
    EXPECT_EQ(access->waitingNewPlugs(brick(1)), 1u);

    storedPlug(11, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    access->newPlugReceived(Serial(BOX));
    // The first call closes the box's request, the second opens the one for slot 1. The report
    // that follows therefore finds its plug already requested and adds nothing, so the list stays
    // at two serials.
    access->newPlugReceived(Serial(BOX));
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    turns();
    EXPECT_EQ(newPlugSerials(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW)), (std::vector<std::string>{BOX, IN_SLOT_1}));
    EXPECT_EQ(access->waitingNewPlugs(brick(1)), 0u);
}

// Once the open request is answered, a waiting plug that is reported again
// is requested at once: nothing else would move it along.
TEST_F(BaseManagerPlugRegistrationTest, AWaitingPlugReportedAgainOnceTheRequestIsAnsweredIsRequestedAtOnce)
{
    // Unlike the bounce test, newPlugReceived() is called only once here. That leaves the brick
    // with no open request and one waiting plug, a state in which no answer is due that could
    // trigger the next request.
    device(1).reportPnpId(RuvoAppMsg::BRICK, BOX);
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    turns();
    ASSERT_EQ(access->waitingNewPlugs(brick(1)), 1u);
    storedPlug(11, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    access->newPlugReceived(Serial(BOX));
    // The report now does what a second newPlugReceived() would have done: it sends the NEW, takes
    // the plug off the waiting list and makes it the open request.
    device(1).reportPnpId(RuvoAppMsg::CA01, IN_SLOT_1);
    turns();
    EXPECT_EQ(newPlugSerials(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW)), (std::vector<std::string>{BOX, IN_SLOT_1}));
    EXPECT_EQ(access->waitingNewPlugs(brick(1)), 0u);
    EXPECT_EQ(access->newPlugRequest(brick(1)).second.getAsStr(), IN_SLOT_1);
}

// The lines a brick got after the first of `first`, up to the end.
std::vector<std::string> from(const std::vector<std::string>& lines, const std::string& first)
{
    // The result starts with the line `first` itself. If the brick never got that line, the search
    // ends at end() and the result is empty, which fails the comparisons with a plain message.
    return std::vector<std::string>(std::find(lines.begin(), lines.end(), first), lines.end());
}

// Runs the same kind of plug two ways: brick 1 holds a box with a turnout plug in slot 1, brick 2
// holds the turnout plug directly in its socket. Both must end in the charliePulse mode, but only
// the box has to report its state first.
TEST_F(BaseManagerPlugRegistrationTest, PluggedInPlugsPutTheirBrickIntoTheirKind)
{
    storedPlug(51, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    // The last argument is the channel, 1 for the plug in slot 1. The track plug is stored without
    // one.
    std::vector<PlugView*> turnouts = {storedPlug(52, IN_SLOT_1, trackplan::PLUG_TYPE_TURNOUT, 1),
                                       storedPlug(53, testplugs::TRACK_PLUG_SERIAL, trackplan::PLUG_TYPE_TURNOUT)};
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    device(1).plugIn(RuvoAppMsg::CA01, IN_SLOT_1);
    device(2).plugIn(RuvoAppMsg::BRICK, testplugs::TRACK_PLUG_SERIAL);
    std::string log = turns();
    EXPECT_TRUE(contains(log, "bWM-modus set")) << log;
    // The box's kind waits until the box runs.
    EXPECT_TRUE(received(1).empty()) << testing::PrintToString(received(1));
    // This report releases the lines held back for brick 1. Brick 2 needs nothing like it, as no
    // box sits between the brick and its plug.
    device(1).reportStatus(RuvoAppMsg::IT_BOX_STATE, RuvoAppMsg::BRICK, {6});
    turns();
    // Whatever the brick got before the mode change is cut off, so that the list can be compared
    // whole, order included. The box's brick gets no map line and two lines for 14300, the other
    // one a map line and a single line for 8000.
    EXPECT_EQ(from(received(1), "sysmode static"),
              (std::vector<std::string>{"sysmode static", "sysmode charliePulse", "reg on", "reg mv 14300",
                                        "reg set 14300 5200 on"}));
    EXPECT_EQ(from(received(2), "sysmode static"),
              (std::vector<std::string>{"sysmode static", "charliePulse map 2", "sysmode charliePulse",
                                        "reg set 8000 5200 on"}));

    // The user throws both turnouts: their lines come in the mode set.
    for (PlugView* turnout : turnouts) {
        // State 1 is set and settled by acceptChange() and deployChange() before 3 is requested.
        // The request is then a real change, which processUpdates() has to carry to the brick.
        turnout->initPlugType();
        turnout->setParValue("subSubtype", "1");
        turnout->getValueP("state")->set(1);
        turnout->acceptChange();
        turnout->deployChange();
        turnout->getValueP("state")->request(3);
        testsupport::capturedOutput([&] { access->processUpdates(turnout); });
    }
    for (int port = 1; port <= 2; ++port) {
        const std::vector<std::string> lines = received(port);
        // rfind() with position 0 looks only at the start of the line, so this asks whether the
        // last line begins with the command.
        EXPECT_EQ(lines.back().rfind("charliePulse set ", 0), 0u) << testing::PrintToString(lines);
        // Zero lines out of mode means that the turnout command reached the brick after its mode
        // had been set, not before.
        EXPECT_EQ(device(port).linesOutOfMode(), 0) << port;
    }
}

// The reverse order of the test above: the plugs sit in the bricks before their objects exist, so
// the mode cannot be chosen when they are reported. It has to be made up for when processNew()
// takes the objects.
TEST_F(BaseManagerPlugRegistrationTest, PlugsSetUpAfterTheirPlugInGetTheirKind)
{
    // Both plugs are new: their objects come back after the bricks reported them.
    storedPlug(61, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    device(1).plugIn(RuvoAppMsg::CA01, IN_SLOT_1);
    device(2).plugIn(RuvoAppMsg::BRICK, testplugs::TRACK_PLUG_SERIAL);
    turns();
    device(1).reportStatus(RuvoAppMsg::IT_BOX_STATE, RuvoAppMsg::BRICK, {6});
    turns();
    // Even with the box running nothing may have gone out, since the kind of the plug in slot 1 is
    // still unknown. The assertion also makes sure that the lines counted below come from
    // processNew().
    ASSERT_TRUE(received(1).empty()) << testing::PrintToString(received(1));
    std::string log = testsupport::capturedOutput([&] {
        // The objects are handed over directly, as if the database manager had just sent them
        // back. Channel 1 ties the first one to slot 1 of the box.
        access->processNew(storedPlug(62, IN_SLOT_1, trackplan::PLUG_TYPE_TURNOUT, 1));
        access->processNew(storedPlug(63, testplugs::TRACK_PLUG_SERIAL, trackplan::PLUG_TYPE_TURNOUT));
    });
    EXPECT_TRUE(contains(log, "bWM-modus set")) << log;
    turns();
    // Five and four are the lengths of the line lists that the test with plugs stored beforehand
    // spells out for the same two set-ups.
    EXPECT_EQ(from(received(1), "sysmode static").size(), 5u) << testing::PrintToString(received(1));
    EXPECT_EQ(from(received(2), "sysmode static").size(), 4u) << testing::PrintToString(received(2));
    EXPECT_EQ(device(1).linesOutOfMode(), 0);
    EXPECT_EQ(device(2).linesOutOfMode(), 0);
}

// While an AC multiplexer is plugged in, its plug object points at the working mode that the
// brick's controller holds. Pulling the plug must cut that link, as the plug object lives on in
// the store.
TEST_F(BaseManagerPlugRegistrationTest, AnAcMultiplexerIsLinkedToItsPlugWhilePlugged)
{
    Settings* settings = Settings::getInstance();
    // The settings are one object shared by the whole test process. Both values are saved here and
    // put back at the end, or later tests would run with the rail type of this one.
    const bool middleRail = settings->isMiddleRail();
    const bool pureDigital = settings->isPureDigital();
    settings->setMiddleRail(true);
    settings->setPureDigital(false);
    PlugView* mux = storedPlug(71, BOX, trackplan::PLUG_TYPE_MUX, 0, trackplan::ITEM_TYPE_MUX);
    storedPlug(72, IN_SLOT_1, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    device(1).plugIn(RuvoAppMsg::CA01, IN_SLOT_1);
    std::string log = turns();
    // A multiplexer takes its slot plugs without a kind.
    EXPECT_FALSE(contains(log, "bWM-modus set")) << log;
    EXPECT_FALSE(contains(log, "no brickWM")) << log;
    // The controller is found under the serial of what sits in the brick's own socket, here the
    // multiplexer, not under that of the plug in its slot.
    hardware::RailroadBrickController* controller = access->controllers().at(Serial(BOX));
    EXPECT_NE(controller->getWorkingMode(), nullptr);
    // The link must be the very object the controller holds, not just one of the same type. The
    // check for null before it keeps two null pointers from passing as equal when there is no mode
    // at all.
    EXPECT_EQ(mux->getMuxAcBwmMux(), dynamic_cast<hardware::BrickWMMux*>(controller->getWorkingMode()));

    device(1).pullOut(RuvoAppMsg::BRICK);
    turns();
    EXPECT_EQ(mux->getMuxAcBwmMux(), nullptr);
    settings->setMiddleRail(middleRail);
    settings->setPureDigital(pureDigital);
}

// Follows one known plug through three reports: the first sets it up, the second mends a lost
// connection in the same brick, the third moves it to another brick. None of them may ask for a
// new plug object.
TEST_F(BaseManagerPlugRegistrationTest, AKnownPlugReportedAgainIsConnectedAgain)
{
    PlugView* plug = storedPlug(21, testplugs::TRACK_PLUG_SERIAL, trackplan::PLUG_TYPE_POWERSUPPLY);
    device(1).reportPnpId(RuvoAppMsg::BRICK, testplugs::TRACK_PLUG_SERIAL);
    turns();
    hardware::RailroadBrickController* controller = access->controllers().at(Serial(testplugs::TRACK_PLUG_SERIAL));
    ASSERT_NE(controller->getWorkingMode(), nullptr);
    EXPECT_EQ(controller->getWorkingMode()->getType(), hardware::BRICK_WORKING_MODE_TRAIN);
    EXPECT_EQ(value(plug, "active"), 1);
    // The key is the serial together with the channel, 0 for this plug.
    EXPECT_EQ(access->plugsMap().count(std::make_pair(Serial(testplugs::TRACK_PLUG_SERIAL), 0)), 1u);

    // Only the controller is disconnected; the manager still has the plug on record in brick 1.
    // The next report thus takes the path of a plug that is already known there, and has to bring
    // the controller back.
    controller->disconnect();
    device(1).reportPnpId(RuvoAppMsg::BRICK, testplugs::TRACK_PLUG_SERIAL);
    std::string log = turns();
    EXPECT_TRUE(contains(log, "ok, eventuell Kontaktverlust")) << log;
    EXPECT_TRUE(controller->isActive());
    EXPECT_TRUE(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW).empty());

    // The same plug in another brick moves there, and the user hears of it.
    device(2).reportPnpId(RuvoAppMsg::BRICK, testplugs::TRACK_PLUG_SERIAL);
    log = turns();
    EXPECT_TRUE(contains(log, "Fehler, der Stecker PL01000000000001 war bereits eingesteckt")) << log;
    // The table holds one brick for each plug serial, so the move replaces brick 1 by brick 2
    // rather than adding an entry.
    EXPECT_EQ(access->pnps().at(Serial(testplugs::TRACK_PLUG_SERIAL)), brick(2));
    std::vector<Json::Value> notes = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["type"].asInt(), NOTIFICATION_ID_INFO_BRIDGE_ALREADY_PLUGGED);
}

TEST_F(BaseManagerPlugRegistrationTest, PullingABoxRemovesEveryPlugInItButAnEmptiedSlotChangesNothing)
{
    PlugView* box = storedPlug(31, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    // Set to 1 so that the fall back to 0 after the pull can be seen.
    box->setParValue("state", 1);
    PlugView* inSlot = storedPlug(32, IN_SLOT_1, trackplan::PLUG_TYPE_TURNOUT, 1);
    storedPlug(33, TERMINAL_BLOCK, trackplan::PLUG_TYPE_SENSOR, 2);
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    device(1).plugIn(RuvoAppMsg::CA01, IN_SLOT_1);
    device(1).plugIn(RuvoAppMsg::CA03, IN_SLOT_2);
    turns();
    // No simulated report brings in the terminal block, so its entry in the box table is made by
    // hand.
    access->boxes().insert_or_assign(Serial(TERMINAL_BLOCK), Serial(BOX));
    ASSERT_EQ(value(inSlot, "active"), 1);

    device(1).pullOut(RuvoAppMsg::CA03);
    turns();
    // The three are the plugs of slots 1 and 2 and the terminal block. The emptied slot keeps its
    // entry: only pulling the box itself clears the table.
    EXPECT_EQ(access->boxes().size(), 3u);
    EXPECT_EQ(brick(1)->getPnpSerial().getAsStr(), BOX);

    device(1).pullOut(RuvoAppMsg::BRICK);
    turns();
    EXPECT_FALSE(brick(1)->hasPnpSerial());
    EXPECT_EQ(brick(1)->getState(), hardware::BRICK_SM_UNKNOWN);
    EXPECT_TRUE(access->boxes().empty());
    EXPECT_EQ(access->pnps().count(Serial(IN_SLOT_1)), 0u);
    EXPECT_EQ(access->pnps().count(Serial(BOX)), 0u);
    EXPECT_EQ(value(inSlot, "active"), 0);
    EXPECT_EQ(value(box, "active"), 0);
    EXPECT_EQ(value(box, "state"), 0);
    // The controller stays in the table under the box's serial and is merely inactive, ready to be
    // connected again.
    EXPECT_FALSE(access->controllers().at(Serial(BOX))->isActive());
    std::vector<Json::Value> actions = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["actionID"].asInt(), INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV);
    // Of the three plugs stored, only the terminal block, id 33, leads to a question to the user.
    EXPECT_EQ(actions[0]["ids"][0].asInt(), 33);
}

TEST_F(BaseManagerPlugRegistrationTest, APulledMultiplexerStopsTheOvercurrentDetectionOfItsBrick)
{
    PlugView* mux = storedPlug(41, BOX, trackplan::PLUG_TYPE_MUX, 0, trackplan::ITEM_TYPE_MUX);
    mux->setParValue("state", 1);
    device(2).reportPnpId(RuvoAppMsg::BRICK, BOX);
    turns();
    // The multiplexer counts among the power plugs while it is plugged in; the pull must take it
    // out again and set its state back to 0.
    EXPECT_EQ(access->powerPlugs().count(mux), 1u);
    device(2).reportPnpId(RuvoAppMsg::BRICK, EMPTY);
    turns();
    EXPECT_EQ(value(mux, "state"), 0);
    EXPECT_EQ(access->powerPlugs().count(mux), 0u);
    std::vector<std::string> lines = received(2);
    // Looked for anywhere among the lines, as the brick gets others around it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "reg actOcur 0"), lines.end()) << testing::PrintToString(lines);
}

// Each of the three reports is turned down for a reason of its own, and each reason has its log
// line. All of them must be dropped before anything is registered: no plug on a brick, no entry in
// the table, no NEW.
TEST_F(BaseManagerPlugRegistrationTest, ReportsThatCannotBeRegisteredChangeNothing)
{
    // A brick with fixed plugs, a cut serial and a position no brick has.
    device(3).reportPnpId(RuvoAppMsg::BRICK, IN_SLOT_1);
    device(1).reportStatus(RuvoAppMsg::IT_PNP_ID, RuvoAppMsg::BRICK, {'P', 'L', '0', '1'});
    // The cast forces a value outside the known positions into the enum, as a damaged message
    // could carry it.
    device(2).reportPnpId(static_cast<RuvoAppMsg::component_assembly_t>(40), IN_SLOT_2);
    std::string log = turns();
    EXPECT_TRUE(contains(log, "PNP Detect Message ignored!")) << log;
    EXPECT_TRUE(contains(log, "short message dropped: brick RB01000000000001, information type 0, 4 of 16 data bytes"))
        << log;
    EXPECT_TRUE(contains(log, "plug report of brick RB01000000000002 for position 40 dropped")) << log;
    EXPECT_TRUE(access->pnps().empty());
    for (int port = 1; port <= 3; ++port) {
        EXPECT_FALSE(brick(port)->hasPnpSerial()) << port;
    }
    EXPECT_TRUE(sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW).empty());
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
