/*
 * Checks how a rail net makes its intersections, spreads in and out types over an element, and
 * opens, closes and finds tracks. The types come first in most of these steps, since they decide
 * whether a track starts or ends at a contact point. Failures are judged by the return value
 * together with the captured log text. Most tests work on the fixture's net, and the one that
 * counts intersections per element type makes a new net for each case.
 */
#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"
#include "trackplan/nets/railnet/tests/RailnetFixture.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

class RailnetBuildTest : public testsupport::RailnetFixture {};

} // namespace

TEST_F(RailnetBuildTest, OneIntersectionPerElementCellAndContactPosition)
{
    Element* straight = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    // Two separate objects with equal positions, neither taken from the element's geometry: a
    // lookup by pointer would make two intersections here.
    ContactPoint top(TrackplanMicroPosition(0, 120, 0));
    ContactPoint sameTop(TrackplanMicroPosition(0, 120, 0));
    Intersection* first = net_.getIntersection(straight, &top);
    EXPECT_EQ(first, net_.getIntersection(straight, &sameTop));
    EXPECT_EQ(1u, net_.numVertices());
    EXPECT_EQ(nullptr, net_.findIntersection(nullptr, &top));
    // The same micro position in another cell is a different place, and findIntersection() makes
    // nothing for it.
    EXPECT_EQ(nullptr, net_.findIntersection(element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0), &top));
}

TEST_F(RailnetBuildTest, ContactTypesSpreadAlongTheLinesOfTheElement)
{
    struct Case {
        trackplan_element_type_t type;
        TrackplanMicroPosition set;
        std::vector<TrackplanMicroPosition> inpoints;
        size_t intersections;
    };
    // The last number counts the intersection that is set plus those the spreading creates. The
    // three lines of the 3WAY share the point (0, -120), which gives 1 + 3 = 4. On the crossing
    // only the line through the set point is followed, so the points of the other line get no
    // intersection and the count stays at 2.
    const Case cases[] = {
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {0, -120, 0}, {{0, 120, 0}}, 2},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, {0, -120, 0}, {{0, 120, 0}, {-120, 120, 0}, {120, 120, 0}}, 4},
        {TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, {0, -120, 0}, {{0, 120, 0}}, 2},
    };
    long x = 0;
    for (const Case& c : cases) {
        // A net per case keeps numVertices() free of the intersections of earlier cases.
        Railnet net;
        Element* e = element(c.type, x++, 0);
        Intersection* set = net.getIntersection(e, cp(e, c.set.x()->value(), c.set.y()->value()));
        EXPECT_EQ(0, net.setIntersectionContactType(set, CONTACT_POINT_OUTPOINT));
        for (const TrackplanMicroPosition& in : c.inpoints) {
            Intersection* is = net.findIntersection(e, cp(e, in.x()->value(), in.y()->value()));
            ASSERT_NE(nullptr, is) << c.type << " " << in.print();
            EXPECT_TRUE(is->isInpoint()) << c.type << " " << in.print();
        }
        EXPECT_EQ(c.intersections, net.numVertices()) << c.type;
    }
}

