/*
 * Exercises how a plan turns browser views into track models, groups them into segments and
 * blocks, and files the measured distances between their delimiters. Views are filled with
 * parameters and handed to add(), which either binds a model to the view or logs why it made none.
 * Whole layouts come from ReferenceLayout and pass through LayoutViews, whose build() does the
 * adding and saving and makes the block views. Tests that clear a plan by hand first unbind the
 * views, so that no view keeps a pointer to a model the plan has dropped. Log output is captured
 * both to check messages and to keep the test run quiet.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/trackplan/ATrackplan.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/tests/LayoutViews.h"
#include "railroad/tests/TestViews.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/elements/ConnectionLine.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::railroadcontrol::testviews::LayoutViews;
using norvane::railroadcontrol::testviews::OwnedBlockViews;
using norvane::railroadcontrol::testviews::PlainView;
using norvane::railroadcontrol::trackplan::TrackplanMicroPosition;
using norvane::railroadcontrol::trackplan::TrackplanPosition;
using norvane::railroadcontrol::trackplan::testsupport::RecordingTrackplanManager;
using norvane::railroadcontrol::trackplan::testsupport::ReferenceLayout;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::TempFolder;

namespace {

// A plan with the track element catalogue of the seed rows.
class ATrackplanTest : public ::testing::Test {
protected:
    // Fills the catalogue but gives it to no plan. Tests that build track elements call
    // setTrackplanElementCatalogue() themselves, which lets one of them try a plan without it.
    ATrackplanTest() { testviews::fillWithStandardRows(catalogue); }

    // The caller owns the view. Coordinates and layer are left unset and count as 0, so a test
    // sets just the ones it needs.
    std::unique_ptr<ElementView> elementView(int id, int subtype)
    {
        std::unique_ptr<ElementView> view(new ElementView());
        view->setParValue("id", id);
        view->setParValue("subtype", subtype);
        return view;
    }

    // The symbol stays text here. Turning it into a number is left to the plan.
    std::unique_ptr<MicroElementView> microElementView(int id, int subtype, const char* symbol = "")
    {
        std::unique_ptr<MicroElementView> view(new MicroElementView());
        view->setParValue("id", id);
        view->setParValue("subtype", subtype);
        view->setParValue("symbolID", symbol);
        return view;
    }

    // The track dump of the plan.
    static std::string tracksOf(ATrackplan& plan, TempFolder& folder)
    {
        // The plan writes to the configured dump folder, so the caller must have pointed that at
        // the given folder. The next call replaces the file, which is why its text is returned at
        // once.
        capturedOutput([&] { plan.printInfoForAllTracks(); });
        return folder.read("trackInfo.txt");
    }

    // Plans keep a pointer to it, so rows read in later take effect in them too. As a member of
    // the fixture it outlives the plans, which are locals of the test bodies.
    TrackElementCatalogue catalogue;
};

// "start-end" per requested measure, in request order.
std::string requestedPairs(const RecordingTrackplanManager& manager)
{
    // Requests 40-31 and 40-32 give "40-31 40-32", and no request gives an empty text.
    std::string text;
    for (const trackplan::LineDistanceProperties& p : manager.requested) {
        text += (text.empty() ? "" : " ") + std::to_string(p.startID) + "-" + std::to_string(p.endID);
    }
    return text;
}

// The reference layer transition one layer up: a transition's view that
// leads to layer 0 reads as one not yet paired with its twin.
std::unique_ptr<ReferenceLayout> raisedLayerTransition()
{
    std::unique_ptr<ReferenceLayout> layout(new ReferenceLayout("layer transition one layer up"));
    // Layer 1 leads up by 1 to layer 2, and layer 2 leads down by 1 to layer 1. Neither target is
    // layer 0, which it would be if the pair stood on layers 0 and 1.
    layout->placeLayerTransition(TrackplanPosition(1, 0, 1), 1, 90);
    layout->placeLayerTransition(TrackplanPosition(1, 0, 2), -1, 90);
    layout->placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 1}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 2}, 270},
    });
    return layout;
}

// Two ovals side by side, the left one cut into three blocks.
std::unique_ptr<ReferenceLayout> ovalsOfThreeAndTwoBlocks()
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::oval();
    // Raises the oval's two blocks to three. On a closed ring each further cut adds one block.
    layout->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-60, 0, 0));
    const std::unique_ptr<ReferenceLayout> second = ReferenceLayout::oval();
    for (const ReferenceLayout::Placed& placed : second->placed()) {
        // Shifts the copy by ten columns, so cell (1, 0) becomes (11, 0). The ovals do not touch
        // and form two segments.
        layout->place(placed.type,
                      TrackplanPosition(placed.cell.x()->value() + 10, placed.cell.y()->value(), 0), placed.rotation);
    }
    // The loop above copies type, cell and rotation of the placed elements. These two isolators
    // cut the copied ring into its two blocks.
    layout->addIsolator(TrackplanPosition(11, 0, 0), TrackplanMicroPosition(-110, 0, 0));
    layout->addIsolator(TrackplanPosition(12, 1, 0), TrackplanMicroPosition(110, 0, 0));
    return layout;
}

} // namespace

TEST_F(ATrackplanTest, ReferenceLayoutsPlacedAsViewsBuildTheSameSegmentsAndBlocks)
{
    TempFolder folder;
    // Must be set before the first tracksOf(), which reads trackInfo.txt back from this folder.
    folder.configure("dump_folder = " + folder.path);
    std::vector<std::unique_ptr<ReferenceLayout>> layouts;
    for (auto& layout : ReferenceLayout::all()) {
        // Left out because its target layer 0 would read as unpaired when it goes through a view.
        // The raised variant below takes its place.
        if (layout->name() != "layer transition") {
            layouts.push_back(std::move(layout));
        }
    }
    layouts.push_back(raisedLayerTransition());
    layouts.push_back(ReferenceLayout::ovalsJoinedByCrossovers(3, 10));
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout->name());
        // Each layout is built twice: here through views and the catalogue, and below with the
        // models put straight into the plan.
        ATrackplan viaViews;
        viaViews.setTrackplanElementCatalogue(&catalogue);
        LayoutViews views(*layout, viaViews);
        ATrackplan direct;
        OwnedBlockViews directBlocks;
        // Needs no catalogue, because the layout brings finished models.
        layout->fill(direct);
        capturedOutput([&] {
            EXPECT_EQ(direct.save(), 0);
            EXPECT_EQ(views.build(), 0);
        });
        // Comes after save(), since the block views are made from the blocks that saving has
        // formed.
        directBlocks.build(direct);
        EXPECT_EQ(viaViews.getNumberOfSegments(), direct.getNumberOfSegments());
        EXPECT_EQ(views.blockViews.shape(), directBlocks.shape());
        // Without this, two builds that both produced no blocks would pass as equal.
        EXPECT_FALSE(views.blockViews.made.empty());
        // Compares the full text, element IDs and positions included. Both plans write the same
        // file name, but each call dumps and reads before it returns, so the two do not mix.
        EXPECT_EQ(tracksOf(viaViews, folder), tracksOf(direct, folder));
    }
}

TEST_F(ATrackplanTest, BlockViewsAreMadePerBlockOfEverySegmentAndGoWithClear)
{
    std::unique_ptr<ReferenceLayout> layout = ovalsOfThreeAndTwoBlocks();
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    LayoutViews views(*layout, plan);
    capturedOutput([&] { ASSERT_EQ(views.build(), 0); });
    ASSERT_EQ(plan.getNumberOfSegments(), 2);

    const OwnedBlockViews& made = views.blockViews;
    // Three blocks in the left oval and two in the right one. Each must be made, queued for
    // sending and registered as an object exactly once.
    ASSERT_EQ(made.made.size(), 5u);
    EXPECT_EQ(made.toSend.size(), 5u);
    EXPECT_EQ(made.objects.size(), 5);
    // Segments count from 1, so index 0 stays unused. The ASSERT in the loop keeps other numbers
    // out of the array.
    int perSegment[3] = {0, 0, 0};
    for (BlockView* view : made.made) {
        // Integer division takes the segment out of the ID: 4000001 / 2000000 is 2.
        const int segment = view->getID() / 2000000;
        ASSERT_TRUE(segment == 1 || segment == 2) << view->getID();
        ++perSegment[segment];
        EXPECT_EQ(view->viewObjectModel()->getSegmentId(), segment);
        // Looks the view up by ID and type and expects the very same object, not an equal one.
        EXPECT_EQ(views.blockViews.objects.findObject(view->getID(), OBJECT_TYPE_BLOCK), view);
        EXPECT_NE(std::find(made.toSend.begin(), made.toSend.end(), view), made.toSend.end());
    }
    EXPECT_EQ(perSegment[1], 3);
    EXPECT_EQ(perSegment[2], 2);

    // The order matters: first the block views go, then the element views let go of their models,
    // and only then does the plan drop those models.
    views.blockViews.drop();
    views.unbind();
    plan.clear();
    EXPECT_EQ(plan.getNumberOfSegments(), 0);
}

TEST_F(ATrackplanTest, RebuildingFromTheViewsAHundredTimesKeepsThePlanAndFreesTheOldOne)
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::ovalsJoinedByCrossovers(2, 10);
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    LayoutViews views(*layout, plan);
    capturedOutput([&] { ASSERT_EQ(views.build(), 0); });
    // A copy taken before the loop, because shape() describes the block views of the latest build.
    const std::map<int, std::set<int>> first = views.blockViews.shape();
    for (int i = 0; i < 100; ++i) {
        capturedOutput([&] { ASSERT_EQ(views.build(), 0); });
    }
    // Segment and block numbers must not drift, for example by counting on from the build before.
    // That the old plans are freed is not compared here; it would show only under a memory
    // checker.
    EXPECT_EQ(views.blockViews.shape(), first);
}

TEST_F(ATrackplanTest, TrackElementsBecomeGroupsByTheirSubtype)
{
    ATrackplan plan;
    // Without a catalogue nothing can be built.
    std::unique_ptr<ElementView> early = elementView(1, TRACKPLAN_ELEMENT_TYPE_STRAIGHT);
    // The view stays without a model, so the same plan can go on once it has a catalogue.
    std::string log = capturedOutput([&] { plan.add(early.get()); });
    EXPECT_TRUE(contains(log, "-------- _trackplanElementCatalogue NOT FOUND -------------")) << log;
    EXPECT_FALSE(early->hasViewObjectModel());
    plan.setTrackplanElementCatalogue(&catalogue);

    // A catalogue entry for a crossover is never consulted.
    catalogue.readFromDataset(testrows::row({testrows::integer("type", 20), testrows::integer("x1", 0),
                                             testrows::integer("y1", -120), testrows::integer("z1", 0),
                                             testrows::integer("x2", 0), testrows::integer("y2", 120),
                                             testrows::integer("z2", 0), testrows::integer("state", 0)})
                                  .get());
    struct Case {
        int subtype;
        int layer;
        // Stored in the view's itemID, which a level transition reads as the layer it leads to.
        int nextLayer;
        // 0 means that the view must end up without a model.
        size_t elements;
        const char* logged;
        // The z of the end of the group's first line; 99 to skip.
        long lineEndZ;
    };
    // A level transition's line climbs by nextLayer - layer: from 2 to 5 gives 3, from 7 to 5
    // gives -2. Target layer 0 means not yet paired and makes no element. From 2 to INT_MIN would
    // be -2147483650, which does not fit into an int, so it is refused.
    const Case cases[] = {
        {TRACKPLAN_ELEMENT_TYPE_SCISSOR, 0, 0, 4, "", 99},
        {TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT, 0, 0, 4, "", 99},
        {TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT, 0, 0, 4, "", 99},
        {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, 0, 0, 1, "", 0},
        {TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION, 2, 5, 1, "mylayer 2 nextlayer 5 diff 3", 3},
        {TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION, 7, 5, 1, "mylayer 7 nextlayer 5 diff -2", -2},
        {TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION, 3, 0, 0, "", 99},
        {TRACKPLAN_ELEMENT_TYPE_BRIDGE_STRAIGHT, 0, 0, 0,
         "----------- GeoModeView for id 18 and subtype 15 NOT FOUND -----------", 99},
        {TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION, 2, INT_MIN, 0, "layer difference beyond range", 99},
    };
    // The first row gets ID 11 and the bridge in the eighth row gets 18, the number its expected
    // message contains. A row inserted before it shifts that ID.
    int id = 10;
    std::vector<std::unique_ptr<ElementView>> views;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The views are kept to the end of the test, because they stay bound to models in the plan
        // until they are cleared.
        views.push_back(elementView(++id, c.subtype));
        ElementView* view = views.back().get();
        view->setParValue("layer", c.layer);
        view->setParValue("itemID", c.nextLayer);
        // Sets the groups three columns apart, 33, 36, 39 and so on, so that groups of several
        // cells do not claim each other's.
        view->setParValue("x1", 3 * id);
        log = capturedOutput([&] { plan.add(view); });
        EXPECT_TRUE(contains(log, c.logged)) << log;
        if (c.elements == 0) {
            EXPECT_FALSE(view->hasViewObjectModel());
            continue;
        }
        ASSERT_TRUE(view->hasViewObjectModel());
        const trackplan::ElementGroup::element_list_t elements = view->viewObjectModel()->getElementList();
        EXPECT_EQ(elements.size(), c.elements);
        EXPECT_EQ(elements.front()->getId(), id);
        // The plan must find the element under the position the element itself reports.
        EXPECT_EQ(plan.getElement(elements.front()->position()), elements.front());
        if (c.lineEndZ != 99) {
            // For a level transition this is the layer difference. The left turnout stays flat and
            // ends at 0.
            EXPECT_EQ(elements.front()->geoModel()->connectionLines().front()->end.position.z()->value(), c.lineEndZ);
        }
    }

    // A layer transition the catalogue knows is an element like any other.
    catalogue.readFromDataset(testrows::row({testrows::integer("type", 10), testrows::integer("x1", 0),
                                             testrows::integer("y1", -120), testrows::integer("z1", 0),
                                             testrows::integer("x2", 0), testrows::integer("y2", 120),
                                             testrows::integer("z2", 0), testrows::integer("state", 0)})
                                  .get());
    std::unique_ptr<ElementView> known = elementView(40, TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION);
    // The layer is unset and counts as 0, so without the catalogue row this would be a computed
    // transition with a difference of 4.
    known->setParValue("itemID", 4);
    known->setParValue("x1", 200);
    log = capturedOutput([&] { plan.add(known.get()); });
    // The "mylayer" line belongs to the computed geometry, so its absence shows that the row was
    // used.
    EXPECT_FALSE(contains(log, "mylayer")) << log;
    ASSERT_TRUE(known->hasViewObjectModel());
    // Compares addresses: the element uses the catalogue's own geometry and no copy, so the
    // catalogue has to outlive it.
    EXPECT_EQ(known->viewObjectModel()->getElementList().front()->geoModel(), catalogue.get(10)->viewObjectModel());

    // Added again, the group is only refreshed.
    trackplan::ElementGroup* group = known->viewObjectModel();
    log = capturedOutput([&] { plan.add(known.get()); });
    EXPECT_TRUE(contains(log, "update nur??")) << log;
    EXPECT_FALSE(contains(log, "error adding element")) << log;
    // A second add() must keep the group, because a new one would leave other holders with the old
    // pointer.
    EXPECT_EQ(known->viewObjectModel(), group);
    // The cast picks the overload for track elements. A null view must be accepted without a
    // crash.
    plan.add(static_cast<ElementView*>(nullptr));

    // Unbinds the views before clear() drops the models they point to. Views that never got a
    // model pass through the same call.
    for (const auto& view : views) {
        view->clearViewObjectModel();
    }
    known->clearViewObjectModel();
    plan.clear();
    EXPECT_EQ(plan.getElement(TrackplanPosition(200, 0, 0)), nullptr);
}

TEST_F(ATrackplanTest, AGroupMovedTwiceIsFoundWhereItIsAndRemovedFromThere)
{
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    std::vector<std::unique_ptr<ElementView>> views;
    // Three straights side by side with IDs 11, 12 and 13. The first one moves, and the others
    // must stay where they are.
    for (int x : {1, 2, 3}) {
        views.push_back(elementView(10 + x, TRACKPLAN_ELEMENT_TYPE_STRAIGHT));
        views.back()->setParValue("x1", x);
        capturedOutput([&] { plan.add(views.back().get()); });
    }
    ElementView* moved = views.front().get();
    // Remembered to show that a move keeps the same element and merely files it under another
    // cell.
    trackplan::Element* element = moved->viewObjectModel()->getElementList().front();

    long from = 1;
    // Two moves, 1 to 4 and 4 to 9. The second one shows that the plan clears the cell the element
    // stands in now, not the one it was first added to.
    for (long to : {4L, 9L}) {
        SCOPED_TRACE(to);
        // Changing the parameter alone moves nothing in the plan. The add() that follows carries
        // the new position over.
        moved->setParValue("x1", to);
        const std::string log = capturedOutput([&] { plan.add(moved); });
        EXPECT_FALSE(contains(log, "error adding element")) << log;
        EXPECT_EQ(element, plan.getElement(TrackplanPosition(to, 0, 0)));
        EXPECT_EQ(nullptr, plan.getElement(TrackplanPosition(from, 0, 0)));
        from = to;
    }

    // Takes the element out of its present cell 9, although it was added at cell 1.
    EXPECT_TRUE(plan.remove(element));
    EXPECT_EQ(nullptr, plan.getElement(TrackplanPosition(9, 0, 0)));
    for (long x : {2L, 3L}) {
        // views[x - 1] is the straight that was created at column x.
        EXPECT_EQ(views[x - 1]->viewObjectModel()->getElementList().front(), plan.getElement(TrackplanPosition(x, 0, 0)));
    }
    // The cell it left takes another element.
    std::unique_ptr<ElementView> newcomer = elementView(20, TRACKPLAN_ELEMENT_TYPE_STRAIGHT);
    newcomer->setParValue("x1", 1);
    // An entry left behind in cell 1 would make this add() fail and log the error.
    const std::string log = capturedOutput([&] { plan.add(newcomer.get()); });
    EXPECT_FALSE(contains(log, "error adding element")) << log;

    newcomer->clearViewObjectModel();
    for (const auto& view : views) {
        view->clearViewObjectModel();
    }
    plan.clear();
}

TEST_F(ATrackplanTest, MicroElementsAreMadeForTheFactorysTypesWithTheSymbolsLeadingNumber)
{
    ATrackplan plan;
    struct Case {
        int subtype;
        const char* symbol;
        bool made;
        // The number expected from the symbol, or -1 where the model is not an accessory.
        int accessoryType;
    };
    // The leading digits of the symbol count: "12abc" gives 12, and "abc" without any gives 0. The
    // last four subtypes get no model.
    const Case cases[] = {
        {trackplan::MICRO_ELEMENT_ACCESSORY, "12abc", true, 12},
        {trackplan::MICRO_ELEMENT_ACCESSORY, "abc", true, 0},
        {trackplan::MICRO_ELEMENT_ISOLATOR, "", true, -1},
        {trackplan::MICRO_ELEMENT_SENSOR, "1", true, -1},
        {trackplan::MICRO_ELEMENT_SIGN3, "20", true, -1},
        {trackplan::MICRO_ELEMENT_SENSOR_CONTACT, "", false, -1},
        {trackplan::MICRO_ELEMENT_SENSOR_REED, "", false, -1},
        {trackplan::MICRO_ELEMENT_SIGN_STOP, "", false, -1},
        {trackplan::MICRO_ELEMENT_SIGN7, "", false, -1},
    };
    std::vector<std::unique_ptr<MicroElementView>> views;
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        views.push_back(microElementView(++id, c.subtype, c.symbol));
        MicroElementView* view = views.back().get();
        capturedOutput([&] { plan.add(view); });
        // Fatal on purpose: the lines below use the model without a further check.
        ASSERT_EQ(view->hasViewObjectModel(), c.made);
        if (!c.made) {
            continue;
        }
        EXPECT_EQ(view->viewObjectModel()->getId(), id);
        EXPECT_EQ(plan.microelements.count(view->viewObjectModel()), 1u);
        if (c.accessoryType >= 0) {
            // Shows that an accessory was really made and not just some micro element. The null
            // check must precede getType().
            auto* accessory = dynamic_cast<trackplan::Accessory*>(view->viewObjectModel());
            ASSERT_NE(accessory, nullptr);
            EXPECT_EQ(static_cast<int>(accessory->getType()), c.accessoryType);
        }
    }
    // Added again, the micro element is only moved.
    MicroElementView* isolator = views[2].get();
    trackplan::MicroElement* made = isolator->viewObjectModel();
    isolator->setParValue("x1", 4);
    plan.add(isolator);
    EXPECT_EQ(isolator->viewObjectModel(), made);
    EXPECT_EQ(made->position(), TrackplanPosition(4, 0, 0));
    // Five rows make a model, and the repeated add() must not file a sixth.
    EXPECT_EQ(plan.microelements.size(), 5u);

    for (const auto& view : views) {
        view->clearViewObjectModel();
    }
    plan.clear();
    EXPECT_TRUE(plan.microelements.empty());
}

TEST_F(ATrackplanTest, PowerSupplyViewGetsItsModelOutsideThePlan)
{
    ATrackplan plan;
    PowerSupplyView view;
    view.setParValue("putOnBlock", 1);
    plan.add(&view);
    // The cast chooses the overload for power supplies. A null view must be accepted here too.
    plan.add(static_cast<PowerSupplyView*>(nullptr));
    ASSERT_TRUE(view.hasViewObjectModel());
    // The plan does not file this model, so the test takes ownership. It is destroyed before the
    // view, which is why the view is unbound right away.
    std::unique_ptr<trackplan::PowerSupply> model(view.viewObjectModel());
    view.clearViewObjectModel();
    EXPECT_EQ(model->getPutOnBlock(), 1);
    // With its values handed to the model, the view has no change left to deploy.
    EXPECT_FALSE(view.undeployed());
    EXPECT_TRUE(plan.microelements.empty());
}

TEST_F(ATrackplanTest, BumperMeasuresBecomeTwoRequestsAndBadEndsAreRefused)
{
    ATrackplan plan;
    RecordingTrackplanManager manager;
    std::unique_ptr<ElementView> bumper = elementView(5, TRACKPLAN_ELEMENT_TYPE_BUMPER);
    // A bumper stands for two linked micro elements, 31 and 32, so a measure that touches it
    // becomes one request for each.
    bumper->setParValue("connSigME", 31);
    bumper->setParValue("connDelimME", 32);
    std::unique_ptr<ElementView> unlinked = elementView(6, TRACKPLAN_ELEMENT_TYPE_BUMPER);
    // Only one of the two links is set. The other reads as 0, which appears as "d:0" in the
    // message of the refused case.
    unlinked->setParValue("connSigME", 31);
    std::unique_ptr<MicroElementView> isolator = microElementView(40, trackplan::MICRO_ELEMENT_ISOLATOR);
    std::unique_ptr<MicroElementView> sensor = microElementView(42, trackplan::MICRO_ELEMENT_SENSOR);
    std::unique_ptr<MicroElementView> signal = microElementView(41, trackplan::MICRO_ELEMENT_SIGNAL);
    PlainView turnout(OBJECT_TYPE_TURNOUT);

    struct Case {
        ITrackplanObject* start;
        ITrackplanObject* end;
        trackplan::rv_add_ldp_t result;
        const char* requested;
        const char* logged;
    };
    // The requests keep the direction: isolator 40 to the bumper gives 40-31 and 40-32, the
    // reverse gives 31-40 and 32-40. The refusals also fix the order of the checks. Two bumpers
    // give the bumper-to-bumper error even though one lacks a link. The last pair has permitted
    // kinds of ends, but its views were never added to a plan and have no models.
    const Case cases[] = {
        {isolator.get(), bumper.get(), trackplan::RV_ADD_LDP_SUCCESS_BUMPER, "40-31 40-32", ""},
        {bumper.get(), isolator.get(), trackplan::RV_ADD_LDP_SUCCESS_BUMPER, "31-40 32-40", ""},
        {bumper.get(), sensor.get(), trackplan::RV_ADD_LDP_SUCCESS_BUMPER, "31-42 32-42", ""},
        {signal.get(), bumper.get(), trackplan::RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER, "",
         "5: Prellbock: Start-/Endpunkt kein Begrenzer"},
        {bumper.get(), &turnout, trackplan::RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER, "", "5: Prellbock"},
        {&turnout, isolator.get(), trackplan::RV_ADD_LDP_ERROR_START_END_NOT_VALID, "",
         "3: Start-/Endpunkt ist kein zur Bemaßung vorgesehenes Element. Eventuell zuerst Gleisplan speichern."},
        {bumper.get(), unlinked.get(), trackplan::RV_ADD_LDP_ERROR_START_END_BUMPER, "",
         "4: Prellbock als Start- und Endpunkt ungültig."},
        {unlinked.get(), isolator.get(), trackplan::RV_ADD_LDP_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT, "",
         "6: Interner Fehler: Mit Prellbock verknüpfte Elemente nicht vorhanden, s:31 d:0"},
        {nullptr, isolator.get(), trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END, "",
         "2: Interner Fehler: start-/endObj ist nullptr"},
        {isolator.get(), signal.get(), trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END_MEV_ME, "",
         "7: Interner Fehler: Start-/End-MeV oder -Me nicht vorhanden"},
    };
    trackplan::LineDistanceProperties measured;
    // An arbitrary length that both requests of a bumper measure must carry unchanged.
    measured.manualLength = physics::Length(640, physics::LENGTH_UNIT_MILLIMETER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The manager collects requests across calls, so it is emptied to leave just those of the
        // current case.
        manager.requested.clear();
        const std::string log = capturedOutput(
            [&] { EXPECT_EQ(plan.addLineDistanceProperties(c.start, c.end, measured, &manager), c.result); });
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_EQ(requestedPairs(manager), c.requested);
        for (const trackplan::LineDistanceProperties& request : manager.requested) {
            EXPECT_DOUBLE_EQ(request.manualLength.get(physics::LENGTH_UNIT_MILLIMETER), 640);
        }
    }
}

TEST_F(ATrackplanTest, MeasuresBetweenDelimitersAreFiledMarkedWhenManualAndRemovedWithTheirObject)
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::oval();
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    LayoutViews views(*layout, plan);
    // The measures need delimiters with models in a segment, so the layout is built first.
    capturedOutput([&] { ASSERT_EQ(views.build(), 0); });
    // The oval's two isolators, which delimit its blocks.
    MicroElementView* first = views.microElements[0].get();
    MicroElementView* second = views.microElements[1].get();
    RecordingTrackplanManager manager;

    struct Step {
        double manualMillimetres;
        const char* logged;
    };
    // A manual length of 0 counts as not entered, so the segment is marked "nein". With 700 mm it
    // becomes "ja".
    const Step steps[] = {{0, "Segment 1, ManualLength vorhanden: nein"},
                          {700, "Segment 1, ManualLength vorhanden: ja"}};
    for (const Step& step : steps) {
        trackplan::LineDistanceProperties measured;
        measured.manualLength = physics::Length(step.manualMillimetres, physics::LENGTH_UNIT_MILLIMETER);
        capturedOutput([&] {
            // The same pair is filed in both steps, and the second time must succeed as well.
            EXPECT_EQ(plan.addLineDistanceProperties(first, second, measured, &manager), trackplan::RV_ADD_LDP_SUCCESS);
        });
        const std::string log = capturedOutput([&] { plan.checkExistenceOfManualLineLengthAndSet(); });
        EXPECT_TRUE(contains(log, step.logged)) << log;
        EXPECT_TRUE(contains(log, "<<") && contains(log, ">>")) << log;
    }
    // Measures between two delimiters are filed in the plan itself. Requests to the manager arise
    // for bumpers.
    EXPECT_TRUE(manager.requested.empty());

    // Unbound or foreign objects remove nothing.
    PlainView turnout(OBJECT_TYPE_TURNOUT);
    ElementView unbound;
    for (ITrackplanObject* object :
         {static_cast<ITrackplanObject*>(nullptr), static_cast<ITrackplanObject*>(&unbound)}) {
        // Null and an element without a model end with the same message, and the stored measures
        // stay.
        const std::string log = capturedOutput([&] { plan.removeAllLDPsForObject(object, &manager); });
        EXPECT_TRUE(contains(log, "nullptr oder viewObjectModel nicht vorhanden")) << log;
    }
    // A turnout is not an object that measures belong to, so it is passed over without even a log
    // line.
    EXPECT_EQ(capturedOutput([&] { plan.removeAllLDPsForObject(&turnout, &manager); }), "");
    EXPECT_TRUE(plan.hasAnyBlockLineDistPropsStored());
    capturedOutput([&] {
        for (const auto& element : views.elements) {
            // Goes through all track elements of the oval, so the test need not know which of them
            // the measure runs over.
            plan.removeAllLDPsForObject(element.get(), &manager);
        }
    });
    EXPECT_FALSE(plan.hasAnyBlockLineDistPropsStored());

    capturedOutput([&] {
        EXPECT_EQ(plan.addLineDistanceProperties(first, second, trackplan::LineDistanceProperties(), &manager),
                  trackplan::RV_ADD_LDP_SUCCESS);
        // Files the measure anew and removes it through its end point alone, the counterpart to
        // removing it through the track elements above.
        plan.removeAllLDPsForObject(second, &manager);
    });
    EXPECT_FALSE(plan.hasAnyBlockLineDistPropsStored());
}
