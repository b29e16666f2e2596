/*
 * Runs a real CWebsocket on loopback against test clients and checks three things: what the
 * browsers receive, what the server hands to its owner, and what it logs. The tests move the
 * server on by calling `service`, mostly through `pump` and `settle`, so an act has to be followed
 * by one of them before its effect is looked at. Time-outs are tested with a ManualClock put into
 * the shared ClockSource before `start`, so that the new server runs on it from the beginning.
 * Configuration is read from a temporary folder when a server opens, which is why a change of
 * settings means a new server.
 */
#include "system/interfaces/websocket/CWebsocket.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebsocketTestClient.h"
#include "tools/ClockSource.h"

using namespace norvane::interfaces;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::ManualClock;
using norvane::testsupport::TempFolder;
using norvane::testsupport::WebsocketTestClient;
using norvane::tools::ClockSource;

namespace {

// Gives each test a running server with default settings on a port the system picks. A test that
// needs other settings calls `start` again, which replaces the server and drops the browsers made
// so far.
class CWebsocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_FALSE(folder.path.empty());
        start("");
    }

    // A fresh server on a port of its own, with these lines of configuration.
    void start(const std::string& settings)
    {
        // The old browsers and server go before the new configuration is written. References
        // returned by connectBrowser before this call are dangling afterwards, so browsers have to
        // be connected anew.
        browsers.clear();
        server.reset();
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // the real number is asked from the server once it is open.
        ASSERT_EQ(folder.configure("websocket_port = 0\n" + settings), 0);
        server.reset(new CWebsocket());
        ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
        port = server->port();
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        browsers.clear();
        server.reset();
        // ClockSource is one instance shared by the tests of the process, so a manual clock put in
        // by one test would otherwise stay in place for the next.
        ClockSource::getInstance()->replace(nullptr);
    }

    // Services server and browsers in turn until the condition holds; gives
    // up after a generous number of rounds so a fault fails instead of hanging.
    bool pump(const std::function<bool()>& done)
    {
        // 20000 rounds with a pause of 500 microseconds make at least 10 seconds before it gives
        // up. The condition is evaluated once a round, after the server and the browsers had their
        // turn, so it may do work of its own, such as taking texts from the server.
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
        // Twenty rounds pause for about 10 milliseconds in all. The browsers are not polled here,
        // so what the server writes meanwhile shows in a client only after the next `pump` or
        // `poll`.
        for (int round = 0; round < 20; ++round) {
            server->service();
            usleep(500);
        }
    }

    WebsocketTestClient& connectBrowser()
    {
        // The vector holds pointers, so the returned reference stays valid while further browsers
        // are added, until `start` or TearDown clears them.
        browsers.emplace_back(new WebsocketTestClient());
        WebsocketTestClient& browser = *browsers.back();
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do. A failed connect is therefore reported, and the test
        // goes on.
        EXPECT_TRUE(browser.connect(port, CWebsocket::PROTOCOL_NAME));
        EXPECT_TRUE(pump([&] { return browser.upgraded(); })) << browser.response();
        settle();
        return browser;
    }

    // Everything the browser sent before the ping has reached the server once the pong is back.
    void barrier(WebsocketTestClient& browser)
    {
        // Each barrier has a token of its own, so the pong of an earlier one cannot satisfy the
        // wait. It relies on the server working through the frames of one connection in their
        // order.
        std::string token = "barrier" + std::to_string(barriers++);
        browser.sendPing(token);
        ASSERT_TRUE(pump([&] { return !browser.pongs().empty() && browser.pongs().back() == token; }));
    }

    void leave(WebsocketTestClient& browser)
    {
        // Waits until the server has ended the connection before dropping the client, so the
        // departure is an orderly one. The object stays in `browsers` and its reference remains
        // usable.
        browser.sendClose();
        ASSERT_TRUE(pump([&] { return browser.ended(); }));
        browser.drop();
    }

    // A plain TCP connection to the server, made without a word said.
    int rawConnection()
    {
        // The kernel completes the connection from the listening socket's backlog, so this returns
        // before the server has accepted it. The caller owns the descriptor and has to close it.
        int connection = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        return connection;
    }

    // Sends the bytes in one write and collects the answer until the server ends the connection.
    std::string exchange(const std::string& bytes)
    {
        int connection = rawConnection();
        // The server gets the chance to see the whole request in one read; a send cut short would
        // test something else, so its length is checked.
        EXPECT_EQ(::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        std::string answer;
        EXPECT_TRUE(pump([&] {
            char chunk[4096];
            ssize_t got;
            // A result of 0 is the server's orderly end of the connection. A negative one mostly
            // means that nothing has arrived yet, and `pump` goes another round.
            while ((got = recv(connection, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0) {
                answer.append(chunk, got);
            }
            return got == 0;
        }));
        close(connection);
        return answer;
    }

    TempFolder folder;
    int port = -1;
    int barriers = 0;
    std::unique_ptr<CWebsocket> server;
    std::vector<std::unique_ptr<WebsocketTestClient>> browsers;
};

TEST_F(CWebsocketTest, BrowserGetsTheInitMessageFirstThenEveryLaterTextInOrder)
{
    // These texts are sent while no browser is connected. The comparison further down shows that a
    // browser connecting later gets none of them, since the init message stands for the state up
    // to then.
    for (int i = 0; i < 5; ++i) {
        std::string early = "early" + std::to_string(i);
        server->send(early.data(), early.size());
    }
    EXPECT_FALSE(server->initRequest());

    WebsocketTestClient& browser = connectBrowser();
    EXPECT_NE(browser.response().find("Sec-WebSocket-Protocol: ruvo-2013-06-19"), std::string::npos);
    EXPECT_NE(browser.response().find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);
    EXPECT_TRUE(server->initRequest());
    // The browser is connected but has no init message yet, so this text has to wait and is
    // expected right behind that message.
    server->send("queued", 6);
    settle();
    EXPECT_TRUE(browser.texts().empty());

    std::string log = capturedOutput([&] {
        server->updateInitMsg("{\"init\":true}", 13);
        for (const char* text : {"one", "two", "three"}) {
            server->send(text, std::strlen(text));
        }
        // Five texts are due: the init message, "queued" and the three sent after it.
        ASSERT_TRUE(pump([&] { return browser.texts().size() >= 5; }));
    });
    // 13 is the length of {"init":true}, as passed to updateInitMsg.
    EXPECT_NE(log.find("Init sent.. 13\n"), std::string::npos);
    EXPECT_EQ(browser.texts(), (std::vector<std::string>{"{\"init\":true}", "queued", "one", "two", "three"}));
    EXPECT_FALSE(server->initRequest());

    // A long run of texts arrives whole and in order.
    std::vector<std::string> expected = browser.texts();
    // The texts grow from 2 bytes ("n0") to 5903 ("n59" and 5900 dots), so both the short frame
    // length, up to 125 bytes, and the 16-bit form are used. Sixty of them stay below the hundred
    // that a browser may fall behind.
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

    // A single call has to reach both browsers that wait; the request is then settled for both,
    // not once per browser.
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
    // The second init message was meant for the newcomer alone: the first browser still has its
    // "state" and "update" and nothing more.
    EXPECT_EQ(first.texts().size(), 2u);
}

TEST_F(CWebsocketTest, BrowserThatLeavesBeforeItsInitMessageIsNoLongerWaitedFor)
{
    WebsocketTestClient& staying = connectBrowser();
    WebsocketTestClient& leaving = connectBrowser();
    leave(leaving);

    // One of the two browsers that asked for the message is gone. If it were still counted as
    // waiting, the request would stay raised after the remaining one has been served.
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
    // The request is withdrawn with the browser that raised it, so the owner is not asked for a
    // message that nobody waits for.
    EXPECT_FALSE(server->initRequest());

    // No browser is connected at this moment. The message is kept, and the next browser gets it
    // without a further call of updateInitMsg.
    server->updateInitMsg("kept", 4);
    WebsocketTestClient& next = connectBrowser();
    ASSERT_TRUE(pump([&] { return !next.texts().empty(); }));
    EXPECT_EQ(next.texts().front(), "kept");
    settle();
    EXPECT_FALSE(server->initRequest());
}

TEST_F(CWebsocketTest, BrowserThatFallsOutOfTheRingIsLetGoInsteadOfSkippingTexts)
{
    // Sends numbered texts and records them, so that a gap or a change of order shows in the
    // comparison of the lists.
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
    // The browser has no init message yet and cannot be sent any of these, so it falls behind by
    // the full ring. With a ring of 100 it is then due 101 texts: "state" and a0 to a99.
    sendNumbered("a", CWebsocket::MAX_MESSAGE_QUEUE, &expected);
    server->updateInitMsg("state", 5);
    ASSERT_TRUE(pump([&] { return steady.texts().size() >= expected.size(); }));
    EXPECT_EQ(steady.texts(), expected);

    // One more than the ring holds: that browser is closed, the other one keeps up.
    WebsocketTestClient& late = connectBrowser();
    // The newcomer also waits for its init message and misses 101 texts, b0 to b100, one more than
    // the ring keeps. The steady browser already has its message and is due all of them.
    sendNumbered("b", CWebsocket::MAX_MESSAGE_QUEUE + 1, &expected);
    std::string log = capturedOutput([&] {
        server->updateInitMsg("state", 5);
        ASSERT_TRUE(pump([&] { return late.ended(); }));
    });
    EXPECT_NE(log.find("browser fell behind by more than 100 messages"), std::string::npos);
    // It gets its init message but none of the numbered texts: b0 is no longer there, and going on
    // from b1 would leave a gap the browser could not notice.
    EXPECT_EQ(late.texts(), std::vector<std::string>{"state"});
    ASSERT_TRUE(pump([&] { return steady.texts().size() >= expected.size(); }));
    // The second "state" is not in the expected list, so this also shows that a browser already
    // initialised does not get the init message again.
    EXPECT_EQ(steady.texts(), expected);
}

TEST_F(CWebsocketTest, ABrowserPassedOverWaitsUntilTheOthersFramesAreTaken)
{
    WebsocketTestClient& busy = connectBrowser();
    WebsocketTestClient& other = connectBrowser();
    for (const char* text : {"b1", "b2", "b3"}) {
        busy.sendText(text);
    }
    // Once the pong is back the three texts are with the server, so "o1" is certain to arrive
    // after them and the order of the texts below is fixed.
    barrier(busy);
    other.sendText("o1");
    barrier(other);
    char buffer[16];
    // Gives the next text, or an empty string when the server hands out nothing.
    auto next = [&] {
        int length = server->receive(buffer, sizeof(buffer));
        return std::string(buffer, static_cast<size_t>(std::max(length, 0)));
    };
    EXPECT_EQ(next(), "b1");
    uint64_t sender = server->lastSender();
    EXPECT_NE(sender, 0u);
    // From here on the texts of this sender are skipped, though b2 and b3 arrived before o1; they
    // stay where they are and are not lost.
    server->passOver(sender);
    EXPECT_EQ(next(), "o1");
    EXPECT_NE(server->lastSender(), sender);
    // b2 and b3 still wait, but their browser is passed over and the other one has nothing left.
    // The sender is then 0, which stands for no text taken.
    EXPECT_EQ(next(), "");
    EXPECT_EQ(server->lastSender(), 0u);
    // The next poll takes them again, in their order.
    server->passOverEnds();
    EXPECT_EQ(next(), "b2");
    EXPECT_EQ(next(), "b3");
    EXPECT_EQ(server->lastSender(), sender);
}

TEST_F(CWebsocketTest, FramesFromBrowsersWaitInTheReceiveRing)
{
    char buffer[1000];
    // The filling makes a write to the buffer visible: a call that has no text to give must leave
    // it as it was.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(buffer[0], '#');

    WebsocketTestClient& browser = connectBrowser();
    browser.sendText("{\"a\":1}");
    browser.sendText("");
    browser.sendText("{\"bb\":22}");
    // The three fragments of 6, 4 and 6 bytes have to come out as one text of 16.
    browser.sendFragments({"{\"frag", "ment", "ed\":3}"});
    // With a reader's buffer of 1000 bytes this one is too long, while the following text fits to
    // the byte, so both sides of the limit are covered.
    browser.sendText(std::string(2000, 'L'));
    browser.sendText(std::string(1000, 'M'));
    // All texts are with the server before the first is taken, which makes the results below
    // independent of timing.
    barrier(browser);

    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 7);
    EXPECT_EQ(std::string(buffer, 7), "{\"a\":1}");
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0); // the empty text keeps its place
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
    // The two halves add up to the limit exactly, so the text is still taken. The limit counts the
    // whole message, not its single frames.
    browser.sendFragments({std::string(CWebsocket::MAX_FRAME_LENGTH / 2, 'a'),
                           std::string(CWebsocket::MAX_FRAME_LENGTH / 2, 'b')});
    // The first fragment fills the limit by itself and "d" goes beyond it. The rest has to be
    // passed over up to the final fragment, or "e" would be taken for a part of something else.
    browser.sendFragments({std::string(CWebsocket::MAX_FRAME_LENGTH, 'c'), "d", "e"});
    browser.sendText("after");
    std::string log = capturedOutput([&] { barrier(browser); });
    EXPECT_NE(log.find("Websocket: frame longer than 1000000 bytes dropped"), std::string::npos);

    // The buffer is twice the limit, so a text missing here was dropped by the frame limit and not
    // for want of room at the reader.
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
    // Two texts are above the limit of 100: this single frame of 101 bytes, and the next one,
    // whose fragments of 60 and 60 make 120. The two after them have exactly 100, one in fragments
    // and one whole.
    browser.sendText(std::string(101, 'x'));
    browser.sendFragments({std::string(60, 'a'), std::string(60, 'b')});
    browser.sendFragments({std::string(50, 'c'), std::string(50, 'd')});
    browser.sendText(std::string(100, 'e'));
    browser.sendText("after");
    std::string log = capturedOutput([&] { barrier(browser); });
    const std::string dropped = "Websocket: frame longer than 100 bytes dropped";
    size_t first = log.find(dropped);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching on from the first hit makes sure that both dropped texts are logged, not just one
    // of them.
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
        // The server is opened inside the capture because the configuration is read then, and the
        // line about the limit is written at that point.
        log = capturedOutput([&] { start(std::string("websocket_max_frame = ") + bad + "\n"); });
        EXPECT_NE(log.find(std::string("Websocket: frame limit ") + bad + " out of range, using 1000000"),
                  std::string::npos)
            << log;
    }
}

