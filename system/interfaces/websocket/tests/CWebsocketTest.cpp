#include "system/interfaces/websocket/CWebsocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WebsocketTestClient.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/FreePort.h"
#include "testsupport/TempFolder.h"

using namespace norvane::interfaces;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::freePort;
using norvane::testsupport::TempFolder;

namespace {

class CWebsocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        start("");
    }

    // A fresh server on a port of its own, with these lines of configuration.
    void start(const std::string& settings)
    {
        browsers.clear();
        server.reset();
        port = freePort();
        ASSERT_GT(port, 0);
        ASSERT_EQ(folder.configure("websocket_port = " + std::to_string(port) + "\n" + settings), 0);
        server.reset(new CWebsocket());
        ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
    }

    void TearDown() override
    {
        browsers.clear();
        server.reset();
    }

    // Services server and browsers in turn until the condition holds; gives
    // up after a generous number of rounds so a fault fails instead of hanging.
    bool pump(const std::function<bool()>& done)
    {
        for (int round = 0; round < 20000; ++round) {
            server->service();
            for (auto& browser : browsers) {
                browser->poll();
            }
            if (done()) {
                return true;
            }
            usleep(500);
        }
        return false;
    }

    // Lets the server run a few passes more, for work it does without
    // telling the browser (registering an init request).
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            server->service();
            usleep(500);
        }
    }

    WebsocketTestClient& connectBrowser()
    {
        browsers.emplace_back(new WebsocketTestClient());
        WebsocketTestClient& browser = *browsers.back();
        EXPECT_TRUE(browser.connect(port, CWebsocket::PROTOCOL_NAME));
        EXPECT_TRUE(pump([&] { return browser.upgraded(); })) << browser.response();
        settle();
        return browser;
    }

    // Everything the browser sent before the ping has reached the server once the pong is back.
    void barrier(WebsocketTestClient& browser)
    {
        std::string token = "barrier" + std::to_string(barriers++);
        browser.sendPing(token);
        ASSERT_TRUE(pump([&] { return !browser.pongs().empty() && browser.pongs().back() == token; }));
    }

    void leave(WebsocketTestClient& browser)
    {
        browser.sendClose();
        ASSERT_TRUE(pump([&] { return browser.ended(); }));
        browser.drop();
    }

    TempFolder folder;
    int port = -1;
    int barriers = 0;
    std::unique_ptr<CWebsocket> server;
    std::vector<std::unique_ptr<WebsocketTestClient>> browsers;
};

TEST_F(CWebsocketTest, BrowserGetsTheInitMessageFirstThenEveryLaterTextInOrder)
{
    for (int i = 0; i < 5; ++i) {
        std::string early = "early" + std::to_string(i);
        server->send(early.data(), early.size());
    }
    EXPECT_FALSE(server->initRequest());

    WebsocketTestClient& browser = connectBrowser();
    EXPECT_NE(browser.response().find("Sec-WebSocket-Protocol: ruvo-2013-06-19"), std::string::npos);
    EXPECT_NE(browser.response().find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);
    EXPECT_TRUE(server->initRequest());
    server->send("queued", 6);
    settle();
    EXPECT_TRUE(browser.texts().empty());

    std::string log = capturedOutput([&] {
        server->updateInitMsg("{\"init\":true}", 13);
        for (const char* text : {"one", "two", "three"}) {
            server->send(text, std::strlen(text));
        }
        ASSERT_TRUE(pump([&] { return browser.texts().size() >= 5; }));
    });
    EXPECT_NE(log.find("Init sent.. 13\n"), std::string::npos);
    EXPECT_EQ(browser.texts(), (std::vector<std::string>{"{\"init\":true}", "queued", "one", "two", "three"}));
    EXPECT_FALSE(server->initRequest());

    // A long run of texts arrives whole and in order.
    std::vector<std::string> expected = browser.texts();
    for (int i = 0; i < 60; ++i) {
        std::string text = "n" + std::to_string(i) + std::string(i * 100, '.');
        server->send(text.data(), text.size());
        expected.push_back(text);
    }
    ASSERT_TRUE(pump([&] { return browser.texts().size() >= expected.size(); }));
    EXPECT_EQ(browser.texts(), expected);
}

