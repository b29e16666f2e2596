/*
 * Checks which interface object the factory returns for a kind and a name, and that the objects
 * take their settings from the configuration. The fixture's folder holds that configuration, so
 * configure() has to run before the factory is asked.
 */
#include "system/interfaces/CInterfaceFactory.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "testsupport/TempFolder.h"

using namespace norvane::interfaces;
using norvane::testsupport::TempFolder;

namespace {

class CInterfaceFactoryTest : public ::testing::Test {
protected:
    void configure(const std::string& lines) { ASSERT_EQ(folder.configure(lines), 0); }

    TempFolder folder;
};

TEST_F(CInterfaceFactoryTest, EveryKindIsMadeAndReportsItsKind)
{
    configure("msgqueue_key_source = " + folder.path + "/\n");
    const struct {
        interface_type_t type;
        const char* name;
    } cases[] = {
        {INTERFACE_TYPE_I2C, "1"},
        {INTERFACE_TYPE_TCP, "Server"},
        {INTERFACE_TYPE_WEBSOCKET, nullptr},
        {INTERFACE_TYPE_MSGQUEUE, "web"},
        {INTERFACE_TYPE_UART, nullptr},
    };
    // Each object is used and deleted through IInterface alone, as the factory's callers hold it.
    for (const auto& c : cases) {
        std::unique_ptr<IInterface> made(CInterfaceFactory::getInstance(c.type, c.name));
        ASSERT_NE(made, nullptr) << c.type;
        EXPECT_EQ(made->type(), c.type);
        EXPECT_EQ(made->disconnect(), 0);
        // I2C must refuse a missing address, while TCP, websocket and UART accept one. The message
        // queue's answer is left unchecked.
        if (c.type == INTERFACE_TYPE_I2C) {
            EXPECT_EQ(made->connect(nullptr), -1);
        } else if (c.type != INTERFACE_TYPE_MSGQUEUE) {
            EXPECT_EQ(made->connect(nullptr), 0);
        }
    }
}

TEST_F(CInterfaceFactoryTest, OnlyTheExactNameServerGivesATcpInterface)
{
    // The names differ from "Server" in case, in a trailing space or altogether, so a comparison
    // that folds case or trims would fail here.
    for (const char* name : {"server", "SERVER", "Client", "", "Server "}) {
        EXPECT_EQ(CInterfaceFactory::getInstance(INTERFACE_TYPE_TCP, name), nullptr) << name;
    }
    EXPECT_EQ(CInterfaceFactory::getInstance(INTERFACE_TYPE_TCP, nullptr), nullptr);
    EXPECT_EQ(CInterfaceFactory::getInstance(static_cast<interface_type_t>(5), "web"), nullptr);
}

TEST_F(CInterfaceFactoryTest, TcpServerListensOnTheConfiguredPort)
{
    // Finds a free port: binding to port 0 lets the kernel choose, getsockname() tells which, and
    // closing the probe frees it for the server. The address keeps that port and serves the
    // client's connect() below.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    configure("tcp_server_port = " + std::to_string(ntohs(address.sin_port)) + "\n");

    std::unique_ptr<IInterface> server(CInterfaceFactory::getInstance(INTERFACE_TYPE_TCP, "Server"));
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the handshake for a listening socket, so this succeeds although the
    // server never gets to accept.
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(client);

    std::unique_ptr<IInterface> second(CInterfaceFactory::getInstance(INTERFACE_TYPE_TCP, "Server"));
    EXPECT_EQ(second->open(INTERFACE_SUBTYPE_SERVER), -1);
}

} // namespace