TEST_F(CWebsocketTest, OnlyTheBoardsOwnNamesAndPagesAreLetIn)
{
    // One row is one upgrade request under one configuration. The refusal is a piece of the log
    // line to look for, and its absence means that the request is to be accepted.
    struct Case {
        const char* settings;
        const char* protocol;
        const char* host; // empty: 127.0.0.1 and the port; "-": none
        const char* origin;
        const char* refusal; // in the log; null when accepted
    };
    const char* ruvo = CWebsocket::PROTOCOL_NAME;
    const char* foreignPage = "connection from origin";
    const char* foreignHost = "not a name of this board";
    // Some rows break two rules at once and so fix the order of the tests: a foreign page offering
    // the wrong protocol is refused for its origin, and a foreign host is refused for its name
    // even when its page is a listed origin.
    const Case cases[] = {
        {"", ruvo, "", "", nullptr},                          // no browser: no origin
        {"", ruvo, "", "http://127.0.0.1", nullptr},          // the page of the server's own host
        {"", ruvo, "", "HTTPS://127.0.0.1:8443", nullptr},    // ... on another port
        {"", ruvo, "LocalHost:8181", "http://localhost", nullptr},
        {"", ruvo, "[::1]:8181", "http://[::1]:8181", nullptr},
        {"", ruvo, "10.0.0.7", "", nullptr},
        {"", ruvo, "", "http://evil.example", foreignPage},
        {"", ruvo, "", "http://127.0.0.1.evil.example", foreignPage},
        {"", ruvo, "", "null", foreignPage},                  // a sandboxed page or a local file
        {"", "http-only", "", "http://evil.example", foreignPage},
        {"", "http-only", "", "", "protocol ruvo-2013-06-19 not offered"},
        {"websocket_allowed_origins = http://other.example  http://evil.example", ruvo, "", "http://evil.example",
         nullptr},
        {"websocket_allowed_origins = http://evil.example", ruvo, "", "https://evil.example", foreignPage},
        {"websocket_allowed_origins = http://evil.example", ruvo, "", "http://evil.example:8080", foreignPage},
        // A foreign name pointed at the board (DNS rebinding) does not pass for the board's own.
        {"", ruvo, "evil.example:8181", "http://evil.example:8181", foreignHost},
        {"websocket_allowed_origins = http://evil.example", ruvo, "evil.example", "http://evil.example", foreignHost},
        {"", ruvo, "board.local", "http://board.local", foreignHost},
        {"websocket_hosts = layout  Board.Local", ruvo, "board.local:8181", "http://board.local:8181", nullptr},
        {"", ruvo, "127.0.0.1.evil.example", "", foreignHost},
        {"", ruvo, "-", "", foreignHost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + ": " + c.protocol + " to '" + c.host + "' from '" + c.origin + "'");
        // A new server is needed for each row, since the settings take effect on opening and the
        // init request checked at the end must not stem from an earlier row.
        start(std::string(c.settings) + "\n");
        browsers.emplace_back(new WebsocketTestClient());
        WebsocketTestClient& browser = *browsers.back();
        ASSERT_TRUE(browser.connect(port, c.protocol, c.origin, c.host));
        std::string log = capturedOutput([&] {
            // Waits for either outcome, so a row with the wrong result fails at the comparison
            // below instead of running into the limit of `pump`.
            ASSERT_TRUE(pump([&] { return browser.upgraded() || browser.ended(); }));
            settle();
        });
        EXPECT_EQ(browser.upgraded(), c.refusal == nullptr) << browser.response();
        if (c.refusal != nullptr) {
            EXPECT_TRUE(contains(log, c.refusal)) << log;
            EXPECT_TRUE(pump([&] { return browser.ended(); }));
        }
        // Only a browser that was let in may ask the owner for an init message; a refused one
        // leaves no trace there.
        EXPECT_EQ(server->initRequest(), c.refusal == nullptr);
    }
}

