// The supply registers of the bases, set by the base manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using testplugs::BaseManagerRig;
using testsupport::capturedOutput;

// Checks the register lines a base receives when sendBaseVoltage() runs under different accessory
// voltages. The voltage lives in the shared settings, so the fixture reads it on construction and
// puts it back on destruction, even after a failed expectation. The base's command log keeps
// growing through the cases, so the test compares only the lines that each call adds.
class BaseManagerHardwareInitTest : public BaseManagerRig {
protected:
    BaseManagerHardwareInitTest() : voltageBefore(Settings::getInstance()->getAccessoryVoltage()) {}
    ~BaseManagerHardwareInitTest() override { Settings::getInstance()->setAccessoryVoltage(voltageBefore); }

    std::vector<std::string> supplyLines()
    {
        const std::vector<std::string>& all = board.chain().base(0).commands();
        std::vector<std::string> supply;
        for (const std::string& line : all) {
            // A line shorter than four characters simply compares unequal here, as start position
            // 0 is valid even for an empty string.
            if (line.compare(0, 4, "reg ") == 0) {
                supply.push_back(line);
            }
        }
        return supply;
    }

    int voltageBefore;
};

TEST_F(BaseManagerHardwareInitTest, TheBasesGetTheirSupplyRegistersInOrder)
{
    struct Case {
        int accessoryVolts;
        const char* voltageLine;
    };
    // 12 V: 18300 mV, 18300 * 0.283 - 2077.7 = 3101.2; 24 V gives 6497.2,
    // 0 V gives -294.8.
    const Case cases[] = {{12, "reg v 3101"}, {24, "reg v 4095"}, {0, "reg v 1"}};
    // The cases reach past both ends of the range: 6497.2 is expected as 4095 and -294.8 as 1,
    // while 3101.2 only loses its fraction.
    for (const Case& c : cases) {
        Settings::getInstance()->setAccessoryVoltage(c.accessoryVolts);
        size_t before = supplyLines().size();
        capturedOutput([&] { access->sendBaseVoltage(); });
        std::vector<std::string> lines = supplyLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
                  (std::vector<std::string>{"reg a 4095", c.voltageLine, "reg on"}))
            << c.accessoryVolts;
    }
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
