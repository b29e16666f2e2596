/*
 * Tests the record that keeps the named integer settings of a power supply, each with a current
 * value, a requested value and an undeployed mark. A value passes from request through accept to
 * deploy, by name or for the whole record. The last test runs sequences of such steps from a table
 * and compares the record's summary answers with the expected ones, for the record and for a copy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/PowerSupplyParameters.h"

using norvane::railroadcontrol::trackplan::power_supply_parameters_t;

TEST(PowerSupplyParametersTest, UnknownNamesAreCreatedAtZero)
{
    power_supply_parameters_t record;
    EXPECT_FALSE(record.requested());
    EXPECT_FALSE(record.undeployed());
    // Reading is enough to create an entry: this getPar and the parRequested below add polarity
    // and voltage at 0. The list of names comes back sorted, so invert, although added last,
    // stands first.
    EXPECT_EQ(record.getPar("polarity"), 0);
    EXPECT_FALSE(record.parRequested("voltage"));
    EXPECT_EQ(record.getParList(), (std::list<std::string>{"polarity", "voltage"}));
    record.setPar("invert", 1);
    EXPECT_EQ(record.getParList(), (std::list<std::string>{"invert", "polarity", "voltage"}));
}

TEST(PowerSupplyParametersTest, RequestAcceptDeployCycle)
{
    power_supply_parameters_t record;
    // A request leaves the current value alone. For trainID the pair goes from 0 current and 7
    // requested to 7 current after the accept, which also marks it undeployed until the deploy.
    record.requestPar("trainID", 7);
    EXPECT_EQ(record.getPar("trainID"), 0);
    EXPECT_EQ(record.getReqPar("trainID"), 7);
    EXPECT_TRUE(record.parRequested("trainID"));
    EXPECT_TRUE(record.requested());
    record.acceptChange("trainID");
    EXPECT_EQ(record.getPar("trainID"), 7);
    EXPECT_FALSE(record.parRequested("trainID"));
    EXPECT_TRUE(record.parUndeployed("trainID"));
    record.deployChange("trainID");
    EXPECT_FALSE(record.undeployed());

    // Requesting the current value is no request.
    record.requestPar("trainID", 7);
    EXPECT_FALSE(record.requested());

    record.requestPar("occupied", 1);
    record.requestPar("polarity", 1);
    // Without a name the call covers both requests at once, and the deploy without a name then
    // clears both marks.
    record.acceptChange();
    EXPECT_EQ(record.getPar("occupied"), 1);
    EXPECT_EQ(record.getPar("polarity"), 1);
    EXPECT_TRUE(record.undeployed());
    record.deployChange();
    EXPECT_FALSE(record.undeployed());
}

TEST(PowerSupplyParametersTest, WalksOverAllValuesSeeWhatEveryChangeLeft)
{
    // The record skips its walks when no change since the last one can have
    // left anything for them; each way of changing a value must be seen.
    typedef std::function<void(power_supply_parameters_t&)> step_t;
    // The flags are the expected answers after the last step; polarity is the current value, so a
    // request that is still pending leaves it at 0.
    struct Case {
        const char* what;
        std::vector<step_t> steps;
        bool requested;
        bool undeployed;
        int polarity;
    };
    const step_t requestPolarity = [](power_supply_parameters_t& r) { r.requestPar("polarity", 1); };
    // Gives a second value something to do, so that a step on polarity cannot hide work left on
    // trainID.
    const step_t requestTrain = [](power_supply_parameters_t& r) { r.requestPar("trainID", 5); };
    const step_t acceptAll = [](power_supply_parameters_t& r) { r.acceptChange(); };
    const step_t acceptPolarity = [](power_supply_parameters_t& r) { r.acceptChange("polarity"); };
    const step_t deployAll = [](power_supply_parameters_t& r) { r.deployChange(); };
    const step_t setPolarity = [](power_supply_parameters_t& r) { r.setPar("polarity", 1); };
    // With both values requested and polarity alone accepted, trainID is still requested while
    // polarity is undeployed, so both flags are true. The row "accepted twice" has an accept that
    // finds nothing, then a deploy, then a new request: the summary must pick up the new change
    // after such an idle walk.
    const Case cases[] = {
        {"nothing", {}, false, false, 0},
        {"a value set", {setPolarity}, false, true, 1},
        {"a value set and deployed", {setPolarity, deployAll}, false, false, 1},
        {"a request", {requestPolarity}, true, false, 0},
        {"a request accepted", {requestPolarity, acceptAll}, false, true, 1},
        {"a request accepted by name", {requestPolarity, acceptPolarity}, false, true, 1},
        {"accepted by name, deployed", {requestPolarity, acceptPolarity, deployAll}, false, false, 1},
        {"one of two accepted by name", {requestPolarity, requestTrain, acceptPolarity}, true, true, 1},
        {"the other then accepted", {requestPolarity, requestTrain, acceptPolarity, acceptAll, deployAll}, false,
         false, 1},
        {"requested again after a deploy",
         {requestTrain, acceptAll, deployAll, requestPolarity}, true, false, 0},
        {"accepted twice", {requestPolarity, acceptAll, acceptAll, deployAll, requestTrain, acceptAll}, false, true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each row, so that no mark from an earlier row reaches the next one.
        power_supply_parameters_t record;
        for (const step_t& step : c.steps) {
            step(record);
        }
        EXPECT_EQ(record.requested(), c.requested);
        EXPECT_EQ(record.undeployed(), c.undeployed);
        EXPECT_EQ(record.getPar("polarity"), c.polarity);
        // A copy answers as the record does.
        power_supply_parameters_t copy = record;
        // The copy has to carry over whatever the record uses to skip its walks, otherwise it
        // could report no request or no undeployed value where the original has one.
        EXPECT_EQ(copy.requested(), c.requested);
        EXPECT_EQ(copy.undeployed(), c.undeployed);
    }
}
