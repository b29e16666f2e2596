// A peer sends numbered changes of one object to the forked web manager at
// 50, 200 and 500 per second for two seconds, while 20 browsers are
// connected on loopback; each run reports the changes a browser never saw,
// the browsers let go and the time from a change leaving the peer to its
// view reaching a browser (50th and 99th percentile). The plain way sends
// the same view texts at the same rate over plain TCP sockets on loopback
// to 20 readers. The closing lines give the ratio of the 99th percentiles.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/FreePort.h"
#include "testsupport/WebsocketTestClient.h"
#include "tools/CLogger.h"

using namespace norvane::railroadcontrol;
using norvane::bench::RunTimesReporter;
using norvane::testsupport::WebsocketTestClient;
using Clock = std::chrono::steady_clock;

namespace {

// The rate doubles as the benchmark's argument and as the key of the result maps, so main can pair
// the two kinds of run by it.
const std::vector<int> RATES = {50, 200, 500};
const double SECONDS_PER_RUN = 2.0;
// Both ways use this count: it sizes the rows of Arrivals, the connections opened and the total
// that pace waits for.
const int BROWSERS = 20;
// A run that hears nothing more for this long counts what is missing as lost.
const std::chrono::seconds SILENCE_LIMIT(3);
// The text built by hand in plain() carries the same id as a literal 3, so a change here has to be
// made there too.
const int LAYER_ID = 3;

Address managerAt(manager_type_t type)
{
    return Address(norvane::hardware::Serial(norvane::bench::BENCH_BOARD), type);
}

// The number in a view "...{"value":"m<n>"...", -1 in any other text.
int numberIn(const std::string& text)
{
    // atoi starts two characters on, past the quote and the m, and stops at the first character
    // that is no digit: "m17" gives 17. The change numbered -1 gives -1 as well, so it looks like
    // a text without a number.
    size_t at = text.find("\"m");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
}

struct Percentiles {
    double p50 = 0.0;
    double p99 = 0.0;
};

// Times from sending to arrival, per browser and change, in microseconds.
struct Arrivals {
    // Each browser gets a row with one flag per change, so an arrival is checked by plain
    // indexing.
    explicit Arrivals(int changes) : sentAt(static_cast<size_t>(changes)), seen(BROWSERS, std::vector<bool>(changes)) {}

    // Counts the first arrival of a change at a browser. Numbers outside the run, such as the -1
    // of the start-up change, and repeats of a view are dropped, so count can't pass changes times
    // browsers and pace can use it as its end condition.
    void arrived(int browser, int change, Clock::time_point now)
    {
        if (change < 0 || change >= static_cast<int>(sentAt.size()) || seen[browser][change]) {
            return;
        }
        seen[browser][change] = true;
        ++count;
        // A fresh arrival also restarts the silence limit in pace; a dropped one does not.
        last = now;
        microseconds.push_back(std::chrono::duration<double, std::micro>(now - sentAt[change]).count());
    }

    // Sorts the times in place, so afterwards they no longer stand in order of arrival. Without
    // arrivals both values stay 0, which main takes as nothing to compare with.
    Percentiles percentiles()
    {
        Percentiles result;
        if (microseconds.empty()) {
            return result;
        }
        std::sort(microseconds.begin(), microseconds.end());
        result.p50 = microseconds[microseconds.size() / 2];
        // The index is cut down to a whole number. With 100 changes and 20 browsers there are 2000
        // times, so this takes index 1979 (0.99 * 1999 = 1979.01) and the line above index 1000.
        result.p99 = microseconds[static_cast<size_t>(0.99 * static_cast<double>(microseconds.size() - 1))];
        return result;
    }

