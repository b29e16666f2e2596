/*
 * Loads small files into the one shared Configuration and checks which values hold afterwards and
 * which lines are logged, then has CLogger run the configured restart command. The instance
 * outlives each test, so a test loads its own file, or a missing one, before it reads a value. Log
 * lines are checked by capturing standard output around the call expected to write them.
 */
#include "tools/Configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

using namespace norvane::tools;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::TempFolder;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running; with an empty path the tests
    // would build names such as "/calls" in the root folder.
    void SetUp() override { ASSERT_FALSE(folder.path.empty()); }

    // A script that appends its arguments, one per line, to a file of the test.
    std::string recordingScript()
    {
        // The quoted "$@" keeps an argument with blanks in one piece, so lines in the file can be
        // counted as arguments.
        return folder.script("record.sh", "for a in \"$@\"; do echo \"$a\" >> " + folder.path + "/calls; done\n");
    }

    TempFolder folder;
};

TEST_F(ConfigurationTest, DefaultsHoldWithoutAFile)
{
    Configuration* config = Configuration::getInstance();
    // The load fails, yet the defaults must hold afterwards, whatever an earlier test in this
    // process had loaded.
    EXPECT_EQ(config->load(folder.path + "/missing.conf"), -1);
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    EXPECT_EQ(config->getCommand(Configuration::KEY_RESTART_COMMAND),
              (std::vector<std::string>{"systemctl", "restart", "RUVO"}));
}

TEST_F(ConfigurationTest, FileValuesReplaceDefaultsAndBadLinesAreSkipped)
{
    std::string path = folder.write("ruvo.conf", "# comment\n\n  restart_command =  /bin/echo \"two words\" x \n"
                                          "no equals sign\nunknown_key = 1\n");
    // Has to be set before reload(), which takes no path and finds the file through this variable.
    setenv(Configuration::ENVIRONMENT_VARIABLE, path.c_str(), 1);
    Configuration* config = Configuration::getInstance();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(config->reload(), 0);
    std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(config->path(), path);
    EXPECT_EQ(config->getCommand(Configuration::KEY_RESTART_COMMAND),
              (std::vector<std::string>{"/bin/echo", "two words", "x"}));
    EXPECT_NE(logged.find("unknown key 'unknown_key'"), std::string::npos);
    EXPECT_NE(logged.find("no '=' in line"), std::string::npos);

    // Nothing is left of this value once its blanks are gone, and that brings back the default
    // instead of an empty command.
    folder.write("ruvo.conf", "restart_command =   \n");
    config->reload();
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    // The environment belongs to the whole process: left set, it would send a later reload() to
    // this test's folder.
    unsetenv(Configuration::ENVIRONMENT_VARIABLE);
}

TEST_F(ConfigurationTest, RestartRunsTheConfiguredCommandWithoutAShell)
{
    std::string script = recordingScript();
    // Must stop the test on failure: with the default still in force, the next call would run
    // systemctl on the machine.
    ASSERT_EQ(folder.configure("restart_command = " + script + " restart \"R U;VO\"\n"), 0);
    CLogger::getInstance()->restartRUVO();
    // Two lines for two arguments: the quotes are gone, while the blank and the semicolon stayed
    // inside the second. Reading at once also requires that restartRUVO() has waited for the
    // script to end.
    EXPECT_EQ(folder.read("calls"), "restart\nR U;VO\n");
}

TEST_F(ConfigurationTest, RestartCommandThatCannotRunIsLogged)
{
    ASSERT_EQ(folder.configure("restart_command = " + folder.path + "/no-such-program\n"), 0);
    ::testing::internal::CaptureStdout();
    CLogger::getInstance()->restartRUVO();
    std::string logged = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 looks at the start only, so 0 means the output begins with "<3>", the
    // error priority prefix of the systemd journal.
    EXPECT_EQ(logged.rfind("<3>", 0), 0u);
    EXPECT_NE(logged.find("restart command could not be run"), std::string::npos);
}

