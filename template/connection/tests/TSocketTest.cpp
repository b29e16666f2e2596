/*
 * Checks that a socket keeps its first connector until it is unplugged, and that plugIn goes by
 * the stored pointer while connector() and isConnected() go by the connector's class.
 */
#include "template/connection/TSocket.h"

#include <gtest/gtest.h>

namespace {

class Plug : public norvane::TConnector<Plug> {};
// A TConnector<Plug> that is no Plug: plugIn accepts it at compile time, but the dynamic_cast in
// connector() yields null.
class OtherPlug : public norvane::TConnector<Plug> {};

TEST(TSocketTest, HoldsOneConnectorUntilUnplugged)
{
    norvane::TSocket<Plug> socket;
    Plug first;
    Plug second;

    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(socket.unplug(), nullptr);

    EXPECT_EQ(socket.plugIn(&first), 0);
    EXPECT_EQ(socket.plugIn(&second), -1);
    EXPECT_EQ(socket.connector(), &first);

    EXPECT_EQ(socket.unplug(), &first);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(socket.plugIn(&second), 0);
    EXPECT_EQ(socket.connector(), &second);
}

TEST(TSocketTest, AConnectorOfAnotherClassReadsAsNothing)
{
    norvane::TSocket<Plug> socket;
    OtherPlug stranger;
    EXPECT_EQ(socket.plugIn(&stranger), 0);
    EXPECT_EQ(socket.connector(), nullptr);
    EXPECT_FALSE(socket.isConnected());
    // It still occupies the socket.
    Plug plug;
    EXPECT_EQ(socket.plugIn(&plug), -1);
}

} // namespace