    // Filled by pace just before a change is sent; arrived() reads it, so an entry must be set
    // before its change can come in.
    std::vector<Clock::time_point> sentAt;
    std::vector<std::vector<bool>> seen;
    std::vector<double> microseconds;
    long count = 0;
    Clock::time_point last;
};

// Sends `changes` at `rate` per second through `send`, and lets `poll`
// gather arrivals until all are in or the silence limit has passed.
void pace(int rate, int changes, Arrivals& arrivals, const std::function<void(int)>& send,
          const std::function<void()>& poll)
{
    const long total = static_cast<long>(changes) * BROWSERS;
    Clock::time_point begin = Clock::now();
    // Without any arrival the silence is measured from the start of the run, so the loop ends even
    // if nothing comes in.
    arrivals.last = begin;
    int sent = 0;
    while (arrivals.count < total) {
        Clock::time_point now = Clock::now();
        // Due times are counted from the start and not from the previous send, so a late change
        // doesn't delay those after it. At 200 per second change 3 is due after 1000000 * 3 / 200
        // = 15000 microseconds. At most one change goes out per turn, so arrivals are gathered
        // even while sending catches up.
        if (sent < changes && now >= begin + std::chrono::microseconds(1000000L * sent / rate)) {
            // Taken before the call, so the time spent inside send counts towards the delay.
            arrivals.sentAt[sent] = now;
            send(sent++);
        }
        poll();
        // Silence matters only once the last change is out; until then a quiet spell can't cut the
        // run short.
        if (sent == changes && Clock::now() - arrivals.last > SILENCE_LIMIT) {
            break;
        }
    }
}

// Hands one run's figures to the benchmark and keeps the 99th percentile under its rate for the
// ratios main prints at the end.
void report(benchmark::State& state, Arrivals& arrivals, int changes, int letGo, std::map<int, double>& p99s)
{
    Percentiles p = arrivals.percentiles();
    // The library expects seconds, so the microseconds are divided by a million. The time it shows
    // for a run is therefore the 99th percentile and not how long the run took.
    state.SetIterationTime(p.p99 / 1e6);
    // Counted per browser: one change that reaches none of the 20 adds 20.
    state.counters["lost"] = static_cast<double>(static_cast<long>(changes) * BROWSERS - arrivals.count);
    state.counters["let_go"] = letGo;
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    p99s[static_cast<int>(state.range(0))] = p.p99;
}

// The web manager in a process of its own, started up by the peers played
// here, with its browsers.
class WebSide {
public:
    // Plays the database and plan peers through the start-up in a fixed order: announce ready,
    // wait for the requests, answer them. The browsers connect after that, and the constructor
    // waits for their first texts so that start-up traffic stays out of the measured runs.
    WebSide()
        : port(norvane::testsupport::freePort()), board("websocket_port = " + std::to_string(port) + "\n"), com("com"),
          inbox("web")
    {
        // The board and both postbox ends exist before the fork, so the child inherits them.
        child = fork();
        if (child == 0) {
            CManagerFactory factory;
            std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_WEB, board.brain.get()));
            manager->run();
            // Leaves without running destructors or exit handlers, which belong to the parent's
            // copy of these objects.
            _exit(1);
        }
        send(MANAGER_TYPE_DATABASE, CCommand(CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF));
        // One request is awaited for each of the five catalogues answered below.
        awaitRequests(5);
        for (int catalogue : {1, 2, 3, 4, 6}) {
            send(MANAGER_TYPE_DATABASE, CCommand(CMD_TYPE_FINISHED, static_cast<command_subject_t>(catalogue),
                                                 norvane::parameter::CONTAINER_TYPE_CATALOGUE));
        }
        send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF));
        awaitRequests(1);
        send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_TRAIN, norvane::parameter::CONTAINER_TYPE_ALL));
        // Sets the layer once before a browser connects. Its number lies outside any run, so
        // arrived() ignores a view of it.
        change(-1);
        for (int i = 0; i < BROWSERS; ++i) {
            browsers.emplace_back(new WebsocketTestClient());
            browsers.back()->connect(port, norvane::interfaces::CWebsocket::PROTOCOL_NAME);
        }
        Clock::time_point begin = Clock::now();
        // Polling is needed here because the clients take in texts only when polled. After ten
        // seconds the wait ends, whatever has arrived.
        while (Clock::now() - begin < std::chrono::seconds(10) && !allStarted()) {
            poll();
            usleep(1000);
        }
    }

    // Drops the clients first, then ends the child and collects its exit status so that it doesn't
    // stay behind as a zombie.
    ~WebSide()
    {
        browsers.clear();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }

    // A change of the layer, numbered.
    void change(int number)
    {
        CCommand set(CMD_TYPE_SET, OBJECT_TYPE_LAYER, norvane::parameter::CONTAINER_TYPE_SINGLE);
        (*set.content())["id"] = LAYER_ID;
        (*set.content())["type"] = OBJECT_TYPE_LAYER;
        (*set.content())["parameter"]["name"]["value"] = "m" + std::to_string(number);
        send(MANAGER_TYPE_PLAN, set);
    }

    // Gives each browser a turn, then takes at most one message from the peers' inbox and frees
    // it, so that what the web manager sends them doesn't pile up during a run.
    void poll()
    {
        for (std::unique_ptr<WebsocketTestClient>& browser : browsers) {
            browser->poll();
        }
        std::unique_ptr<IMessage> drained(com.receive());
    }

    // Browsers are connected only in the constructor, so one that has ended is not replaced for
    // later runs.
    int letGo() const
    {
        return static_cast<int>(
            std::count_if(browsers.begin(), browsers.end(),
                          [](const std::unique_ptr<WebsocketTestClient>& b) { return b->ended(); }));
    }

    // Members are initialised in this order: the port has to come before the board, whose
    // configuration text contains it.
    int port;
    norvane::bench::ManagerBenchBoard board;
    CInbox com;
    COutbox inbox;
    pid_t child = -1;
    std::vector<std::unique_ptr<WebsocketTestClient>> browsers;