TEST_F(CWebsocketTest, RefusedFramesEndTheConnectionAsTheProtocolSays)
{
    // A row sends its frames between two ordinary texts, which shows both that earlier texts
    // survive a fault and that later ones are not taken after it.
    struct Case {
        const char* name;
        std::function<void(WebsocketTestClient&)> send;
        int status; // of the server's close frame; 0 when the frames are taken
        const char* logged;
    };
    using Client = WebsocketTestClient;
    // The rows cover framing faults (1002), a kind of data not taken (1003) and text that is not
    // UTF-8 (1007). The ping of 126 bytes is one above the 125 a control frame may carry. The last
    // two rows are correct traffic and guard against a check that is too strict.
    const Case cases[] = {
        {"unmasked", [](Client& b) { b.sendFrame(Client::OPCODE_TEXT, true, "x", false); }, 1002, "unmasked frame"},
        {"binary", [](Client& b) { b.sendFrame(Client::OPCODE_BINARY, true, "{}"); }, 1003, "binary frame refused"},
        {"reserved bits", [](Client& b) { b.sendFrame(0x40 | Client::OPCODE_TEXT, true, "x"); }, 1002,
         "reserved bits"},
        {"unknown opcode", [](Client& b) { b.sendFrame(3, true, "x"); }, 1002, "unknown kind"},
        {"stray continuation", [](Client& b) { b.sendFrame(Client::OPCODE_CONTINUATION, true, "x"); }, 1002,
         "continuation without a message"},
        {"long ping", [](Client& b) { b.sendPing(std::string(126, 'p')); }, 1002, "invalid control frame"},
        {"invalid byte", [](Client& b) { b.sendText("ok\xff"); }, 1007, "not valid UTF-8"},
        {"overlong form", [](Client& b) { b.sendText("\xc0\xaf"); }, 1007, "not valid UTF-8"},
        {"surrogate", [](Client& b) { b.sendText("\xed\xa0\x80"); }, 1007, "not valid UTF-8"},
        {"above U+10FFFF", [](Client& b) { b.sendText("\xf4\x90\x80\x80"); }, 1007, "not valid UTF-8"},
        {"cut sequence", [](Client& b) { b.sendFragments({"\xe2\x82", ""}); }, 1007, "not valid UTF-8"},
        // A character split over two fragments is whole in the message.
        {"split character", [](Client& b) { b.sendFragments({"\xe2\x82", "\xac"}); }, 0, nullptr},
        {"ping between fragments", [](Client& b) {
             b.sendFrame(Client::OPCODE_TEXT, false, "\xc3");
             // A control frame may come between the fragments of a message; the text begun before
             // it has to be continued, not ended or mixed with the ping's payload.
             b.sendPing("p");
             b.sendFrame(Client::OPCODE_CONTINUATION, true, "\xa9");
         }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("");
        WebsocketTestClient& browser = connectBrowser();
        browser.sendText("before");
        c.send(browser);
        browser.sendText("after");
        char buffer[64];
        std::vector<std::string> got;
        std::string log = capturedOutput([&] {
            ASSERT_TRUE(pump([&] {
                // The texts are taken while pumping because the server holds its closing back for
                // a while until the owner has had those that came before the fault.
                int length = server->receive(buffer, sizeof(buffer));
                if (length > 0) {
                    got.emplace_back(buffer, length);
                }
                // A faulty row is over when the connection has ended. A correct one is over after
                // three texts: "before", the one under test and "after".
                return c.status != 0 ? browser.ended() : got.size() == 3;
            }));
        });
        if (c.status != 0) {
            EXPECT_EQ(browser.closeStatus(), c.status);
            EXPECT_TRUE(contains(log, c.logged)) << log;
            // "after" was sent as well, but follows the faulty frame, so it must not reach the
            // owner.
            EXPECT_EQ(got, std::vector<std::string>{"before"});
        } else {
            EXPECT_EQ(got.size(), 3u);
            EXPECT_EQ(got.back(), "after");
            EXPECT_FALSE(browser.ended());
        }
    }
}

TEST_F(CWebsocketTest, BurstsLargerThanTheRingArriveWholeInOrderAndSideBySide)
{
    WebsocketTestClient& first = connectBrowser();
    WebsocketTestClient& second = connectBrowser();
    // Together 10000 texts, far more than the server can keep waiting for its owner, so the
    // reading of the browsers has to pause and go on again without losing any.
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        first.sendText("a" + std::to_string(i));
        second.sendText("b" + std::to_string(i));
    }
    char buffer[32];
    std::vector<std::string> got;
    ASSERT_TRUE(pump([&] {
        // Takes what is there until the server has no more for now. No text in this test is empty,
        // so a length of 0 does mean that nothing is waiting.
        for (int length; (length = server->receive(buffer, sizeof(buffer))) > 0;) {
            got.emplace_back(buffer, length);
        }
        return got.size() >= 2 * count;
    }));
    ASSERT_EQ(got.size(), static_cast<size_t>(2 * count));
    int next[2] = {0, 0};
    // The first positions start beyond the last index, so that `min` takes over the first real
    // position found.
    size_t firstAt[2] = {got.size(), got.size()};
    size_t lastAt[2] = {0, 0};
    for (size_t at = 0; at < got.size(); ++at) {
        int from = got[at][0] == 'a' ? 0 : 1;
        // The letter names the browser and the number has to be that browser's next one: after
        // "a0" comes "a1", whatever texts of the other stand between. A missing, repeated or
        // misplaced text breaks the count.
        ASSERT_EQ(got[at], std::string(1, "ab"[from]) + std::to_string(next[from]++));
        firstAt[from] = std::min(firstAt[from], at);
        lastAt[from] = at;
    }
    // Neither waited for the other to finish.
    EXPECT_LT(firstAt[0], lastAt[1]);
    // With the line above, the two runs have to overlap: each browser's first text comes before
    // the other's last one.
    EXPECT_LT(firstAt[1], lastAt[0]);
}

