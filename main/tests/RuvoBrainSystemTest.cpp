// RuvoBrain as a whole on the simulated board: started as the service
// starts it, reached by a browser on its fixed port, stopped from outside.
// Every test runs in network and IPC namespaces of its own.
#include <gtest/gtest.h>
#include <json/json.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/HeadlessBrowser.h"
#include "main/tests/PageServer.h"
#include "main/tests/SystemRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebsocketTestClient.h"

using norvane::maintest::SystemRun;
using norvane::maintest::waitFor;
using norvane::testsupport::WebsocketTestClient;

namespace {

const int PORT = 8181;
const char* const PROTOCOL = "ruvo-2013-06-19";
const int PAGE_PORT = 8180;

class RuvoBrainSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason = norvane::maintest::enterSystemTestPlace();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
    }

    // A browser connected while the system starts.
    static bool connect(WebsocketTestClient& browser)
    {
        return waitFor(
            [&] {
                if (!browser.connect(PORT, PROTOCOL)) {
                    return false;
                }
                return waitFor(
                    [&] {
                        browser.poll();
                        return browser.upgraded() || browser.ended();
                    },
                    10) &&
                       browser.upgraded();
            },
            60);
    }
};

TEST_F(RuvoBrainSystemTest, ServesABrowserFromStartToAStopFromOutside)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    WebsocketTestClient browser;
    ASSERT_TRUE(connect(browser)) << run.printed();

    // The state arrays: the page frame without objects while the system
    // starts (when the browser came early enough), then the full initial
    // state.
    std::vector<Json::Value> states;
    bool started = false;
    EXPECT_TRUE(waitFor(
        [&] {
            browser.poll();
            states.clear();
            started = false;
            for (const std::string& text : browser.texts()) {
                Json::Value parsed;
                std::string errors;
                std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
                if (reader->parse(text.data(), text.data() + text.size(), &parsed, &errors) && parsed.isArray()) {
                    states.push_back(parsed);
                }
                started = started || text.find("Das System ist gestartet") != std::string::npos;
            }
            // The full state goes out before the notice, and a browser
            // that comes later finds the notice in it.
            return started && !states.empty();
        },
        120))
        << run.printed();
    for (size_t i = 0; i + 1 < states.size(); ++i) {
        EXPECT_LT(states[i].size(), states.back().size()) << "only the last state array holds the objects";
    }
    EXPECT_NE(run.printed().find("System started: serving browsers on port 8181"), std::string::npos);
    EXPECT_EQ(run.managers().size(), 6u);

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    int status = run.awaitEnd(60);
    ASSERT_NE(status, -1) << "RuvoBrain did not end after SIGTERM\n" << run.printed();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.printed();
    EXPECT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
    // Every process frees what it holds on the way out: a sanitizer build
    // reports nothing.
    EXPECT_EQ(run.printed().find("Sanitizer"), std::string::npos) << run.printed();
}

// The module name under which a process's manager says it runs; empty
// while it has not said so.
std::string managerModule(const std::string& printed, int pid)
{
    const std::string mark = "[" + std::to_string(pid) + "] ";
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, mark.size(), mark) == 0 && line.find("Application running") != std::string::npos) {
            std::istringstream fields(line.substr(mark.size()));
            std::string module;
            fields >> module;
            return module;
        }
    }
    return "";
}

// Another program holds the websocket's port: the start line says that no
// browser can connect yet, and once the port is free the system serves.
TEST_F(RuvoBrainSystemTest, AStartWhileThePortIsTakenSaysSoAndServesOnceItIsFree)
{
    // Not inherited by the program the run forks, which would hold it on.
    int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    ASSERT_EQ(listen(holder, 1), 0);
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitFor([&] { return run.printed().find("System started") != std::string::npos; }, 120))
        << run.printed();
    EXPECT_EQ(run.printed().find("System started: serving browsers"), std::string::npos) << run.printed();
    EXPECT_NE(run.printed().find("System started: not serving browsers yet"), std::string::npos) << run.printed();

    close(holder);
    EXPECT_TRUE(waitFor([&] { return run.printed().find("Serving browsers on port 8181") != std::string::npos; }, 30))
        << run.printed();
    WebsocketTestClient browser;
    EXPECT_TRUE(connect(browser)) << run.printed();

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    EXPECT_NE(run.awaitEnd(60), -1) << run.printed();
}

TEST_F(RuvoBrainSystemTest, TheManagersStartBaseFirstAndCommunicationLast)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    std::vector<std::string> order;
    EXPECT_TRUE(waitFor(
        [&] {
            const std::string printed = run.printed();
            order.clear();
            for (int pid : run.managers()) {
                order.push_back(managerModule(printed, pid));
            }
            return order.size() == 6 && std::find(order.begin(), order.end(), "") == order.end();
        },
        60))
        << run.printed();
    EXPECT_EQ(order, (std::vector<std::string>{"base", "db", "train", "plan", "web", "com"}));
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    ASSERT_NE(run.awaitEnd(60), -1) << run.printed();
}

TEST_F(RuvoBrainSystemTest, OnlyAStopAskedForFromOutsideEndsWithSuccess)
{
    struct Case {
        int signal;
        bool success;
    } const cases[] = {{SIGINT, true}, {SIGABRT, false}};
    for (const Case& c : cases) {
        SystemRun run;
        ASSERT_EQ(run.error, "");
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitFor([&] { return run.managers().size() == 6; }, 60)) << run.printed();
        ASSERT_EQ(kill(run.pid(), c.signal), 0);
        int status = run.awaitEnd(60);
        ASSERT_NE(status, -1) << c.signal << "\n" << run.printed();
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.success) << c.signal << " " << status;
        EXPECT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << c.signal;
    }
}

