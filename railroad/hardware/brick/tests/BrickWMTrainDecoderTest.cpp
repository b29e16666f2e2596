/*
 * Follows a train mode through whole decoder operations: acquiring an address, reading and writing
 * CVs for the editor, and ending an operation that fails or gets no answer. A request sends a
 * first line, the simulated decoder replies, and each reply fed back to the mode makes it send the
 * next line until a result is queued on the plug. Tests therefore start a request, call answer()
 * to run the exchange, then compare lines() and results(), which both hand out what is new since
 * their last call. Operations start from a brick whose state is set to digital, since an
 * acquisition leaves it static.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/common/tests/ChainRig.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/hardware/brick/tests/BrickOnChain.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/SettingsKept.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using railroadcontrol::InternalNotification;
using railroadcontrol::trackplan::PlugView;
using simulation::CProgrammingDecoder;
using testsupport::capturedOutput;
using testsupport::contains;
using Lines = std::vector<std::string>;

const int PLUG_ID = 7;
// Marks an address as extended by the two top bits, so that the sum is CV17 and CV18 side by side:
// 0xC000 + 1234 is 0xC4D2, with 0xC4 in CV17 and 0xD2 in CV18.
const int EXTENDED = 0xC000;
// The two lines that open an operation on a brick already running digital.
const Lines SERVICE = {"digi mode service", "occ start 0"};

// The first list is taken by value and returned, so shared constants such as SERVICE stay
// unchanged and several lists can be chained.
Lines operator+(Lines first, const Lines& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A train brick on the simulated chain with a locomotive's decoder on its
// track; the brick already runs digital.
class BrickWMTrainDecoderTest : public ::testing::Test {
protected:
    // The chain description must ask for a train brick, or the cast gives null and the first use
    // of device fails. The lines sent while starting up are left out by setting the count to the
    // present size, and those caused by the state report are dropped by calling lines(). Both
    // digital protocols are switched on as the starting point; tests that need otherwise change
    // them.
    BrickWMTrainDecoderTest()
        : rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true}]}]})"),
          device(std::dynamic_pointer_cast<simulation::CChainTrainBrick>(rig.chain.base(0).brick(1))),
          brick(rig.com),
          mode(&brick, 1),
          plug(testing::powerPlug(PLUG_ID, "PL01000000000007"))
    {
        device->powerOn();
        device->port().discardOutgoing();
        seen = device->commands().size();
        mode.addObject(plug.get(), 0);
        // The first state report makes the mode ready.
        RuvoAppMsg state;
        const uint8_t digital = BRICK_SM_DIGITAL;
        state.setContent(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, &digital, 1, -1);
        mode.processMessageFromBrick(&state);
        lines();
        Settings::getInstance()->setDigitalProtocolDcc(true);
        Settings::getInstance()->setDigitalProtocolMm2(true);
    }

    CProgrammingDecoder& decoder() { return device->programmingDecoder(); }

    // Hands the brick's reports to the mode until it has no more; the log.
    std::string answer()
    {
        return capturedOutput([&] {
            for (int polls = 0; polls < 200; ++polls) {
                std::unique_ptr<protocols::IApplicationMsg> msg(brick.poll());
                if (msg != nullptr) {
                    mode.processMessageFromBrick(msg.get());
                }
            }
        });
    }

    Lines lines()
    {
        // The device's list keeps growing, so the part after the count of lines already handed out
        // is copied and the count moved to the end.
        const Lines& all = device->commands();
        Lines fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    // The results queued on the plug since the last call: id, then the ids.
    std::vector<std::vector<int>> results()
    {
        // An entry such as {2, 7, 3, 1} is notification 2 with plug 7, address 3 and protocol byte
        // 1. The ids are copied out before the action is marked as processed.
        std::vector<std::vector<int>> found;
        while (plug->hasNotifications()) {
            InternalNotification action = plug->getNextAction();
            std::vector<int> entry = {static_cast<int>(action.getInId())};
            for (int id : action.getIds()) {
                entry.push_back(id);
            }
            found.push_back(entry);
            plug->setNextActionProcessed();
        }
        return found;
    }

    // The brick reports on its own; the log.
    std::string report(RuvoAppMsg::information_type_t type, const std::vector<uint8_t>& data)
    {
        device->reportStatus(type, RuvoAppMsg::BRICK, data);
        return answer();
    }

    testsupport::SettingsKept kept;
    testing::ChainRig rig;
    std::shared_ptr<simulation::CChainTrainBrick> device;
    Brick brick;
    BrickWMTrain mode;
    std::unique_ptr<PlugView> plug;
    // How many of the device's commands lines() has already handed out.
    size_t seen = 0;
};

TEST_F(BrickWMTrainDecoderTest, AcquisitionReadsWhatTheDecoderSpeaksWithTheEnabledProtocols)
{
    struct Case {
        const char* what;
        CProgrammingDecoder::protocol_t protocol;
        std::vector<std::pair<int, int>> cvs;
        bool dcc;
        bool mm;
        Lines lines;
        int address;
        int protocolByte;
    };
    // Line numbers count CVs from zero, so "get cv 28" reads CV29. Its bit 0x20 decides what
    // follows: 0x26 has it, so CV17 and CV18 are read; 0x06 does not, so the short address is
    // asked for. When DCC gives nothing, the service lines are sent again before MM is tried. If
    // both fail, the acquisition still delivers a result, with address 0 and protocol byte 0.
    const std::vector<Case> cases = {
        {"extended DCC address",
         CProgrammingDecoder::PROTOCOL_DCC,
         {{29, 0x26}, {17, 0xC4}, {18, 0xD2}},
         true,
         true,
         SERVICE + Lines{"digi get cv 28", "digi get cv 16", "digi get cv 17", "digi mode stop"},
         EXTENDED + 1234,
         1},
        {"short DCC address",
         CProgrammingDecoder::PROTOCOL_DCC,
         {{29, 0x06}, {1, 3}},
         true,
         true,
         SERVICE + Lines{"digi get cv 28", "digi get addr", "digi mode stop"},
         3,
         1},
        {"DCC switched off", CProgrammingDecoder::PROTOCOL_MM, {}, false, true,
         SERVICE + Lines{"digi get addr mm", "digi mode stop"}, 24, 3},
        {"MM after DCC failed", CProgrammingDecoder::PROTOCOL_MM, {}, true, true,
         SERVICE + Lines{"digi get cv 28"} + SERVICE + Lines{"digi get addr mm", "digi mode stop"}, 24, 3},
        {"both switched off: DCC all the same", CProgrammingDecoder::PROTOCOL_DCC, {{29, 0}, {1, 5}}, false, false,
         SERVICE + Lines{"digi get cv 28", "digi get addr", "digi mode stop"}, 5, 1},
        {"no decoder", CProgrammingDecoder::PROTOCOL_NONE, {}, true, true,
         SERVICE + Lines{"digi get cv 28"} + SERVICE + Lines{"digi get addr mm", "digi mode stop"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decoder().setProtocol(c.protocol);
        // The MM rows expect this 24 back, with protocol byte 3.
        decoder().setMmAddress(24);
        for (const std::pair<int, int>& cv : c.cvs) {
            decoder().setCv(cv.first, cv.second);
        }
        Settings::getInstance()->setDigitalProtocolDcc(c.dcc);
        Settings::getInstance()->setDigitalProtocolMm2(c.mm);
        // The row before ended with the brick static. Without this the operation would begin with
        // extra lines to make the brick digital.
        brick.setState(BRICK_SM_DIGITAL);
        mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
        answer();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(results(), (std::vector<std::vector<int>>{{2, PLUG_ID, c.address, c.protocolByte}}));
        EXPECT_EQ(brick.getState(), BRICK_SM_STATIC);
    }
}

TEST_F(BrickWMTrainDecoderTest, AnAcquisitionOnAStaticBrickMakesItDigitalFirst)
{
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    decoder().setCv(1, 9);
    brick.setState(BRICK_SM_STATIC);
    mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
    answer();
    // The two lines before the service mode are what a static brick needs in addition; from there
    // on the exchange is the one for a digital brick with a short address.
    EXPECT_EQ(lines(), (Lines{"ruvo submode digi", "digi time start -1"} + SERVICE +
                        Lines{"digi get cv 28", "digi get addr", "digi mode stop"}));
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{2, PLUG_ID, 9, 1}}));
}

TEST_F(BrickWMTrainDecoderTest, TheCvEditorReadsAndWritesWithCvNumbersFromZeroOnTheBrick)
{
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    decoder().setCv(8, 151);
    struct Case {
        const char* what;
        int cv29;
        cvEditor_request_t request;
        CvEditorRequestedValues values;
        Lines lines;
        std::vector<int> result;
    };
    // An address write first reads CV29 so that just its address bit changes: 0x26 without 0x20 is
    // 6, 0x06 with it is 38. Extended address 1000 is 0xC3E8, hence 195 and 232. Each write is
    // followed by a read, and the result reports the value read. The CV number in a result counts
    // from zero like the lines, so CV 8 comes back as 7.
    const std::vector<Case> cases = {
        {"short address over an extended one",
         0x26,
         CVE_REQUEST_WRITE_ADDRESS,
         {3, -1, -1},
         {"digi get cv 28", "digi wrByte 0 3", "digi wrByte 28 6", "digi get cv 28", "digi get addr", "digi mode stop"},
         {14, PLUG_ID, 3, 1}},
        {"extended address over a short one",
         0x06,
         CVE_REQUEST_WRITE_ADDRESS,
         {EXTENDED + 1000, -1, -1},
         {"digi get cv 28", "digi wrByte 16 195", "digi wrByte 17 232", "digi wrByte 28 38", "digi get cv 28",
          "digi get cv 16", "digi get cv 17", "digi mode stop"},
         {14, PLUG_ID, EXTENDED + 1000, 1}},
        {"read CV 8", -1, CVE_REQUEST_ASK_CV, {-1, 8, -1}, {"digi get cv 7", "digi mode stop"}, {16, PLUG_ID, 7, 151}},
        {"write CV 1024",
         -1,
         CVE_REQUEST_WRITE_CV,
         {-1, 1024, 255},
         {"digi wrByte 1023 255", "digi get cv 1023", "digi mode stop"},
         {18, PLUG_ID, 1023, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row with -1 leaves CV29 as the rows before it left it.
        if (c.cv29 >= 0) {
            decoder().setCv(29, c.cv29);
        }
        brick.setState(BRICK_SM_DIGITAL);
        mode.processCveRequest(c.request, c.values);
        answer();
        EXPECT_EQ(lines(), (SERVICE + c.lines));
        EXPECT_EQ(results(), (std::vector<std::vector<int>>{c.result}));
    }
    // The rows share one decoder, so these values are the sum of all writes: CV1 from the short
    // address, CV17 and CV18 from the extended one, and CV29 back at 0x26 because that write came
    // last.
    EXPECT_EQ(decoder().cv(1), 3);
    EXPECT_EQ(decoder().cv(17), 195);
    EXPECT_EQ(decoder().cv(18), 232);
    EXPECT_EQ(decoder().cv(29), 0x26);
    EXPECT_EQ(decoder().cv(1024), 255);
}

TEST_F(BrickWMTrainDecoderTest, ValuesTheDecoderCannotHoldAreRefusedAtOnceWithoutALine)
{
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    struct Case {
        cvEditor_request_t request;
        CvEditorRequestedValues values;
        int resultId;
    };
    // The rows lie just outside the accepted ranges: short addresses from 1 to 127, extended ones
    // up to 10239 on top of the mark, CVs from 1 to 1024 and values from 0 to 255. 10238 without
    // the mark is neither a short nor an extended address. An unset field, -1, is refused too.
    const std::vector<Case> cases = {
        {CVE_REQUEST_WRITE_ADDRESS, {0, -1, -1}, 14},         {CVE_REQUEST_WRITE_ADDRESS, {128, -1, -1}, 14},
        {CVE_REQUEST_WRITE_ADDRESS, {10238, -1, -1}, 14},     {CVE_REQUEST_WRITE_ADDRESS, {EXTENDED - 1, -1, -1}, 14},
        {CVE_REQUEST_WRITE_ADDRESS, {EXTENDED + 10240, -1, -1}, 14},
        {CVE_REQUEST_ASK_CV, {-1, 0, -1}, 16},                {CVE_REQUEST_ASK_CV, {-1, 1025, -1}, 16},
        {CVE_REQUEST_WRITE_CV, {-1, 1, 256}, 18},             {CVE_REQUEST_WRITE_CV, {-1, 1, -1}, 18},
        {CVE_REQUEST_WRITE_CV, {-1, -1, 5}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.values.addrValue) + " " + std::to_string(c.values.cvNumber) + " " +
                     std::to_string(c.values.cvValue));
        capturedOutput([&] { mode.processCveRequest(c.request, c.values); });
        // Polling after the refusal shows that nothing was started that would send a line later.
        answer();
        EXPECT_EQ(lines(), Lines{});
        EXPECT_EQ(results(), (std::vector<std::vector<int>>{{c.resultId, PLUG_ID, -1, -1}}));
    }
    // The bounds themselves are taken.
    mode.processCveRequest(CVE_REQUEST_WRITE_ADDRESS, {EXTENDED + 10239, -1, -1});
    answer();
    EXPECT_EQ(decoder().cv(17), 0xE7);
    EXPECT_EQ(decoder().cv(18), 0xFF);
}

TEST_F(BrickWMTrainDecoderTest, OneOperationAtATimeAndErrorsChooseTheNextProtocol)
{
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    // The decoder leaves one request unanswered, which holds the write open while two further
    // requests are made. Both are dropped without a line, and the single result further down shows
    // that they get no result either.
    decoder().silence().set(1);
    mode.processCveRequest(CVE_REQUEST_WRITE_CV, {-1, 3, 7});
    answer();
    EXPECT_EQ(lines(), (SERVICE + Lines{"digi wrByte 2 7"}));
    mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
    mode.processCveRequest(CVE_REQUEST_ASK_CV, {-1, 3, -1});
    EXPECT_EQ(lines(), Lines{});

    // The decoder fails the write: the editor hears of it.
    report(RuvoAppMsg::IT_ERROR, {0});
    EXPECT_EQ(lines(), Lines{"digi mode stop"});
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{18, PLUG_ID, -1, -1}}));

    // DCC tried and failed: MM comes next.
    decoder().silence().set(1);
    brick.setState(BRICK_SM_DIGITAL);
    mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
    // Runs the first DCC read into the silence; its lines are discarded so that the next
    // comparison starts at the error. The decoder speaks DCC, so the MM attempt fails as well and
    // the result is empty.
    answer();
    lines();
    report(RuvoAppMsg::IT_ERROR, {0});
    EXPECT_EQ(lines(), (SERVICE + Lines{"digi get addr mm", "digi mode stop"}));
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{2, PLUG_ID, 0, 0}}));

    // The editor's address read fails; the next acquisition starts with DCC.
    decoder().errors().set(1);
    brick.setState(BRICK_SM_DIGITAL);
    mode.acquireAddress(BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS);
    answer();
    EXPECT_EQ(lines(), (SERVICE + Lines{"digi get cv 28", "digi mode stop"}));
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{12, PLUG_ID, -1, -1}}));
    decoder().setCv(29, 0);
    decoder().setCv(1, 44);
    brick.setState(BRICK_SM_DIGITAL);
    mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
    answer();
    EXPECT_EQ(lines(), (SERVICE + Lines{"digi get cv 28", "digi get addr", "digi mode stop"}));
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{2, PLUG_ID, 44, 1}}));
}

TEST_F(BrickWMTrainDecoderTest, ASilentDecoderEndsTheOperationAfterFiveSeconds)
{
    // Installed before the first request, so that the five seconds are measured on this clock.
    testsupport::InstalledClock clock(100, 0);
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    decoder().silence().set(simulation::FaultSwitch::ALWAYS);
    struct Case {
        bool editor;
        std::vector<int> result;
    };
    // Both kinds of operation end at the same moment, 4999999 microseconds being one too few, but
    // each with its own failure result. The acquisition does not go on to MM after the timeout,
    // although that protocol is enabled: "digi mode stop" is the one line sent.
    for (const Case& c : {Case{false, {2, PLUG_ID, 0, 0}}, Case{true, {16, PLUG_ID, -1, -1}}}) {
        brick.setState(BRICK_SM_DIGITAL);
        if (c.editor) {
            mode.processCveRequest(CVE_REQUEST_ASK_CV, {-1, 1, -1});
        } else {
            mode.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
        }
        answer();
        lines();
        clock.advanceMicroseconds(4999999);
        EXPECT_FALSE(mode.endOverdueDecoderOperation());
        clock.advanceMicroseconds(1);
        std::string log = capturedOutput([&] { EXPECT_TRUE(mode.endOverdueDecoderOperation()); });
        EXPECT_TRUE(contains(log, "no decoder report within 5 s")) << log;
        EXPECT_EQ(lines(), Lines{"digi mode stop"});
        EXPECT_EQ(results(), (std::vector<std::vector<int>>{c.result}));
        // The operation is already over, so a further call finds nothing to end and queues no
        // second result.
        EXPECT_FALSE(mode.endOverdueDecoderOperation());
    }
    // Ready again: the next request is taken.
    decoder().silence().off();
    decoder().setCv(2, 77);
    brick.setState(BRICK_SM_DIGITAL);
    mode.processCveRequest(CVE_REQUEST_ASK_CV, {-1, 2, -1});
    answer();
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{16, PLUG_ID, 1, 77}}));
}

TEST_F(BrickWMTrainDecoderTest, ShortOrUnaskedReportsAndStateReportsChangeNothingUnexpected)
{
    // A complete CV report is dropped when nobody asked for it, with a log line as the sole trace.
    std::string log = report(RuvoAppMsg::IT_ACQUIRED_CV, {0, 28, 6});
    EXPECT_TRUE(contains(log, "while no decoder operation runs")) << log;
    EXPECT_EQ(lines(), Lines{});
    EXPECT_TRUE(results().empty());

    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    decoder().silence().set(1);
    mode.processCveRequest(CVE_REQUEST_ASK_CV, {-1, 4, -1});
    answer();
    lines();
    // A report one byte short is not used, yet the operation stays open: the state report below
    // still ends it and produces the failure result. A complete report after that comes too late
    // and is ignored.
    log = report(RuvoAppMsg::IT_ACQUIRED_CV, {0, 3});
    EXPECT_TRUE(contains(log, "2 data bytes, 3 needed")) << log;
    EXPECT_EQ(lines(), Lines{});
    EXPECT_TRUE(results().empty());

    // A state report ends the editor's operation with its failure result.
    report(RuvoAppMsg::IT_STATE_CHANGED, {BRICK_SM_STATIC});
    EXPECT_EQ(results(), (std::vector<std::vector<int>>{{16, PLUG_ID, -1, -1}}));
    report(RuvoAppMsg::IT_ACQUIRED_CV, {0, 3, 9});
    EXPECT_TRUE(results().empty());
}

TEST_F(BrickWMTrainDecoderTest, WithoutAPlugViewTheTrackGoesBackToDrivingWithALineNamingThePath)
{
    struct Case {
        const char* what;
        std::function<void(BrickWMTrain&)> start;
        const char* log;
    };
    const Case cases[] = {
        {"read CV", [](BrickWMTrain& bare) { bare.processCveRequest(CVE_REQUEST_ASK_CV, {-1, 5, -1}); },
         "ASK_CV_VALUE: no IBaseObject in _blocks found!!!"},
        {"extended address by CV18",
         [](BrickWMTrain& bare) { bare.acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS); },
         "ASKING_FOR_DIGITAL_ADDRESS: no IBaseObject in _blocks found!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This mode gets no addObject(), so there is no plug to queue a result on. It needs its
        // own first state report to become ready, as the fixture's mode did.
        BrickWMTrain bare(&brick, 1);
        RuvoAppMsg state;
        const uint8_t digital = BRICK_SM_DIGITAL;
        state.setContent(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, &digital, 1, -1);
        bare.processMessageFromBrick(&state);
        decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
        decoder().setCv(5, 1);
        // Bit 0x20 sends the acquisition through CV17 and CV18, the path named in the second row;
        // the read of CV5 is not affected by it.
        decoder().setCv(29, 0x26);
        lines();
        brick.setState(BRICK_SM_DIGITAL);
        c.start(bare);
        // answer() would feed the fixture's mode, so the reports are polled here and handed to the
        // bare one.
        std::string log = capturedOutput([&] {
            for (int polls = 0; polls < 50; ++polls) {
                std::unique_ptr<protocols::IApplicationMsg> msg(brick.poll());
                if (msg != nullptr) {
                    bare.processMessageFromBrick(msg.get());
                }
            }
        });
        EXPECT_TRUE(contains(log, c.log)) << log;
        EXPECT_FALSE(contains(log, "no plugView!!!")) << log;
        const Lines sent = lines();
        // Keeps the iterator three before the end inside the vector; the lines ahead of those
        // three belong to the operation and are not compared.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(Lines(sent.end() - 3, sent.end()), (Lines{"digi mode stop", "digi mode drive", "digi time start -1"}));
    }
}

TEST_F(BrickWMTrainDecoderTest, ARepeatedCv29ReportDuringAnAddressWriteWritesNothingMore)
{
    decoder().setProtocol(CProgrammingDecoder::PROTOCOL_DCC);
    decoder().setCv(29, 0x26);
    brick.setState(BRICK_SM_DIGITAL);
    mode.processCveRequest(CVE_REQUEST_WRITE_ADDRESS, {3, -1, -1});
    // The decoder's answer and a second report of CV29 before the first
    // write is confirmed.
    std::unique_ptr<protocols::IApplicationMsg> first;
    // Stops at the first message and holds it back, so that the test decides when and how often
    // the mode sees it.
    for (int polls = 0; polls < 50 && first == nullptr; ++polls) {
        first.reset(brick.poll());
    }
    ASSERT_NE(first, nullptr);
    capturedOutput([&] {
        // The first delivery starts the address write. The second comes while that write waits for
        // its confirmation and must not start it again or send the next one early.
        mode.processMessageFromBrick(first.get());
        mode.processMessageFromBrick(first.get());
    });
    answer();
    const Lines sent = lines();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "digi wrByte 0 3"), 1) << ::testing::PrintToString(sent);
    // A value that was not set would be printed as -1, so no line may contain it.
    for (const std::string& line : sent) {
        EXPECT_EQ(line.find("-1"), std::string::npos) << line;
    }
    EXPECT_EQ(decoder().cv(1), 3);
}

} // namespace
} // namespace hardware
} // namespace norvane
