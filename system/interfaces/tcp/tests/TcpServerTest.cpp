/*
 * Runs a real server on a loopback port against blocking client sockets. The server does its work
 * inside receive(), on the test's own thread, so clients that must wait for a greeting or a close
 * live on a second thread. Bytes written by a client end a receive() call, and the tests use this
 * to hand control back and forth. Results go into plain variables that are read once the thread
 * has been joined. The time-dependent tests swap the process clock for a manual one and move it
 * only between two receive() calls.
 */
#include "system/interfaces/tcp/TcpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/interfaces/tcp/TcpClient.h"
#include "system/interfaces/tcp/TcpFactory.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/ClockSource.h"

using namespace norvane::interfaces;
using norvane::testsupport::contains;
using norvane::testsupport::ManualClock;
using norvane::testsupport::TempFolder;
using norvane::tools::ClockSource;

namespace {

// An outside tool on a blocking socket.
class Client {
public:
    explicit Client(int port, int receiveBuffer = 0) : socket_(socket(AF_INET, SOCK_STREAM, 0))
    {
        // The buffer size has to be set before connect(), because the TCP window scale is settled
        // during the handshake.
        if (receiveBuffer > 0) {
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    // Closing the socket is what the server sees as the client leaving, so a test keeps its Client
    // objects alive for as long as their slots should stay taken.
    ~Client() { close(socket_); }

    bool connected() const { return connected_; }

    int localPort() const
    {
        sockaddr_in address = {};
        socklen_t length = sizeof(address);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    // Reads exactly count bytes, or what came before the server closed.
    std::string read(size_t count)
    {
        std::string text;
        char chunk[256];
        // TCP may deliver a message in pieces, so the loop goes on until count bytes are there. A
        // short result means that the stream ended or failed, and an empty one that nothing came
        // before that.
        while (text.size() < count) {
            ssize_t got = recv(socket_, chunk, std::min(sizeof(chunk), count - text.size()), 0);
            if (got <= 0) {
                break;
            }
            text.append(chunk, got);
        }
        return text;
    }

    // MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE
    // would end the test process.
    bool write(const std::string& text) { return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) > 0; }

    // Tells the server it is done and waits until the server has closed its end.
    bool leave()
    {
        // Only the sending side is shut, so the server reads an end of stream while this side can
        // still see the server close. Unread bytes or a reset make the result false, so the
        // greeting must have been read before.
        shutdown(socket_, SHUT_WR);
        char byte;
        return recv(socket_, &byte, 1, 0) == 0;
    }

private:
    int socket_;
    bool connected_ = false;
};

// The literal is split after \x02 because the hex escape would otherwise swallow the following
// FF0000. The 21 bytes are 1 + 6 + 12 + 1 + 1: start byte, digits, "Hello client", carriage return
// and end byte.
const std::string GREETING("\x02" "FF0000Hello client\r\x03", 21);

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(""); }

    void TearDown() override
    {
        server.reset();
        // The manual clocks are locals of the test bodies, so the pointer must not carry over into
        // the next test.
        ClockSource::getInstance()->replace(nullptr);
    }

    // A fresh server on a port of its own, with these lines of configuration.
    void start(const std::string& settings)
    {
        // The old server goes first and the settings are written before the new one is made and
        // opened, so that it runs with them. A failed ASSERT here leaves only start(), not the
        // calling test.
        server.reset();
        ASSERT_EQ(folder.configure(settings), 0);
        server.reset(new TcpServer(0));
        ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
        port = server->port();
        ASSERT_GT(port, 0);
    }

    // Returns what the action printed to standard output. An ASSERT that fails inside the action
    // leaves only the lambda, so the capture is still ended and the test goes on.
    template <typename F>
    std::string captured(F&& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    TempFolder folder;
    int port = -1;
    std::unique_ptr<TcpServer> server;
};

// Whether the kernel runs the keepalive timer on the server's end of a
// connection (the "tr" column of /proc/net/tcp is 2).
bool keepaliveOn(int serverPort, int clientPort)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char local[16], remote[16];
    // The table shows ports as four upper-case hex digits after the address: port 8080 is looked
    // for as ":1F90".
    snprintf(local, sizeof(local), ":%04X", serverPort);
    snprintf(remote, sizeof(remote), ":%04X", clientPort);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state, queues, timer;
        fields >> slot >> localAddress >> remoteAddress >> state >> queues >> timer;
        // Both ends of a loopback connection have a row, and asking for the server's port on the
        // local side picks the server's. The size checks keep substr() from throwing on short
        // fields; the heading row passes them but ends in "dress" and matches nothing.
        if (localAddress.size() > 5 && localAddress.substr(localAddress.size() - 5) == local &&
            remoteAddress.size() > 5 && remoteAddress.substr(remoteAddress.size() - 5) == remote) {
            return timer.compare(0, 3, "02:") == 0;
        }
    }
    return false;
}