TEST_F(ConfigurationTest, PathThatIsNoSmallRegularFileKeepsTheDefaults)
{
    std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each path exists but must be refused before its content counts. /dev/zero never comes to an
    // end, so reading it to the end of the file would not return.
    const struct {
        std::string path;
        const char* logged;
    } cases[] = {
        {folder.mkdir("folder.conf"), "is no regular file"},
        // Without a writer a FIFO would hold a reader that waits for one.
        {fifo, "is no regular file"},
        {"/dev/zero", "is no regular file"},
        {folder.write("big.conf", "websocket_port = 1\n" + std::string(70000, '#')), "is larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        Configuration* config = Configuration::getInstance();
        int result = 0;
        std::string logged = capturedOutput([&] { result = config->load(c.path); });
        EXPECT_EQ(result, -1) << c.path;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        // The big file opens with a valid "websocket_port = 1" and is 19 + 70000 = 70019 bytes
        // long; 8181 shows that no part of a refused file is applied.
        EXPECT_EQ(config->get(Configuration::KEY_WEBSOCKET_PORT), "8181");
    }
}

TEST_F(ConfigurationTest, BadLinesAreLoggedByLineAndKeyNeverByValue)
{
    // Each line hides a marker word where a mistyped secret could end up: behind a colon, before
    // the '=', without any '=', or as the value of a key that wants a number. 1e6 is refused for
    // its notation, although as a number it would equal the default.
    std::string path = folder.write("ruvo.conf", "db_password: geheim1==\n"
                                                 "db_password geheim2=\n"
                                                 "geheim3 geheim3\n"
                                                 "websocket_port = geheim4\n"
                                                 "websocket_max_frame = 1e6\n"
                                                 "Geheim5==\n"
                                                 "unknown_key = geheim6\n");
    // Bad lines do not fail the load: the result is 0 though none of the seven lines can be used.
    std::string logged = capturedOutput([&] { EXPECT_EQ(Configuration::getInstance()->load(path), 0); });
    EXPECT_EQ(logged.find("geheim"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Geheim"), std::string::npos) << logged;
    for (const char* line : {":1: malformed line for key 'db_password', ignored",
                             ":2: malformed line for key 'db_password', ignored", ":3: no '=' in line, ignored",
                             ":4: bad value for key 'websocket_port', keeping the default '8181'",
                             ":5: bad value for key 'websocket_max_frame', keeping the default '1000000'",
                             ":6: malformed line, ignored", ":7: unknown key 'unknown_key', ignored"}) {
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    }
    EXPECT_EQ(Configuration::getInstance()->get(Configuration::KEY_DB_PASSWORD), "");
}

TEST_F(ConfigurationTest, RepeatedKeyNamesTheLineWhoseValueIsKept)
{
    std::string path = folder.write("ruvo.conf", "websocket_port = 1\nwebsocket_port = 2\nwebsocket_port = x\n"
                                                 "db_password = geheim-eins\ndb_password = geheim-zwei\n"
                                                 "db_password = \n");
    Configuration* config = Configuration::getInstance();
    std::string logged = capturedOutput([&] { EXPECT_EQ(config->load(path), 0); });
    EXPECT_EQ(config->get(Configuration::KEY_WEBSOCKET_PORT), "2");
    EXPECT_EQ(config->get(Configuration::KEY_DB_PASSWORD), "");
    // The port's message ends with the value kept, '2'. The password messages include the line
    // feed right after the line number, which proves that no value follows.
    for (const char* line : {":2: key 'websocket_port' repeats line 1, keeping the value of line 2 '2'",
                             ":3: bad value for key 'websocket_port', keeping the value of line 2",
                             ":5: key 'db_password' repeats line 4, keeping the value of line 5\n",
                             ":6: key 'db_password' repeats line 5, keeping the value of line 6\n"}) {
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    }
    EXPECT_EQ(logged.find("geheim"), std::string::npos) << logged;
}

} // namespace

// Both ends of the range 1 to 10 are allowed; 0, 11 and -5 fall outside and give 7, the fallback
// passed by the caller.
TEST_F(ConfigurationTest, IntegerOutsideItsRangeGivesTheBuiltInValueWithALogLine)
{
    CLogger::getInstance()->setLogLevel(LOG_LEVEL_BASIC);
    Configuration* config = Configuration::getInstance();
    struct Case {
        const char* text;
        long expected;
        bool logged;
    } cases[] = {{"1", 1, false}, {"10", 10, false}, {"0", 7, true}, {"11", 7, true}, {"-5", 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loaded outside the capture, so the line looked for below can only come from
        // getInteger().
        config->load(folder.write("ruvo.conf", std::string("tcp_idle_timeout = ") + c.text + "\n"));
        long value = 0;
        std::string logged = capturedOutput(
            [&] { value = config->getInteger(Configuration::KEY_TCP_IDLE_TIMEOUT, 1, 10, 7, "Test: limit"); });
        EXPECT_EQ(value, c.expected);
        // Compares found with expected, so a value within the range also fails the test if it is
        // logged.
        EXPECT_EQ(logged.find(std::string("Test: limit ") + c.text + " out of range, using 7") != std::string::npos,
                  c.logged);
    }
}
