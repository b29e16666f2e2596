#include "system/interfaces/tcp/TcpServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/CLogger.h"

using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

const char TcpServer::GREETING[GREETING_LENGTH] = {0x02, 'F', 'F', '0', '0', '0', '0', 'H', 'e', 'l', 'l',
                                                   'o',  ' ', 'c', 'l', 'i', 'e', 'n', 't', 0x0D, 0x03};

TcpServer::TcpServer(uint16_t port)
    : CTcp(MEMBER_TYPE_SERVER), sockMax__(-1), addrlen__(sizeof(address__)), task__(nullptr)
{
    LOGGER("Starting TCP-Server..", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    std::memset(&address__, 0, sizeof(address__));
    address__.sin_family = AF_INET;
    address__.sin_addr.s_addr = htonl(INADDR_ANY);
    address__.sin_port = htons(port);
    for (int& slot : client_socket__) {
        slot = 0;
    }
}

TcpServer::~TcpServer()
{
    close();
}

interface_type_t TcpServer::type()
{
    return INTERFACE_TYPE_TCP;
}

int TcpServer::open(interface_connection_type_t)
{
    close();
    socketTcp = socket(AF_INET, SOCK_STREAM, 0);
    if (socketTcp >= 0) {
        sockMax__ = socketTcp;
        LOGGER("Socket opened!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        int on = 1;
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

int TcpServer::connect()
{
    return 0;
}

int TcpServer::setTask(IServerTask* task)
{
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

int TcpServer::send(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    for (int client : client_socket__) {
        if (client > 0) {
            // A client that has gone away must not end the process with SIGPIPE.
            ::send(client, data, length, MSG_NOSIGNAL);
        }
    }
    return 0;
}

int TcpServer::accept__()
{
    addrlen__ = sizeof(address__);
    int client = accept(socketTcp, reinterpret_cast<sockaddr*>(&address__), &addrlen__);
    if (client < 0) {
        return -1;
    }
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
    int* freeSlot = nullptr;
    for (int& slot : client_socket__) {
        if (slot == 0) {
            freeSlot = &slot;
            break;
        }
    }
    std::string from = inet_ntoa(connections__[client].sin_addr);
    if (freeSlot == nullptr) {
        // A client that would never be read must not hold its connection for ever.
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Connection from %s closed: all %d client slots are taken", from.c_str(),
                                        MAX_CLIENTS);
        closeClient__(client);
        return;
    }
    LOGGER("New connection from " + from, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (::send(client, GREETING, GREETING_LENGTH, MSG_NOSIGNAL) != GREETING_LENGTH) {
        perror("send");
    }
    *freeSlot = client;
}

void TcpServer::closeClient__(int client)
{
    auto found = connections__.find(client);
    if (found != connections__.end()) {
        connections__.erase(found);
    }
    gesamtSock__.erase(client);
    for (int& slot : client_socket__) {
        if (slot == client) {
            slot = 0;
        }
    }
    ::close(client);
}

int TcpServer::service(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0 || socketTcp < 0) {
        return -1;
    }
    while (true) {
        std::vector<pollfd> watched;
        std::vector<int> slots;
        watched.push_back({socketTcp, POLLIN, 0});
        slots.push_back(-1);
        for (int i = 0; i < MAX_CLIENTS; ++i) {
            if (client_socket__[i] > 0) {
                watched.push_back({client_socket__[i], POLLIN, 0});
                slots.push_back(i);
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno != EINTR) {
                printf("select error\n");
                fflush(stdout);
            }
            continue;
        }
        if (watched[0].revents & POLLIN) {
            int client = accept__();
            if (client < 0) {
                // A client that gave up before it was accepted ends nothing but its own attempt.
                perror("accept");
            } else {
                admit__(client);
            }
        }
        for (size_t n = 1; n < watched.size(); ++n) {
            if ((watched[n].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            int client = client_socket__[slots[n]];
            int read = receive__(&client, buffer, size);
            if (read != 0) {
                return read;
            }
            LOGGER(std::string("Connection closed from ") + inet_ntoa(connections__[client].sin_addr),
                   LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            closeClient__(client);
        }
    }
}

} // namespace interfaces
} // namespace norvane