// One receive() call accepts and greets both clients before it returns with the five bytes of the
// second. The first client never writes, so its "both" shows that send() reaches silent clients
// too.
TEST_F(TcpServerTest, ClientsAreGreetedHeardAndServedTogether)
{
    std::string greetings[2];
    std::string afterSend[2];
    bool closedByServer = false;
    std::thread tools([&] {
        Client first(port);
        greetings[0] = first.read(21);
        Client second(port);
        greetings[1] = second.read(21);
        second.write("hello");
        afterSend[0] = first.read(4);
        afterSend[1] = second.read(4);
        // Blocks until the server closes its end, so the thread cannot finish before
        // server->close() has run.
        closedByServer = first.read(1).empty();
    });

    char buffer[64];
    std::string log = captured([&] { ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 5); });
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_NE(log.find("New connection from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(server->send("both", 4), 0);
    EXPECT_EQ(server->close(), 0);
    tools.join();

    EXPECT_EQ(greetings[0], GREETING);
    EXPECT_EQ(greetings[1], GREETING);
    EXPECT_EQ(afterSend[0], "both");
    EXPECT_EQ(afterSend[1], "both");
    EXPECT_TRUE(closedByServer);
}

// Fills all 30 slots, has one more client refused, then frees a slot and fills it again. The
// clients go one after another, each waiting for its greeting, so the order in which slots are
// taken is fixed.
TEST_F(TcpServerTest, ThirtyClientsAreServedOneMoreIsClosedFreedSlotsAreReused)
{
    std::vector<std::unique_ptr<Client>> clients;
    bool greeted = true;
    bool extraClosedUngreeted = false;
    bool leftCleanly = false;
    std::thread tools([&] {
        for (int i = 0; i < TcpServer::MAX_CLIENTS; ++i) {
            clients.emplace_back(new Client(port));
            greeted = greeted && clients.back()->read(21) == GREETING;
        }
        // The server closes it right after accepting it: the end of the stream, no greeting.
        Client extra(port);
        extraClosedUngreeted = extra.connected() && extra.read(21).empty();
        // Sent only after the extra client has seen its stream end, so the refusal is already in
        // the log of the first receive() call.
        clients[0]->write("kept");
        // The next round starts once the server has read "kept".
        leftCleanly = clients[3]->leave();
        // leave() has waited for the server to close its end of clients[3], so a slot is free
        // before this connection is made.
        clients.emplace_back(new Client(port));
        greeted = greeted && clients.back()->read(21) == GREETING;
        clients.back()->write("reused");
    });

    char buffer[64];
    int got = 0;
    std::string log = captured([&] { got = server->receive(buffer, sizeof(buffer)); });
    ASSERT_EQ(got, 4);
    EXPECT_EQ(std::string(buffer, 4), "kept");
    EXPECT_NE(log.find("Connection from 127.0.0.1 closed: all 30 client slots are taken"), std::string::npos) << log;
    log = captured([&] { got = server->receive(buffer, sizeof(buffer)); });
    tools.join();
    ASSERT_EQ(got, 6);
    EXPECT_EQ(std::string(buffer, 6), "reused");
    EXPECT_NE(log.find("Connection closed from 127.0.0.1"), std::string::npos);
    EXPECT_NE(log.find("New connection from 127.0.0.1"), std::string::npos);
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(extraClosedUngreeted);
    EXPECT_TRUE(leftCleanly);
}

// One client reads its greeting and then nothing more, while the other keeps up with 12 MiB sent
// in 192 blocks of 64 KiB. The total is far above the 1 MiB that may wait for a client, which
// leaves room for what the kernel buffers on its own.
TEST_F(TcpServerTest, ClientThatStopsReadingIsDroppedTheOthersGetEverything)
{
    std::unique_ptr<Client> slow;
    std::unique_ptr<Client> fast;
    std::thread tools([&] {
        slow.reset(new Client(port, 4096));
        slow->read(21);
        fast.reset(new Client(port));
        fast->read(21);
        fast->write("go");
    });
    char buffer[16];
    ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 2);
    tools.join();

    const size_t chunk = 65536;
    const size_t total = 12u << 20;
    std::atomic<size_t> fastGot(0);
    std::thread reader([&] {
        while (fastGot < total) {
            // Asking for no more than is still missing keeps the last read from blocking for bytes
            // that will not come.
            size_t got = fast->read(std::min(chunk, total - fastGot)).size();
            // An early end of the stream finishes the thread, so a dropped fast client shows up as
            // a wrong total and not as a hanging join().
            if (got == 0) {
                return;
            }
            fastGot += got;
        }
    });
    // Sent at the pace of the reading client: what waits for it never nears the bound.
    std::string log = norvane::testsupport::capturedOutput([&] {
        std::string block(chunk, 'b');
        for (size_t sent = 0; sent < total; sent += chunk) {
            // Waits while the reader is more than 256 KiB behind, at most 20000 times 500
            // microseconds, or 10 s, for each block. With 327680 bytes sent, the next block goes
            // out once 65536 have been read, so about 320 KiB are under way at most, well below 1
            // MiB.
            for (int wait = 0; fastGot + (256u << 10) < sent && wait < 20000; ++wait) {
                usleep(500);
            }
            // The result must stay 0 even for the block during which the slow client is dropped:
            // losing one client is no failure for the others.
            ASSERT_EQ(server->send(block.data(), block.size()), 0);
        }
    });
    reader.join();
    EXPECT_EQ(fastGot, total);
    EXPECT_TRUE(contains(log, "TCP: client 127.0.0.1 left more than 1048576 bytes unread, connection closed")) << log;
    // The one that stopped reading finds its stream ended.
    EXPECT_LT(slow->read(total).size(), total);
}

