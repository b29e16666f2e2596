/*
 * Exercises the directed map and the edge class it stores with objects that live on the test's
 * stack. An edge is built with its two ends, added to a map, and the listings are then compared by
 * address, since the map holds pointers and finds vertices by identity. Points and lines are
 * declared before the map, so they outlive the pointers it holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "template/map/TMap.h"
#include "testsupport/CapturedOutput.h"

using norvane::TMap;
using norvane::TVertex;

namespace {

class Point : public TVertex<Point> {};

class Line : public TEdge<Point, Line> {
public:
    Line(Point* start, Point* end)
    {
        setVertex(start, EDGE_POINT_START);
        setVertex(end, EDGE_POINT_END);
    }
};

typedef TMap<Point, Line> Map;

} // namespace

TEST(TEdgeTest, EdgePointsAreStartEndOrUnknown)
{
    Point a, b, c;
    Line line(&a, &b);
    EXPECT_EQ(&a, line.getVertex(EDGE_POINT_START));
    EXPECT_EQ(&b, line.getVertex(EDGE_POINT_END));
    EXPECT_EQ(nullptr, line.getVertex(EDGE_POINT_UNKNOWN));
    EXPECT_EQ(nullptr, line.getVertex(EDGE_POINT_BOTH));
    // Only the start and the end can be set singly, so naming both is refused with -1.
    EXPECT_EQ(-1, line.setVertex(&c, EDGE_POINT_BOTH));
    EXPECT_EQ(EDGE_POINT_START, line.getEdgePoint(&a));
    EXPECT_EQ(EDGE_POINT_END, line.getEdgePoint(&b));
    EXPECT_EQ(EDGE_POINT_UNKNOWN, line.getEdgePoint(&c));

    // Both ends match here; the start wins.
    Line loop(&a, &a);
    EXPECT_EQ(EDGE_POINT_START, loop.getEdgePoint(&a));
    EXPECT_EQ(&line, line.element());
}

TEST(TMapTest, VertexAddedTwiceCountsTwiceAndIsListedOnce)
{
    Point a;
    Map map;
    map.add(&a);
    map.add(&a);
    // The count includes both stored copies, while vertices() keeps the first place of each
    // pointer.
    EXPECT_EQ(2u, map.numVertices());
    EXPECT_EQ(std::vector<Point*>({&a}), map.vertices());
}

TEST(TMapTest, EdgeAddsItsMissingEndsAndReplacesTheEdgeBetweenTheSameEnds)
{
    Point a, b;
    Line first(&a, &b);
    Line second(&a, &b);
    Map map;
    map.add(&first);
    EXPECT_EQ(2u, map.numVertices());
    EXPECT_EQ(1u, map.numEdges());

    // Both ends are found and already linked, so only the edge pointer carried by that link is
    // swapped.
    map.add(&second);
    EXPECT_EQ(2u, map.numVertices());
    EXPECT_EQ(1u, map.numEdges());
    EXPECT_EQ(std::vector<Line*>({&second}), map.edges());

    Line back(&b, &a);
    map.add(&back);
    EXPECT_EQ(2u, map.numEdges()) << "edges are directed";
}

TEST(TMapTest, AdjacentVerticesFollowOutgoingEdgesOnly)
{
    Point a, b, c;
    Line ab(&a, &b);
    Line bc(&b, &c);
    Map map;
    map.add(&ab);
    map.add(&bc);
    EXPECT_EQ(std::vector<Point*>({&b}), map.getAdjacentVertices(&a));
    EXPECT_EQ(std::vector<Point*>({&c}), map.getAdjacentVertices(&b));
    // An edge that merely arrives at c adds nothing to its list.
    EXPECT_TRUE(map.getAdjacentVertices(&c).empty());
}

TEST(TMapTest, ListingsKeepTheBuildingOrderWhateverTheAddresses)
{
    // Points in an array lie at ascending addresses; adding them backwards
    // shows that the order is the building order.
    Point points[4];
    Map map;
    for (int i = 3; i >= 0; --i) {
        map.add(&points[i]);
    }
    Line l30(&points[3], &points[0]);
    Line l32(&points[3], &points[2]);
    Line l21(&points[2], &points[1]);
    map.add(&l30);
    map.add(&l32);
    map.add(&l21);
    EXPECT_EQ(std::vector<Point*>({&points[3], &points[2], &points[1], &points[0]}), map.vertices());
    EXPECT_EQ(std::vector<Line*>({&l30, &l32, &l21}), map.edges());
    // Targets follow the order of the edges: l30 went in before l32, although points[2] became a
    // vertex before points[0].
    EXPECT_EQ(std::vector<Point*>({&points[0], &points[2]}), map.getAdjacentVertices(&points[3]));
}

TEST(TMapTest, RemovingAVertexTakesItsEdgesButLeavesTheObjects)
{
    Point a, b, c, stranger;
    Line ab(&a, &b);
    Line bc(&b, &c);
    Map map;
    map.add(&ab);
    map.add(&bc);

    map.remove(&stranger);
    EXPECT_EQ(3u, map.numVertices());

    // Both edges touch b and go with it; a and c keep their relative order.
    map.remove(&b);
    EXPECT_EQ(std::vector<Point*>({&a, &c}), map.vertices());
    EXPECT_TRUE(map.edges().empty());
    EXPECT_EQ(&a, ab.getVertex(EDGE_POINT_START)) << "the edge object stays as it was";

    // The map holds a and c, so this adds b again behind them. Removing the edge then leaves all
    // three vertices for clear() to drop.
    map.add(&ab);
    map.remove(&ab);
    EXPECT_EQ(0u, map.numEdges());
    map.clear();
    EXPECT_EQ(0u, map.numVertices());
}

TEST(TMapTest, ReportsItsSize)
{
    Point a, b;
    Line ab(&a, &b);
    Map map;
    map.add(&ab);
    const std::string out = norvane::testsupport::capturedOutput([&] { map.netReport(); });
    EXPECT_TRUE(norvane::testsupport::contains(out, "Knoten: 2;   Kanten: 1")) << out;
}
