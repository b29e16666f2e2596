/*
 * Checks which watched objects a sweep visits, in what order, and when an object drops off the
 * list. The fixture watches five layers and sweeps them once, so its tests begin with nothing
 * listed. Each test then gives objects work and compares the visits or the list's counts with what
 * that work should cause. The value a visit returns decides whether the object stays listed for
 * the next sweep. The last test uses a plug, whose changes can also lie in its item sets and
 * channel records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "railroad/manager/plan/SweepList.h"
#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using norvane::testsupport::capturedOutput;

namespace {

// Watched layers and the objects each sweep visits. A visit does what the
// plan manager's does: accepts, takes the actions, passes the changes on.
class SweepListTest : public testing::Test {
protected:
    SweepListTest()
    {
        for (int i = 0; i < 5; ++i) {
            layers.emplace_back(new LayerView());
            layers.back()->setParValue("id", 10 + i);
        }
        for (auto& layer : layers) {
            list.watch(layer.get());
        }
        // Uses up whatever making and watching the layers has listed. Without it, a test that
        // expects an empty first sweep could fail.
        sweep();
    }

    // Ends the watch while the layers still exist. The members go afterwards in reverse order of
    // declaration: busy, list, layers.
    ~SweepListTest() override { list.forgetAll(); }

    std::vector<ITrackplanObject*> sweep()
    {
        std::vector<ITrackplanObject*> visited;
        list.sweep([&](ITrackplanObject* obj) {
            visited.push_back(obj);
            obj->trackplanManagerTask();
            // Runs until no action is left, so one visit is enough for several waiting actions.
            while (obj->hasNotifications()) {
                obj->setNextActionProcessed();
            }
            obj->deployChange();
            // busy stands first so that it is asked exactly once per visit, whatever state the
            // object is in; a test that counts turns relies on this.
            return busy(obj) || obj->requested() || obj->undeployed() || obj->hasNotifications();
        });
        return visited;
    }

    std::vector<std::unique_ptr<LayerView>> layers;
    SweepList list;
    // Work of a visited object that its changes do not show.
    std::function<bool(ITrackplanObject*)> busy = [](ITrackplanObject*) { return false; };
};

} // namespace

TEST_F(SweepListTest, AnIdleObjectIsNeverVisitedAndEachKindOfWorkListsTheObjectUntilItIsDone)
{
    struct Case {
        std::string what;
        std::function<void(LayerView&)> work;
    };
    const std::vector<Case> cases = {
        {"a requested change", [](LayerView& layer) { layer.getValueP("name")->request("Keller"); }},
        {"a change made at once", [](LayerView& layer) { layer.getValueP("name")->set("Dach"); }},
        {"a new parameter's pending value",
         [](LayerView& layer) {
             Json::Value form;
             form["id"] = layer.getID();
             form["parameter"]["height"]["value"] = 3;
             capturedOutput([&] { layer.deruvoize(form); });
         }},
        {"an action", [](LayerView& layer) { layer.putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, 7)); }},
    };
    ASSERT_EQ(list.watched(), layers.size());
    for (const Case& c : cases) {
        EXPECT_TRUE(sweep().empty()) << c.what;
        c.work(*layers[2]);
        // The work itself must list the layer, before a sweep has looked at it.
        EXPECT_EQ(list.listed(), 1u) << c.what;
        EXPECT_EQ(sweep(), std::vector<ITrackplanObject*>{layers[2].get()}) << c.what;
        // The cases share layers[2], so each one has to leave it idle for the next.
        EXPECT_TRUE(sweep().empty()) << c.what;
        EXPECT_FALSE(list.isListed(layers[2].get())) << c.what;
    }
}

TEST_F(SweepListTest, ABusyObjectIsVisitedForAsLongAsItsVisitSaysSo)
{
    int turnsOfWork = 3;
    // The counter goes down only for layer 1, as && stops early for the others. From 3, the visits
    // yield 2 > 0, 1 > 0 and 0 > 0, so the third visit is the last.
    busy = [&](ITrackplanObject* obj) { return obj == layers[1].get() && --turnsOfWork > 0; };
    // Listed by hand without any change, so only busy can keep the layer on the list.
    list.list(layers[1].get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sweep(), std::vector<ITrackplanObject*>{layers[1].get()}) << i;
    }
    EXPECT_TRUE(sweep().empty());
}

TEST_F(SweepListTest, ASweepGoesInTheOrderOfWatchingAndTakesInWhatItsVisitsListOrForget)
{
    // Work is given in the order 4, 3, 0, so a sweep in order of listing would show up as a wrong
    // result.
    layers[4]->getValueP("name")->request("4");
    layers[3]->getValueP("name")->request("3");
    layers[0]->getValueP("name")->request("0");
    // The visit of layer 0 gives layer 1 work and forgets layer 3, the
    // visit of layer 4 forgets layer 4 itself.
    std::vector<ITrackplanObject*> visited;
    list.sweep([&](ITrackplanObject* obj) {
        visited.push_back(obj);
        obj->trackplanManagerTask();
        obj->deployChange();
        if (obj == layers[0].get()) {
            layers[1]->getValueP("name")->set("1");
            list.forget(layers[3].get());
        }
        if (obj == layers[4].get()) {
            list.forget(obj);
        }
        return obj->undeployed();
    });
    // Layer 3 is forgotten before its turn. Layer 1 is listed while the sweep runs, so it comes
    // after layer 4, which was listed from the start, although it was watched earlier.
    EXPECT_EQ(visited, (std::vector<ITrackplanObject*>{layers[0].get(), layers[4].get(), layers[1].get()}));
    EXPECT_EQ(list.listed(), 0u);
    EXPECT_EQ(list.watched(), 3u);
    // Forgotten objects are not watched any more.
    layers[3]->getValueP("name")->set("3 again");
    layers[4]->getValueP("name")->set("4 again");
    EXPECT_TRUE(sweep().empty());
}

TEST(SweepListPlug, APlugIsListedForChangesOfItsItemSetsAndChannelRecordsToo)
{
    trackplan::PlugView plug;
    plug.setParValue("id", 40);
    plug.setParValue("subtype", trackplan::PLUG_TYPE_DIGITALBUS);
    plug.acceptChange();
    plug.deployChange();
    SweepList list;
    list.watch(&plug);
    // The visit always returns false, so a plug still listed afterwards was listed again by
    // accepting or deploying.
    const auto settled = [&] {
        list.sweep([](ITrackplanObject* obj) {
            obj->acceptChange();
            obj->deployChange();
            return false;
        });
        return list.listed() == 0;
    };
    ASSERT_TRUE(settled());

    // Item sets made after the watch began.
    Json::Value form;
    // Starts from the plug's own full form and adds item 101 to both objectIds and objects.
    plug.ruvoize(form, RUVOIZE_FULL);
    form["objectIds"].append(101);
    Json::Value item;
    item["id"] = 101;
    item["digitalAddress"] = 17;
    form["objects"].append(item);
    capturedOutput([&] { plug.deruvoize(form); });
    EXPECT_EQ(list.listed(), 1u) << "new item set";
    ASSERT_TRUE(settled());
    ASSERT_FALSE(plug.requested() || plug.undeployed());

    (*plug.getDigitalItemList())[101]->getValueP("digitalAddress")->set(18);
    EXPECT_EQ(list.listed(), 1u) << "changed item set";
    ASSERT_TRUE(settled());

    plug.getPowerSupplyParameters(1).requestPar("voltage", 12);
    EXPECT_EQ(list.listed(), 1u) << "channel record";
    ASSERT_TRUE(settled());
    // Both locals still exist here; list is destroyed before plug.
    list.forgetAll();
}