TEST_F(CWebsocketTest, BrowsersThatStopTakingOutputAreLetGoTheOthersAreServed)
{
    // The clock stands until the test moves it, so slow rounds of `pump` cannot bring on a
    // time-out too early.
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("websocket_timeout = 5\n");
    WebsocketTestClient& steady = connectBrowser();
    // Makes a browser that finishes its handshake and then reads nothing. The receive buffer is
    // made small before connecting, so that the server's output soon finds no more room.
    auto stalledBrowser = [&] {
        browsers.emplace_back(new WebsocketTestClient());
        WebsocketTestClient& browser = *browsers.back();
        browser.setReceiveBuffer(4096);
        EXPECT_TRUE(browser.connect(port, CWebsocket::PROTOCOL_NAME));
        EXPECT_TRUE(pump([&] { return browser.upgraded(); }));
        browser.setReading(false);
        return &browser;
    };
    WebsocketTestClient* stalled = stalledBrowser();
    WebsocketTestClient* halfClosed = stalledBrowser();
    // A peer that never sends its handshake.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    settle();

    // A large init message and texts of 16 KB: far more than the stalled sockets hold.
    std::string init(8 << 20, 'i');
    // 8 MiB for each browser. The two stalled ones take a small part of it, and the server is left
    // with output it still owes them.
    server->updateInitMsg(init.data(), init.size());
    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        sent.push_back(std::to_string(i) + std::string(16384, 's'));
        server->send(sent.back().data(), sent.back().size());
    }
    // The steady browser has to get the init message and all 40 texts while the stalled ones
    // block, which shows that the server does not wait for a slow peer.
    ASSERT_TRUE(pump([&] { return steady.texts().size() == sent.size() + 1; }));

    // Every call returns, also while a peer with output owed ends its side
    // without a close frame; that peer is let go at once.
    std::string log = capturedOutput([&] {
        halfClosed->halfClose();
        // Reading is switched on again so that the client can notice the end of its connection.
        halfClosed->setReading(true);
        ASSERT_TRUE(pump([&] { return halfClosed->ended(); }));
    });
    EXPECT_TRUE(contains(log, "Websocket: 127.0.0.1: ended without a close frame, connection closed")) << log;
    // An ordinary departure, no error.
    EXPECT_FALSE(contains(log, "Error ../../system/interfaces/websocket/WebsocketBrowser.cpp")) << log;
    // The clock has not moved, so the stalled browser has not used up its time; ending the
    // half-closed one must not affect it.
    EXPECT_FALSE(stalled->ended());

    // Past the time-out the one that takes nothing and the silent one are let go.
    log = capturedOutput([&] {
        // Six seconds go past the configured time-out of five, both for output not taken and for
        // the handshake that never came.
        clock.advance(6, 0);
        // The client has to read again to find the end of the connection behind the data already
        // waiting in its socket.
        stalled->setReading(true);
        ASSERT_TRUE(pump([&] {
            char byte;
            return stalled->ended() && recv(silent, &byte, 1, MSG_DONTWAIT) == 0;
        }));
    });
    close(silent);
    EXPECT_TRUE(contains(log, "Websocket: 127.0.0.1: took nothing of what was sent to it in time, connection closed"))
        << log;
    EXPECT_TRUE(contains(log, "Websocket: 127.0.0.1: did not finish its handshake in time, connection closed")) << log;
    EXPECT_TRUE(contains(log, "Connections: 1")) << log;

    server->send("after", 5);
    ASSERT_TRUE(pump([&] { return steady.texts().back() == "after"; }));
    // The first text is the init message and the last is "after"; what lies between has to be the
    // 40 texts in the order they were sent.
    EXPECT_EQ(std::vector<std::string>(steady.texts().begin() + 1, steady.texts().end() - 1), sent);
}

