// Actions and action contents that the other managers send the base
// manager: decoder addresses, the CV editor, brick-only direction changes,
// resent plug states and virtual plug-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hardware/brick/Brick.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::RailroadBrickController;
using hardware::Serial;
using simulation::CProgrammingDecoder;
using testsupport::capturedOutput;
using testsupport::contains;
using trackplan::PlugView;
using Lines = std::vector<std::string>;

// Two train bricks and a brick without plug socket.
const char* const TRACKS = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "subtype": 1, "train": true},
    {"port": 2, "serial": "RB01000000000002", "subtype": 1, "train": true},
    {"port": 3, "serial": "RB01000000000003", "subtype": 3}]}]})";
// Ids of the trains, kept apart from the plug ids 11, 12, 20, 21, 30 and 31 used below, so that
// one number never means both a train and a plug.
const int TRAIN = 40;
const int OTHER_TRAIN = 41;
// The serial of brick 3 with a suffix. The bridge tests rely on that suffix: terminal block 3 of
// this CON becomes RB01000000000003-0403.
const char* const CON_SERIAL = "RB01000000000003-0400";

// Builds the smallest setup in which an action can travel from the manager to a simulated decoder
// and back. track() makes a digital plug on a train brick, train() the train that it carries, and
// con() a CON on the brick without socket. Tests then call the action handlers through access or
// deliver a command, run turns so that the queued work moves on, and compare what the brick
// received and what was sent to the web manager. Both records grow during a test, so checks on one
// step must skip what came earlier.
class BaseManagerActionsTest : public testplugs::BaseManagerRig {
protected:
    BaseManagerActionsTest() : BaseManagerRig(TRACKS)
    {
        // Settings is one shared instance and tests here switch these protocols off, so the
        // constructor sets them anew for each test.
        Settings::getInstance()->setDigitalProtocolDcc(true);
        Settings::getInstance()->setDigitalProtocolMm2(true);
        Settings::getInstance()->setPureDigital(false);
        for (int port = 1; port <= 2; ++port) {
            decoder(port).setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
        }
    }

    CProgrammingDecoder& decoder(int port)
    {
        // The cast to a reference throws std::bad_cast if the port has no train brick, so only
        // ports 1 and 2 may be asked for.
        return dynamic_cast<simulation::CChainTrainBrick&>(device(port)).programmingDecoder();
    }

