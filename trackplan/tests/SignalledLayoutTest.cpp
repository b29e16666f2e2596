#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/SignalledPlan.h"

using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;

namespace {

// The plan analysed and its signals set up; quiet.
void analyse(SignalledPlan& signalled)
{
    capturedOutput([&] {
        ASSERT_TRUE(signalled.save());
        signalled.setUpSignals();
    });
}

// The line counts; every signal is inside a block.
RecordingTrackplanManager counted(SignalledPlan& signalled)
{
    std::list<Signal*> uncounted;
    RecordingTrackplanManager tpm;
    capturedOutput([&] { tpm = signalled.counted(&uncounted); });
    EXPECT_TRUE(uncounted.empty());
    return tpm;
}

// An isolator with the given id at the left border of the cell and, after
// it, a signal of type 6 with the next id, valid to the right.
void addSignalledIsolator(SignalledPlan& signalled, const TrackplanPosition& cell, int isolatorId)
{
    MicroElement* isolator = signalled.layout->addIsolator(cell, TrackplanMicroPosition(-110, 0, 0));
    isolator->setId(isolatorId);
    Signal* signal = static_cast<Signal*>(signalled.layout->add(
        std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)), cell, TrackplanMicroPosition(0, 60, 0)));
    signal->setId(isolatorId + 1);
    signalled.signals.push_back(signal);
    signalled.plan.add(isolator);
    signalled.plan.add(signal);
}

// "<count>x<pairs>" per count, in the order of the counts' texts.
std::string countsByValue(const RecordingTrackplanManager& tpm)
{
    std::map<std::string, int> pairs;
    for (const LineDistanceProperties& p : tpm.requested) {
        ++pairs[std::to_string(p.numberOfElements).substr(0, 4)];
    }
    std::string text;
    for (const auto& entry : pairs) {
        text += (text.empty() ? "" : " ") + entry.first + "x" + std::to_string(entry.second);
    }
    return text;
}

// An oval of `width` columns; in every fourth cell of the top row from
// column 2 an isolator at its left border and a signal of type 6, valid
// to the right.
std::unique_ptr<ReferenceLayout> longOval(int width)
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::ovalTrack("long oval", width);
    for (long x = 2; x + 1 < width; x += 4) {
        layout->addIsolator(TrackplanPosition(x, 0, 0), TrackplanMicroPosition(-110, 0, 0));
        layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)), TrackplanPosition(x, 0, 0),
                    TrackplanMicroPosition(0, 60, 0));
    }
    return layout;
}

// The chains of signalledOvals(ovals) for three ovals and more: in the first
// and last oval the crossovers' straight ways close the ring; in the ovals
// between, the two signals facing a crossover find no signal ahead, and the
// block beyond it reaches into the next oval.
std::string signalledOvalsChains(int ovals)
{
    std::string text = "2>4[3,5,] 4>6[5,7,] 6>8[7,9,13,15,] 8>-[11,13,] 10>2[1,3,] ";
    for (int oval = 1; oval + 1 < ovals; ++oval) {
        const auto id = [oval](int n) { return std::to_string(10 * oval + n); };
        text += id(2) + ">" + id(4) + "[" + id(-3) + "," + id(-1) + "," + id(3) + "," + id(5) + ",] " + id(4) +
                ">-[" + id(-5) + "," + id(-3) + ",] " + id(6) + ">" + id(8) + "[" + id(7) + "," + id(9) + "," +
                id(13) + "," + id(15) + ",] " + id(8) + ">-[" + id(11) + "," + id(13) + ",] " + id(10) + ">" + id(2) +
                "[" + id(1) + "," + id(3) + ",] ";
    }
    const auto id = [ovals](int n) { return std::to_string(10 * (ovals - 1) + n); };
    return text + id(2) + ">" + id(4) + "[" + id(-3) + "," + id(-1) + "," + id(3) + "," + id(5) + ",] " + id(4) +
           ">-[" + id(-5) + "," + id(-3) + ",] " + id(6) + ">" + id(8) + "[" + id(7) + "," + id(9) + ",] " + id(8) +
           ">" + id(10) + "[" + id(1) + "," + id(9) + ",] " + id(10) + ">" + id(2) + "[" + id(1) + "," + id(3) + ",] ";
}

} // namespace