TEST_F(RuvoBrainSystemTest, OnlyAStopFromOutsideDuringTheBoardSetUpEndsWithSuccess)
{
    struct Case {
        int signal;
        bool success;
    } const cases[] = {{SIGTERM, true}, {SIGABRT, false}};
    for (const Case& c : cases) {
        // The chain file is a pipe: the board set-up waits in it until the
        // test lets it go, so the signal comes while the board is being built.
        norvane::testsupport::TempFolder pipes;
        const std::string chain = pipes.file("chain.json");
        ASSERT_EQ(mkfifo(chain.c_str(), 0600), 0);
        SystemRun run("board_chain_file = " + chain + "\n");
        ASSERT_EQ(run.error, "");
        ASSERT_TRUE(run.start());
        // Open once the program reads it.
        const int writer = open(chain.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(kill(run.pid(), c.signal), 0);
        close(writer);
        int status = run.awaitEnd(60);
        ASSERT_NE(status, -1) << c.signal << "\n" << run.printed();
        EXPECT_TRUE(WIFEXITED(status)) << c.signal << " " << status;
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.success) << c.signal << "\n" << run.printed();
        EXPECT_TRUE(run.managers().empty()) << c.signal;
    }
}

TEST_F(RuvoBrainSystemTest, ABoardWithoutItsBusEndsTheProgramBeforeAnyManagerStarts)
{
    norvane::testsupport::TempFolder place;
    const std::string chain = place.file("chain.json");
    std::ofstream(chain) << R"({"boardBus": false, "bases": []})";
    // The board's own bus is looked for where there is none.
    SystemRun run("board_chain_file = " + chain + "\ni2c_device_directory = " + place.file("nodev") +
                  "\ni2c_device_prefix = " + place.file("nodev/i2c-") + "\n");
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    int status = run.awaitEnd(60);
    ASSERT_NE(status, -1) << run.printed();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status << "\n" << run.printed();
    EXPECT_NE(run.printed().find("DEVICE IS NOT HERE"), std::string::npos) << run.printed();
    EXPECT_TRUE(run.managers().empty()) << run.printed();
}

TEST_F(RuvoBrainSystemTest, AManagerKilledBringsTheWholeSystemDownWithAFailure)
{
    SystemRun run;
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitFor([&] { return run.managers().size() == 6; }, 60)) << run.printed();

    const int base = run.managers().front();
    ASSERT_EQ(kill(base, SIGKILL), 0);
    int status = run.awaitEnd(60);
    ASSERT_NE(status, -1) << "RuvoBrain did not end after a manager died\n" << run.printed();
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.printed();
    // The user reads which manager stopped the system, and how.
    EXPECT_NE(run.printed().find("ERROR on PID " + std::to_string(base) + "\nexited: the base manager (PID " +
                                 std::to_string(base) + "), signal 9 ("),
              std::string::npos)
        << run.printed();
    EXPECT_TRUE(waitFor([&] { return run.processes().empty(); }, 10)) << run.processes().size() << " left";
}

TEST_F(RuvoBrainSystemTest, TheStatusPageInAHeadlessBrowserShowsTheInitialStateOfAListedOrigin)
{
    using norvane::maintest::HeadlessBrowser;
    if (access(HeadlessBrowser::PROGRAM, X_OK) != 0) {
        GTEST_SKIP() << HeadlessBrowser::PROGRAM << " is not installed (scripts/install-deps installs it where it can)";
    }
    SystemRun run("websocket_allowed_origins = http://localhost:" + std::to_string(PAGE_PORT) + "\n");
    ASSERT_EQ(run.error, "");
    norvane::maintest::PageServer server(NORVANE_SOURCE_DIR "/main/page/index.html", PAGE_PORT);
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitFor([&] { return run.printed().find("System started") != std::string::npos; }, 120))
        << run.printed();

    // The page names the system's websocket by address; its own host name
    // is listed as an origin.
    const std::string query = ":" + std::to_string(PAGE_PORT) + "/?ws=ws://127.0.0.1:" + std::to_string(PORT);
    HeadlessBrowser listed(run.folder.mkdir("profile1"));
    ASSERT_TRUE(listed.open("http://localhost" + query));
    std::string objects;
    EXPECT_TRUE(waitFor(
        [&] {
            objects = listed.evaluate("document.getElementById('objects').textContent");
            return std::atoi(objects.c_str()) > 0;
        },
        60))
        << objects;
    EXPECT_EQ(listed.evaluate("document.getElementById('state').textContent"), "connected");

    // Another host name that nobody listed: the handshake is refused.
    HeadlessBrowser unlisted(run.folder.mkdir("profile2"));
    ASSERT_TRUE(unlisted.open("http://127.0.0.2" + query));
    std::string state;
    EXPECT_TRUE(waitFor(
        [&] {
            state = unlisted.evaluate("document.getElementById('state').textContent");
            return state != "" && state != "connecting";
        },
        60))
        << state;
    EXPECT_NE(state, "connected");
    EXPECT_EQ(unlisted.evaluate("document.getElementById('objects').textContent"), "none yet");

    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    EXPECT_NE(run.awaitEnd(60), -1);
}

} // namespace