    // A track plug on the train brick at `port` carrying `trainId`, its
    // brick digital and its plug in the digital plugs.
    PlugView* track(int port, int trainId)
    {
        // Port 1 gives PL01000000000001 and port 2 PL01000000000002. The port must have one digit
        // to keep the serial at 16 characters.
        const std::string serial = "PL0100000000000" + std::to_string(port);
        // The plug id is 10 plus the port, so the plug on port 1 is the 11 that tests pass as an
        // action id.
        PlugView* plug = storedPlug(10 + port, serial, trackplan::PLUG_TYPE_POWERSUPPLY);
        plug->initPlugType();
        plug->setParValue("trainID", trainId);
        // The link is made in both directions: the map leads from the plug serial to the brick,
        // and the brick is told the serial of its plug.
        access->pnps()[Serial(serial)] = brick(port);
        brick(port)->setPnpSerial(Serial(serial));
        RailroadBrickController* controller = new RailroadBrickController();
        controller->connect(brick(port));
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_TRAIN, brick(port), 1);
        controller->addObject(plug, 0);
        // The controller is filed under the plug's serial, not the brick's, the same key as in
        // pnps().
        access->brickControllers()[Serial(serial)] = controller;
        // The first state report makes the mode ready; the brick runs digital.
        device(port).reportStatus(protocols::RuvoAppMsg::IT_STATE, protocols::RuvoAppMsg::BRICK,
                                  {hardware::BRICK_SM_DIGITAL});
        // Lets the manager take in the state report before the plug is entered as digital. The
        // test then starts from a brick already in digital operation.
        turns(2);
        // Entered directly, without addDigiPlug(), so digiPlugsToAdd() stays free for tests that
        // check whether an action puts the plug there.
        access->digiPlugs().insert(plug);
        return plug;
    }

    TrainView* train(int id, int decoderType)
    {
        std::unique_ptr<TrainView> made(new TrainView());
        made->setParValue("id", id);
        made->setParValue("type", OBJECT_TYPE_TRAIN);
        made->setParValue("decoderType", decoderType);
        made->acceptChange();
        made->deployChange();
        // The storage gets the bare pointer while the fixture keeps ownership. Moving the
        // unique_ptr into the vector afterwards does not move the train, so the stored pointer
        // stays valid.
        access->objects().add(made.get());
        trains.push_back(std::move(made));
        return trains.back().get();
    }

    ~BaseManagerActionsTest() override
    {
        // The destructor body runs before the trains vector is destroyed and before the rig is
        // torn down. The trains therefore leave the storage while both still exist, and the
        // manager is not left with dangling pointers.
        for (std::unique_ptr<TrainView>& made : trains) {
            access->objects().remove(made.get());
        }
    }

    // The lines of the brick at `port` that concern its decoder.
    // The lines of decoder operations; not those with which the digital task
    // keeps the track in digital operation.
    Lines decoderLines(int port)
    {
        Lines found;
        for (const std::string& line : received(port)) {
            // rfind(text, 0) == 0 tests whether the line starts with the text. "digi mode service"
            // and "digi get cv 7" are kept, while "digi time" and "digi polarityInv" lines are
            // dropped.
            if (line.rfind("digi", 0) == 0 && line.rfind("digi polarityInv", 0) != 0 &&
                line.rfind("digi time", 0) != 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Returns the types in the order of sending, so tests can compare sequence and number at once.
    std::vector<int> notificationIds()
    {
        std::vector<int> ids;
        for (const Json::Value& content : sentTo(MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION)) {
            ids.push_back(content["type"].asInt());
        }
        return ids;
    }

    PlugView* con(const char* serial, int itemSubtype)
    {
        // The id is fixed at 30, which the requests below name as "id", so a test can hold one CON
        // of this kind.
        PlugView* plug = storedPlug(30, serial, trackplan::PLUG_TYPE_CON);
        plug->setParValue("itemSubtype", itemSubtype);
        access->pnps()[Serial(serial)] = brick(3);
        return plug;
    }

    // The rig's waits move the process clock by far more than the bus
    // takes; the decoder's patience is tested with the working mode.
    testsupport::InstalledClock still{1, 0};
    std::vector<std::unique_ptr<TrainView>> trains;
};

TEST_F(BaseManagerActionsTest, AskingAnAddressNeedsAnEnabledProtocol)
{
    track(1, TRAIN);
    train(TRAIN, DECODER_TYPE_DCC_TRAIN);
    struct Case {
        int action;
        bool dcc;
        bool mm;
        std::vector<int> notifications;
    };
    // With both protocols off the plain request is refused with 11000074. The CV editor's request
    // is refused with 11000075 although MM is still on, because DCC is off.
    const Case cases[] = {
        {INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, false, false, {11000074}},
        {INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS, false, true, {11000075}},
    };
    for (const Case& c : cases) {
        Settings::getInstance()->setDigitalProtocolDcc(c.dcc);
        Settings::getInstance()->setDigitalProtocolMm2(c.mm);
        capturedOutput([&] { access->action(c.action, {TRAIN}); });
        // The notification has to leave before the next case changes the protocol settings.
        turns();
    }
    EXPECT_EQ(notificationIds(), (std::vector<int>{11000074, 11000075}));
    EXPECT_TRUE(sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT).empty());
    // The refusal comes before any decoder work: no service mode is entered and no answer goes to
    // the web manager.
    EXPECT_EQ(decoderLines(1), Lines{});
}

TEST_F(BaseManagerActionsTest, ATrainWithoutTrackListIsAskedOnEveryDigitalPlugCarryingIt)
{
    decoder(1).setCv(1, 3);
    PlugView* carrying = track(1, TRAIN);
    track(2, OTHER_TRAIN);
    train(TRAIN, DECODER_TYPE_DCC_TRAIN);
    // A leftover address from an earlier reading. The request must clear it to -1 at once, before
    // any turn, so that an old value is not taken for the new answer.
    carrying->setParValue("acquiredDigitalAddress", 77);
    capturedOutput([&] { access->action(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, {TRAIN}); });
    EXPECT_EQ(carrying->getValueP("acquiredDigitalAddress")->asInt(), -1);
    EXPECT_EQ(carrying->getValueP("acquiredDigitalProtocol")->asInt(), 0);
    turns();
    // The reading is framed by entering and leaving service mode. CV numbers on this line count
    // from 0, so "cv 28" is CV 29, the DCC configuration variable.
    EXPECT_EQ(decoderLines(1), (Lines{"digi mode service", "digi get cv 28", "digi get addr", "digi mode stop"}));
    // The plug on port 2 is digital as well but carries the other train, so its decoder is left
    // alone.
    EXPECT_EQ(decoderLines(2), Lines{});
}

TEST_F(BaseManagerActionsTest, TheCvEditorsRequestReachesTheBrickAndItsAnswerTheWebManager)
{
    decoder(1).setCv(8, 151);
    // In 0x06 bit 5 is clear, which in DCC means that the short address in CV 1 applies, here 3.
    decoder(1).setCv(29, 0x06);
    decoder(1).setCv(1, 3);
    track(1, TRAIN);
    struct Case {
        int action;
        Json::Value content;
        Lines lines;
        int answer;
        const char* first;
        const char* second;
        int firstValue;
        int secondValue;
    };
    Json::Value read;
    read["trainID"] = TRAIN;
    read["cvNumber"] = 8;
    Json::Value write = read;
    write["cvValue"] = 9;
    Json::Value address;
    address["trainID"] = TRAIN;
    address["addrValue"] = 5;
    // The web manager counts CVs from 1 and the brick from 0: cvNumber 8 becomes "digi get cv 7",
    // and the answer carries the 7. A write is followed by a read, so the 9 in the second answer
    // comes back from the decoder. Address 5 goes to CV 1 as "digi wrByte 0 5", with CV 29 read
    // before and after it.
    const Case cases[] = {
        {INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, read, {"digi get cv 7"}, 16, "cvNumber", "cvValue", 7, 151},
        {INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_CV_VALUE, write, {"digi wrByte 7 9", "digi get cv 7"}, 18, "cvNumber",
         "cvValue", 7, 9},
        {INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_DIGITAL_ADDRESS, address,
         {"digi get cv 28", "digi wrByte 0 5", "digi get cv 28", "digi get addr"}, 14, "addr", "type", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Sent as a message from the web manager instead of through access, so this test also
        // covers the way through the queue.
        CCommand command(CMD_TYPE_ACTION_CMD_CONTENT, 0, parameter::CONTAINER_TYPE_NDEF);
        *command.content() = c.content;
        (*command.content())["actionID"] = c.action;
        // The received lines pile up over the cases; only those past this mark belong to the
        // current request.
        const size_t before = decoderLines(1).size();
        deliver(MANAGER_TYPE_WEB, command);
        turns();
        const Lines all = decoderLines(1);
        Lines lines;
        for (size_t i = before; i < all.size(); ++i) {
            // Entering and leaving service mode is the same for each request, so it is left out
            // and the cases list just the operations between.
            if (all[i] != "digi mode service" && all[i] != "digi mode stop") {
                lines.push_back(all[i]);
            }
        }
        EXPECT_EQ(lines, c.lines);
        std::vector<Json::Value> answers = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT);
        ASSERT_FALSE(answers.empty());
        // Answers pile up too, so the last one is the answer to this case.
        const Json::Value& answer = answers.back();
        EXPECT_EQ(answer["actionID"].asInt(), c.answer);
        EXPECT_EQ(answer[c.first].asInt(), c.firstValue);
        EXPECT_EQ(answer[c.second].asInt(), c.secondValue);
        // The digital task takes the track back into digital operation.
        device(1).reportStatus(protocols::RuvoAppMsg::IT_STATE, protocols::RuvoAppMsg::BRICK,
                               {hardware::BRICK_SM_DIGITAL});
        // Without the report and these turns the next case would start on a brick that has not
        // returned to digital operation.
        turns(2);
    }
    // Every request once, and one answer each.
    EXPECT_EQ(sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT).size(), 3u);
}