TEST(SignalledLayoutTest, SignalChainsAndLineCountsDoNotDependOnTheLayoutsSize)
{
    // The long oval by hand: the 25 signals run clockwise in one ring of
    // blocks, 4 elements from one isolator to the next and 2 + 100 + 2 round
    // the far end; a signal stands in its isolator's cell (0.5: none).
    std::string longChains;
    for (int n = 2; n <= 50; n += 2) {
        longChains += std::to_string(n) + ">" + std::to_string(n == 50 ? 2 : n + 2) + "[" +
                      (n == 48   ? std::string("1,49,")
                       : n == 50 ? std::string("1,3,")
                                 : std::to_string(n + 1) + "," + std::to_string(n + 3) + ",") +
                      "] ";
    }
    const struct {
        const char* name;
        std::function<std::unique_ptr<ReferenceLayout>()> layout;
        std::string chains;
        const char* counts;
    } cases[] = {
        {"2 ovals", [] { return ReferenceLayout::signalledOvals(2); },
         "2>4[3,5,] 4>6[5,7,] 6>8[7,9,13,15,] 8>-[11,13,] 10>2[1,3,] 12>14[7,9,13,15,] 14>-[5,7,] 16>18[17,19,] "
         "18>20[11,19,] 20>12[11,13,] ",
         "-1.0x3 0.50x10 2.00x4 3.00x4 4.00x3 5.00x12"},
        {"5 ovals", [] { return ReferenceLayout::signalledOvals(5); }, signalledOvalsChains(5),
         "-1.0x12 0.50x25 2.00x10 3.00x10 5.00x42"},
        {"50 ovals: 1000 elements, 250 signals", [] { return ReferenceLayout::signalledOvals(50); },
         signalledOvalsChains(50), "-1.0x147 0.50x250 2.00x100 3.00x100 4.00x3 5.00x444"},
        {"long oval: 200 elements on one track", [] { return longOval(100); }, longChains,
         "0.50x25 104.x2 4.00x48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignalledPlan plan(c.layout());
        analyse(plan);
        EXPECT_EQ(c.chains, plan.chains());
        EXPECT_EQ(c.counts, countsByValue(counted(plan)));
    }
}

TEST(SignalledLayoutTest, TheExactCountsOfTwoJoinedOvals)
{
    SignalledPlan plan(ReferenceLayout::signalledOvals(2));
    analyse(plan);
    EXPECT_EQ("9-7:5.00 9-15:-1.0 13-7:4.00 13-15:3.00 8-7:0.50 8-9:5.00 8-13:4.00 8-15:-1.0 14-7:4.00 14-9:-1.0 "
              "14-13:0.50 14-15:3.00 7-5:5.00 6-5:0.50 6-7:5.00 5-3:3.00 4-3:0.50 4-5:3.00 3-1:2.00 2-1:0.50 "
              "2-3:2.00 1-9:5.00 10-1:5.00 10-9:0.50 11-13:2.00 12-11:0.50 12-13:2.00 19-11:5.00 20-11:5.00 "
              "20-19:0.50 17-19:5.00 18-17:0.50 18-19:5.00 15-17:5.00 16-15:0.50 16-17:5.00",
              counted(plan).counts());
}

TEST(SignalledLayoutTest, AChangedPlanIsWalkedOnItsNewNets)
{
    SignalledPlan plan(ReferenceLayout::signalledOvals(2));
    analyse(plan);
    counted(plan);
    // A block more between isolators 1 and 3 on the top row of the first
    // oval: signal 2 now protects it, signal 22 in it the one after.
    addSignalledIsolator(plan, TrackplanPosition(2, 0, 0), 21);
    analyse(plan);
    EXPECT_EQ("2>22[3,21,] 4>6[5,7,] 6>8[7,9,13,15,] 8>-[11,13,] 10>2[1,21,] 12>14[7,9,13,15,] 14>-[5,7,] "
              "16>18[17,19,] 18>20[11,19,] 20>12[11,13,] 22>4[3,5,] ",
              plan.chains());
    const std::string counts = counted(plan).counts();
    EXPECT_NE(std::string::npos, counts.find("21-1:1.00")) << counts;
    EXPECT_NE(std::string::npos, counts.find("3-21:1.00")) << counts;
}
