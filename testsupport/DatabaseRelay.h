#ifndef NORVANE_TESTSUPPORT_DATABASERELAY_H
#define NORVANE_TESTSUPPORT_DATABASERELAY_H

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <string>
#include <thread>

namespace norvane {
namespace testsupport {

// A socket in front of the database server's own that passes everything
// on, for a client that connects to it instead. Armed, it lets the next
// COMMIT reach the server, waits for the server's answer and then ends the
// client's connection without passing the answer on: the commit is done, but
// the client cannot know. Later connections pass as before.
class DatabaseRelay {
public:
    DatabaseRelay(const std::string& path, const std::string& server)
        : path__(path), server__(server), listening__(-1), armed__(false), stopping__(false), dropped__(0)
    {
        listening__ = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf__(path__);
        if (listening__ < 0 || bind(listening__, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listening__, 8) != 0) {
            return;
        }
        acceptor__ = std::thread([this] { accept__(); });
    }

    ~DatabaseRelay()
    {
        stopping__ = true;
        if (acceptor__.joinable()) {
            acceptor__.join();
        }
        for (std::thread& connection : connections__) {
            connection.join();
        }
        if (listening__ >= 0) {
            close(listening__);
        }
        unlink(path__.c_str());
    }

    DatabaseRelay(const DatabaseRelay&) = delete;
    DatabaseRelay& operator=(const DatabaseRelay&) = delete;

    void dropNextCommitAnswer() { armed__ = true; }
    // How many answers were dropped.
    int dropped() const { return dropped__; }

private:
    static sockaddr_un addressOf__(const std::string& path)
    {
        sockaddr_un address;
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        return address;
    }

    void accept__()
    {
        while (!stopping__) {
            pollfd waiting = {listening__, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = accept(listening__, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = addressOf__(server__);
            if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                close(client);
                if (server >= 0) {
                    close(server);
                }
                continue;
            }
            connections__.emplace_back([this, client, server] { relay__(client, server); });
        }
    }

    // Whether one of the packets read holds the query COMMIT. A packet is
    // three bytes of length, the sequence number and the payload, here the
    // command byte 3 and the text. The client may send a packet that has no
    // answer (closing a statement) right before it, in the same read.
    static bool holdsCommit__(const char* data, ssize_t size)
    {
        static const char TEXT[] = "COMMIT";
        for (ssize_t at = 0; at + 4 <= size;) {
            const unsigned char* head = reinterpret_cast<const unsigned char*>(data + at);
            const ssize_t length = head[0] | (head[1] << 8) | (head[2] << 16);
            if (length == 1 + 6 && at + 4 + length <= size && data[at + 4] == 3 &&
                std::memcmp(data + at + 5, TEXT, 6) == 0) {
                return true;
            }
            at += 4 + length;
        }
        return false;
    }

    void relay__(int client, int server)
    {
        char buffer[65536];
        bool open = true;
        while (open && !stopping__) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ends, 2, 50) <= 0) {
                continue;
            }
            for (int end = 0; end < 2 && open; ++end) {
                if ((ends[end].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const int from = end == 0 ? client : server;
                const int to = end == 0 ? server : client;
                const ssize_t size = read(from, buffer, sizeof(buffer));
                open = size > 0 && write(to, buffer, static_cast<size_t>(size)) == size;
                if (open && end == 0 && armed__ && holdsCommit__(buffer, size)) {
                    armed__ = false;
                    pollfd answer = {server, POLLIN, 0};
                    if (poll(&answer, 1, 5000) > 0 && read(server, buffer, sizeof(buffer)) > 0) {
                        ++dropped__;
                    }
                    open = false;
                }
            }
        }
        close(client);
        close(server);
    }

    const std::string path__;
    const std::string server__;
    int listening__;
    std::atomic<bool> armed__;
    std::atomic<bool> stopping__;
    std::atomic<int> dropped__;
    std::thread acceptor__;
    // Only the acceptor adds to it; joined after the acceptor ended.
    std::list<std::thread> connections__;
};

} // namespace testsupport
} // namespace norvane

#endif
