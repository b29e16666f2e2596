/*
 * Checks how file settings offer the files of a source folder and which file names they accept
 * back from the browser. A source number leads to a folder, taken from the configuration or else
 * from a default table; getFileList turns that folder's matching files into the values of a select
 * field, and unview checks a submitted name before it becomes a request. The fixture gives each
 * test its own card and upload folders. The sources live in the Settings singleton, which all
 * tests of the process share, so the fixture sets them anew every time.
 */
#include <gtest/gtest.h>

#include "railroad/tests/TestSettings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/TempFolder.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testsettings;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::TempFolder;

namespace {

const int TEXT = 3;
const SettingRow RESTORE_FILE = {"restoreFileName", 6, 34, TEXT, 9};

// A memory card and an upload folder of the test's own, configured as the
// two file sources.
class SettingsFileListTest : public ::testing::Test {
protected:
    // Restore and backup use the card and update uses the upload folder, so a file found under the
    // wrong setting shows a mixed-up source. Setting the sources here also undoes a test that
    // changed them, such as the one that sets the restore source to 7.
    void SetUp() override
    {
        card = folder.mkdir("card") + "/";
        uploads = folder.mkdir("uploads") + "/";
        ASSERT_EQ(folder.configure("microsd_folder = " + card + "\nupload_folder = " + uploads + "\n"), 0);
        Settings::getInstance()->setRestoreSource(SETTINGS_FILE_SOURCE_MICROSD);
        Settings::getInstance()->setUpdateSource(SETTINGS_FILE_SOURCE_UPLOAD);
        Settings::getInstance()->setBackupSource(SETTINGS_FILE_SOURCE_MICROSD);
    }

    // Lists one folder into an empty root under the field name "files" and returns the whole root,
    // so that tests can see everything the listing wrote.
    Json::Value listed(const std::string& path, IWebObject* object)
    {
        Json::Value root;
        SettingsView::getFileList(path, root, "files", object);
        return root;
    }

    TempFolder folder;
    std::string card;
    std::string uploads;
};

} // namespace

// An empty configuration yields the table's folder for every known source, and unknown numbers
// such as 2 and -1 yield an empty string. Configuring only the upload folder replaces that one and
// leaves the card on its default.
TEST(SettingsFileSourceTest, FoldersAreConfiguredWithTheTableAsDefault)
{
    TempFolder folder;
    ASSERT_EQ(folder.configure(""), 0);
    for (const auto& entry : settingsFileSourceToFolderMap) {
        EXPECT_EQ(settingsFileSourceFolder(entry.first), entry.second);
    }
    EXPECT_EQ(settingsFileSourceFolder(2), "");
    EXPECT_EQ(settingsFileSourceFolder(-1), "");
    ASSERT_EQ(folder.configure("upload_folder = /srv/uploads/\n"), 0);
    EXPECT_EQ(settingsFileSourceFolder(SETTINGS_FILE_SOURCE_UPLOAD), "/srv/uploads/");
    EXPECT_EQ(settingsFileSourceFolder(SETTINGS_FILE_SOURCE_MICROSD), "/mnt/sdcard/");
}

// A name must start with RUVO in capitals, and the bare RUVO is enough. The lower-case file,
// other.tar and the file in the upload folder therefore stay out of the restore list, while the
// entry "none" is present besides the files.
TEST_F(SettingsFileListTest, ListsTheRuvoFilesOfTheSourceFolder)
{
    folder.write("card/RUVO", "");
    folder.write("card/RUVO_2026.tar", "");
    folder.write("card/ruvo_lower.tar", "");
    folder.write("card/other.tar", "");
    folder.write("uploads/RUVO_update.tar", "");
    std::unique_ptr<SettingsView> restore = makeSetting(RESTORE_FILE);
    Json::Value form;
    restore->view(form, VIEW_TYPE_FULL, nullptr);
    EXPECT_EQ(form, parsedJson(R"({"target": "system", "active": true, "id": "s6", "type": "backup", "parameter":
        {"restoreFileName": {"value": "", "setup": {"type": "select", "group": 1, "live": false, "password": false},
                             "values": {"RUVO": "RUVO", "RUVO_2026.tar": "RUVO_2026.tar", "none": "-"}}}})"));

    // The update file comes from the update source; an update form lists too.
    std::unique_ptr<SettingsView> update = makeSetting({"updateFileName", 8, 39, TEXT, 9});
    Json::Value changes;
    update->view(changes, VIEW_TYPE_UPDATE, nullptr);
    EXPECT_EQ(changes["parameter"]["updateFileName"]["values"],
              parsedJson(R"({"RUVO_update.tar": "RUVO_update.tar", "none": "-"})"));
}

