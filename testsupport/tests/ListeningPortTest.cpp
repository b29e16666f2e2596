// The port of a server found among a process's sockets: the one it listens
// on, over IPv4 or IPv6, and none for a process that only holds sockets.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "testsupport/Child.h"
#include "testsupport/ListeningPort.h"

namespace norvane {
namespace testsupport {
namespace {

// A socket bound to a port the system picks; with `listening` it listens.
// Its port, -1 when the system gives none.
int boundSocket(int family, bool listening, int& port)
{
    int fd = socket(family, SOCK_STREAM, 0);
    sockaddr_storage address = {};
    socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    address.ss_family = static_cast<sa_family_t>(family);
    port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && (!listening || listen(fd, 1) == 0) &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    return fd;
}

TEST(ListeningPortTest, FindsThePortAChildListensOnAndNoneWhileItDoesNot)
{
    for (int family : {AF_INET, AF_INET6}) {
        Child server([family](const Child::Link& link) {
            int port = 0;
            int idle = boundSocket(family, false, port);
            link.note();
            link.awaitGo();
            int listening = boundSocket(family, true, port);
            std::string reported = std::to_string(port);
            link.note();
            link.awaitGo();
            close(listening);
            close(idle);
            return reported;
        });
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(server.awaitNote());
        EXPECT_EQ(listeningPort(server.pid()), 0) << family;
        server.go();
        ASSERT_TRUE(server.awaitNote());
        const int found = listeningPort(server.pid());
        server.go();
        const std::string bound = server.report();
        EXPECT_GT(found, 0) << family;
        EXPECT_EQ(std::to_string(found), bound) << family;
    }
}

} // namespace
} // namespace testsupport
} // namespace norvane
