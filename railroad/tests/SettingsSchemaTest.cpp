/*
 * Loads the seeded settings from a test database and checks that each one can be rendered, edited
 * and seeded again. The fixture first creates an object per element id and then fills the objects
 * from the view named in elementTables, so a row without an element, or an element without a row,
 * is noticed. The tests get plain pointers to objects that stay in the fixture's store. Those
 * pointers last until the next load, which empties the store first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "comm/TRuvoObjectStorage.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/tests/TestSettings.h"
#include "railroad/tests/ViewDatabaseTest.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::TRailroadObjectFactory;
using norvane::testsupport::TestDatabase;

namespace {

// The settings of the seed, read as the database manager reads objects:
// the ids of the type from v_elements, made by the object factory into the
// database facet's store, then filled from the view the element tables name.
class SettingsSchemaTest : public testviews::ViewDatabaseTest {
protected:
    SettingsSchemaTest() : store(TRailroadObjectFactory<IDatabaseObject*>::getInstance(), nullptr) {}

    // The body runs before the member store and the base class are destroyed, so the list is still
    // there to be emptied.
    ~SettingsSchemaTest() override { clearStore(); }

    // Each object leaves the list before it is deleted, so the list never holds a dangling
    // pointer. Taking the front until nothing is left avoids iterating over a list that shrinks.
    void clearStore()
    {
        while (!store.objects->elements.empty()) {
            IDatabaseObject* object = store.objects->elements.front();
            store.objects->remove(object);
            delete object;
        }
    }

    // The queries share db.result, so the rows of one are used up before the next is sent. The
    // returned pointers are deleted by the next call or by the destructor, and callers must not
    // delete them.
    std::vector<SettingsView*> loadSettings()
    {
        clearStore();
        std::vector<SettingsView*> settings;
        std::string viewName;
        EXPECT_EQ(db.getResult("SELECT viewName FROM elementTables WHERE type = 19"), 0);
        EXPECT_EQ(db.result->size(), 1);
        // Each getNext hands over a row the caller has to delete, and null ends the loop.
        for (std::unique_ptr<database::CDataset> row(db.result->getNext()); row; row.reset(db.result->getNext())) {
            viewName = row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar();
        }
        EXPECT_EQ(db.getResult("SELECT id, type FROM v_elements WHERE type = 19 ORDER BY id"), 0);
        for (std::unique_ptr<database::CDataset> row(db.result->getNext()); row; row.reset(db.result->getNext())) {
            IDatabaseObject* object = store.objectFactory->getObject(OBJECT_TYPE_SETTINGS);
            // The id has to be set at this point, because the rows of the view are matched to
            // their objects by it further down.
            object->getPar("id")->getP("value")->set(row->find("id", parameter::FIND_CRITERIA_NAME)->asInt());
            store.objects->add(object);
            // The cast gives null for an object of another class. Such an entry stays in the list,
            // so the counts still match, and is reported by the loop at the end.
            settings.push_back(dynamic_cast<SettingsView*>(object));
        }
        EXPECT_EQ(db.getResult("SELECT * FROM " + viewName), 0);
        EXPECT_EQ(db.result->size(), static_cast<int>(settings.size()));
        for (std::unique_ptr<database::CDataset> row(db.result->getNext()); row; row.reset(db.result->getNext())) {
            IDatabaseObject* object =
                store.objects->findObject(row->find("id", parameter::FIND_CRITERIA_NAME)->asInt(), OBJECT_TYPE_SETTINGS);
            EXPECT_NE(object, nullptr);
            // EXPECT_NE does not leave the function, so an id without an object has to be skipped
            // here.
            if (object != nullptr) {
                object->readFromDataset(row.get());
            }
        }
        for (SettingsView* setting : settings) {
            EXPECT_NE(setting, nullptr);
        }
        return settings;
    }

    static std::string seedFile()
    {
        std::ifstream in(TestDatabase::schemaFolder() + "/040_settings.sql");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TRuvoObjectStorage<IDatabaseObject*> store;
};

} // namespace

TEST_F(SettingsSchemaTest, EverySeededSettingRendersOnItsPageWithItsChoices)
{
    SettingsCatalogue choices;
    ASSERT_EQ(db.getResult("SELECT * FROM settingChoices ORDER BY position"), 0);
    while (database::CDataset* row = db.result->getNext()) {
        choices.readFromDataset(row);
        delete row;
    }
    std::vector<SettingsView*> settings = loadSettings();
    ASSERT_FALSE(settings.empty());
    std::set<std::string> names;
    std::set<std::string> passwords;
    for (SettingsView* setting : settings) {
        std::string name = setting->name();
        // The insertion fails for a name that is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(name).second) << name;
        if (setting->getValueP("isPassword")->asInt() != 0) {
            passwords.insert(name);
        }
        Json::Value form;
        ::testing::internal::CaptureStderr();
        // The output to stderr is captured and dropped to keep the test log readable.
        EXPECT_EQ(setting->view(form, parameter::VIEW_TYPE_FULL, &choices), 0);
        ::testing::internal::GetCapturedStderr();
        // A form gets no id for page 0 or a page outside the table, so a string here means that
        // the seeded page is known.
        EXPECT_TRUE(form["id"].isString()) << name;
        const Json::Value& entry = form["parameter"][name];
        EXPECT_TRUE(entry.isObject()) << name;
        // A selection offers the seeded value, unless the form shows the record's.
        int subtype = setting->getValueP("settingSubtype")->asInt();
        // Control 6 is the selection. Subtypes 63 to 66 are left out because their full form takes
        // the value from the record, which need not match the seed.
        if (setting->getValueP("controlType")->asInt() == 6 && (subtype < 63 || subtype > 66)) {
            EXPECT_TRUE(entry["values"].isMember(entry["value"].asString())) << name << ": " << entry;
        }
        EXPECT_EQ(setting->type()->getP("value")->asInt(), OBJECT_TYPE_SETTINGS) << name;
        Json::Value edit;
        // The text 1 can be read as text, as a whole number and as a decimal, so one edit suits
        // the different value kinds.
        edit["value"] = "1";
        EXPECT_NE(setting->unview(edit), -1) << name << ": the row has a value kind";
    }
    // Comparing whole sets fails both for a password that lost its flag and for another setting
    // that gained one.
    EXPECT_EQ(passwords, (std::set<std::string>{"wifiKey", "pin"}));
    // The names the settings pages send as commands and switches.
    for (const char* sent : {"Restart", "voltage", "backupStart", "restoreStart", "restoreFileName", "shutdown",
                             "updateStart", "resetDCDirections", "showWifiPassword", "showPin", "wifiKey", "pin"}) {
        EXPECT_EQ(names.count(sent), 1u) << sent;
    }
}

TEST_F(SettingsSchemaTest, SeedingAgainKeepsOneRowPerNameAndTheUsersValues)
{
    size_t seeded = loadSettings().size();
    // The seed runs a second time over this edited row. If it replaced existing rows the 20 would
    // be lost, and if it inserted blindly the number of settings would grow.
    ASSERT_EQ(db.query("UPDATE v_settings SET intValue = ? WHERE name = ?", {"20", "voltage"}), 0);
    ASSERT_EQ(database_.execute(seedFile()), 0) << database_.error();
    std::vector<SettingsView*> settings = loadSettings();
    EXPECT_EQ(settings.size(), seeded);
    for (SettingsView* setting : settings) {
        if (std::string(setting->name()) == "voltage") {
            EXPECT_EQ(setting->getValueP("intValue")->asInt(), 20);
        }
    }
}
