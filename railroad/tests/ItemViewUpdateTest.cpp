/*
 * Renders a turnout, a signal and an accessory as update forms after everything has been deployed.
 * Each must come out as its header and the setup of its name, with no values. The cases run
 * through one loop, which makes the view, deploys it, renders it and compares the result with JSON
 * put together from the case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/tests/ViewForms.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_UPDATE;

namespace {

TEST(ItemViewUpdateTest, UpdateWithNothingUndeployedWritesHeaderAndName)
{
    struct Case {
        // A factory, so that each case gets a fresh view, owned by the loop.
        std::function<RailroadObject*()> make;
        int id;
        const char* header;
    };
    const Case cases[] = {
        {[] { return new TurnoutView(); }, 21, R"("id": 21, "target": "items", "type": "turnout", "active": 0)"},
        {[] { return new SignalView(); }, 33, R"("id": 33, "target": "items", "type": "signal", "active": 1)"},
        {[] { return new AccessoryView(); }, 44, R"("id": 44, "target": "items", "type": "accessory", "active": 0)"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RailroadObject> view(c.make());
        view->setPar("id", c.id);
        // Setting the id is itself a change, so it is deployed before the form is rendered.
        view->deployChange();
        Json::Value form;
        // Whatever rendering prints is swallowed here and plays no part in the result.
        norvane::testsupport::capturedOutput([&] { form = formOf(*view, VIEW_TYPE_UPDATE); });
        SCOPED_TRACE(c.header);
        expectForm(form, std::string("{") + c.header + R"(, "parameter": {
                             "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1}}}})");
    }
}

} // namespace