// A folder with no files and one with only unsuitable files give the same list, with "none" as its
// single entry.
TEST_F(SettingsFileListTest, EmptySelectionsAndTheChosenFile)
{
    std::unique_ptr<SettingsView> restore = makeSetting(RESTORE_FILE);
    EXPECT_EQ(listed(card, restore.get())["parameter"]["files"]["values"], parsedJson(R"({"none": "-"})"));
    folder.write("card/Backup.tar", "");
    EXPECT_EQ(listed(card, restore.get())["parameter"]["files"]["values"], parsedJson(R"({"none": "-"})"));

    // A chosen file that has gone stays the value, but is no longer offered.
    restore->setPar("stringValue", "RUVO_gone.tar");
    Json::Value files = listed(card, restore.get())["parameter"]["files"];
    EXPECT_EQ(files["value"], Json::Value("RUVO_gone.tar"));
    EXPECT_FALSE(files["values"].isMember("RUVO_gone.tar"));

    // Without a settings object: plain flags, and no value to show.
    std::string log;
    Json::Value plain;
    log = capturedOutput([&] { plain = listed(card, nullptr); });
    EXPECT_EQ(plain, parsedJson(R"({"parameter": {"files": {"setup": {"type": "select", "group": 1, "live": false},
                                                            "values": {"none": "-"}}}})"));
    EXPECT_TRUE(contains(log, "no stringvalue"));
}

// Neither bad name is valid UTF-8: the byte ff never occurs in it, and c3 opens a two-byte
// sequence that 28, a plain parenthesis, cannot continue. Such files are left out of the list and
// reported by number.
TEST_F(SettingsFileListTest, NamesThatAreNotUtf8AreCountedOnEveryRendering)
{
    folder.write("card/RUVO_\xff.tar", "");
    folder.write("card/RUVO_\xc3\x28.tar", "");
    folder.write("card/RUVO_ok.tar", "");
    std::unique_ptr<SettingsView> restore = makeSetting(RESTORE_FILE);
    // The second pass shows that counting starts afresh: each rendering queues one notification
    // with the count 2, not a running total of 4.
    for (int rendering = 0; rendering < 2; ++rendering) {
        Json::Value form;
        restore->view(form, VIEW_TYPE_UPDATE, nullptr);
        EXPECT_EQ(form["parameter"]["restoreFileName"]["values"],
                  parsedJson(R"({"RUVO_ok.tar": "RUVO_ok.tar", "none": "-"})"));
        std::vector<InternalNotification> queued = takeNotifications(*restore);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].getInId(), INTERNAL_NOTIFICATION_NOT_UTF8_ENCODED_FILENAME_FOUND);
        EXPECT_EQ(queued[0].getIds(), std::vector<int>{2});
    }
}

// A failed listing reports the path on stderr and leaves the JSON as it was, so a value already
// present survives and no half-written setup appears.
TEST_F(SettingsFileListTest, FolderThatCannotBeOpenedIsNamedAndLeavesTheEntry)
{
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {folder.file("missing/"), "couldn't open '"},
        {"", "couldn't open ''"},
    };
    for (const Case& c : cases) {
        Json::Value root;
        root["parameter"]["files"]["value"] = "kept";
        ::testing::internal::CaptureStderr();
        SettingsView::getFileList(c.path, root, "files", nullptr);
        std::string errors = ::testing::internal::GetCapturedStderr();
        // The path is appended to the expected text, so the message has to name the very folder
        // that was asked for.
        EXPECT_TRUE(contains(errors, c.error + c.path)) << errors;
        EXPECT_EQ(root, parsedJson(R"({"parameter": {"files": {"value": "kept"}}})"));
    }

    // A source without a folder lists nothing and writes no setup.
    Settings::getInstance()->setRestoreSource(7);
    std::unique_ptr<SettingsView> restore = makeSetting(RESTORE_FILE);
    restore->setPar("stringValue", "RUVO_a.tar");
    Json::Value form;
    ::testing::internal::CaptureStderr();
    restore->view(form, VIEW_TYPE_UPDATE, nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(form, parsedJson(R"({"target": "system", "id": "s6", "parameter": {"restoreFileName": {"value": "RUVO_a.tar"}}})"));
}

