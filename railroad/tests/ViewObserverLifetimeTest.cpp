/*
 * Checks that a view which has let go of its model no longer stands in that model's observer list
 * and is not called by it. The template kind() packs three steps for one view and model type,
 * namely make the model, bind the view and raise an event, into a function that takes only a
 * Parting. That erases the types, so unlike views fit into one table. The test then runs its table
 * against the three partings, and bindAndInit supplies the set-then-init order the bindings share.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hardware/common/ACCalibration.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::hardware::ACCalibration;
using norvane::testsupport::capturedOutput;

namespace {

// How a bound view lets go of a model that lives on.
enum class Parting { DELETED, CLEARED_THEN_DELETED, REPLACED };

std::string nameOf(Parting parting)
{
    switch (parting) {
    case Parting::DELETED:
        return "deleted";
    case Parting::CLEARED_THEN_DELETED:
        return "cleared then deleted";
    case Parting::REPLACED:
        return "replaced";
    }
    // Reached only by a value outside the three enumerators. It gives such a path a defined result
    // without a default label in the switch.
    return "";
}

// Binds a view of one kind to its model as the plan manager does, parts them
// in the given way, and has the first model raise an event afterwards: a view
// still registered would be called after it was freed (the sanitizer reports
// it) or after it let the model go.
template <class View, class Model>
std::function<void(Parting)> kind(std::function<Model*()> make, std::function<void(View&, Model&)> bind,
                                  std::function<void(Model&)> raise)
{
    // Captures by copy, because the returned function is kept in the test's table and runs long
    // after the parameters make, bind and raise are gone.
    return [=](Parting parting) {
        // Both models are declared before the view, so they are destroyed after it. In the
        // REPLACED case the view is still bound to next when the scope ends and needs that model
        // alive.
        std::unique_ptr<Model> model(make());
        std::unique_ptr<Model> next(make());
        std::unique_ptr<View> view(new View());
        capturedOutput([&] { bind(*view, *model); });
        // One entry is required before the parting, otherwise the empty list checked later would
        // prove nothing. The sensor must also come to exactly one, although its bind step
        // registers the view itself.
        ASSERT_EQ(1u, model->getObserver()->size());

        // Through the holder, as the plan manager reaches every view kind.
        ViewObject<Model>* holder = view.get();
        switch (parting) {
        case Parting::DELETED:
            // No clear call comes first here, so the view's destructor alone has to take it off
            // the list.
            view.reset();
            break;
        case Parting::CLEARED_THEN_DELETED:
            EXPECT_EQ(0, holder->clearViewObjectModel());
            EXPECT_TRUE(model->getObserver()->empty());
            // The destructor now runs on a view that has no model left.
            view.reset();
            break;
        case Parting::REPLACED:
            EXPECT_EQ(0, holder->clearViewObjectModel());
            capturedOutput([&] { bind(*view, *next); });
            EXPECT_EQ(1u, next->getObserver()->size());
            break;
        }
        // Counts most for REPLACED: the view is still alive and watches next, yet the first model
        // must have dropped it.
        EXPECT_TRUE(model->getObserver()->empty());
        capturedOutput([&] { raise(*model); });
    };
}

template <class View, class Model>
void bindAndInit(View& view, Model& model)
{
    // The assertion leaves only this helper, which keeps initViewObjectModel from running on a
    // view whose model was refused. The size check in kind() then stops the run.
    ASSERT_EQ(0, view.setViewObjectModel(&model));
    view.initViewObjectModel();
}

} // namespace

TEST(ViewObserverLifetimeTest, AViewThatLetsGoOfItsModelIsNotCalledByItAgain)
{
    using namespace norvane::railroadcontrol::trackplan;
    // Each entry ends with the setter that serves as its event, such as setType(2) for the
    // turnout. A new view kind needs a model factory, a bind step and a setter of this sort.
    const std::vector<std::pair<std::string, std::function<void(Parting)>>> kinds = {
        {"turnout", kind<TurnoutView, Turnout>([] { return new Turnout(); }, bindAndInit<TurnoutView, Turnout>,
                                               [](Turnout& t) { t.setType(2); })},
        {"signal", kind<SignalView, Signal>([] { return new Signal(SIGNAL_TYPE_SIGNAL_51); },
                                            bindAndInit<SignalView, Signal>, [](Signal& s) { s.setVoltage(12); })},
        {"accessory",
         kind<AccessoryView, Accessory>([] { return new Accessory(ACCESSORY_TYPE_MOTOR); },
                                        bindAndInit<AccessoryView, Accessory>, [](Accessory& a) { a.setActive(true); })},
        // The plan manager registers the sensor view as well.
        {"sensor", kind<SensorSwitchView, SensorSwitch>(
                       [] { return new SensorSwitch(SENSOR_TYPE_SWITCH); },
                       [](SensorSwitchView& view, SensorSwitch& sensor) {
                           bindAndInit(view, sensor);
                           sensor.registerObserver(&view);
                       },
                       [](SensorSwitch& s) { s.setPressed(1); })},
        {"block", kind<BlockView, Block>([] { return new Block(); }, bindAndInit<BlockView, Block>,
                                         [](Block& b) { b.setBlockState(BLOCK_STATE_OCCUPIED); })},
        {"power supply", kind<PowerSupplyView, PowerSupply>(
                             [] { return new PowerSupply(); }, bindAndInit<PowerSupplyView, PowerSupply>,
                             [](PowerSupply& p) { p.setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH); })},
        {"calibration", kind<CalibrationView, ACCalibration>([] { return new ACCalibration(); },
                                                             bindAndInit<CalibrationView, ACCalibration>,
                                                             [](ACCalibration& c) { c.setValue(2, 7); })},
    };
    for (const auto& viewKind : kinds) {
        for (Parting parting : {Parting::DELETED, Parting::CLEARED_THEN_DELETED, Parting::REPLACED}) {
            // Names the pair in failure messages, for example "signal, replaced". The 7 kinds and
            // 3 partings give 21 runs, and an assertion that ends one run leaves the others going.
            SCOPED_TRACE(viewKind.first + ", " + nameOf(parting));
            viewKind.second(parting);
        }
    }
}