TEST_F(RailnetBuildTest, SettingTheOppositeTypeIsRefusedAndBadRequestsFail)
{
    Element* straight = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Intersection* bottom = net_.getIntersection(straight, cp(straight, 0, -120));
    net_.setIntersectionContactType(bottom, CONTACT_POINT_OUTPOINT);
    Intersection* top = net_.findIntersection(straight, cp(straight, 0, 120));
    // Typing the lower point as outpoint has made this one an inpoint. The refusal leaves that
    // type in place, and asking for the type it already has succeeds with 0.
    EXPECT_EQ(1, net_.setIntersectionContactType(top, CONTACT_POINT_OUTPOINT));
    EXPECT_TRUE(top->isInpoint());
    EXPECT_EQ(0, net_.setIntersectionContactType(top, CONTACT_POINT_INPOINT));

    struct Case {
        Intersection* is;
        int type;
        const char* log;
    };
    // These two are built outside the net, because each lacks one of the parts that
    // getIntersection() looks up by.
    Intersection noElement(nullptr, cp(straight, 0, 120));
    Intersection noContactPoint(straight, nullptr);
    const Case cases[] = {
        {top, CONTACT_POINT_UNDEFINED, "WRONG CONTACT TYPE"},
        {nullptr, CONTACT_POINT_INPOINT, "NULLPOINTER!"},
        {&noElement, CONTACT_POINT_INPOINT, "NO ELEMENT!"},
        {&noContactPoint, CONTACT_POINT_INPOINT, "NO CONTACT POINT"},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string log = capturedOutput(
            [&] { result = net_.setIntersectionContactType(c.is, static_cast<contact_type_t>(c.type)); });
        EXPECT_EQ(-1, result) << c.log;
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
}

TEST_F(RailnetBuildTest, AContradictionInsideAnElementFails)
{
    // Three lines in a triangle cannot alternate between in and out.
    GeoModel triangle;
    const TrackplanMicroPosition a(0, -120, 0), b(0, 120, 0), c(120, 0, 0);
    triangle.addConnection(a, b, 0);
    triangle.addConnection(b, c, 0);
    triangle.addConnection(c, a, 0);
    Element e;
    e.setGeoModel(&triangle);
    int result = 0;
    const std::string log = capturedOutput([&] {
        // With a as outpoint, b and c both have to be inpoints, but the line from b to c needs
        // them to differ.
        result = net_.setIntersectionContactType(net_.getIntersection(&e, triangle.getContactPoint(a)),
                                                 CONTACT_POINT_OUTPOINT);
    });
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(contains(log, "???????????????????????????ERROR!????????"));
}

TEST_F(RailnetBuildTest, OpeningAndClosingFollowTheContactTypes)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* q = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 1, 0);
    // This also makes the upper point of p an inpoint, which the next step relies on.
    net_.setIntersectionContactType(net_.getIntersection(p, cp(p, 0, -120)), CONTACT_POINT_OUTPOINT);

    // Opening at an inpoint: the track runs towards it.
    const auto inverted = net_.openTrack(p, cp(p, 0, 120));
    ASSERT_NE(nullptr, inverted.first);
    EXPECT_TRUE(inverted.second);
    Intersection* pTop = net_.findIntersection(p, cp(p, 0, 120));
    EXPECT_EQ(pTop, inverted.first->getVertex(EDGE_POINT_END));
    EXPECT_EQ(inverted.first, pTop->getConnectedTrack());

    // Closing without contact point drops the track and every link to it.
    EXPECT_EQ(-1, net_.closeTrack(inverted.first, q, nullptr, true));
    EXPECT_EQ(nullptr, pTop->getConnectedTrack());
    EXPECT_EQ(0u, net_.numEdges());

    // Closing at an outpoint although the walk expected an inpoint: 2.
    const auto opened = net_.openTrack(q, cp(q, 0, 120));
    ASSERT_FALSE(opened.second);
    // Unlike -1, the result 2 leaves the track in the net, where it can be found from p's contact
    // point.
    EXPECT_EQ(2, net_.closeTrack(opened.first, p, cp(p, 0, -120), false));
    EXPECT_EQ(1u, net_.numEdges());
    EXPECT_EQ(opened.first, net_.getTrackOf(p, cp(p, 0, -120)));
}

TEST_F(RailnetBuildTest, TrackOfAContactPointNamesWhatIsMissing)
{
    Element* p = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    std::string log = capturedOutput([&] { EXPECT_EQ(nullptr, net_.getTrackOf(p, cp(p, 0, 120))); });
    EXPECT_TRUE(contains(log, "no intersection found")) << log;
    EXPECT_TRUE(contains(log, "3D-Position: 0 0 0")) << log;
    EXPECT_TRUE(contains(log, "3D-Position: 0 120 0")) << log;

    // The intersection now exists but no track ends at it, so the same lookup fails one step later
    // and with another message.
    net_.getIntersection(p, cp(p, 0, 120));
    log = capturedOutput([&] { EXPECT_EQ(nullptr, net_.getTrackOf(p, cp(p, 0, 120))); });
    EXPECT_TRUE(contains(log, "intersection has no connected track")) << log;

    log = capturedOutput([&] { EXPECT_EQ(nullptr, net_.getTrackOf(nullptr, cp(p, 0, 120))); });
    EXPECT_TRUE(contains(log, "no element given")) << log;
    log = capturedOutput([&] { EXPECT_EQ(nullptr, net_.getTrackOf(p, nullptr)); });
    EXPECT_TRUE(contains(log, "no contact point given")) << log;
}

TEST_F(RailnetBuildTest, TracksOfAJunctionElement)
{
    Element* a = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 0, 0);
    Element* junction = element(TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, 1, 0);
    Element* b = element(TRACKPLAN_ELEMENT_TYPE_STRAIGHT, 2, 0);
    // The two tracks meet the crossing at opposite ends of one line, so the crossing belongs to
    // both, while a touches only the first.
    Track* into = lay(a, cp(a, 0, 120), {}, junction, cp(junction, 0, -120));
    Track* out = lay(junction, cp(junction, 0, 120), {}, b, cp(b, 0, -120));
    EXPECT_EQ(std::vector<Track*>({into, out}), net_.getTracksOf(junction));
    EXPECT_EQ(std::vector<Track*>({into}), net_.getTracksOf(a));
    // An intersection is a track point too, so this takes the overload that uses the net's index
    // rather than the one for an element and its contact point.
    EXPECT_EQ(out, net_.getTrackOf(net_.findIntersection(b, cp(b, 0, -120))));
}