TEST_F(BaseManagerActionsTest, ASilentDecoderIsAnsweredWithTheFailureAfterFiveSecondsWhileTheOtherBricksRun)
{
    track(1, TRAIN);
    track(2, OTHER_TRAIN);
    decoder(1).silence().set(simulation::FaultSwitch::ALWAYS);
    decoder(2).setCv(3, 12);
    Json::Value silent;
    silent["trainID"] = TRAIN;
    silent["cvNumber"] = 3;
    Json::Value answering = silent;
    answering["trainID"] = OTHER_TRAIN;
    capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, silent); });
    // The first request is now 4 s old, still within its 5 s. The second one starts here on the
    // other brick.
    still.advanceMicroseconds(4000000);
    capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, answering); });
    turns();
    std::vector<Json::Value> answers = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT);
    // Only the second request has been answered, with the 12 stored in CV 3. Waiting for the
    // silent decoder does not hold up the other brick.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["cvValue"].asInt(), 12);
    // 4 s and 1 s make 5 s for the silent request, so the next single turn has to end it.
    still.advanceMicroseconds(1000000);
    std::string log = turns(1);
    EXPECT_TRUE(contains(log, "PL01000000000001: no decoder report within 5 s, operation 12 ended")) << log;
    answers = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]["actionID"].asInt(), INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE);
    // A failed reading is still answered, with -1 for both number and value, so the web manager is
    // not left waiting.
    EXPECT_EQ(answers[1]["cvNumber"].asInt(), -1);
    EXPECT_EQ(answers[1]["cvValue"].asInt(), -1);
}