// Fills every slot, lets the idle time of 10 s pass on the manual clock and expects a new client
// to be greeted, which is possible only if the idle ones are let go first.
TEST_F(TcpServerTest, IdleClientsAreLetGoAndTheirSlotsServeTheNext)
{
    // The clock is installed before start(), so the new server takes all its times from it.
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    start("tcp_idle_timeout = 10\n");
    std::vector<std::unique_ptr<Client>> idle;
    std::promise<void> advanced;
    bool allEnded = true;
    bool greeted = false;
    std::atomic<int> freshPort(0);
    std::thread tools([&] {
        for (int i = 0; i < TcpServer::MAX_CLIENTS; ++i) {
            idle.emplace_back(new Client(port));
            idle.back()->read(21);
        }
        // Ends the first receive() call so that the main thread can move the clock. The clock has
        // stood still until here, so this client falls idle together with the other 29.
        idle.front()->write("ready");
        advanced.get_future().wait();
        Client fresh(port);
        greeted = fresh.read(21) == GREETING;
        // Stored before "fresh" is written, so the main thread finds the port set when receive()
        // returns.
        freshPort = fresh.localPort();
        fresh.write("fresh");
        for (auto& client : idle) {
            allEnded = allEnded && client->read(1).empty();
        }
        // Keeps the connection open until server->close(), because keepaliveOn() needs its row in
        // the kernel's table.
        fresh.read(1);
    });

    char buffer[16];
    ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 5);
    // The clock moves before the promise is fulfilled; the other way round, the fresh client could
    // arrive while all slots are still taken.
    clock.advance(10, 0);
    advanced.set_value();
    std::string log = norvane::testsupport::capturedOutput(
        [&] { ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 5); });
    EXPECT_EQ(std::string(buffer, 5), "fresh");
    EXPECT_TRUE(keepaliveOn(port, freshPort));
    server->close();
    tools.join();
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(allEnded);
    EXPECT_TRUE(contains(log, "TCP: client 127.0.0.1 sent nothing for 10 s, connection closed")) << log;
    EXPECT_TRUE(contains(log, "New connection from 127.0.0.1")) << log;
}

