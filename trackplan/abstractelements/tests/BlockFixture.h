#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_TESTS_BLOCKFIXTURE_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_TESTS_BLOCKFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "template/Settings.h"
#include "testsupport/EventRecorder.h"
#include "testsupport/ManualClock.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/IBlockTracker.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace test {

typedef std::vector<block_event_t> BlockEvents;

// A tracker following one train, its own or one that outlives it; keeps the
// block events delivered to it.
class FakeBlockTracker : public IBlockTracker {
public:
    explicit FakeBlockTracker(int trainId, decoder_type_t decoder = DECODER_TYPE_DCC_TRAIN)
        : own__(new Train()), train__(own__.get())
    {
        train__->setId(trainId);
        train__->setDecType(decoder);
    }
    explicit FakeBlockTracker(Train* train) : own__(), train__(train) {}

    Train* train() const override { return train__; }

    void processUpdate(Observable* observable) override
    {
        Block* block = dynamic_cast<Block*>(observable);
        if (block != nullptr) {
            received.push_back(block->getLastEvent(0)->get());
        }
    }

    BlockEvents received;

private:
    std::unique_ptr<Train> own__;
    Train* train__;
};

// The layout settings the blocks read, put back after the test.
struct LayoutSettings {
    LayoutSettings()
        : pureDigital(Settings::getInstance()->isPureDigital()), middleRail(Settings::getInstance()->isMiddleRail())
    {
    }
    ~LayoutSettings()
    {
        Settings::getInstance()->setPureDigital(pureDigital);
        Settings::getInstance()->setMiddleRail(middleRail);
    }
    void set(bool pure, bool middle)
    {
        Settings::getInstance()->setPureDigital(pure);
        Settings::getInstance()->setMiddleRail(middle);
    }
    bool pureDigital;
    bool middleRail;
};

// A block with its power supply plugged in and two trackers, trains 1 and 2.
struct BlockRig {
    BlockRig() : a(1), b(2)
    {
        block.setLocalId(7);
        block.plugIn(&supply);
    }
    ~BlockRig() { block.unplug(); }

    void occupied() { supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH); }
    void free() { supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_NONE); }

    PowerSupply supply;
    Block block;
    FakeBlockTracker a;
    FakeBlockTracker b;
};

// Blocks on a clock the test moves, on a two-rail layout that is not purely
// digital unless the test says otherwise.
class BlockFixture : public ::testing::Test {
protected:
    BlockFixture() : clock_(100, 0) { settings_.set(false, false); }

    // Moves the clock and runs one turn of the block.
    void after(Block& block, int milliseconds)
    {
        clock_.advanceMicroseconds(static_cast<uint64_t>(milliseconds) * 1000u);
        block.task();
    }

    testsupport::InstalledClock clock_;
    LayoutSettings settings_;
};

} // namespace test
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