TEST_F(BaseManagerActionsTest, RequestsThatNoPlugTakesOrThatAreMalformedChangeNothing)
{
    track(1, TRAIN);
    // Well formed, but no digital plug carries this train, so there is no brick to ask.
    Json::Value noCarrier;
    noCarrier["trainID"] = OTHER_TRAIN;
    noCarrier["cvNumber"] = 8;
    Json::Value textNumber;
    textNumber["trainID"] = TRAIN;
    // A number given as text is not converted: "8" is reported as no int and the action is
    // dropped.
    textNumber["cvNumber"] = "8";
    std::string log = capturedOutput([&] {
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, noCarrier);
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, textNumber);
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE, Json::Value(5));
        access->actionContent(99, noCarrier);
        access->action(99, {TRAIN});
    });
    EXPECT_TRUE(contains(log, "member \"cvNumber\" is no int: action ignored")) << log;
    EXPECT_TRUE(contains(log, "content of action 15 is no object: ignored")) << log;
    EXPECT_TRUE(contains(log, "action 99 ignored")) << log;
    // Ids that are no ints come through the queue and are dropped there.
    CCommand ask(CMD_TYPE_ACTION, 0, parameter::CONTAINER_TYPE_NDEF);
    (*ask.content())["actionID"] = INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS;
    (*ask.content())["ids"].append("11");
    // The id was appended as the text "11". Coming through the queue, it has to be dropped without
    // reaching a decoder.
    deliver(MANAGER_TYPE_PLAN, ask);
    turns();
    EXPECT_EQ(decoderLines(1), Lines{});
    EXPECT_TRUE(sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION_CMD_CONTENT).empty());
}

TEST_F(BaseManagerActionsTest, AnAddressedPlugTurnsDigitalAndAResolvedOverloadResetsItsBrick)
{
    PlugView* plug = track(1, TRAIN);
    struct Case {
        int action;
        int id;
        bool taken;
        const char* logged;
    };
    // Id 11 is the plug on port 1 and 99 belongs to nothing. The unknown id comes first in each
    // pair, so the set is still empty and no reset has been sent when it is checked.
    const Case cases[] = {
        {INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS, 99, false, "object not found"},
        {INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS, 11, true, nullptr},
        {INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED, 99, false, nullptr},
        {INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED, 11, true, nullptr},
    };
    for (const Case& c : cases) {
        const size_t before = received(1).size();
        const std::string log = capturedOutput([&] { access->action(c.action, {c.id}); });
        const Lines lines = received(1);
        // Cuts off what the brick got in earlier cases, so that a reset is counted for the action
        // that caused it.
        const Lines sent(lines.begin() + static_cast<long>(before), lines.end());
        if (c.action == INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS) {
            EXPECT_EQ(access->digiPlugsToAdd().count(plug) == 1, c.taken) << c.id;
        } else {
            // Exactly one reset is expected for the known plug and none for the unknown id.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "reg rst") == 1, c.taken)
                << c.id << testing::PrintToString(sent);
        }
        if (c.logged != nullptr) {
            EXPECT_TRUE(contains(log, c.logged)) << log;
        }
    }
}

