#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hardware/brick/Brick.h"
#include "simulation/chain/CChainBrick.h"
#include "simulation/layout/BrickLines.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace simulation {
namespace {

// The brick's lines handed over as its bus endpoint hands them.
class OpenBrick : public CChainBrick {
public:
    using CChainBrick::CChainBrick;
    using CChainBrick::onAsciiCommand;
};

// The world looks after every transfer or two while the brick keeps only
// its latest lines: over many times what it keeps, every line still reaches
// the world once, in order.
TEST(BrickLinesTest, EveryLineIsTakenOnceWhileTheBrickKeepsOnlyItsLatest)
{
    CChainBrick::description_t description;
    description.serial = "RB01000000000001";
    OpenBrick brick(description, std::make_shared<testsupport::ManualClock>());
    brick.onAsciiCommand("sysmode charlie");
    BrickLines lines(brick);
    std::vector<std::string> sent;
    std::vector<std::string> taken;
    const size_t total = 10 * CChainBrick::RECORDS_KEPT;
    while (sent.size() < total) {
        for (size_t burst = 1 + sent.size() % 3; burst > 0; --burst) {
            sent.push_back("charlie pwm 1 " + std::to_string(sent.size() % 101));
            brick.onAsciiCommand(sent.back());
        }
        for (const std::string& line : lines.take(hardware::BRICK_SM_CHARLIE)) {
            taken.push_back(line);
        }
    }
    EXPECT_EQ(sent, taken);
    EXPECT_LE(brick.commands().capacity(), 2 * CChainBrick::RECORDS_KEPT);
}

} // namespace
} // namespace simulation
} // namespace norvane
