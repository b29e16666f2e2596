#include "system/interfaces/tcp/TcpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "system/interfaces/tcp/TcpClient.h"
#include "system/interfaces/tcp/TcpFactory.h"
#include "testsupport/FreePort.h"

using namespace norvane::interfaces;
using norvane::testsupport::freePort;

namespace {

// An outside tool on a blocking socket.
class Client {
public:
    explicit Client(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Client() { close(socket_); }

    bool connected() const { return connected_; }

    // Reads exactly count bytes, or what came before the server closed.
    std::string read(size_t count)
    {
        std::string text;
        char chunk[256];
        while (text.size() < count) {
            ssize_t got = recv(socket_, chunk, std::min(sizeof(chunk), count - text.size()), 0);
            if (got <= 0) {
                break;
            }
            text.append(chunk, got);
        }
        return text;
    }

    bool write(const std::string& text) { return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) > 0; }

    // Tells the server it is done and waits until the server has closed its end.
    bool leave()
    {
        shutdown(socket_, SHUT_WR);
        char byte;
        return recv(socket_, &byte, 1, 0) == 0;
    }

private:
    int socket_;
    bool connected_ = false;
};

const std::string GREETING("\x02" "FF0000Hello client\r\x03", 21);

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = freePort();
        ASSERT_GT(port, 0);
        server.reset(new TcpServer(port));
        ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
    }

    template <typename F>
    std::string captured(F&& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    int port = -1;
    std::unique_ptr<TcpServer> server;
};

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
        clients[0]->write("kept");
        // The next round starts once the server has read "kept".
        leftCleanly = clients[3]->leave();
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

TEST_F(TcpServerDeathTest, BroadcastEndsTheProcess)
{
    EXPECT_EXIT(server->broadcast("x", 1), ::testing::ExitedWithCode(255), "");
}

} // namespace