TEST_F(CWebsocketTest, ConnectionsBeyondTheLimitAreRefused)
{
    start("websocket_max_connections = 2\n");
    WebsocketTestClient& first = connectBrowser();
    // This browser takes the second and last place. It is held in `browsers`, so its connection
    // stays although the reference is not kept.
    connectBrowser();
    browsers.emplace_back(new WebsocketTestClient());
    WebsocketTestClient& third = *browsers.back();
    ASSERT_TRUE(third.connect(port, CWebsocket::PROTOCOL_NAME));
    std::string log = capturedOutput([&] { ASSERT_TRUE(pump([&] { return third.ended(); })); });
    // A connection beyond the limit is ended without an answer to its handshake.
    EXPECT_FALSE(third.upgraded());
    EXPECT_TRUE(contains(log, "Websocket: connection from 127.0.0.1 refused: all 2 connections are taken")) << log;

    // A place that comes free is taken by the next one.
    leave(first);
    WebsocketTestClient& fourth = connectBrowser();
    EXPECT_TRUE(fourth.upgraded());
}

TEST_F(CWebsocketTest, AConnectionTheServerFailedGivesItsPlaceToANewcomerAtOnce)
{
    // The clock stands: the failed connection would linger for ever.
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("websocket_max_connections = 2\n");
    WebsocketTestClient& failed = connectBrowser();
    WebsocketTestClient& steady = connectBrowser();
    capturedOutput([&] {
        // The server answers the invalid text with status 1007. The test waits for that close
        // frame and not for the end of the connection, since the failed one is to be still
        // lingering when the newcomer arrives.
        failed.sendFrame(WebsocketTestClient::OPCODE_TEXT, true, "ok\xff");
        ASSERT_TRUE(pump([&] { return failed.closeStatus() == 1007; }));
    });
    WebsocketTestClient& newcomer = connectBrowser();
    EXPECT_TRUE(newcomer.upgraded());
    // The place has to come from the failed connection, not from the browser that did nothing
    // wrong.
    EXPECT_FALSE(steady.ended());
}

TEST_F(CWebsocketTest, OpeningAgainStartsAfreshAndATakenPortFails)
{
    WebsocketTestClient& before = connectBrowser();
    ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
    // The configuration asks for port 0, so opening again may give another port, and later
    // browsers have to connect to that one.
    port = server->port();
    ASSERT_TRUE(pump([&] { return before.ended(); }));
    EXPECT_FALSE(server->initRequest());
    WebsocketTestClient& after = connectBrowser();
    EXPECT_TRUE(after.upgraded());
    EXPECT_TRUE(server->initRequest());

    // The first server still listens on this port, so the second one cannot have it.
    ASSERT_EQ(folder.configure("websocket_port = " + std::to_string(port) + "\n"), 0);
    CWebsocket second;
    char buffer[8];
    EXPECT_EQ(second.open(INTERFACE_SUBTYPE_SERVER), -1);
    // An object whose `open` failed still has to take calls: it reports no text, and connecting
    // and disconnecting do nothing that counts as an error.
    EXPECT_EQ(second.receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(second.connect(nullptr), 0);
    EXPECT_EQ(second.disconnect(), 0);
    EXPECT_EQ(second.type(), INTERFACE_TYPE_WEBSOCKET);
}

// Connects a plain TCP socket to the server's port on one loopback address.
bool reaches(const char* loopback, uint16_t port)
{
    int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, loopback, &address.sin_addr);
    // Tells whether something listens on that address and port: the kernel completes or refuses
    // the connection by itself, so the server need not be serviced.
    bool connected = ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(connection);
    return connected;
}

