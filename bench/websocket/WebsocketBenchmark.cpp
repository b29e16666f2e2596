// 1000 texts of 2 KB for 5 connected browsers through the websocket server,
// against the same 5 readers taking the same bytes from plain TCP sockets on
// loopback. Each run ends when every reader has every text; the closing line
// gives the median of the ratios of the two, run in pairs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

using norvane::interfaces::CWebsocket;
using norvane::interfaces::INTERFACE_SUBTYPE_SERVER;
using Clock = std::chrono::steady_clock;

namespace {

const int TEXTS = 1000;
const int TEXT_LENGTH = 2048;
const int READERS = 5;
const int RUNS = 31;

// For the closing lines: the median seconds of a run of each way, and the
// median of the ratios of the runs made one right after the other.
struct Medians {
    double websocket = 0;
    double plain = 0;
    double ratio = 0;
};
Medians medians;

std::vector<std::string> makeTexts()
{
    std::vector<std::string> texts;
    for (int n = 0; n < TEXTS; ++n) {
        std::string text = "{\"n\":" + std::to_string(n) + ",\"pad\":\"";
        text += std::string(TEXT_LENGTH - text.size() - 2, 'x');
        text += "\"}";
        texts.push_back(text);
    }
    return texts;
}

int connectTo(int port)
{
    int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection < 0 || connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (connection >= 0) {
            close(connection);
        }
        return -1;
    }
    return connection;
}

