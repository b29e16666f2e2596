#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "tools/ChildCommand.h"
#include "tools/Configuration.h"

using norvane::testsupport::TempFolder;
using norvane::tools::ChildCommand;
using norvane::tools::Configuration;

namespace {

// Runs the local run's configuration script into the folder; its exit status.
int writeLocalConfig(const std::string& folder)
{
    std::string command = std::string("'") + NORVANE_LOCAL_CONFIG_SCRIPT + "' '" + folder + "' >/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// No command of a local run may reach the machine: each one is a script of
// the run's own folder, and the websocket serves this machine only.
TEST(LocalConfigTest, EveryCommandPointsIntoTheRunsFolderAndTheWebsocketListensOnLoopback)
{
    TempFolder folder;
    std::string local = folder.path + "/local";
    ASSERT_EQ(writeLocalConfig(local), 0);

    Configuration* config = Configuration::getInstance();
    ASSERT_EQ(config->load(folder.path + "/missing.conf"), -1);
    std::vector<std::string> commands = Configuration::keys(Configuration::VALUE_KIND_COMMAND);
    ASSERT_FALSE(commands.empty());
    std::vector<std::vector<std::string>> defaults;
    for (const std::string& key : commands) {
        defaults.push_back(config->getCommand(key));
    }
    ASSERT_EQ(config->load(local + "/ruvo.conf"), 0);
    for (size_t k = 0; k < commands.size(); ++k) {
        std::vector<std::string> argv = config->getCommand(commands[k]);
        EXPECT_NE(argv, defaults[k]) << commands[k] << " left at its default";
        ASSERT_FALSE(argv.empty()) << commands[k];
        EXPECT_EQ(argv[0].rfind(local + "/bin/", 0), 0u) << commands[k] << " runs " << argv[0];
        EXPECT_EQ(access(argv[0].c_str(), X_OK), 0) << commands[k] << " runs " << argv[0];
    }
    EXPECT_EQ(config->get(Configuration::KEY_WEBSOCKET_LISTEN_ADDRESS), "127.0.0.1");

    // A recording script records and touches nothing else.
    ChildCommand shutdown;
    ASSERT_TRUE(shutdown.start(config->getCommand(Configuration::KEY_SHUTDOWN_COMMAND), 60000000));
    int result = ChildCommand::RUNNING;
    for (int look = 0; look < 20000 && result == ChildCommand::RUNNING; ++look) {
        result = shutdown.poll();
        usleep(500);
    }
    EXPECT_EQ(result, 0);
    EXPECT_NE(folder.read("local/bin/calls.log").find("shutdown"), std::string::npos);

    // A second run keeps the database password of the first.
    std::string password = config->get(Configuration::KEY_DB_PASSWORD);
    EXPECT_FALSE(password.empty());
    ASSERT_EQ(writeLocalConfig(local), 0);
    ASSERT_EQ(config->load(local + "/ruvo.conf"), 0);
    EXPECT_EQ(config->get(Configuration::KEY_DB_PASSWORD), password);
    config->reload();
}

} // namespace