private:
    // Sends in the name of the given peer. It waits until the connection stands, which lets the
    // parent start before the child is ready, and repeats a send as long as the result asks for a
    // retry; any other result ends the loop.
    void send(manager_type_t sender, CCommand command)
    {
        while (inbox.connectionState() != COutbox::CONNECTED && inbox.connect() != 0) {
            usleep(1000);
        }
        CManagerMessage message(managerAt(sender), managerAt(MANAGER_TYPE_WEB), &command);
        while (inbox.send(&message) == COutbox::SEND_RESULT_RETRY) {
            usleep(100);
        }
    }

    // Waits for the web manager's GETs.
    void awaitRequests(int requests)
    {
        // Any message counts as a request, whatever its content, and there is no time limit.
        for (int seen = 0; seen < requests;) {
            std::unique_ptr<IMessage> message(com.receive());
            if (message == nullptr) {
                usleep(1000);
            } else {
                ++seen;
            }
        }
    }

    bool allStarted() const
    {
        for (const std::unique_ptr<WebsocketTestClient>& browser : browsers) {
            // The empty check has to come first, because front() on an empty vector is undefined.
            if (browser->texts().empty() ||
                browser->texts().front().find("Das System ist gestartet") == std::string::npos) {
                return false;
            }
        }
        return true;
    }
};

// The registered benchmark functions receive nothing but the state, so main puts the shared web
// side here before they run.
WebSide* web = nullptr;
std::map<int, double> productP99;
std::map<int, double> plainP99;

void product(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int changes = static_cast<int>(rate * SECONDS_PER_RUN);
    for (auto _ : state) {
        Arrivals arrivals(changes);
        std::vector<size_t> read(BROWSERS);
        for (int b = 0; b < BROWSERS; ++b) {
            // Reading starts behind the texts already held. Each run numbers its changes from 0,
            // so views left from an earlier run would otherwise count as arrivals of this one.
            read[b] = web->browsers[b]->texts().size();
        }
        pace(
            rate, changes, arrivals, [&](int n) { web->change(n); },
            [&] {
                web->poll();
                // One time for the whole round, taken after polling, so it is never earlier than
                // the reading of the texts it is given to.
                Clock::time_point now = Clock::now();
                for (int b = 0; b < BROWSERS; ++b) {
                    const std::vector<std::string>& texts = web->browsers[b]->texts();
                    for (; read[b] < texts.size(); ++read[b]) {
                        arrivals.arrived(b, numberIn(texts[read[b]]), now);
                    }
                }
            });
        report(state, arrivals, changes, web->letGo(), productP99);
    }
}

