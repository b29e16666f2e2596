#ifndef NORVANE_SYSTEM_INTERFACES_TCP_TCPSERVER_H
#define NORVANE_SYSTEM_INTERFACES_TCP_TCPSERVER_H

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "system/interfaces/tcp/CTcp.h"
#include "system/interfaces/tcp/IServerTask.h"
#include "system/interfaces/tcp/RefusalLog.h"

namespace norvane {
namespace interfaces {

// A TCP server for outside tools: greets every new client with a fixed frame,
// hands the bytes any client sends to its owner and sends its owner's bytes
// to all clients. No client can hold up the others: sends never wait, and a
// client that leaves more than MAX_UNSENT bytes unread, or sends nothing for
// the configured idle time, is let go; TCP keepalive finds peers that are gone.
class TcpServer : public CTcp {
public:
    static const int MAX_CLIENTS = 30;
    static const int LISTEN_BACKLOG = 5;
    static const int GREETING_LENGTH = 21;
    static const char GREETING[GREETING_LENGTH];
    static const size_t MAX_UNSENT = 1 << 20;
    static const long IDLE_TIMEOUT_SECONDS = 300;

    explicit TcpServer(uint16_t port);
    virtual ~TcpServer();

    // Listens on the port (port 0: one the system picks), with the configured
    // idle time; 0, or -1 when the port is taken.
    int open(interface_connection_type_t role) override;
    // The port listened on; 0 while not open.
    uint16_t port() const;
    // Stops listening and ends every client connection.
    int close() override;
    // Serves the clients until one sends bytes; the number of bytes read, -1 on failure.
    int receive(char* buffer, int size) override;
    // Sends the bytes to every client; what a socket does not take waits for
    // the next call.
    int send(const char* data, int length) override;
    interface_type_t type() override;

    int service(char* buffer, int size);
    int setTask(IServerTask* task);
    using CTcp::connect;
    int connect();

private:
    int accept__();
    int receive__(int* socket, char* buffer, size_t size);
    // Greets the client into a free slot, or closes it when all slots are taken.
    void admit__(int client);
    void closeClient__(int client);
    // Writes what the client's socket takes of what waits for it; false when
    // the client was let go.
    bool flush__(int slot);
    void closeIdle__(uint64_t now);
    // Milliseconds until the next client falls idle.
    int nextIdle__(uint64_t now) const;

    int sockMax__;
    int client_socket__[MAX_CLIENTS];
    sockaddr_in address__;
    socklen_t addrlen__;
    std::map<int, sockaddr_in> connections__;
    std::set<int> gesamtSock__;
    IServerTask* task__;
    std::string unsent__[MAX_CLIENTS];
    uint64_t lastHeard__[MAX_CLIENTS]; // microseconds of the process clock
    uint64_t idleTimeout__;            // microseconds
    RefusalLog refusals__;
};

} // namespace interfaces
} // namespace norvane

#endif
