#include "tools/Configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/CLogger.h"
#include "tools/CommandLine.h"

using namespace norvane::tools;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ruvo-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        CommandLine::run({"rm", "-rf", dir});
        Configuration::getInstance()->load("/nonexistent");
    }

    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    std::string read(const std::string& name)
    {
        std::ifstream in(dir + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A script that appends its arguments, one per line, to a file of the test.
    std::string recordingScript()
    {
        std::string path = write("record.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> " + dir +
                                                  "/calls; done\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string dir;
};

TEST_F(ConfigurationTest, DefaultsHoldWithoutAFile)
{
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->load(dir + "/missing.conf"), -1);
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    EXPECT_EQ(config->getCommand(Configuration::KEY_RESTART_COMMAND),
              (std::vector<std::string>{"systemctl", "restart", "RUVO"}));
}

TEST_F(ConfigurationTest, FileValuesReplaceDefaultsAndBadLinesAreSkipped)
{
    std::string path = write("ruvo.conf", "# comment\n\n  restart_command =  /bin/echo \"two words\" x \n"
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

    write("ruvo.conf", "restart_command =   \n");
    config->reload();
    EXPECT_EQ(config->get(Configuration::KEY_RESTART_COMMAND), "systemctl restart RUVO");
    unsetenv(Configuration::ENVIRONMENT_VARIABLE);
}

TEST_F(ConfigurationTest, RestartRunsTheConfiguredCommandWithoutAShell)
{
    std::string script = recordingScript();
    Configuration::getInstance()->load(write("ruvo.conf", "restart_command = " + script + " restart \"R U;VO\"\n"));
    CLogger::getInstance()->restartRUVO();
    EXPECT_EQ(read("calls"), "restart\nR U;VO\n");
}

TEST_F(ConfigurationTest, RestartCommandThatCannotRunIsLogged)
{
    Configuration::getInstance()->load(write("ruvo.conf", "restart_command = " + dir + "/no-such-program\n"));
    ::testing::internal::CaptureStdout();
    CLogger::getInstance()->restartRUVO();
    std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged.rfind("<3>", 0), 0u);
    EXPECT_NE(logged.find("restart command could not be run"), std::string::npos);
}

} // namespace