TEST_F(CWebsocketTest, OneInitMessageServesEveryWaitingBrowser)
{
    WebsocketTestClient& first = connectBrowser();
    WebsocketTestClient& second = connectBrowser();
    ASSERT_TRUE(server->initRequest());

    server->updateInitMsg("state", 5);
    ASSERT_TRUE(pump([&] { return !first.texts().empty() && !second.texts().empty(); }));
    EXPECT_EQ(first.texts().front(), "state");
    EXPECT_EQ(second.texts().front(), "state");
    settle();
    EXPECT_FALSE(server->initRequest());

    server->send("update", 6);
    ASSERT_TRUE(pump([&] { return first.texts().size() == 2 && second.texts().size() == 2; }));
    EXPECT_EQ(first.texts().back(), "update");
    EXPECT_EQ(second.texts().back(), "update");

    // A browser that comes later raises a new request and gets a new message.
    WebsocketTestClient& third = connectBrowser();
    EXPECT_TRUE(server->initRequest());
    server->updateInitMsg("state2", 6);
    ASSERT_TRUE(pump([&] { return !third.texts().empty(); }));
    EXPECT_EQ(third.texts(), std::vector<std::string>{"state2"});
    EXPECT_EQ(first.texts().size(), 2u);
}

TEST_F(CWebsocketTest, BrowserThatLeavesBeforeItsInitMessageIsNoLongerWaitedFor)
{
    WebsocketTestClient& staying = connectBrowser();
    WebsocketTestClient& leaving = connectBrowser();
    leave(leaving);

    server->updateInitMsg("state", 5);
    ASSERT_TRUE(pump([&] { return !staying.texts().empty(); }));
    settle();
    EXPECT_FALSE(server->initRequest());
}

TEST_F(CWebsocketTest, InitMessageNobodyTookGoesToTheNextBrowser)
{
    WebsocketTestClient& leaving = connectBrowser();
    ASSERT_TRUE(server->initRequest());
    leave(leaving);
    settle();
    EXPECT_FALSE(server->initRequest());

    server->updateInitMsg("kept", 4);
    WebsocketTestClient& next = connectBrowser();
    ASSERT_TRUE(pump([&] { return !next.texts().empty(); }));
    EXPECT_EQ(next.texts().front(), "kept");
    settle();
    EXPECT_FALSE(server->initRequest());
}

TEST_F(CWebsocketTest, BrowserThatFallsOutOfTheRingIsLetGoInsteadOfSkippingTexts)
{
    auto sendNumbered = [&](const std::string& prefix, int count, std::vector<std::string>* sent) {
        for (int i = 0; i < count; ++i) {
            std::string text = prefix + std::to_string(i);
            server->send(text.data(), text.size());
            sent->push_back(text);
        }
    };

    // Exactly a full ring behind: everything still arrives.
    WebsocketTestClient& steady = connectBrowser();
    std::vector<std::string> expected = {"state"};
    sendNumbered("a", CWebsocket::MAX_MESSAGE_QUEUE, &expected);
    server->updateInitMsg("state", 5);
    ASSERT_TRUE(pump([&] { return steady.texts().size() >= expected.size(); }));
    EXPECT_EQ(steady.texts(), expected);

    // One more than the ring holds: that browser is closed, the other one keeps up.
    WebsocketTestClient& late = connectBrowser();
    sendNumbered("b", CWebsocket::MAX_MESSAGE_QUEUE + 1, &expected);
    std::string log = capturedOutput([&] {
        server->updateInitMsg("state", 5);
        ASSERT_TRUE(pump([&] { return late.ended(); }));
    });
    EXPECT_NE(log.find("browser fell behind by more than 100 messages"), std::string::npos);
    EXPECT_EQ(late.texts(), std::vector<std::string>{"state"});
    ASSERT_TRUE(pump([&] { return steady.texts().size() >= expected.size(); }));
    EXPECT_EQ(steady.texts(), expected);
}