// The same texts over plain loopback TCP.
void plain(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int changes = static_cast<int>(rate * SECONDS_PER_RUN);
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // The port was left at 0, so the kernel picked a free one at bind; this reads it back for the
    // connects below.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, BROWSERS);
    std::vector<int> readers;
    std::vector<int> writers;
    for (int b = 0; b < BROWSERS; ++b) {
        // Non-blocking, so a reader without data can't hold up the single thread that also sends.
        // The connect may return before it is complete; the accept that follows waits for it and
        // keeps reader and writer at the same index.
        readers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        connect(readers.back(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
        writers.push_back(accept(listener, nullptr, nullptr));
    }
    for (auto _ : state) {
        Arrivals arrivals(changes);
        // TCP keeps no message borders, so the unfinished end of a line waits here for the next
        // read.
        std::vector<std::string> pending(BROWSERS);
        pace(
            rate, changes, arrivals,
            [&](int n) {
                std::string text = "{\"id\":3,\"parameter\":{\"name\":{\"value\":\"m" + std::to_string(n) +
                                   "\"}},\"target\":\"plan\",\"type\":\"layer\"}\n";
                for (int writer : writers) {
                    (void)!write(writer, text.data(), text.size());
                }
            },
            [&] {
                char buffer[65536];
                Clock::time_point now = Clock::now();
                for (int b = 0; b < BROWSERS; ++b) {
                    ssize_t got = read(readers[b], buffer, sizeof(buffer));
                    // Covers both no data yet and a closed connection; neither adds an arrival.
                    if (got <= 0) {
                        continue;
                    }
                    pending[b].append(buffer, static_cast<size_t>(got));
                    // One read may bring several lines: from two full lines and half a third, two
                    // arrivals are counted and the half stays in pending.
                    for (size_t end = pending[b].find('\n'); end != std::string::npos; end = pending[b].find('\n')) {
                        arrivals.arrived(b, numberIn(pending[b].substr(0, end)), now);
                        pending[b].erase(0, end + 1);
                    }
                }
            });
        report(state, arrivals, changes, 0, plainP99);
    }
    for (int end : readers) {
        close(end);
    }
    for (int end : writers) {
        close(end);
    }
    close(listener);
}

} // namespace

int main(int argc, char** argv)
{
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    // Writing to a connection the other end has closed then returns an error instead of ending the
    // process. Set before the fork, so the child starts with it too.
    signal(SIGPIPE, SIG_IGN);
    // Lives until main returns, so the pointer in web stays valid throughout the runs.
    WebSide side;
    web = &side;
    for (int rate : RATES) {
        for (const char* kind : {"product", "plain"}) {
            // The second letter tells the kinds apart: r in product, l in plain. One iteration
            // with manual time makes the library report the value set in report().
            benchmark::RegisterBenchmark((std::string(kind) + "/" + std::to_string(rate)).c_str(),
                                         kind[1] == 'r' ? product : plain)
                ->Arg(rate)
                ->Iterations(1)
                ->Repetitions(1)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    RunTimesReporter reporter;
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (int rate : RATES) {
        // A run that was not selected or had no arrivals leaves 0 here, and the division is
        // skipped.
        if (plainP99[rate] > 0.0) {
            RunTimesReporter::printRatio(
                "web views",
                std::to_string(rate) + " changes/s to 20 browsers: 99th percentile of web manager / plain loopback",
                productP99[rate] / plainP99[rate]);
        }
    }
    return 0;
}