TEST_F(CWebsocketTest, ListensOnTheConfiguredAddressOnlyAndKeepsItsSocketsFromPrograms)
{
    // Every address by default: another loopback address reaches it too.
    EXPECT_TRUE(reaches("127.0.0.2", port));

    start("websocket_listen_address = 127.0.0.1\n");
    EXPECT_FALSE(reaches("127.0.0.2", port));
    WebsocketTestClient& browser = connectBrowser();
    EXPECT_TRUE(browser.upgraded());
    // Neither the listening socket nor the browser's would reach a program;
    // a browser that vanishes goes within the time-out, written to or not.
    int sockets = 0;
    // Goes through the descriptors after the three standard streams. The server runs in this
    // process, so its sockets are among them.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
        sockaddr_in bound = {};
        socklen_t length = sizeof(bound);
        // Accepted connections share the local port of the listening socket, while the client's
        // own end has another port and is left out. Descriptors that are closed or no sockets make
        // getsockname fail.
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &length) == 0 &&
            bound.sin_family == AF_INET && ntohs(bound.sin_port) == port) {
            ++sockets;
            EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << descriptor;
            int listening = 0;
            unsigned int userTimeout = 0;
            socklen_t size = sizeof(listening);
            getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size);
            size = sizeof(userTimeout);
            getsockopt(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, &size);
            // The time-out is set on accepted connections, not on the listening socket: 30000
            // milliseconds with the default settings used here.
            EXPECT_EQ(userTimeout, listening ? 0u : 30000u) << "descriptor " << descriptor;
        }
    }
    // One listening socket and one connection. Without this count the loop would also pass if it
    // had found no socket at all.
    EXPECT_EQ(sockets, 2);

    server.reset();
    ASSERT_EQ(folder.configure("websocket_port = 0\nwebsocket_listen_address = localhost-ish\n"), 0);
    CWebsocket unlistenable;
    // The setting has to be an IP address; a name is not looked up, and the server refuses to open
    // instead of listening somewhere else.
    std::string log = capturedOutput([&] { EXPECT_EQ(unlistenable.open(INTERFACE_SUBTYPE_SERVER), -1); });
    EXPECT_TRUE(contains(log, "'localhost-ish' is no IP address")) << log;
}

std::string upgradeRequest(const std::string& extraHeaders)
{
    // The version header is left out for the cases to bring along. Each extra header has to end
    // with its own line break, since the blank line that ends the head follows directly.
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: ruvo-2013-06-19\r\n" +
           extraHeaders + "\r\n";
}

