/*
 * Runs a poll loop over one listening socket and a fixed table of client slots. service() closes
 * idle clients, waits, admits new ones, writes queued output and returns as soon as one client has
 * delivered bytes, so the caller must call it again to keep the server going. One slot index ties
 * together the descriptor, the time of last input and the unsent bytes, while the peer address is
 * kept by descriptor. send() queues data for each occupied slot, and flush__() writes what the
 * sockets take without blocking. open() has to succeed before service() can run.
 */
#include "system/interfaces/tcp/TcpServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system/interfaces/tcp/KeepAlive.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"

using norvane::tools::ClockSource;
using norvane::tools::CLogger;
using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

// Plain bytes, not a C string: they are queued with GREETING_LENGTH as their length.
const char TcpServer::GREETING[GREETING_LENGTH] = {0x02, 'F', 'F', '0', '0', '0', '0', 'H', 'e', 'l', 'l',
                                                   'o',  ' ', 'c', 'l', 'i', 'e', 'n', 't', 0x0D, 0x03};

namespace {

// The longest a wait for clients lasts before idle clients are looked for again.
const int LONGEST_WAIT_MS = 1000;

} // namespace

TcpServer::TcpServer(uint16_t port)
    : CTcp(MEMBER_TYPE_SERVER), sockMax__(-1), addrlen__(sizeof(address__)), task__(nullptr),
      idleTimeout__(IDLE_TIMEOUT_SECONDS * 1000000ull), refusals__("TCP")
{
    LOGGER("Starting TCP-Server..", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::memset(&address__, 0, sizeof(address__));
    address__.sin_family = AF_INET;
    address__.sin_addr.s_addr = htonl(INADDR_ANY);
    address__.sin_port = htons(port);
    for (int i = 0; i < MAX_CLIENTS; ++i) {
        // 0 marks a free slot, which is why occupied slots are tested with > 0.
        client_socket__[i] = 0;
        lastHeard__[i] = 0;
    }
}

TcpServer::~TcpServer()
{
    // Sets socketTcp to -1, so the base destructor does not close the same descriptor again.
    close();
}

interface_type_t TcpServer::type()
{
    return INTERFACE_TYPE_TCP;
}

int TcpServer::open(interface_connection_type_t)
{
    // Opening again drops the clients and the listening socket of the previous open().
    close();
    long idle = Configuration::getInstance()->getInteger(Configuration::KEY_TCP_IDLE_TIMEOUT, 1, 86400,
                                                         IDLE_TIMEOUT_SECONDS, "TCP: idle time-out");
    // Kept in microseconds to match the clock; the longest setting, 86400 s, becomes
    // 86,400,000,000 and needs 64 bits.
    idleTimeout__ = static_cast<uint64_t>(idle) * 1000000ull;
    socketTcp = socket(AF_INET, SOCK_STREAM, 0);
    if (socketTcp >= 0) {
        sockMax__ = socketTcp;
        LOGGER("Socket opened!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        int on = 1;
        // Lets the port be bound again while connections of an earlier run are still in TIME_WAIT.
        setsockopt(socketTcp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
    if (socketTcp < 0 || bind(socketTcp, reinterpret_cast<sockaddr*>(&address__), sizeof(address__)) != 0) {
        printf("Der Port ist nicht frei – belegt!\n");
        fflush(stdout);
        close();
        return -1;
    }
    listen(socketTcp, LISTEN_BACKLOG);
    return 0;
}

int TcpServer::close()
{
    // closeClient__() erases the entry it is given, which is what brings this loop to its end.
    while (!connections__.empty()) {
        closeClient__(connections__.begin()->first);
    }
    if (socketTcp >= 0) {
        ::close(socketTcp);
        socketTcp = -1;
        sockMax__ = -1;
        LOGGER("Socket closed!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    return 0;
}

uint16_t TcpServer::port() const
{
    sockaddr_in bound = {};
    socklen_t length = sizeof(bound);
    // Asks the kernel for the bound port, so the real number is returned even if port 0 was
    // requested. The result is 0 while no socket is open.
    if (socketTcp < 0 || getsockname(socketTcp, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return 0;
    }
    return ntohs(bound.sin_port);
}

int TcpServer::connect()
{
    return 0;
}

int TcpServer::setTask(IServerTask* task)
{
    // The task is not owned here and must outlive its use; null removes it.
    task__ = task;
    if (task__ != nullptr) {
        task__->registerInterface(this);
    }
    return 0;
}

int TcpServer::receive(char* buffer, int size)
{
    return service(buffer, size);
}

// Returns 0 once the bytes are queued, also when no client is connected or flush__() drops a
// client on the way.
int TcpServer::send(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    for (int slot = 0; slot < MAX_CLIENTS; ++slot) {
        if (client_socket__[slot] > 0) {
            unsent__[slot].append(data, static_cast<size_t>(length));
            flush__(slot);
        }
    }
    return 0;
}

// Returns false if the client was closed, after which the slot is free and its descriptor must not
// be used. A full socket buffer and a send error both just end the loop: the rest stays queued,
// and a broken connection is closed when service() reads from it. The limit applies to what
// remains after sending.
bool TcpServer::flush__(int slot)
{
    int client = client_socket__[slot];
    std::string& unsent = unsent__[slot];
    size_t sent = 0;
    while (sent < unsent.size()) {
        // A client that has gone away must not end the process with SIGPIPE.
        ssize_t n = ::send(client, unsent.data() + sent, unsent.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    unsent.erase(0, sent);
    if (unsent.size() <= MAX_UNSENT) {
        return true;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "TCP: client %s left more than %zu bytes unread, connection closed",
                                  inet_ntoa(connections__[client].sin_addr), MAX_UNSENT);
    closeClient__(client);
    return false;
}

void TcpServer::closeIdle__(uint64_t now)
{
    for (int slot = 0; slot < MAX_CLIENTS; ++slot) {
        int client = client_socket__[slot];
        // Only received bytes renew lastHeard__, so a client that merely reads what it is sent is
        // closed too.
        if (client > 0 && now - lastHeard__[slot] >= idleTimeout__) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "TCP: client %s sent nothing for %llu s, connection closed",
                                          inet_ntoa(connections__[client].sin_addr),
                                          static_cast<unsigned long long>(idleTimeout__ / 1000000ull));
            closeClient__(client);
        }
    }
}

// Gives the poll time-out in milliseconds, from 0 to LONGEST_WAIT_MS. If the next client is idle
// in 250,400 microseconds, the result is (250400 + 999) / 1000 = 251.
int TcpServer::nextIdle__(uint64_t now) const
{
    uint64_t wait = static_cast<uint64_t>(LONGEST_WAIT_MS) * 1000ull;
    for (int slot = 0; slot < MAX_CLIENTS; ++slot) {
        if (client_socket__[slot] > 0) {
            uint64_t idleAt = lastHeard__[slot] + idleTimeout__;
            // The comparison keeps the unsigned subtraction from wrapping when the time has
            // already passed.
            wait = std::min(wait, idleAt > now ? idleAt - now : 0);
        }
    }
    // Rounded up, so that the client is idle when the wait ends.
    return static_cast<int>((wait + 999) / 1000);
}

int TcpServer::accept__()
{
    // accept4() overwrites the length, so it is set back to the full buffer size before each call.
    addrlen__ = sizeof(address__);
    int client = accept4(socketTcp, reinterpret_cast<sockaddr*>(&address__), &addrlen__, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
        return -1;
    }
    keepAlive(client);
    gesamtSock__.insert(client);
    connections__[client] = address__;
    if (client > sockMax__) {
        sockMax__ = client;
    }
    return client;
}

int TcpServer::receive__(int* socket, char* buffer, size_t size)
{
    return static_cast<int>(recv(*socket, buffer, size, 0));
}

void TcpServer::admit__(int client)
{
    int freeSlot = -1;
    for (int slot = 0; slot < MAX_CLIENTS && freeSlot < 0; ++slot) {
        freeSlot = client_socket__[slot] == 0 ? slot : -1;
    }
    // Copied at once, because inet_ntoa() returns a static buffer that its next call overwrites.
    std::string from = inet_ntoa(connections__[client].sin_addr);
    if (freeSlot < 0) {
        // A client that would never be read must not hold its connection for ever.
        refusals__.refused(ClockSource::getInstance()->microseconds(),
                           "Connection from " + from + " closed: all " + std::to_string(MAX_CLIENTS) +
                               " client slots are taken");
        closeClient__(client);
        return;
    }
    LOGGER("New connection from " + from, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    client_socket__[freeSlot] = client;
    // Idle time counts from admission, so a client that never sends anything is closed as well.
    lastHeard__[freeSlot] = ClockSource::getInstance()->microseconds();
    unsent__[freeSlot].assign(GREETING, GREETING_LENGTH);
    // Whatever the socket does not take now stays queued and goes out when service() sees POLLOUT.
    flush__(freeSlot);
}

// Removes each record of the descriptor before closing it, since the kernel may give the same
// number to the next connection. It also serves clients that never got a slot, such as refused
// ones.
void TcpServer::closeClient__(int client)
{
    auto found = connections__.find(client);
    if (found != connections__.end()) {
        connections__.erase(found);
    }
    gesamtSock__.erase(client);
    for (int slot = 0; slot < MAX_CLIENTS; ++slot) {
        if (client_socket__[slot] == client) {
            client_socket__[slot] = 0;
            unsent__[slot].clear();
            // clear() may keep the capacity, so this asks for the memory of a large backlog to be
            // released.
            unsent__[slot].shrink_to_fit();
        }
    }
    ::close(client);
}

// Blocks until a client has sent something, then returns the number of bytes from that one read;
// the buffer gets no terminating null. Bad arguments or a closed server give -1.
int TcpServer::service(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0 || socketTcp < 0) {
        return -1;
    }
    while (true) {
        uint64_t now = ClockSource::getInstance()->microseconds();
        // Done before the poll list is built, so that closed descriptors do not get into it.
        closeIdle__(now);
        refusals__.tick(now);
        std::vector<pollfd> watched;
        std::vector<int> slots;
        watched.push_back({socketTcp, POLLIN, 0});
        // slots runs parallel to watched; -1 stands for the listening socket at index 0.
        slots.push_back(-1);
        for (int i = 0; i < MAX_CLIENTS; ++i) {
            if (client_socket__[i] > 0) {
                // POLLOUT is requested only with output queued, as a writable socket would
                // otherwise end each poll at once.
                short events = unsent__[i].empty() ? POLLIN : POLLIN | POLLOUT;
                watched.push_back({client_socket__[i], events, 0});
                slots.push_back(i);
            }
        }
        // The limited time-out lets the idle check and the refusal count run even without traffic.
        if (poll(watched.data(), watched.size(), nextIdle__(now)) < 0) {
            if (errno != EINTR) {
                printf("select error\n");
                fflush(stdout);
            }
            continue;
        }
        if (watched[0].revents & POLLIN) {
            // Takes one connection per pass; others stay in the listen queue and make the next
            // poll return. A client admitted here is first watched in the next pass.
            int client = accept__();
            if (client < 0) {
                // A client that gave up before it was accepted ends nothing but its own attempt.
                perror("accept");
            } else {
                admit__(client);
            }
        }
        for (size_t n = 1; n < watched.size(); ++n) {
            int slot = slots[n];
            int client = client_socket__[slot];
            if (client != watched[n].fd) {
                continue; // let go in this pass
            }
            if ((watched[n].revents & POLLOUT) && !flush__(slot)) {
                continue;
            }
            // Hang-ups and errors go on to the read as well, which reports the end of the stream
            // or the error.
            if ((watched[n].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            int read = receive__(&client, buffer, size);
            if (read > 0) {
                lastHeard__[slot] = ClockSource::getInstance()->microseconds();
                // Other ready clients are not lost: poll() reports them again on the next call
                // while their data is unread.
                return read;
            }
            // Nothing to read for now, so the client stays; errno counts only when read is
            // negative, and 0 means the peer ended the stream.
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                continue;
            }
            // The end of the stream, or a connection the peer reset.
            LOGGER(std::string("Connection closed from ") + inet_ntoa(connections__[client].sin_addr),
                   LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            closeClient__(client);
        }
    }
}

} // namespace interfaces
} // namespace norvane