TEST_F(CWebsocketTest, FramesFromBrowsersWaitInTheReceiveRing)
{
    char buffer[1000];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(buffer[0], '#');

    WebsocketTestClient& browser = connectBrowser();
    browser.sendText("{\"a\":1}");
    browser.sendText("{\"bb\":22}");
    browser.sendFragments({"{\"frag", "ment", "ed\":3}"});
    browser.sendText(std::string(2000, 'L'));
    browser.sendText(std::string(1000, 'M'));
    barrier(browser);

    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 7);
    EXPECT_EQ(std::string(buffer, 7), "{\"a\":1}");
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 9);
    EXPECT_EQ(std::string(buffer, 9), "{\"bb\":22}");
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 16);
    EXPECT_EQ(std::string(buffer, 16), "{\"fragmented\":3}");
    // Too long for the reader: dropped whole, never passed on cut.
    std::string log = capturedOutput([&] { EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 1000); });
    EXPECT_NE(log.find("Websocket: frame of 2000 bytes longer than the reader's buffer of 1000 bytes dropped"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::string(buffer, 1000), std::string(1000, 'M'));
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
}

TEST_F(CWebsocketTest, FrameAboveTheLimitIsDroppedWhole)
{
    WebsocketTestClient& browser = connectBrowser();
    browser.sendFragments({std::string(CWebsocket::MAX_FRAME_LENGTH / 2, 'a'),
                           std::string(CWebsocket::MAX_FRAME_LENGTH / 2, 'b')});
    browser.sendFragments({std::string(CWebsocket::MAX_FRAME_LENGTH, 'c'), "d", "e"});
    browser.sendText("after");
    std::string log = capturedOutput([&] { barrier(browser); });
    EXPECT_NE(log.find("Websocket: frame longer than 1000000 bytes dropped"), std::string::npos);

    std::vector<char> buffer(2 * CWebsocket::MAX_FRAME_LENGTH);
    ASSERT_EQ(server->receive(buffer.data(), buffer.size()), static_cast<int>(CWebsocket::MAX_FRAME_LENGTH));
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[CWebsocket::MAX_FRAME_LENGTH - 1], 'b');
    ASSERT_EQ(server->receive(buffer.data(), buffer.size()), 5);
    EXPECT_EQ(std::string(buffer.data(), 5), "after");
    EXPECT_EQ(server->receive(buffer.data(), buffer.size()), 0);
}

TEST_F(CWebsocketTest, FrameLimitComesFromTheConfiguration)
{
    start("websocket_max_frame = 100\n");
    WebsocketTestClient& browser = connectBrowser();
    browser.sendText(std::string(101, 'x'));
    browser.sendFragments({std::string(60, 'a'), std::string(60, 'b')});
    browser.sendFragments({std::string(50, 'c'), std::string(50, 'd')});
    browser.sendText(std::string(100, 'e'));
    browser.sendText("after");
    std::string log = capturedOutput([&] { barrier(browser); });
    const std::string dropped = "Websocket: frame longer than 100 bytes dropped";
    size_t first = log.find(dropped);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(dropped, first + 1), std::string::npos) << log;

    char buffer[200];
    ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 100);
    EXPECT_EQ(std::string(buffer, 100), std::string(50, 'c') + std::string(50, 'd'));
    ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 100);
    EXPECT_EQ(std::string(buffer, 100), std::string(100, 'e'));
    ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "after");
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);

    // A limit that does not fit gives the built-in one, with a log line.
    for (const char* bad : {"0", "-5", "99999999999"}) {
        log = capturedOutput([&] { start(std::string("websocket_max_frame = ") + bad + "\n"); });
        EXPECT_NE(log.find(std::string("Websocket: frame limit ") + bad + " out of range, using 1000000"),
                  std::string::npos)
            << log;
    }
}