TEST_F(BaseManagerActionsTest, BrickOnlyDirectionChangesDependOnTheDecoder)
{
    train(TRAIN, DECODER_TYPE_DCC_TRAIN);
    TrainView* mm1 = train(OTHER_TRAIN, DECODER_TYPE_MM1_TRAIN);
    capturedOutput([&] {
        access->action(INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY, {TRAIN});
        access->action(INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY, {OTHER_TRAIN});
        // An empty id list names no train and must neither add an entry nor fail.
        access->action(INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY, {});
    });
    // Only the MM1 train is noted, under its own id. The DCC train leaves no entry in this map.
    ASSERT_EQ(access->mm1DirectionChanges().size(), 1u);
    EXPECT_EQ(access->mm1DirectionChanges().at(OTHER_TRAIN), mm1);
    // No turn has run, so the change is merely waiting in the map and nothing has gone to the
    // brick.
    EXPECT_EQ(received(1), Lines{});
}

TEST_F(BaseManagerActionsTest, AResentDigitalBusStateNeedsTheItemsId)
{
    PlugView* bus = storedPlug(20, "PL01000000000009", trackplan::PLUG_TYPE_DIGITALBUS);
    access->pnps()[Serial("PL01000000000009")] = brick(2);
    // The ids are the plug id followed by the item id. With {20} the second is missing, counts as
    // 0 and is reported.
    std::string log =
        capturedOutput([&] { access->action(INTERNAL_NOTIFICATION_ACTION_RESEND_PLUG_STATE_TO_BRICK, {20}); });
    EXPECT_TRUE(contains(log, "Resend plug state: plugID 20 mit 0 statt einer Item-ID")) << log;
    PlugView* sensor = storedPlug(21, "PL01000000000008", trackplan::PLUG_TYPE_SENSOR);
    // Here both ids are given, but a sensor plug (subtype 6 in the log) is a kind that the resend
    // does not handle.
    log = capturedOutput([&] { access->action(INTERNAL_NOTIFICATION_ACTION_RESEND_PLUG_STATE_TO_BRICK, {21, 1}); });
    EXPECT_TRUE(contains(log, "plugSubtype:6 bei plugID:21 wird bei Resend nicht unterstützt")) << log;
    (void)bus;
    (void)sensor;
    EXPECT_EQ(received(2), Lines{});
}

TEST_F(BaseManagerActionsTest, AVirtualBridgeTakesTheChannelOfItsTerminalBlock)
{
    con(CON_SERIAL, trackplan::ITEM_SUBTYPE_CON_PAV);
    struct Case {
        int terminalBlock;
        const char* log;
    };
    // The channel is not the block number: blocks 1, 3 and 4 lie on channels 1, 4 and 6. Block 5
    // has no channel, so nothing is plugged in.
    const Case cases[] = {
        {3, "Klemmenblock 3 an BRICK-Kanal 4"},
        {1, "Klemmenblock 1 an BRICK-Kanal 1"},
        {4, "Klemmenblock 4 an BRICK-Kanal 6"},
        {5, "Klemmenblock 5 ohne Seriennummer oder Kanal: nicht eingesteckt"},
    };
    for (const Case& c : cases) {
        Json::Value content;
        content["id"] = 30;
        content["terminalBlock"] = c.terminalBlock;
        std::string log =
            capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE, content); });
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
    Json::Value third;
    third["id"] = 30;
    third["terminalBlock"] = 3;
    std::string log =
        capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE, third); });
    // Block 3 turns the CON's ending -0400 into -0403. The bridge takes its kind from the CON: a
    // PAV CON asks for item subtype 13, the PAV bridge.
    EXPECT_TRUE(contains(log, " BRIDGE anfordern: Seriennummer: RB01000000000003-0403, itemSubtype: 13")) << log;

    // Once that block is known, a second bridge on it is refused.
    access->pnps()[Serial("RB01000000000003-0403")] = brick(3);
    // The notification text depends on the language, and the German wording is compared below.
    Settings::getInstance()->setLanguage("de");
    log = capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE, third); });
    EXPECT_TRUE(contains(log, "Klemmenblock RB01000000000003-0403 bereits bekannt")) << log;
    // The block plugged in above is known already, so each repeat is refused.
    std::vector<Json::Value> notifications = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION);
    ASSERT_FALSE(notifications.empty());
    EXPECT_EQ(notifications.back()["type"].asInt(), 11000043);
    EXPECT_EQ(notifications.back()["value"].asString(), "Klemmenblock 3 ist bereits konfiguriert.");
    // Settings outlives the test, so the language is changed back for those that follow.
    Settings::getInstance()->setLanguage("");
}