// Six clients are refused: the first is logged by name, the next four are only counted, and the
// sixth, a minute later, brings out the count of 4 without a line of its own.
TEST_F(TcpServerTest, RefusalsAreLoggedOnceThenCountedEveryMinute)
{
    ManualClock clock(1000, 0);
    ClockSource::getInstance()->replace(&clock);
    std::vector<std::unique_ptr<Client>> clients;
    std::promise<void> advanced;
    int refusedUngreeted = 0;
    std::thread tools([&] {
        for (int i = 0; i < TcpServer::MAX_CLIENTS; ++i) {
            clients.emplace_back(new Client(port));
            clients.back()->read(21);
        }
        for (int i = 0; i < 5; ++i) {
            Client extra(port);
            // Reading to the end of the stream makes sure that this refusal has happened before
            // the next client connects.
            refusedUngreeted += extra.read(21).empty() ? 1 : 0;
        }
        clients[0]->write("ready");
        advanced.get_future().wait();
        Client late(port);
        refusedUngreeted += late.read(21).empty() ? 1 : 0;
        clients[1]->write("done");
    });

    char buffer[16];
    std::string log = captured([&] { ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 5); });
    // A minute is over for the refusal log, but it is less than the 300 s of IDLE_TIMEOUT_SECONDS,
    // so the 30 clients keep their slots and the late one is refused too.
    clock.advance(60, 0);
    advanced.set_value();
    // Both captures are joined, so the check for a single refusal line covers the whole run.
    log += captured([&] { ASSERT_EQ(server->receive(buffer, sizeof(buffer)), 4); });
    tools.join();
    EXPECT_EQ(refusedUngreeted, 6);
    const std::string refusal = "Connection from 127.0.0.1 closed: all 30 client slots are taken";
    size_t first = log.find(refusal);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(refusal, first + 1), std::string::npos) << log;
    // The four after the first, counted when the minute was over.
    EXPECT_TRUE(contains(log, "TCP: 4 more connections refused in the last minute")) << log;
}

// The second server gets the port the fixture's server already listens on. Its failed open() must
// leave it usable, since the same object opens the port once the first server has closed.
TEST_F(TcpServerTest, TakenPortFailsTheSecondServer)
{
    TcpServer second(port);
    std::string out = captured([&] { EXPECT_EQ(second.open(INTERFACE_SUBTYPE_SERVER), -1); });
    EXPECT_NE(out.find("Der Port ist nicht frei – belegt!\n"), std::string::npos);
    EXPECT_NE(out.find("Socket closed!"), std::string::npos);

    // Closing the first one frees the port.
    server->close();
    EXPECT_EQ(second.open(INTERFACE_SUBTYPE_SERVER), 0);
}

// Makes the inherited interface_ readable, so that a test can see which interface setTask() has
// entered in the handler.
class RecordingTask : public IServerTask {
public:
    int task(const char*, int) override { return 0; }
    IInterface* registered() const { return interface_; }
};

TEST_F(TcpServerTest, HandlerAndClientStubs)
{
    RecordingTask handler;
    EXPECT_EQ(server->setTask(&handler), 0);
    EXPECT_EQ(handler.registered(), server.get());
    EXPECT_EQ(server->type(), INTERFACE_TYPE_TCP);
    // Picks the overload that takes an address; the using declaration in TcpServer keeps it
    // visible beside connect() without arguments.
    EXPECT_EQ(server->connect(nullptr), 0);
    EXPECT_EQ(server->disconnect(), 0);

    TcpClient client;
    EXPECT_EQ(client.type(), INTERFACE_TYPE_TCP);
    EXPECT_EQ(client.memberType, MEMBER_TYPE_CLIENT);
    EXPECT_EQ(client.address.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(TcpFactory::getInstance(MEMBER_TYPE_CLIENT), nullptr);
    EXPECT_EQ(TcpFactory::getInstance(MEMBER_TYPE_SERVER), nullptr);
}

using TcpServerDeathTest = TcpServerTest;

// EXPECT_EXIT runs the call in a child process, so the test program outlives it. The empty pattern
// accepts whatever the child writes to its error output. Google Test runs suites whose names end
// in DeathTest before the others.
TEST_F(TcpServerDeathTest, BroadcastEndsTheProcess)
{
    EXPECT_EXIT(server->broadcast("x", 1), ::testing::ExitedWithCode(255), "");
}

} // namespace