TEST_F(CWebsocketTest, UpgradeRequestsOutsideTheRulesAreAnsweredAndRefused)
{
    struct Case {
        const char* name;
        std::string request;
        const char* answer; // beginning of the server's answer; empty: none
        const char* header; // in the answer
        const char* logged;
    };
    // The version 8 row expects the server to name the version it does speak. The long head has
    // 9000 bytes of padding, above the bound of 8192, and its connection is ended without an HTTP
    // answer.
    const Case cases[] = {
        {"version 8", upgradeRequest("Sec-WebSocket-Version: 8\r\n"), "HTTP/1.1 426", "Sec-WebSocket-Version: 13",
         "handshake refused"},
        {"two origins",
         upgradeRequest("Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1\r\nOrigin: http://evil.example\r\n"),
         "HTTP/1.1 403", "", "and another to host"},
        // The whole head in one read, longer than any browser's.
        {"long head", upgradeRequest("Sec-WebSocket-Version: 13\r\nX-Pad: " + std::string(9000, 'p') + "\r\n"), "",
         "", "sent a handshake longer than 8192 bytes"},
        {"no HTTP", "\x16\x03\x01 hello\r\n\r\n", "HTTP/1.1 400", "", "handshake refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        std::string log = capturedOutput([&] { answer = exchange(c.request); });
        EXPECT_EQ(answer.compare(0, std::strlen(c.answer), c.answer), 0) << answer;
        EXPECT_TRUE(contains(answer, c.header)) << answer;
        EXPECT_TRUE(contains(log, c.logged)) << log;
        // A request that was refused must not make the owner prepare an init message.
        EXPECT_FALSE(server->initRequest());
    }
}

TEST_F(CWebsocketTest, CloseFramesAreAnsweredAsTheProtocolSays)
{
    struct Case {
        int status;   // sent; -1: a payload of one byte
        int answered; // status of the server's close frame
        const char* reason = "bye";
    };
    const Case cases[] = {
        {1000, 1000}, {1001, 1001}, {1003, 1003}, {1011, 1011}, {3000, 3000}, {4999, 4999},
        // Not used, reserved, never to be sent, or undefined: the connection fails.
        {0, 1002},    {999, 1002},  {1004, 1002}, {1005, 1002}, {1006, 1002}, {1015, 1002},
        {1016, 1002}, {1100, 1002}, {2000, 1002}, {2999, 1002}, {5000, 1002}, {65535, 1002}, {-1, 1002},
        // The reason must be UTF-8; a status that is wrong is the fault found first.
        {1000, 1000, "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5"},
        {1000, 1007, "\xff"}, {1001, 1007, "ok\xed\xa0\x80"}, {3000, 1007, "\xe2\x82"},
        {999, 1002, "\xff"}, {5000, 1002, "\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        start("");
        WebsocketTestClient& browser = connectBrowser();
        // The status goes first, high byte before low byte: 1000 is 0x03E8 and is sent as 0x03 and
        // 0xE8. The reason follows as text.
        std::string payload = c.status < 0 ? std::string(1, '\x03')
                                           : std::string{static_cast<char>(c.status >> 8), static_cast<char>(c.status)};
        browser.sendFrame(WebsocketTestClient::OPCODE_CLOSE, true, payload + c.reason);
        std::string log = capturedOutput([&] { ASSERT_TRUE(pump([&] { return browser.ended(); })); });
        EXPECT_EQ(browser.closeStatus(), c.answered);
        // A log line is expected exactly when the server answers with another status than the one
        // sent; an ordinary close is echoed and not logged.
        EXPECT_EQ(contains(log, "close frame with"), c.answered != c.status) << log;
    }
}

TEST_F(CWebsocketTest, TextsSentBeforeTheEndOfAConnectionAreAnsweredFirst)
{
    // A row is one way to end a connection, by a regular close or by a fault, together with the
    // status the server has to answer with.
    struct Case {
        const char* name;
        std::function<void(WebsocketTestClient&)> end;
        int status;
    };
    using Client = WebsocketTestClient;
    const Case cases[] = {
        {"close", [](Client& b) { b.sendClose(); }, 1000},
        {"close with a reason not UTF-8",
         [](Client& b) { b.sendFrame(Client::OPCODE_CLOSE, true, std::string("\x03\xe8\xc0\xaf", 4)); }, 1007},
        {"close with a reserved status",
         [](Client& b) { b.sendFrame(Client::OPCODE_CLOSE, true, std::string("\x03\xec", 2)); }, 1002},
        {"unmasked frame", [](Client& b) { b.sendFrame(Client::OPCODE_TEXT, true, "x", false); }, 1002},
        {"unknown opcode", [](Client& b) { b.sendFrame(3, true, "x"); }, 1002},
        {"binary message", [](Client& b) { b.sendFrame(Client::OPCODE_BINARY, true, "{}"); }, 1003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("");
        WebsocketTestClient& browser = connectBrowser();
        // The init message is given beforehand, so the answers to the texts below can go out at
        // once.
        server->updateInitMsg("{}", 2);
        // All in one write.
        browser.setWriting(false);
        // With writing off, the texts and the end of the connection are gathered and leave
        // together. The server can then find the end while the texts before it have not been
        // answered yet.
        browser.sendText("a");
        browser.sendFragments({"b", "c"});
        c.end(browser);
        browser.setWriting(true);
        // The owner answers each text as it takes it.
        char buffer[16];
        capturedOutput([&] {
            ASSERT_TRUE(pump([&] {
                int length = server->receive(buffer, sizeof(buffer));
                if (length > 0) {
                    // The answer is sent in the same round in which the text is taken, while the
                    // end of the connection is already with the server.
                    std::string answer = "re:" + std::string(buffer, length);
                    server->send(answer.data(), static_cast<int>(answer.size()));
                }
                return browser.ended();
            }));
        });
        // The fragments "b" and "c" count as one text. Both answers have to arrive ahead of the
        // close frame, whatever ended the connection.
        EXPECT_EQ(browser.texts(), (std::vector<std::string>{"{}", "re:a", "re:bc"}));
        EXPECT_EQ(browser.closeStatus(), c.status);
    }
}

TEST_F(CWebsocketTest, AnUnansweredCloseIsHeldOnlyForAMoment)
{
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("");
    WebsocketTestClient& browser = connectBrowser();
    browser.setWriting(false);
    browser.sendText("a");
    browser.sendClose();
    browser.setWriting(true);
    // The owner takes nothing: the close waits for it a second.
    settle();
    // `settle` does not poll the browsers, so this one has to look for itself whether the
    // connection was ended.
    browser.poll();
    EXPECT_FALSE(browser.ended());
    // One second on the standing clock is enough for the server to stop waiting for the owner and
    // answer the close with its own status.
    clock.advance(1, 0);
    ASSERT_TRUE(pump([&] { return browser.ended(); }));
    EXPECT_EQ(browser.closeStatus(), 1000);

    // One still held when the server closes goes with it.
    WebsocketTestClient& held = connectBrowser();
    held.setWriting(false);
    held.sendText("a");
    held.sendClose();
    held.setWriting(true);
    settle();
    // The close is still held back when the server shuts. The browser sees its connection end
    // without a close frame, which the client reports as status 0.
    server->close();
    ASSERT_TRUE(pump([&] { return held.ended(); }));
    EXPECT_EQ(held.closeStatus(), 0);
}

TEST_F(CWebsocketTest, FaultsFailTheConnectionInTheFrameThatCarriesThem)
{
    struct Case {
        const char* name;
        std::function<void(WebsocketTestClient&)> send;
        int status;
    };
    using Client = WebsocketTestClient;
    const Case cases[] = {
        // No final fragment follows: the fault is seen in the first one.
        {"invalid UTF-8 in a first fragment", [](Client& b) { b.sendFrame(Client::OPCODE_TEXT, false, "ok\xff"); },
         1007},
        {"invalid UTF-8 in a middle fragment",
         [](Client& b) {
             b.sendFrame(Client::OPCODE_TEXT, false, "ok");
             // The fault lies in the second of three expected fragments; since no final one
             // follows, the server can only pass if it checks the text as it arrives.
             b.sendFrame(Client::OPCODE_CONTINUATION, false, "\xc0\xaf");
         },
         1007},
        {"cut character before an empty last frame", [](Client& b) { b.sendFragments({"a\xf0\x9f\x98", ""}); }, 1007},
        {"opcode 7", [](Client& b) { b.sendFrame(7, true, "x"); }, 1002},
        {"opcode 11", [](Client& b) { b.sendFrame(11, true, ""); }, 1002},
        {"opcode 15", [](Client& b) { b.sendFrame(15, true, ""); }, 1002},
        {"reserved bit 3", [](Client& b) { b.sendFrame(0x10 | Client::OPCODE_TEXT, true, "x"); }, 1002},
        {"fragmented ping", [](Client& b) { b.sendFrame(Client::OPCODE_PING, false, "p"); }, 1002},
        {"text inside a fragmented text",
         [](Client& b) {
             // While a fragmented text is open its next part has to be a continuation, so a second
             // text frame is a fault even though each frame is valid by itself.
             b.sendFrame(Client::OPCODE_TEXT, false, "a");
             b.sendFrame(Client::OPCODE_TEXT, true, "b");
         },
         1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("");
        WebsocketTestClient& browser = connectBrowser();
        c.send(browser);
        char buffer[16];
        capturedOutput([&] { ASSERT_TRUE(pump([&] { return browser.ended(); })); });
        EXPECT_EQ(browser.closeStatus(), c.status);
        // Nothing of the broken message may reach the owner, not even the valid start such as
        // "ok". `receivedText` rules out that an empty text was handed out instead.
        EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
        EXPECT_FALSE(server->receivedText());
    }
}

TEST_F(CWebsocketTest, AnEmptyTextIsToldApartFromNothingWaiting)
{
    WebsocketTestClient& browser = connectBrowser();
    char buffer[16];
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(server->receivedText());
    browser.sendText("");
    browser.sendText("x");
    barrier(browser);
    // The length is 0 as it was with nothing waiting; the difference lies in `receivedText`, which
    // refers to the latest call of `receive`.
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(server->receivedText());
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 1);
    EXPECT_TRUE(server->receivedText());
    EXPECT_EQ(server->receive(buffer, sizeof(buffer)), 0);
    // The mark does not stick: the call that found nothing has cleared it.
    EXPECT_FALSE(server->receivedText());
}

TEST_F(CWebsocketTest, BrowsersThatAnswerNoPingGiveTheirPlacesUp)
{
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("websocket_timeout = 4\n");
    std::vector<WebsocketTestClient*> idle;
    // Fills all places, 32 with the default limit, so that the next connection can show both the
    // refusal now and the place regained later.
    for (int i = 0; i < CWebsocket::MAX_CONNECTIONS; ++i) {
        idle.push_back(&connectBrowser());
    }
    browsers.emplace_back(new WebsocketTestClient());
    WebsocketTestClient& refused = *browsers.back();
    ASSERT_TRUE(refused.connect(port, CWebsocket::PROTOCOL_NAME));
    std::string log = capturedOutput([&] { ASSERT_TRUE(pump([&] { return refused.ended(); })); });
    EXPECT_TRUE(contains(log, "refused: all 32 connections are taken")) << log;

    // Quiet for half the time-out: pinged. The test's browsers never answer.
    clock.advance(2, 0);
    settle();
    // Two and two seconds make up the time-out of four: the ping went out at half of it, and no
    // answer has come by its end.
    clock.advance(2, 0);
    log = capturedOutput([&] {
        ASSERT_TRUE(pump([&] {
            // Each of the idle browsers has to be let go, so the condition holds once no open one
            // is left.
            for (WebsocketTestClient* browser : idle) {
                if (!browser->ended()) {
                    return false;
                }
            }
            return true;
        }));
    });
    EXPECT_TRUE(contains(log, "Websocket: 127.0.0.1: answered no ping in time, connection closed")) << log;
    WebsocketTestClient& next = connectBrowser();
    EXPECT_TRUE(next.upgraded());
}

TEST_F(CWebsocketTest, UnfinishedHandshakesGiveTheirPlacesToNewcomers)
{
    std::vector<int> silent;
    for (int i = 0; i < CWebsocket::MAX_CONNECTIONS; ++i) {
        silent.push_back(rawConnection());
        // The server gets a turn after each connection so that it can accept them as they come;
        // the listening socket's backlog of 16 is smaller than their number.
        server->service();
    }
    settle();
    WebsocketTestClient* newcomer = nullptr;
    // The pointer carries the new browser out of the lambda. The connection has to be made inside
    // the capture, since it is what makes the server drop an unfinished handshake.
    std::string log = capturedOutput([&] { newcomer = &connectBrowser(); });
    EXPECT_TRUE(newcomer->upgraded());
    EXPECT_TRUE(contains(log, "its handshake was not done when all places were taken")) << log;
    // The oldest one went.
    char byte;
    // A result of 0 is the end of the connection. The newcomer's place has to come from the
    // connection that had waited longest.
    EXPECT_EQ(recv(silent.front(), &byte, 1, MSG_DONTWAIT), 0);
    for (int connection : silent) {
        close(connection);
    }
}

TEST_F(CWebsocketTest, RefusalsAreLoggedOnceThenCountedEveryMinute)
{
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("websocket_max_connections = 1\n");
    connectBrowser();
    std::string log = capturedOutput([&] {
        for (int i = 0; i < 5; ++i) {
            // Connects without sending anything and gets an empty answer, because the only place
            // is taken. Of these five refusals the first is logged and four are counted.
            EXPECT_EQ(exchange(""), "");
        }
        clock.advance(60, 0);
        // The sixth refusal comes a minute later and brings out the line about the four that were
        // only counted.
        EXPECT_EQ(exchange(""), "");
    });
    const std::string refusal = "Websocket: connection from 127.0.0.1 refused: all 1 connections are taken";
    size_t first = log.find(refusal);
    ASSERT_NE(first, std::string::npos) << log;
    // The full refusal line must appear once, not a second time for the refusal after the minute.
    EXPECT_EQ(log.find(refusal, first + 1), std::string::npos) << log;
    EXPECT_TRUE(contains(log, "Websocket: 4 more connections refused in the last minute")) << log;
}

TEST_F(CWebsocketTest, SentTextsAreHeldOnlyWhileABrowserNeedsThem)
{
    const std::string text(1 << 20, 't');
    for (int i = 0; i < 100; ++i) {
        server->send(text.data(), text.size());
    }
    // With no browser connected nobody is due these texts, so none of the 100 MiB may be kept.
    EXPECT_EQ(server->heldBytes(), 0u);

    // One that takes nothing holds the texts up to the bound, then is let go.
    browsers.emplace_back(new WebsocketTestClient());
    WebsocketTestClient& stalled = *browsers.back();
    stalled.setReceiveBuffer(4096);
    ASSERT_TRUE(stalled.connect(port, CWebsocket::PROTOCOL_NAME));
    // Waits for the init request too, because the texts count as due to this browser once the
    // server has registered it.
    ASSERT_TRUE(pump([&] { return stalled.upgraded() && server->initRequest(); }));
    stalled.setReading(false);
    server->updateInitMsg("{}", 2);
    std::string log = capturedOutput([&] {
        // 100 texts of 1 MiB are about three times the bound of 33554432 bytes, which is 32 MiB.
        // The amount held is checked after each send, so it may not exceed the bound in between
        // either.
        for (int i = 0; i < 100; ++i) {
            server->send(text.data(), text.size());
            EXPECT_LE(server->heldBytes(), CWebsocket::MAX_HELD_BYTES);
        }
    });
    EXPECT_TRUE(contains(log, "browser fell behind by more than 33554432 bytes")) << log;
    // With the slow browser gone, at most the latest text may still be held.
    EXPECT_LE(server->heldBytes(), text.size());
}

using CWebsocketDeathTest = CWebsocketTest;

TEST_F(CWebsocketDeathTest, BroadcastEndsTheProcess)
{
    // The call runs in a child process, so the exit does not end the test program. 255 is the exit
    // code expected there.
    EXPECT_EXIT(server->broadcast("x", 1), ::testing::ExitedWithCode(255), "");
}

} // namespace