TEST_F(BaseManagerActionsTest, ACONWithARealSerialAsksForNoSerialAndPlugsNothingIn)
{
    // This serial has no suffix from which a block's serial could be formed. The request therefore
    // carries the all-zero serial and ends without a plug-in, while the subtype, 12 for a BAV CON,
    // is still worked out.
    con("RB01000000000003", trackplan::ITEM_SUBTYPE_CON_BAV);
    Json::Value content;
    content["id"] = 30;
    content["terminalBlock"] = 2;
    std::string log =
        capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE, content); });
    EXPECT_TRUE(contains(log, " BRIDGE anfordern: Seriennummer: 0000000000000000, itemSubtype: 12")) << log;
    EXPECT_TRUE(contains(log, "nicht eingesteckt")) << log;
}

TEST_F(BaseManagerActionsTest, AVirtualCONIsAnnouncedToTheWebManager)
{
    PlugView* nim = storedPlug(31, "RB01000000000003", trackplan::PLUG_TYPE_BRICK_NIM);
    access->pnps()[Serial("RB01000000000003")] = brick(3);
    (void)nim;
    Json::Value content;
    content["id"] = 31;
    content["itemSubtype"] = trackplan::ITEM_SUBTYPE_CON_CAV;
    Json::Value noCon = content;
    // A bridge subtype in a request for a CON. It must be refused by its kind, although the id and
    // the brick are the same as in the valid request.
    noCon["itemSubtype"] = trackplan::ITEM_SUBTYPE_BRIDGE_PAV;
    std::string log = capturedOutput([&] {
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_CON, content);
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_CON, noCon);
    });
    EXPECT_TRUE(contains(log, "CON: itemSubtype 13 is no CON, nothing plugged in")) << log;
    std::vector<Json::Value> actions = sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION);
    // Two requests but one action: the refused one announces nothing.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["actionID"].asInt(), INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV);
    ASSERT_EQ(actions[0]["ids"].size(), 1u) << actions[0];
    // The action names the plug that was there before the CON, the one of type BRICK_NIM with id
    // 31.
    EXPECT_EQ(actions[0]["ids"][0].asInt(), 31);
}

TEST_F(BaseManagerActionsTest, AVirtualBrickIsLookedUpAmongTheDetectedBricks)
{
    Json::Value unknown;
    // 15 characters and a control character make up the usual length of 16, so the length alone
    // does not give this serial away.
    unknown["serial"] = "RB0100000000000\x01";
    Json::Value number;
    number["serial"] = 5;
    std::string log = capturedOutput([&] {
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRICK, unknown);
        access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRICK, number);
    });
    EXPECT_TRUE(contains(log, "nicht gefunden!")) << log;
    // The unknown serial is reported, but its control character must not get into the log as it
    // is.
    EXPECT_FALSE(contains(log, "\x01")) << log;
    EXPECT_TRUE(contains(log, "member \"serial\" is no text: action ignored")) << log;
    Json::Value known;
    known["serial"] = "RB01000000000003";
    capturedOutput([&] { access->actionContent(INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRICK, known); });
    // For a detected brick the plug-in enters the brick's own serial in the plug map.
    EXPECT_EQ(access->pnps().count(Serial("RB01000000000003")), 1u);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