TEST_F(CWebsocketTest, PagesOfOtherHostsAreRefusedUnlessListed)
{
    struct Case {
        const char* allowed;
        const char* protocol;
        const char* origin;
        bool accepted;
    };
    const char* ruvo = CWebsocket::PROTOCOL_NAME;
    const Case cases[] = {
        {"", ruvo, "", true},                               // no browser: no origin
        {"", ruvo, "http://127.0.0.1", true},               // the page of the server's own host
        {"", ruvo, "HTTPS://127.0.0.1:8443", true},         // ... on another port
        {"", ruvo, "http://evil.example", false},
        {"", ruvo, "http://127.0.0.1.evil.example", false},
        {"", ruvo, "null", false},                          // a sandboxed page or a local file
        {"", "http-only", "http://evil.example", false},
        {"http://other.example  http://evil.example", ruvo, "http://evil.example", true},
        {"http://evil.example", ruvo, "https://evil.example", false},
        {"http://evil.example", ruvo, "http://evil.example:8080", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " from '" + c.origin + "', allowed '" + c.allowed + "'");
        start(std::string("websocket_allowed_origins = ") + c.allowed + "\n");
        browsers.emplace_back(new WebsocketTestClient());
        WebsocketTestClient& browser = *browsers.back();
        ASSERT_TRUE(browser.connect(port, c.protocol, c.origin));
        std::string log = capturedOutput([&] {
            ASSERT_TRUE(pump([&] { return browser.upgraded() || browser.ended() || !browser.response().empty(); }));
            settle();
        });
        EXPECT_EQ(browser.upgraded(), c.accepted) << browser.response();
        bool refusalLogged = log.find(std::string("Websocket: connection from origin ") + c.origin +
                                      " to host 127.0.0.1:" + std::to_string(port) + " refused") !=
                             std::string::npos;
        EXPECT_EQ(refusalLogged, !c.accepted) << log;
        // Only an accepted browser of the system's own protocol asks for the init message.
        EXPECT_EQ(server->initRequest(), c.accepted && c.protocol == ruvo);
    }
}

TEST_F(CWebsocketTest, NinetyNineFramesWaitTheHundredthIsDropped)
{
    WebsocketTestClient& browser = connectBrowser();
    for (int i = 0; i < 100; ++i) {
        browser.sendText("f" + std::to_string(i));
    }
    std::string log = capturedOutput([&] { barrier(browser); });
    EXPECT_NE(log.find("Nicht empfangsbereit!!!"), std::string::npos);

    char buffer[16];
    for (int i = 0; i < 99; ++i) {
        std::string expected = "f" + std::to_string(i);
        ASSERT_EQ(server->receive(buffer, sizeof(buffer)), static_cast<int>(expected.size()));
        EXPECT_EQ(std::string(buffer, expected.size()), expected);
    }
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
}

TEST_F(CWebsocketTest, SecondServerOnATakenPortFailsToOpen)
{
    // In a child of its own: the library keeps a little memory when it fails
    // to start, which is none of this server's doing.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        bool ok;
        {
            CWebsocket second;
            char buffer[8];
            ok = second.open(INTERFACE_SUBTYPE_SERVER) == -1 && second.context == nullptr &&
                 second.receive(buffer, sizeof(buffer)) == 0 && second.connect(nullptr) == 0 &&
                 second.disconnect() == 0 && second.type() == INTERFACE_TYPE_WEBSOCKET;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

using CWebsocketDeathTest = CWebsocketTest;

TEST_F(CWebsocketDeathTest, BroadcastEndsTheProcess)
{
    EXPECT_EXIT(server->broadcast("x", 1), ::testing::ExitedWithCode(255), "");
}

} // namespace
