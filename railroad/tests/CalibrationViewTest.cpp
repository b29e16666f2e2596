/*
 * Checks a view of eleven calibration values in three settings: alone, bound to an ACCalibration
 * model, and stored in the database. Values go in through fill, a named parameter or a database
 * row, and come out through getKeys, getCalibration, the table parameters or the new object
 * statement. Binding takes setViewObjectModel and then initViewObjectModel; after that a change on
 * the model reaches the view by notification, while edits in the view wait for
 * updateViewObjectModel.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/tests/ViewDatabaseTest.h"
#include "testsupport/ParsedJson.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::hardware::ACCalibration;
using norvane::testsupport::parsedJson;

namespace {

const char* const SERIAL = "ABCD000012345678";

// A table holding first, first + 1, ... first + 10.
ACCalibration rising(unsigned int first)
{
    ACCalibration calibration;
    // No two entries are equal, so a value stored under the wrong index fails a comparison;
    // rising(10) puts 14 at index 4.
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        calibration.setValue(i, first + i);
    }
    return calibration;
}

std::vector<unsigned int> valuesOf(const ACCalibration& calibration)
{
    std::vector<unsigned int> values;
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        values.push_back(calibration.getValue(i));
    }
    return values;
}

// Reads through the parameter names, so a name out of index order shows up as a wrong value.
std::vector<int> lutOf(CalibrationView& view)
{
    std::vector<int> values;
    for (const char* name : calibrationViewAcLutParameterNames) {
        values.push_back(view.getValueP(name)->asInt());
    }
    return values;
}

} // namespace

TEST(CalibrationViewTest, FreshViewHoldsDefaultsAndNoForm)
{
    CalibrationView view;
    EXPECT_EQ(view.type()->getP("value")->asInt(), 20);
    EXPECT_EQ(view.getKeys(), std::make_tuple(0, std::string(), 0));
    EXPECT_EQ(lutOf(view), std::vector<int>(NUM_CALIBRATION_VALUES, 0));
    for (size_t i = 0; i < view.countPar(); ++i) {
        EXPECT_FALSE(view.getPar(i)->visible()) << view.getPar(i)->name();
    }
    EXPECT_STREQ(calibrationViewAcLutParameterNames[10], "acLUT10");

    // The form names a parameter the view does have, yet neither view nor unview may touch it.
    Json::Value form = parsedJson(R"({"parameter": {"acLUT1": {"value": 5}}})");
    Json::Value before = form;
    EXPECT_EQ(view.view(form, parameter::VIEW_TYPE_FULL, nullptr), 0);
    EXPECT_EQ(view.unview(form), 0);
    EXPECT_EQ(form, before);
    EXPECT_FALSE(view.requested());
    // With no model bound, both calls have nothing to do and still report success.
    EXPECT_EQ(view.initViewObjectModel(), 0);
    EXPECT_EQ(view.updateViewObjectModel(), 0);
}

TEST(CalibrationViewTest, FillGivesKeysTableAndStatement)
{
    ACCalibration measured = rising(10);
    CalibrationView view;
    EXPECT_EQ(view.fill(3, SERIAL, 16, &measured), 0);
    EXPECT_FALSE(view.requested());
    EXPECT_EQ(lutOf(view), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(view.getKeys(), std::make_tuple(3, std::string(SERIAL), 16));
    EXPECT_EQ(valuesOf(view.getCalibration()), valuesOf(measured));

    NewObjectStatement statement = view.buildNewObjectStatement();
    EXPECT_EQ(statement.text(), "newCalibration(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The three keys come first, then the table in index order, fourteen values in all.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"3", SERIAL, "16", "10", "11", "12", "13", "14", "15",
                                                            "16", "17", "18", "19", "20"}));

    // Without a table nothing changes.
    EXPECT_EQ(view.fill(4, "OTHER", 12, nullptr), -1);
    // A null table has to be refused before any key is stored, or the keys 4, OTHER and 12 would
    // stand beside the table of the earlier fill.
    EXPECT_EQ(view.getKeys(), std::make_tuple(3, std::string(SERIAL), 16));
    EXPECT_EQ(lutOf(view), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(CalibrationViewTest, ModelBindingCarriesValuesBothWays)
{
    ACCalibration measured = rising(10);
    ACCalibration model;
    CalibrationView view;
    view.fill(3, SERIAL, 16, &measured);
    ASSERT_EQ(view.setViewObjectModel(&model), 0);
    // The first transfer runs from the view to the model, so the new model ends up with 10 to 20.
    EXPECT_EQ(view.initViewObjectModel(), 0);
    EXPECT_EQ(valuesOf(model), valuesOf(measured));
    EXPECT_EQ(model.getObserver()->count(&view), 1u);

    // A brick reports a new value 4.
    model.setValue(4, 99);
    EXPECT_EQ(lutOf(view), (std::vector<int>{10, 11, 12, 13, 99, 15, 16, 17, 18, 19, 20}));

    // Several values changed at once all reach the model.
    view.setParValue("acLUT0", 1);
    // The model notifies the view when a value changes. Writing index 0 must not let the model's
    // old 17 and 20 overwrite the edits still waiting at 7 and 10.
    view.setParValue("acLUT7", 2);
    view.setParValue("acLUT10", 3);
    EXPECT_EQ(view.updateViewObjectModel(), 0);
    EXPECT_EQ(valuesOf(model), (std::vector<unsigned int>{1, 11, 12, 13, 99, 15, 16, 2, 18, 19, 3}));
    EXPECT_EQ(lutOf(view), (std::vector<int>{1, 11, 12, 13, 99, 15, 16, 2, 18, 19, 3}));
    // Updating must leave the view registered exactly once, or later model changes would be missed
    // or delivered twice.
    EXPECT_EQ(model.getObserver()->count(&view), 1u);

    // Another calibration's notifications are not taken.
    ACCalibration other = rising(500);
    // Index 1 of the other table is 501, so the 11 expected below proves that the sender is
    // compared with the bound model.
    view.processUpdate(&other);
    EXPECT_EQ(view.getValueP("acLUT1")->asInt(), 11);
}

TEST(CalibrationViewTest, DestroyedViewLeavesItsModel)
{
    ACCalibration model;
    // Created on the heap so that it can be destroyed while the model lives on.
    CalibrationView* view = new CalibrationView();
    view->setViewObjectModel(&model);
    view->initViewObjectModel();
    ASSERT_EQ(model.getObserver()->size(), 1u);
    delete view;
    EXPECT_TRUE(model.getObserver()->empty());
    // Setting a value notifies the observers; an entry left behind would lead to a call on the
    // deleted view.
    EXPECT_EQ(model.setValue(2, 7), 0);
}

using CalibrationDatabaseTest = testviews::ViewDatabaseTest;

TEST_F(CalibrationDatabaseTest, NewRowReadsBackEqualAndIsRemoved)
{
    ACCalibration measured = rising(10);
    CalibrationView created;
    created.fill(3, SERIAL, 16, &measured);
    int id = create(created);
    ASSERT_GT(id, 0);

    ASSERT_EQ(db.getResult("SELECT * FROM v_calibrations"), 0);
    ASSERT_EQ(db.result->size(), 1);
    // The row from getNext belongs to the caller.
    std::unique_ptr<database::CDataset> row(db.result->getNext());
    CalibrationView loaded;
    loaded.readFromDataset(row.get());
    EXPECT_EQ(loaded.getKeys(), std::make_tuple(3, std::string(SERIAL), 16));
    EXPECT_EQ(valuesOf(loaded.getCalibration()), valuesOf(measured));
    EXPECT_EQ(loaded.type()->getP("value")->asInt(), 20);

    ASSERT_EQ(db.query("CALL removeCalibration(?)", {std::to_string(id)}), 0);
    // Removal has to clear the calibration row and its entry in objects, where type 20 is the type
    // the view reports.
    for (const char* left : {"SELECT id FROM calibrations", "SELECT id FROM objects WHERE type = 20"}) {
        ASSERT_EQ(db.getResult(left), 0);
        EXPECT_EQ(db.result->size(), 0) << left;
    }
}