// Restore and update names must match a file the listing of their own source would offer, so
// RUVO_u.tar is refused for restore but accepted for update, and the directory RUVO_dir is refused
// despite its prefix. An empty name and "none" pass as no selection. A backup file need not exist
// yet, but its name must be bare, valid UTF-8 and without a leading dash. The track name is no
// file name, so "../a/b" passes there.
TEST_F(SettingsFileListTest, BrowserFileNamesMustBeBareAndOfferedByTheListing)
{
    folder.write("card/RUVO_a.tar", "");
    folder.write("card/other.tar", "");
    folder.write("uploads/RUVO_u.tar", "");
    folder.mkdir("card/RUVO_dir");
    struct Case {
        SettingRow row;
        std::string name;
        bool accepted;
    } cases[] = {
        {RESTORE_FILE, "RUVO_a.tar", true},
        {RESTORE_FILE, "", true},
        {RESTORE_FILE, "none", true},
        {RESTORE_FILE, "RUVO_missing.tar", false},
        {RESTORE_FILE, "other.tar", false},
        {RESTORE_FILE, "RUVO_dir", false},
        {RESTORE_FILE, "../card/RUVO_a.tar", false},
        {RESTORE_FILE, "RUVO_u.tar", false},
        {{"updateFileName", 8, 39, TEXT, 9}, "RUVO_u.tar", true},
        {{"updateFileName", 8, 39, TEXT, 9}, "/etc/passwd", false},
        {{"backupFileName", 6, 31, TEXT, 1}, "RUVO_new.tar", true},
        {{"backupFileName", 6, 31, TEXT, 1}, "..", false},
        {{"backupFileName", 6, 31, TEXT, 1}, ".", false},
        {{"backupFileName", 6, 31, TEXT, 1}, "a/b", false},
        {{"backupFileName", 6, 31, TEXT, 1}, "RUVO_\xff", false},
        {{"backupFileName", 6, 31, TEXT, 1}, "-rf", false},
        {{"trackName", 7, 5, TEXT, 1}, "../a/b", true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SettingsView> setting = makeSetting(c.row);
        // Gives the setting an earlier value that differs from every name in the table. Deploying
        // it settles that value, so a request seen later comes from unview alone.
        setting->setPar("stringValue", "RUVO_before");
        setting->deployChange();
        Json::Value edit;
        edit["value"] = c.name;
        std::string log = capturedOutput(
            [&] { EXPECT_EQ(setting->unview(edit), c.accepted ? 0 : SettingsView::FILE_NAME_REFUSED) << c.name; });
        // A refused backup name clears the one stored, so no backup starts under an older name.
        const bool backup = std::string(c.row.name) == "backupFileName";
        // An accepted name is always a request. A refused one leaves none, except for a backup:
        // "other.tar" for restore requests nothing, while ".." for backup requests the empty name.
        EXPECT_EQ(setting->requested(), c.accepted || backup) << c.row.name << " " << c.name;
        if (backup && !c.accepted) {
            // Reads the requested value, not the current one, which was deployed as RUVO_before.
            EXPECT_STREQ(setting->getPar("stringValue")->getP("value")->ReqAsChar(), "") << c.name;
        }
        // The log must mention a refusal exactly when there was one, so an accepted name must not
        // produce the message either.
        EXPECT_EQ(contains(log, "file name refused"), !c.accepted) << c.name;
    }
}
