/*
 * Checks how the measure and layer views turn their parameters into the JSON form for the browser
 * and take a browser's change back. Values set with setPar and settled with deployChange are the
 * starting point; a later form of type UPDATE then carries just what changed since. In the other
 * direction unview() only places requests, which the tests read with requested() and the Req
 * getters. Neither view can create a model object.
 */
#include <gtest/gtest.h>

#include <string>

#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/tests/ViewForms.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

void fill(MeasureView& measure)
{
    measure.setPar("startElem", 11);
    measure.setPar("endElem", 12);
    measure.setPar("manLength", 250.5);
    measure.setPar("calcLength", 240.0);
    measure.setPar("estLength", 245.25);
    measure.setPar("vHeight", 0.0);
    measure.setPar("numElems", 7.0);
}

} // namespace

TEST(MeasureViewTest, FormHoldsTheBareValuesUnderTheirWebNames)
{
    MeasureView measure;
    fill(measure);
    // Three parameters change their name on the way out: startElem becomes "start", endElem "end"
    // and manLength "length". The values stand bare, without the {"value": ...} wrapper that a
    // layer's name has.
    expectForm(formOf(measure, VIEW_TYPE_FULL), R"({"parameter": {"start": 11, "end": 12, "length": 250.5,
        "calcLength": 240.0, "estLength": 245.25, "vHeight": 0.0, "numElems": 7.0}})");

    measure.deployChange();
    // With nothing changed since deployChange the update form is JSON null, not an object with an
    // empty "parameter".
    EXPECT_EQ(formOf(measure, VIEW_TYPE_UPDATE), Json::Value());
    measure.setPar("estLength", 260.0);
    expectForm(formOf(measure, VIEW_TYPE_UPDATE), R"({"parameter": {"estLength": 260.0}})");
}

TEST(MeasureViewTest, BrowserLengthChangesOnlyTheManualLength)
{
    MeasureView measure;
    fill(measure);
    measure.deployChange();
    Json::Value change = request(R"({"length": 300})");
    measure.unview(change);
    EXPECT_DOUBLE_EQ(measure.getValueP("manLength")->ReqAsDouble(), 300.0);
    // Asks for requested() rather than comparing values, since a request equal to the current
    // value would otherwise go unnoticed.
    for (const char* other : {"startElem", "endElem", "calcLength", "estLength", "vHeight", "numElems"}) {
        EXPECT_FALSE(measure.getValueP(other)->requested()) << other;
    }

    // Each value is judged by itself: text that is no number, a fraction for an element id and an
    // object are skipped, while "12.5" is text that reads as a number and becomes a request of
    // 12.5.
    Json::Value wrong = request(R"({"start": "x", "end": 2.5, "numElems": {"v": 1}, "calcLength": "12.5"})");
    std::string log = capturedOutput([&] { measure.unview(wrong); });
    EXPECT_FALSE(measure.getValueP("startElem")->requested());
    EXPECT_FALSE(measure.getValueP("endElem")->requested());
    EXPECT_FALSE(measure.getValueP("numElems")->requested());
    EXPECT_DOUBLE_EQ(measure.getValueP("calcLength")->ReqAsDouble(), 12.5);
    EXPECT_TRUE(contains(log, "skipped")) << log;
}

TEST(MeasureViewTest, HasNoModel)
{
    MeasureView measure;
    // -1 is the answer of all three model calls, even on a view that was given no values.
    EXPECT_EQ(measure.createViewObjectModel(), -1);
    EXPECT_EQ(measure.initViewObjectModel(), -1);
    EXPECT_EQ(measure.updateViewObjectModel(), -1);
}

TEST(LayerViewTest, BrowserRenamesButNeverMovesALayer)
{
    LayerView layer;
    layer.setPar("name", "Keller");
    layer.setPar("zPosition", -1);
    layer.deployChange();
    Json::Value change = request(R"({"name": {"value": "Dach"}, "zPosition": {"value": 4}})");
    capturedOutput([&] { layer.unview(change); });
    EXPECT_STREQ(layer.getValueP("name")->ReqAsChar(), "Dach");
    // The rejected zPosition does not spoil the rest of the change: the name in the same message
    // is still requested.
    EXPECT_FALSE(layer.getValueP("zPosition")->requested());

    // A number is no valid name. It is skipped without clearing the earlier request, so "Dach"
    // stays.
    Json::Value wrong = request(R"({"name": {"value": 12}})");
    capturedOutput([&] { layer.unview(wrong); });
    EXPECT_STREQ(layer.getValueP("name")->ReqAsChar(), "Dach");
}

TEST(LayerViewTest, FormAndModel)
{
    LayerView layer;
    layer.setPar("id", 40);
    layer.setPar("name", "Keller");
    Json::Value form = formOf(layer, VIEW_TYPE_FULL);
    EXPECT_EQ(form["type"], Json::Value("layer"));
    EXPECT_EQ(form["target"], Json::Value("plan"));
    EXPECT_EQ(form["parameter"]["name"]["value"], Json::Value("Keller"));
    // The refusal is visible twice, as the return value -1 and as a line in the log.
    std::string log = capturedOutput([&] { EXPECT_EQ(layer.createViewObjectModel(), -1); });
    EXPECT_TRUE(contains(log, "this function should not be executed")) << log;
}
