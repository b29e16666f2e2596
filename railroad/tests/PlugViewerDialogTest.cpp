/*
 * Renders plugs through PlugViewer::viewToJson() and compares the whole JSON with a written-out
 * text. A case shapes a plug, lets its prepare function change the plug or the settings after
 * addPlug() has settled it, renders the requested view and passes the result to expectJson().
 * Track elements stored by SetUp() supply the item lists. Settings is a singleton shared by the
 * cases, so the show-plugs setting is put back after every render. A second test makes sure that
 * rendering does not alter the form a plug takes between the managers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "railroad/tests/PlugViewerFixture.h"
#include "trackplan/microelements/MicroElementType.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;

namespace {

// Adds track elements of two kinds to the store, so that an item list has something to offer and
// something to leave out.
class PlugViewerDialogTest : public PlugViewerFixture {
protected:
    void SetUp() override
    {
        // This override hides the base version, so without the call there would be no websocket
        // server to give to the viewers and the settings would not be reset.
        PlugViewerFixture::SetUp();
        // 41 and 42 have subtype 1 and 43 has subtype 3. The turnout plug 87 of kind "1" is
        // expected to offer [41, 42], which shows that 43 is filtered out. The ids here must match
        // those lists.
        addTrackElement(41, 1);
        addTrackElement(42, 1);
        addTrackElement(43, 3);
    }
};

struct DialogCase {
    const char* what;
    PlugShape plug;
    // The full view carries "active" and the name. The update view of case 88 has neither, because
    // nothing on that plug is undeployed.
    parameter::view_type_t view;
    // Runs after addPlug(), which would otherwise accept and deploy the change with the rest. It
    // must hold something callable, since calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(PlugView*)> prepare;
    // Compared as a whole, so one member too many fails the case just as a missing one does. The
    // number 4 and the text "4" count as different: the slots use text, the plug type a number.
    const char* expected;
};

// Fills prepare for cases that need no change, which lets the loop call it without checking.
void nothing(PlugView*) {}

// The ids differ because all plugs of this test stay in one store. The first three cases are about
// being listed: 80 is inactive and is rendered with show-plugs on, while 81 and 82 are rendered
// with it off. Cases 83, 84 and 87 have their notification on, and their JSON carries the
// selectors for plug type and item that the other cases lack.
TEST_F(PlugViewerDialogTest, DialogOfEachCase)
{
    // In 85 the occupancy 54 splits into slot13 "4" and slot24 "5"; in 88 a plain 4 leaves slot24
    // at "0". In 86 pressed is a bit mask: 5 is 1 + 4, so slots 1 and 3 are "1" and slot 2 is "0".
    // In 84 the kind "1" falls back to "0", and accessory parameters such as brightness and pwm
    // come with a null setup type; 87, a turnout from the start, has no such members.
    const std::vector<DialogCase> cases = {
        {"show-plugs lists an inactive plug",
         {80, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", false, 0, false},
         VIEW_TYPE_FULL,
         [](PlugView*) { Settings::getInstance()->setShowPlugs(1); },
         R"({"active": 0, "id": 80, "notification": false, "parameter": {"ac": {"setup": {"group": 1, "index": 50,
          "live": true, "type": "select"}, "values": {"0": "Nein", "1": "Ja"}}, "invert": {"setup": {"group": 1,
          "index": 10, "live": true, "type": "select"}, "values": {"0": "Nein", "1": "Ja"}},
          "name": {"setup": {"group": 0, "live": true, "type": "text"}, "value": ""},
          "pulseDuration": {"max": 10000, "min": 20, "setup": {"group": 1, "index": 30, "live": true,
          "type": "slider"}, "step": 20, "value": 500}, "type": {"value": 9}}, "target": "items", "type": "plug"})"},
        {"a multiplexer is always listed",
         {81, PLUG_TYPE_MUX, ITEM_SUBTYPE_MUX_TEV},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 81, "parameter": {"name": {"setup": {"group": 0, "live": true, "type": "text"},
          "value": ""}, "state": {"value": 0}, "type": {"value": 24}}, "target": "items", "type": "plug"})"},
        {"a connector is always listed",
         {82, PLUG_TYPE_CON, ITEM_SUBTYPE_CON_PAV},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 82, "parameter": {"name": {"setup": {"group": 0, "live": true, "type": "text"},
          "value": ""}, "state": {"value": 0}, "terminalBlock": {"setup": {"group": 0, "index": 5, "live": true,
          "type": "select"}, "value": 0, "values": {"0": "-", "1": "1", "2": "2", "3": "3", "4": "4"}},
          "type": {"value": 26}}, "target": "items", "type": "plug"})"},
        {"an open digital-bus dialog",
         {83, PLUG_TYPE_DIGITALBUS, ITEM_SUBTYPE_BRIDGE_DEV, "0", true},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 83, "notification": false, "parameter": {"connectedItem": {"setup": {"group": 2,
          "index": 4, "live": true, "type": "plan"}, "value": 0, "values": {}}, "name": {"setup": {"group": 0,
          "live": true, "type": "text"}, "value": ""}, "putOnBlock": {"setup": {"type": null}},
          "sensorSlot": {"setup": {"type": null}}, "subSubtype": {"setup": {"type": null}},
          "subtype": {"setup": {"group": 0, "index": 1, "live": true, "type": null}, "value": 14,
          "values": {"0": "Nicht definiert", "14": "Digitalbus", "5": "Gleisanschluss", "7": "Zubehör"}},
          "terminalLoop": {"setup": {"type": null}}, "type": {"value": 14}}, "target": "items", "type": "plug"})"},
        {"a new plug type resets kind, item and slot after the first lists",
         {84, PLUG_TYPE_ACCESSORY, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, false,
          {{"connectedItem", 43}, {"sensorSlot", 2}}},
         VIEW_TYPE_FULL,
         [](PlugView* plug) { plug->getValueP("subtype")->set(static_cast<int>(PLUG_TYPE_TURNOUT)); },
         R"({"active": 1, "id": 84, "notification": true, "parameter": {"ac": {"setup": {"group": 1, "index": 50,
          "live": true, "type": "select"}, "values": {"0": "Nein", "1": "Ja"}},
          "brightness": {"setup": {"type": null}}, "brightnessLower": {"setup": {"type": null}},
          "brightnessUpper": {"setup": {"type": null}}, "connectedItem": {"setup": {"group": 2, "index": 4,
          "live": true, "type": "plan"}, "values": {}}, "current": {"setup": {"type": null}},
          "fadeDownOnce": {"setup": {"type": null}}, "fadeDownPer": {"setup": {"type": null}},
          "fadeUpOnce": {"setup": {"type": null}}, "fadeUpPer": {"setup": {"type": null}},
          "invert": {"setup": {"group": 1, "index": 10, "live": true, "type": "select"}, "values": {"0": "Nein",
          "1": "Ja"}}, "lightType": {"setup": {"type": null}}, "mode": {"setup": {"type": null}},
          "name": {"setup": {"group": 0, "live": true, "type": "text"}, "value": ""},
          "occupied": {"setup": {"type": null}}, "period": {"setup": {"type": null}},
          "pulse": {"setup": {"type": null}}, "pulseDuration": {"max": 10000, "min": 20, "setup": {"group": 1,
          "index": 30, "live": true, "type": "slider"}, "step": 20, "value": 500}, "pwm": {"setup": {"type": null}},
          "sensorSlot": {"setup": {"type": null}}, "subSubtype": {"setup": {"group": 0, "index": 2, "live": true,
          "type": "select"}, "value": "0", "values": {"1": "2-Weg Links", "3": "3-Weg"}},
          "subtype": {"setup": {"group": 0, "index": 1, "live": true, "type": "select"}, "value": 9,
          "values": {"0": "Nicht definiert", "10": "Signal", "6": "Kontakt", "7": "Zubehör", "9": "Weiche"}},
          "terminalLoop": {"setup": {"type": null}}, "type": {"value": 9}, "voltage": {"setup": {"type": null}}},
          "target": "items", "type": "plug"})"},
        {"a two-channel power supply shows both occupancy digits",
         {85, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", false, 1, true, {{"occupied", 54}}},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 85, "parameter": {"invert": {"value": 0}, "name": {"setup": {"group": 0,
          "live": true, "type": "text"}, "value": ""}, "putOnBlock": {"value": 0}, "slot13": {"setup": {"group": 1,
          "live": true, "type": "select"}, "value": "4", "values": {"0": "unbelegt", "4": "belegt",
          "5": "Kurzschluss"}}, "slot24": {"setup": {"group": 1, "live": true, "type": "select"}, "value": "5",
          "values": {"0": "unbelegt", "4": "belegt", "5": "Kurzschluss"}}, "startCalibration": {"value": 0},
          "terminalLoop": {"value": 0}, "type": {"value": 5}}, "target": "items", "type": "plug"})"},
        {"a sensor plug shows its pressed slots",
         {86, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_PAV, "2", false, 1, true, {{"pressed", 5}}},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 86, "parameter": {"name": {"setup": {"group": 0, "live": true, "type": "text"},
          "value": ""}, "slotPAV1": {"setup": {"group": 1, "index": 10, "live": true, "type": "select"},
          "value": "1", "values": {"1": "Aktiviert"}}, "slotPAV2": {"setup": {"group": 1, "index": 11, "live": true,
          "type": "select"}, "value": "0", "values": {"1": "Aktiviert"}}, "slotPAV3": {"setup": {"group": 1,
          "index": 12, "live": true, "type": "select"}, "value": "1", "values": {"1": "Aktiviert"}},
          "type": {"value": 6}}, "target": "items", "type": "plug"})"},
        {"a turnout plug without pulse duration takes 500",
         {87, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, false, {{"connectedItem", 41}, {"ac", 1}}},
         VIEW_TYPE_FULL,
         nothing,
         R"({"active": 1, "id": 87, "notification": true, "parameter": {"ac": {"setup": {"group": 1, "index": 50,
          "live": true, "type": "select"}, "value": 1, "values": {"0": "Nein", "1": "Ja"}},
          "connectedItem": {"setup": {"group": 2, "index": 4, "live": true, "type": "plan"}, "values": [41, 42]},
          "invert": {"setup": {"group": 1, "index": 10, "live": true, "type": "select"}, "values": {"0": "Nein",
          "1": "Ja"}}, "name": {"setup": {"group": 0, "live": true, "type": "text"}, "value": ""},
          "pulseDuration": {"max": 10000, "min": 20, "setup": {"group": 1, "index": 30, "live": true,
          "type": "slider"}, "step": 20, "value": 500}, "pulseFrequency": {"max": 500, "min": 2,
          "setup": {"group": 1, "index": 55, "live": true, "type": "slider"}, "step": 1},
          "pulsePercentage": {"max": 100, "min": 0, "setup": {"group": 1, "index": 60, "live": true,
          "type": "slider"}, "step": 5}, "subtype": {"setup": {"group": 0, "index": 1, "live": true,
          "type": "select"}, "value": 9, "values": {"0": "Nicht definiert", "10": "Signal", "6": "Kontakt",
          "7": "Zubehör", "9": "Weiche"}}, "type": {"value": 9}}, "target": "items", "type": "plug"})"},
        {"an update with nothing undeployed: header and type section",
         {88, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", false, 1, true, {{"occupied", 4}}},
         VIEW_TYPE_UPDATE,
         nothing,
         R"({"id": 88, "parameter": {"invert": {"value": 0}, "putOnBlock": {"value": 0},
          "slot13": {"setup": {"group": 1, "live": true, "type": "select"}, "value": "4",
          "values": {"0": "unbelegt", "4": "belegt", "5": "Kurzschluss"}}, "slot24": {"setup": {"group": 1,
          "live": true, "type": "select"}, "value": "0", "values": {"0": "unbelegt", "4": "belegt",
          "5": "Kurzschluss"}}, "startCalibration": {"value": 0}, "terminalLoop": {"value": 0},
          "type": {"value": 5}}, "target": "items", "type": "plug"})"},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlugView* plug = addPlug(c.plug);
        // For case 84 this turns a settled accessory into a turnout, so the viewer meets a plug
        // type that no longer fits the stored kind, item 43 and slot 2.
        c.prepare(plug);
        PlugViewer viewer = viewerOf(plug);
        expectJson(render(viewer, c.view), c.expected);
        // Left on by case 80, the setting would reach the cases after it, and 81 and 82 would no
        // longer show that a multiplexer and a connector are listed without it.
        Settings::getInstance()->setShowPlugs(0);
    }
}

// Rendering is not a pure read: it may reset values that do not fit a new plug type. This test
// takes the ruvoize() output around a render and requires both to be equal, so that such
// adjustments for the dialog stay out of the exchange between the managers.
TEST_F(PlugViewerDialogTest, RenderKeepsTheInterManagerFormAsItWas)
{
    PlugView* plug = addPlug({90, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, false,
                              {{"connectedItem", 41}, {"sensorSlot", 2}}});
    // Set after addPlug() has settled the plug, so the change to a signal is still outstanding
    // when it is rendered. Kind "1", item 41 and slot 2 date from its time as a turnout.
    plug->getValueP("subtype")->set(static_cast<int>(PLUG_TYPE_SIGNAL));
    PlugView* sensor = addPlug({91, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_TAV, "2", true});
    for (PlugView* rendered : {plug, sensor}) {
        Json::Value before;
        // Taken after the type change and before the viewer exists, so only the viewer's work lies
        // between the two snapshots.
        rendered->ruvoize(before, RUVOIZE_UPDATE);
        PlugViewer viewer = viewerOf(rendered);
        render(viewer);
        Json::Value after;
        rendered->ruvoize(after, RUVOIZE_UPDATE);
        // Json::Value compares nested content. The written text is added because it shows at once
        // which member changed.
        EXPECT_EQ(after, before) << Json::FastWriter().write(after);
    }
    // The render did reset the kind from "1" and the item from 41, so the equality in the loop was
    // reached on a plug that really changed. EXPECT_STREQ compares the characters, where EXPECT_EQ
    // would compare pointers.
    EXPECT_STREQ(plug->getValueP("subSubtype")->asChar(), "0");
    EXPECT_EQ(plug->getValueP("connectedItem")->asInt(), 0);
    // The sensor has a sensorSlot parameter after the render, and the comparison above holds with
    // it in place.
    EXPECT_NE(sensor->getPar("sensorSlot"), nullptr);
}

} // namespace
