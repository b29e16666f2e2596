#ifndef NORVANE_SYSTEM_INTERFACES_TCP_TCPSERVER_H
#define NORVANE_SYSTEM_INTERFACES_TCP_TCPSERVER_H

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <set>

#include "system/interfaces/tcp/CTcp.h"
#include "system/interfaces/tcp/IServerTask.h"

namespace norvane {
namespace interfaces {

// A TCP server for outside tools: greets every new client with a fixed frame,
// hands the bytes any client sends to its owner and sends its owner's bytes
// to all clients.
class TcpServer : public CTcp {
public:
    static const int MAX_CLIENTS = 30;
    static const int LISTEN_BACKLOG = 5;
    static const int GREETING_LENGTH = 21;
    static const char GREETING[GREETING_LENGTH];

    explicit TcpServer(uint16_t port);
    virtual ~TcpServer();

    // Listens on the port; 0, or -1 when the port is taken.
    int open(interface_connection_type_t role) override;
    // Stops listening and ends every client connection.
    int close() override;
    // Blocks until a client sends bytes; the number of bytes read, -1 on failure.
    int receive(char* buffer, int size) override;
    // Sends the bytes to every client.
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

    int sockMax__;
    int client_socket__[MAX_CLIENTS];
    sockaddr_in address__;
    socklen_t addrlen__;
    std::map<int, sockaddr_in> connections__;
    std::set<int> gesamtSock__;
    IServerTask* task__;
};

} // namespace interfaces
} // namespace norvane

#endif
