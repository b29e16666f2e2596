#include "tools/Configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

using namespace norvane::tools;
using norvane::testsupport::TempFolder;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path.empty()); }

    // A script that appends its arguments, one per line, to a file of the test.
    std::string recordingScript()
    {
        return folder.script("record.sh", "for a in \"$@\"; do echo \"$a\" >> " + folder.path + "/calls; done\n");
    }

    TempFolder folder;
};

TEST_F(ConfigurationTest, DefaultsHoldWithoutAFile)
{
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->load(folder.path + "/missing.conf"), -1);
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    EXPECT_EQ(config->getCommand(Configuration::KEY_RESTART_COMMAND),
              (std::vector<std::string>{"systemctl", "restart", "RUVO"}));
}

TEST_F(ConfigurationTest, FileValuesReplaceDefaultsAndBadLinesAreSkipped)
{
    std::string path = folder.write("ruvo.conf", "# comment\n\n  restart_command =  /bin/echo \"two words\" x \n"
                                          "no equals sign\nunknown_key = 1\n");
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

    folder.write("ruvo.conf", "restart_command =   \n");
    config->reload();
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    unsetenv(Configuration::ENVIRONMENT_VARIABLE);
}

TEST_F(ConfigurationTest, RestartRunsTheConfiguredCommandWithoutAShell)
{
    std::string script = recordingScript();
    ASSERT_EQ(folder.configure("restart_command = " + script + " restart \"R U;VO\"\n"), 0);
    CLogger::getInstance()->restartRUVO();
    EXPECT_EQ(folder.read("calls"), "restart\nR U;VO\n");
}

TEST_F(ConfigurationTest, RestartCommandThatCannotRunIsLogged)
{
    ASSERT_EQ(folder.configure("restart_command = " + folder.path + "/no-such-program\n"), 0);
    ::testing::internal::CaptureStdout();
    CLogger::getInstance()->restartRUVO();
    std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged.rfind("<3>", 0), 0u);
    EXPECT_NE(logged.find("restart command could not be run"), std::string::npos);
}

} // namespace