bool sendAll(int connection, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t sent = ::send(connection, data, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// One client on a thread of its own: it reads until its socket ends and
// counts the texts it got, either as websocket text frames or as plain bytes.
class Reader {
public:
    ~Reader() { stop(); }

    // Connects and, for the websocket, completes the upgrade.
    bool open(int port, bool websocket)
    {
        connection__ = connectTo(port);
        if (connection__ < 0) {
            return false;
        }
        framed__ = websocket;
        if (!websocket) {
            return true;
        }
        std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Protocol: " +
                              std::string(CWebsocket::PROTOCOL_NAME) + "\r\n\r\n";
        return sendAll(connection__, request.data(), request.size());
    }

    void start()
    {
        thread__ = std::thread([this] { read__(); });
    }

    void stop()
    {
        if (connection__ >= 0) {
            shutdown(connection__, SHUT_RDWR);
        }
        if (thread__.joinable()) {
            thread__.join();
        }
        if (connection__ >= 0) {
            close(connection__);
            connection__ = -1;
        }
    }

    std::atomic<uint64_t> texts{0};

private:
    void read__()
    {
        std::vector<char> chunk(65536);
        std::string pending;
        uint64_t bytes = 0;
        bool upgraded = false;
        for (;;) {
            ssize_t got = recv(connection__, chunk.data(), chunk.size(), 0);
            if (got <= 0) {
                return;
            }
            if (!framed__) {
                bytes += static_cast<uint64_t>(got);
                texts.store(bytes / TEXT_LENGTH);
                continue;
            }
            pending.append(chunk.data(), static_cast<size_t>(got));
            if (!upgraded) {
                size_t end = pending.find("\r\n\r\n");
                if (end == std::string::npos) {
                    continue;
                }
                pending.erase(0, end + 4);
                upgraded = true;
            }
            texts.fetch_add(countFrames__(pending));
        }
    }

    // Takes the complete frames off the front; the number of text frames among them.
    static uint64_t countFrames__(std::string& pending)
    {
        uint64_t count = 0;
        size_t at = 0;
        while (pending.size() - at >= 2) {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pending.data() + at);
            uint64_t length = bytes[1] & 0x7F;
            size_t header = 2;
            if (length == 126) {
                header = 4;
                if (pending.size() - at < header) {
                    break;
                }
                length = (uint64_t(bytes[2]) << 8) | bytes[3];
            } else if (length == 127) {
                header = 10;
                if (pending.size() - at < header) {
                    break;
                }
                length = 0;
                for (int i = 0; i < 8; ++i) {
                    length = (length << 8) | bytes[2 + i];
                }
            }
            if (pending.size() - at < header + length) {
                break;
            }
            if ((bytes[0] & 0x0F) == 1) {
                ++count;
            }
            at += header + length;
        }
        pending.erase(0, at);
        return count;
    }

    int connection__ = -1;
    bool framed__ = false;
    std::thread thread__;
};

uint64_t fewestTexts(const std::vector<std::unique_ptr<Reader>>& readers)
{
    uint64_t fewest = UINT64_MAX;
    for (const auto& reader : readers) {
        fewest = std::min(fewest, reader->texts.load());
    }
    return fewest;
}

// The server with its readers, every one past its init message.
class WebsocketFanOut {
public:
    ~WebsocketFanOut()
    {
        readers__.clear();
        server__.reset();
    }

    bool open()
    {
        server__.reset(new CWebsocket());
        if (server__->open(INTERFACE_SUBTYPE_SERVER) != 0) {
            return false;
        }
        for (int n = 0; n < READERS; ++n) {
            readers__.emplace_back(new Reader());
            if (!readers__.back()->open(server__->port(), true)) {
                return false;
            }
            readers__.back()->start();
        }
        bool initSent = false;
        while (fewestTexts(readers__) < 1) {
            server__->service();
            if (!initSent && server__->initRequest()) {
                server__->updateInitMsg("{}", 2);
                initSent = true;
            }
        }
        expected__ = 1;
        return true;
    }

    // Seconds until every reader has every text.
    double run(const std::vector<std::string>& texts)
    {
        Clock::time_point begin = Clock::now();
        for (const std::string& text : texts) {
            // A browser more than 100 texts behind would be let go: the owner
            // waits while the server holds that many that a browser has not taken.
            while (server__->heldBytes() >= (CWebsocket::MAX_MESSAGE_QUEUE - 1) * text.size()) {
                wait__();
            }
            server__->send(text.data(), static_cast<int>(text.size()));
            ++expected__;
        }
        while (fewestTexts(readers__) < expected__) {
            wait__();
        }
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }

private:
    // The owner serves and gives way to the readers, as the plain way's
    // writer sleeps in its send while a reader is behind.
    void wait__()
    {
        server__->service();
        std::this_thread::yield();
    }

    std::unique_ptr<CWebsocket> server__;
    std::vector<std::unique_ptr<Reader>> readers__;
    uint64_t expected__ = 0;
};

// The plainest way: the same readers on plain loopback TCP, written to in turn.
class PlainFanOut {
public:
    ~PlainFanOut()
    {
        for (int client : clients__) {
            close(client);
        }
        readers__.clear();
        if (listening__ >= 0) {
            close(listening__);
        }
    }

    bool open()
    {
        listening__ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(listening__, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(listening__, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            listen(listening__, READERS) != 0) {
            return false;
        }
        for (int n = 0; n < READERS; ++n) {
            readers__.emplace_back(new Reader());
            if (!readers__.back()->open(ntohs(address.sin_port), false)) {
                return false;
            }
            int client = accept(listening__, nullptr, nullptr);
            if (client < 0) {
                return false;
            }
            clients__.push_back(client);
            readers__.back()->start();
        }
        return true;
    }

    double run(const std::vector<std::string>& texts)
    {
        Clock::time_point begin = Clock::now();
        for (const std::string& text : texts) {
            for (int client : clients__) {
                sendAll(client, text.data(), text.size());
            }
        }
        expected__ += texts.size();
        while (fewestTexts(readers__) < expected__) {
            std::this_thread::yield();
        }
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }

private:
    int listening__ = -1;
    std::vector<int> clients__;
    std::vector<std::unique_ptr<Reader>> readers__;
    uint64_t expected__ = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both ways are set up once and run in pairs, the first of each pair
// alternating, so that what else the machine does falls on both alike; the
// medians leave out the pairs it hit hardest.
void BM_WebsocketAgainstPlainTcp(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts();
    WebsocketFanOut websocket;
    PlainFanOut plain;
    if (!websocket.open() || !plain.open()) {
        state.SkipWithError("a server or a reader cannot start");
        return;
    }
    std::vector<double> websocketSeconds;
    std::vector<double> plainSeconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        if (websocketSeconds.size() % 2 == 0) {
            websocketSeconds.push_back(websocket.run(texts));
            plainSeconds.push_back(plain.run(texts));
        } else {
            plainSeconds.push_back(plain.run(texts));
            websocketSeconds.push_back(websocket.run(texts));
        }
        ratios.push_back(websocketSeconds.back() / plainSeconds.back());
        state.SetIterationTime(websocketSeconds.back() + plainSeconds.back());
    }
    state.SetBytesProcessed(state.iterations() * 2 * READERS * TEXTS * TEXT_LENGTH);
    medians.websocket = median(websocketSeconds);
    medians.plain = median(plainSeconds);
    medians.ratio = median(ratios);
}

BENCHMARK(BM_WebsocketAgainstPlainTcp)->Iterations(RUNS)->UseManualTime()->Unit(benchmark::kMillisecond);

void printRatio()
{
    if (medians.ratio <= 0) {
        return;
    }
    std::printf("\n%d texts of %d bytes to %d readers, %d pairs of runs, medians\n", TEXTS, TEXT_LENGTH, READERS, RUNS);
    std::printf("websocket %.3f ms, plain TCP %.3f ms, ratio websocket / plain TCP = %.2f\n", medians.websocket * 1e3,
                medians.plain * 1e3, medians.ratio);
}

} // namespace

int main(int argc, char** argv)
{
    // Log lines would measure the terminal, not the server.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    // A port of this run only, whatever else listens on the machine.
    norvane::testsupport::TempFolder folder;
    folder.configure("websocket_port = 0\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
