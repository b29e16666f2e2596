/*
 * Checks groups of one or four elements through the member list that getElementList() returns. A
 * group starts with a single element; initScissorCrossoverType() turns it into a block of two by
 * two cells, initLayerTransitionType() gives the single element a line to another layer. Position,
 * rotation, id and item model are then set on the group and read back from its members. Refused
 * calls are recognised by log text, exception or return value, and the group is looked at
 * afterwards to see what it kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/tests/support/FakeItemModel.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::railroadcontrol::trackplan::testsupport::FakeItemModel;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Border points in geometry coordinates: a cell runs from -120 to 120, and a line enters at y =
// -120.
const TrackplanMicroPosition S(0, -120, 0);
const TrackplanMicroPosition M(0, 120, 0);
const TrackplanMicroPosition L(-120, 120, 0);
const TrackplanMicroPosition R(120, 120, 0);

struct Placed {
    TrackplanPosition cell;
    double rotation;
};

// The members in the group's cell order: (0,0), (0,1), (1,0), (1,1).
void expectMembers(const ElementGroup& group, const std::vector<Placed>& expected)
{
    // A failed ASSERT leaves just this helper, not the calling test. It is needed before the loop,
    // which indexes both lists by the expected size.
    const auto elements = group.getElementList();
    ASSERT_EQ(expected.size(), elements.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].cell, elements[i]->position()) << "member " << i;
        // Compared exactly, without tolerance, so an angle such as 45.7 must come through the
        // group unchanged.
        EXPECT_EQ(expected[i].rotation, elements[i]->rotation().get()) << "member " << i;
    }
}

// Writes the lines in stored order as "start->end:state " with a blank after each one, so a single
// string comparison covers number, order, direction and state. Expected texts need that trailing
// blank too.
std::string linesOf(Element* element)
{
    std::string text;
    for (ConnectionLine* line : element->geoModel()->connectionLines()) {
        text += line->start.position.printStr() + "->" + line->end.position.printStr() + ":" +
                std::to_string(line->state.asInt()) + " ";
    }
    return text;
}

} // namespace

TEST(ElementGroupTest, NewGroupHoldsOneElementThatTakesAnyAngle)
{
    ElementGroup group;
    expectMembers(group, {{TrackplanPosition(0, 0, 0), 0.0}});
    EXPECT_EQ(0, group.getElementList()[0]->getId());

    group.setPosition(TrackplanPosition(3, 4, 1));
    group.setRotation(TrackplanRotation(45.7));
    group.setId(17);
    expectMembers(group, {{TrackplanPosition(3, 4, 1), 45.7}});
    EXPECT_EQ(17, group.getElementList()[0]->getId());
}

// A block turns about itself, not about its first cell. From 0 to 90 degrees the cell offset (dx,
// dy) becomes (1 - dy, dx): member 0 goes from (10,4) to (11,4), member 1 from (10,5) to (10,4).
// Each member's own angle grows by the same 90, so 180 becomes 270 and 0 becomes 90.
TEST(ElementGroupTest, ScissorBlockTurnsAsOneObject)
{
    ElementGroup group;
    group.initScissorCrossoverType(TRACKPLAN_ELEMENT_TYPE_SCISSOR);
    group.setPosition(TrackplanPosition(10, 4, 0));
    group.setRotation(TrackplanRotation(0));
    expectMembers(group, {{TrackplanPosition(10, 4, 0), 180},
                          {TrackplanPosition(10, 5, 0), 0},
                          {TrackplanPosition(11, 4, 0), 180},
                          {TrackplanPosition(11, 5, 0), 0}});

    // The angle is absolute for the group, while the position set before stays the lower corner of
    // the occupied cells.
    group.setRotation(TrackplanRotation(90));
    const std::vector<Placed> turned = {{TrackplanPosition(11, 4, 0), 270},
                                        {TrackplanPosition(10, 4, 0), 90},
                                        {TrackplanPosition(11, 5, 0), 270},
                                        {TrackplanPosition(10, 5, 0), 90}};
    expectMembers(group, turned);

    // 45 degrees would not map the four cells onto cells; the huge values and NaN test angles that
    // no conversion to an integer can hold. A refused angle must leave positions and rotations of
    // the last accepted turn in place.
    for (double invalid : {45.0, 1e300, -1e300, std::nan("")}) {
        const std::string log = capturedOutput([&] { group.setRotation(TrackplanRotation(invalid)); });
        EXPECT_TRUE(contains(log, "rotation is invalid for big element")) << invalid;
        expectMembers(group, turned);
    }

    FakeItemModel turnout;
    group.setItemModel(&turnout);
    group.setId(5);
    // Item model and id reach all four members, so a walk that enters the block at any cell finds
    // the same turnout.
    for (Element* element : group.getElementList()) {
        EXPECT_EQ(&turnout, element->itemModel());
        EXPECT_EQ(5, element->getId());
    }
}

// The order of lines matters because GeoModel, asked to cross without a given state, takes the
// first line that fits. In a left crossover members 0 and 3 carry the diagonal (state 1), in a
// right one members 1 and 2 (state 2), in a scissor all four (state 4).
TEST(ElementGroupTest, BlockTypesBuildTheirDiagonalsBeforeTheStraights)
{
    const std::string straight = "(0 -120 0)->(0 120 0):3 ";
    struct Case {
        trackplan_element_type_t type;
        std::string lines[4];
    };
    const Case cases[] = {
        {TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT,
         {"(0 -120 0)->(-120 120 0):1 " + straight, straight, straight, "(0 -120 0)->(-120 120 0):1 " + straight}},
        {TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT,
         {straight, "(0 -120 0)->(120 120 0):2 " + straight, "(0 -120 0)->(120 120 0):2 " + straight, straight}},
        {TRACKPLAN_ELEMENT_TYPE_SCISSOR,
         {"(0 -120 0)->(-120 120 0):4 " + straight, "(0 -120 0)->(120 120 0):4 " + straight,
          "(0 -120 0)->(120 120 0):4 " + straight, "(0 -120 0)->(-120 120 0):4 " + straight}},
    };
    for (const Case& c : cases) {
        ElementGroup group;
        group.initScissorCrossoverType(c.type);
        const auto elements = group.getElementList();
        ASSERT_EQ(4u, elements.size());
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(c.lines[i], linesOf(elements[i])) << c.type << " member " << i;
        }
    }
}

TEST(ElementGroupTest, RefusesWhatABlockCannotBe)
{
    ElementGroup single;
    const std::string log =
        capturedOutput([&] { single.initScissorCrossoverType(TRACKPLAN_ELEMENT_TYPE_STRAIGHT); });
    // The 5 is the numeric value of the refused type, so renumbering the enum changes this text.
    EXPECT_TRUE(contains(log, "trackplan_element_type_t 5 hier nicht unterstützt")) << log;
    EXPECT_EQ(1u, single.getElementList().size());

    ElementGroup block;
    block.initScissorCrossoverType(TRACKPLAN_ELEMENT_TYPE_SCISSOR);
    GeoModel shared;
    try {
        // A block has one geometry per member, so a single one handed in has no place to go. The
        // exception is a plain C string, hence the catch by const char*.
        block.setGeoModel(&shared);
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ("geoModel can not be set, because element group has more than one element", text);
    }
    EXPECT_EQ(-1, block.initLayerTransitionType(1));
}

TEST(ElementGroupTest, LayerTransitionLeadsFromTheBorderToTheCentreOfAnotherLayer)
{
    ElementGroup group;
    EXPECT_EQ(0, group.initLayerTransitionType(2));
    Element* element = group.getElementList()[0];
    // The argument 2 becomes the z of the end point, while the start stays on z 0.
    EXPECT_EQ("(0 -120 0)->(0 0 2):3 ", linesOf(element));
    EXPECT_EQ(2u, element->geoModel()->contactPoints().size());
}

TEST(ElementGroupTest, HandedInGeometriesStayWithTheirOwner)
{
    GeoModel shared;
    shared.addConnection(S, M, 0);
    {
        ElementGroup group;
        group.initLayerTransitionType(1);
        // Replaces the geometry the group built for itself in the call before. Setting the same
        // one twice must not release it in between.
        group.setGeoModel(&shared);
        group.setGeoModel(&shared);
        EXPECT_EQ(&shared, group.getElementList()[0]->geoModel());
    }
    // The group took its own geometry and element with it and left this one.
    EXPECT_EQ(1u, shared.connectionLines().size());
}
