/*
 * Answers each connection with one HTTP response, built once from the file, so later edits to the
 * file are not served. The constructor binds the port and starts a thread that runs the accept
 * loop. The destructor raises the stop flag, joins the thread and only then closes the listener.
 * Response and listener stay unchanged while the thread runs, so only the flag is atomic.
 */
#ifndef NORVANE_MAIN_TESTS_PAGESERVER_H
#define NORVANE_MAIN_TESTS_PAGESERVER_H

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace norvane {
namespace maintest {

// Serves one file over HTTP on every local address, whatever is asked,
// as the installation's web server serves the status page.
class PageServer {
public:
    PageServer(const std::string& file, int port) : listener__(-1), stop__(false)
    {
        // A file that cannot be opened yields an empty page, sent with Content-Length 0.
        std::ifstream in(file);
        std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        response__ = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                     std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        listener__ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        // Must precede bind: it lets the port be taken again while connections of an earlier
        // server linger in TIME_WAIT.
        setsockopt(listener__, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(listener__, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener__, 16) != 0) {
            close(listener__);
            // With -1 here and no thread started, listening() is false and the destructor has
            // nothing to join or close.
            listener__ = -1;
            return;
        }
        thread__ = std::thread([this] { serve__(); });
    }

    ~PageServer()
    {
        stop__ = true;
        if (thread__.joinable()) {
            thread__.join();
        }
        if (listener__ >= 0) {
            close(listener__);
        }
    }

    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool listening() const { return listener__ >= 0; }

private:
    void serve__()
    {
        while (!stop__) {
            struct pollfd waiting = {listener__, POLLIN, 0};
            // The 50 ms timeout brings an idle loop back to the stop flag; without it the
            // destructor's join would wait for another connection.
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            int client = accept(listener__, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            // The request is read only so far that closing does not reset
            // the connection before the browser has the page.
            char request[4096];
            struct pollfd reading = {client, POLLIN, 0};
            // Clients are served one at a time, so a silent one holds up the others for at most a
            // second here, then gets the page anyway.
            if (poll(&reading, 1, 1000) > 0) {
                (void)!read(client, request, sizeof(request));
            }
            (void)!write(client, response__.data(), response__.size());
            shutdown(client, SHUT_WR);
            close(client);
        }
    }

    std::string response__;
    int listener__;
    std::atomic<bool> stop__;
    std::thread thread__;
};

} // namespace maintest
} // namespace norvane

#endif
