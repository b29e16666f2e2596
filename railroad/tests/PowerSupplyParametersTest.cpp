#include <gtest/gtest.h>

#include <list>
#include <string>

#include "railroad/railroadobjects/views/PowerSupplyParameters.h"

using norvane::railroadcontrol::trackplan::power_supply_parameters_t;

TEST(PowerSupplyParametersTest, UnknownNamesAreCreatedAtZero)
{
    power_supply_parameters_t record;
    EXPECT_FALSE(record.requested());
    EXPECT_FALSE(record.undeployed());
    EXPECT_EQ(record.getPar("polarity"), 0);
    EXPECT_FALSE(record.parRequested("voltage"));
    EXPECT_EQ(record.getParList(), (std::list<std::string>{"polarity", "voltage"}));
    record.setPar("invert", 1);
    EXPECT_EQ(record.getParList(), (std::list<std::string>{"invert", "polarity", "voltage"}));
}

TEST(PowerSupplyParametersTest, RequestAcceptDeployCycle)
{
    power_supply_parameters_t record;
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
    record.acceptChange();
    EXPECT_EQ(record.getPar("occupied"), 1);
    EXPECT_EQ(record.getPar("polarity"), 1);
    EXPECT_TRUE(record.undeployed());
    record.deployChange();
    EXPECT_FALSE(record.undeployed());
}
