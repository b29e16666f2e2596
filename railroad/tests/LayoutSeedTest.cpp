// A seeded layout as the database manager reads it at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "db/CDatabase.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/DatabaseManagerRig.h"
#include "railroad/tests/support/LayoutSeed.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::railroadcontrol::testviews::LayoutSeed;
using norvane::railroadcontrol::testviews::SeededLayout;
using norvane::testsupport::TestDatabase;

namespace {

class LayoutSeedTest : public DatabaseBoardTest {};

// Neither the object nor the parameter is checked for null, so callers assert the object first.
int valueOf(IDatabaseObject* object, const char* parameter)
{
    return object->getPar(parameter)->getP("value")->asInt();
}

} // namespace

TEST_F(LayoutSeedTest, EveryFeedHasAPlugOfItsOwnOnAStraightOfItsOval)
{
    CDatabase db;
    // The seed is written over a connection of the test's own, and 0 means that it was made.
    ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    // Three ovals with two sections each give the 6 feeds expected below.
    const SeededLayout seeded = LayoutSeed::write(db, 3, 6);
    // Two sections and two isolators per oval.
    EXPECT_EQ(seeded.feeds.size(), 6u);
    EXPECT_EQ(seeded.plugs.size(), 6u);
    EXPECT_EQ(seeded.microElements.size(), 6u);

    // The rig starts only after the seed is written, since the manager reads the layout at its
    // start.
    DatabaseManagerRig rig(board_->brain());
    ASSERT_TRUE(rig.startUp());
    std::set<std::string> serials;
    for (size_t i = 0; i < seeded.feeds.size(); ++i) {
        // Feeds and plugs are matched by position: feed i must name plug i.
        IDatabaseObject* feed = rig.object(seeded.feeds[i], OBJECT_TYPE_POWERSUPPLY);
        ASSERT_NE(feed, nullptr);
        EXPECT_EQ(valueOf(feed, "plugID"), seeded.plugs[i]);
        // The feed's elementID leads to its track element, whose row must equal the feed's index,
        // for example row 4 for feed 4.
        IDatabaseObject* element = rig.object(valueOf(feed, "elementID"), OBJECT_TYPE_TRACKPLANELEMENT);
        ASSERT_NE(element, nullptr);
        // The two feeds of an oval: the top row's, then the bottom row's.
        EXPECT_EQ(valueOf(element, "y1"), static_cast<int>(i));
        IDatabaseObject* plug = rig.object(seeded.plugs[i], OBJECT_TYPE_PLUG);
        ASSERT_NE(plug, nullptr);
        // A set drops duplicates, so six entries at the end mean that no two plugs share a serial
        // number.
        serials.insert(plug->getPar("serialNumber")->getP("value")->asChar());
    }
    EXPECT_EQ(serials.size(), 6u);
    for (int id : seeded.elements) {
        EXPECT_NE(rig.object(id, OBJECT_TYPE_TRACKPLANELEMENT), nullptr) << id;
    }
}
