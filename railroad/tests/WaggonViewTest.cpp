/*
 * Checks what a waggon view puts out: the full form, the update form, the statement that creates a
 * new object, and its return codes with and without a model. Parameters set with setPar are the
 * common source, read by view() for the browser and by buildNewObjectStatement() for the procedure
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/railroadobjects/views/WaggonView.h"
#include "testsupport/ParsedJson.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::testsupport::parsedJson;

TEST(WaggonViewTest, FullAndUpdateForms)
{
    WaggonView view;
    Json::Value form;
    view.view(form, VIEW_TYPE_FULL, nullptr);
    const Json::Value& parameters = form["parameter"];
    EXPECT_EQ(parameters["name"]["setup"], parsedJson(R"({"type": "text", "group": 1})"));
    EXPECT_EQ(parameters["type"]["setup"], parsedJson(R"({"type": "select", "group": 0})"));
    EXPECT_EQ(parameters["type"]["values"], parsedJson(R"({"4": "Personenwagen", "5": "Güterwagen"})"));
    EXPECT_EQ(parameters["length"], parsedJson(R"({"value": 0.0, "max": 50, "step": 0.1,
                                                    "setup": {"type": "slider", "group": 1}})"));
    EXPECT_EQ(parameters["address"], parsedJson(R"({"value": 0, "max": 255, "step": 1,
                                                     "setup": {"type": "slider", "group": 1}})"));
    EXPECT_EQ(parameters["decoderType"]["setup"], parsedJson(R"({"type": "text", "group": 1})"));
    EXPECT_FALSE(parameters.isMember("track"));

    // The parameters' first state is marked as accepted and deployed before one is changed. The
    // update form below can therefore hold length alone, and without the max and step that the
    // full form has.
    view.acceptChange();
    view.deployChange();
    view.setPar("length", 12.5);
    Json::Value update;
    view.view(update, VIEW_TYPE_UPDATE, nullptr);
    EXPECT_EQ(update["parameter"],
              parsedJson(R"({"length": {"value": 12.5, "setup": {"type": "slider", "group": 1}}})"));
}

TEST(WaggonViewTest, CreatingCallAndModel)
{
    WaggonView view;
    view.setPar("name", "Gbs 'x'");
    view.setPar("subtype", 5);
    view.setPar("address", 12);
    view.setPar("length", 14.2);
    NewObjectStatement statement = view.buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newWaggon");
    // Unset values come out as "0", and the quotes in the name stay as they are. The length shows
    // 17 significant digits, so 14.2 appears as 14.199999999999999.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"Gbs 'x'", "5", "0", "12", "0", "14.199999999999999"}));

    // Without a model both calls answer -1. Once a waggon is set, the same init call answers 0.
    EXPECT_EQ(view.initViewObjectModel(), -1);
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    trackplan::Waggon waggon;
    view.setViewObjectModel(&waggon);
    EXPECT_EQ(view.initViewObjectModel(), 0);
    // The view never deletes the model it holds.
}
