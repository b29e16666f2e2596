/*
 * Runs a websocket server on the owner's thread: browsers are served only while send(), receive()
 * or service() polls the I/O context, and open() has to succeed before any of that has an effect.
 * Incoming texts pass through deliver() into one numbered queue, from which receive() takes them.
 * Outgoing texts are kept once in sent__, where each browser has its own position, txTail;
 * feed__() hands a browser one text at a time and release__() drops what every established browser
 * is past. A browser that has just been established is first owed the init message, and the owner
 * learns of that through initRequest() and answers with updateInitMsg().
 */
#include "system/interfaces/websocket/CWebsocket.h"

#include <boost/asio/io_context.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "system/interfaces/websocket/WebsocketBrowser.h"
#include "system/interfaces/websocket/WebsocketListener.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"
#include "tools/TextTools.h"

using norvane::tools::ClockSource;
using norvane::tools::CLogger;
using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;
using norvane::tools::TextTools;

namespace norvane {
namespace interfaces {

const char* const CWebsocket::PROTOCOL_NAME = "ruvo-2013-06-19";

namespace {

const int DEFAULT_PORT = 8181;
// Pieces of I/O work done in one pass, so that a pass ends however busy the browsers are.
const int HANDLERS_PER_PASS = 1024;

// Shared by every instance, as show() is static. It counts established browsers: established()
// raises it and closed__() lowers it.
int g_connection_counter_ws = 0;

// A value of the configuration within its range, else the built-in one with a log line.
long configured(const char* key, const char* what, long lowest, long highest, long builtIn)
{
    return Configuration::getInstance()->getInteger(key, lowest, highest, builtIn, std::string("Websocket: ") + what);
}

// Splits the value at white space, however much of it there is, so "a  b" gives two words and a
// blank value an empty list.
std::vector<std::string> configuredList(const char* key)
{
    std::istringstream list(Configuration::getInstance()->get(key));
    std::vector<std::string> words;
    for (std::string word; list >> word;) {
        words.push_back(word);
    }
    return words;
}

} // namespace

CWebsocket::CWebsocket()
    : CInterface(INTERFACE_TYPE_WEBSOCKET), maxConnections__(MAX_CONNECTIONS), passes__(0), receivedText__(false),
      lastSender__(0), passedOver__(), admitted__(0), delivered__(0), answered__(0), foundNothing__(false), initRequests__(0), initValid__(false),
      refusals__("Websocket")
{
    limits__.protocol = PROTOCOL_NAME;
    limits__.maxMessage = MAX_FRAME_LENGTH;
    limits__.timeoutMicroseconds = TIMEOUT_SECONDS * 1000000ull;
}

CWebsocket::~CWebsocket()
{
    // The browsers have to go while the members they refer to, such as limits__ and the I/O
    // context, still exist.
    close();
}

int CWebsocket::open(interface_connection_type_t)
{
    // This has to come before the counter is zeroed: close() lowers the counter for each
    // established browser, so with two of them the other order would leave it at -2.
    close();
    g_connection_counter_ws = 0;
    int port = static_cast<int>(configured(Configuration::KEY_WEBSOCKET_PORT, "port", 0, 65535, DEFAULT_PORT));
    // A stored text's length is an int.
    limits__.maxMessage = static_cast<size_t>(configured(Configuration::KEY_WEBSOCKET_MAX_FRAME, "frame limit", 1,
                                                         std::numeric_limits<int>::max() - 1, MAX_FRAME_LENGTH));
    maxConnections__ = static_cast<int>(
        configured(Configuration::KEY_WEBSOCKET_MAX_CONNECTIONS, "connection limit", 1, 10000, MAX_CONNECTIONS));
    // The cast comes before the multiplication because the largest time-out, 86400 seconds, is
    // 86400000000 microseconds and does not fit in 32 bits.
    limits__.timeoutMicroseconds =
        static_cast<uint64_t>(configured(Configuration::KEY_WEBSOCKET_TIMEOUT, "time-out", 1, 86400, TIMEOUT_SECONDS)) *
        1000000ull;
    limits__.hosts = configuredList(Configuration::KEY_WEBSOCKET_HOSTS);
    limits__.origins = configuredList(Configuration::KEY_WEBSOCKET_ALLOWED_ORIGINS);
    // One thread only: the context needs no locking.
    io__.reset(new boost::asio::io_context(BOOST_ASIO_CONCURRENCY_HINT_UNSAFE));
    listener__.reset(new WebsocketListener(*io__));
    // Microseconds divided by 1000 give milliseconds: a time-out of 30 seconds is kept as 30000000
    // and passed on as 30000.
    listener__->setPeerTimeout(limits__.timeoutMicroseconds / 1000);
    std::string address = Configuration::getInstance()->get(Configuration::KEY_WEBSOCKET_LISTEN_ADDRESS);
    if (!listener__->open(port, address, [this](boost::asio::ip::tcp::socket socket, const std::string& peer) {
            admit__(std::move(socket), peer);
        })) {
        std::string where = address.empty() ? "" : " of '" + TextTools::escaped(address) + "'";
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: cannot start the server on port %d%s: %s", port, where.c_str(),
                                      listener__->error().c_str());
        // The listener was built on the I/O context and so goes before it. A null listener__ is
        // also what receive(), service() and port() take as "not open".
        listener__.reset();
        io__.reset();
        return -1;
    }
    return 0;
}

size_t CWebsocket::maxFrameLength() const
{
    return limits__.maxMessage;
}

int CWebsocket::close()
{
    // closed__() settles the counts while the browser is still in the list; the list is emptied
    // only after the loop, so that the iteration stays valid.
    for (auto& browser : browsers__) {
        closed__(*browser);
        browser->drop(nullptr);
    }
    browsers__.clear();
    listener__.reset();
    io__.reset();
    // With no browser left, release__() finds nobody who still needs a text and lets all of them
    // go. The time of 0 is not used, as there is no browser to close.
    release__(0);
    return 0;
}

uint16_t CWebsocket::port() const
{
    return listener__ ? listener__->port() : 0;
}

int CWebsocket::connect(IHardwareAddr*)
{
    return 0;
}

int CWebsocket::disconnect()
{
    return 0;
}

int CWebsocket::send(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: invalid text of length %d", length);
        return -1;
    }
    uint64_t now = ClockSource::getInstance()->microseconds();
    // The text has to be in sent__ before the loop, since feed__() compares a browser's txTail
    // with sent__.end(). A browser still writing is skipped here and takes the text later; with no
    // established browser, release__() drops the text at once.
    sent__.add(data, static_cast<size_t>(length));
    for (auto& browser : browsers__) {
        feed__(*browser, now);
    }
    release__(now);
    service();
    return 0;
}

int CWebsocket::receive(char* buffer, int size)
{
    receivedText__ = false;
    lastSender__ = 0;
    if (!listener__) {
        return 0;
    }
    if (buffer == nullptr || size < 0) {
        return -1;
    }
    // This runs before service(), which may deliver texts the owner has not seen. With delivered__
    // at 7 and nothing waiting, 7 is answered, and a text 8 arriving in service() is not. If text
    // 6 still waits, because its sender is passed over, only texts up to 5 count.
    if (foundNothing__) {
        // The owner has answered what it took before: every text older than
        // the oldest still waiting.
        answered__ = received__.empty() ? delivered__ : received__.front().number - 1;
    }
    service();
    foundNothing__ = false;
    // Texts of passed-over browsers stay where they are, and one too long for the buffer is
    // dropped and the search goes on, so a single call may remove several texts but returns at
    // most one.
    for (auto next = received__.begin(); next != received__.end();) {
        if (passedOver__.count(next->sender) != 0) {
            ++next;
            continue;
        }
        std::string oldest;
        oldest.swap(next->text);
        uint64_t sender = next->sender;
        next = received__.erase(next);
        // The cast holds because open() keeps the message limit below the largest int. No
        // terminating zero is written, so a text of exactly `size` bytes still fits.
        int length = static_cast<int>(oldest.size());
        if (length <= size) {
            std::memcpy(buffer, oldest.data(), oldest.size());
            receivedText__ = true;
            lastSender__ = sender;
            return length;
        }
        // A cut text would reach the reader as broken JSON.
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame of %d bytes longer than the reader's buffer of %d bytes dropped",
                                      length, size);
    }
    // Also reached when only texts of passed-over browsers wait, which ends the owner's turn just
    // as an empty queue does.
    foundNothing__ = true;
    return 0;
}

int CWebsocket::broadcast(const char*, int)
{
    LOGGER("Error! CWebsocket: broadcast not implemented yet!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    exit(-1);
}

int CWebsocket::service()
{
    if (!listener__) {
        return 0;
    }
    // Places that came free since the last pass are there for newcomers.
    forgetFinished__();
    // An I/O context that ran out of work stops, and poll_one() would then return 0 for good until
    // restart() is called.
    if (io__->stopped()) {
        io__->restart();
    }
    for (int n = 0; n < HANDLERS_PER_PASS && io__->poll_one() > 0; ++n) {
    }
    uint64_t now = ClockSource::getInstance()->microseconds();
    // Each pass starts with another browser, so that one that sends without
    // pause cannot keep the receive ring full for itself.
    size_t count = browsers__.size();
    // With three browsers and passes__ at 4 the order is 1, 2, 0, and the next pass starts with 2.
    // With no browser the body does not run, so there is no modulo by zero.
    for (size_t n = 0; n < count; ++n) {
        std::shared_ptr<WebsocketBrowser> browser = browsers__[(passes__ + n) % count];
        browser->resume();
        feed__(*browser, now);
        browser->check(now);
    }
    ++passes__;
    // Browsers that finished during this pass go before release__(), so that their positions
    // cannot hold texts back.
    forgetFinished__();
    release__(now);
    refusals__.tick(now);
    return 0;
}

void CWebsocket::admit__(boost::asio::ip::tcp::socket socket, const std::string& peer)
{
    uint64_t now = ClockSource::getInstance()->microseconds();
    if (static_cast<int>(browsers__.size()) >= maxConnections__) {
        // A place held by a connection that is closing, or else by a
        // handshake that is not done yet, goes to the newcomer, so neither
        // failed connections nor unfinished handshakes lock browsers out.
        WebsocketBrowser* oldest = nullptr;
        for (auto& browser : browsers__) {
            // A closing connection beats a handshaking one, and among equals the earlier accepted
            // wins: a closing one accepted at 50 is chosen over a handshake accepted at 10. A
            // browser that is neither closing nor handshaking is not a candidate.
            bool better = oldest == nullptr || (browser->closing() && !oldest->closing()) ||
                          (browser->closing() == oldest->closing() && browser->accepted() < oldest->accepted());
            if ((browser->closing() || browser->handshaking()) && better) {
                oldest = browser.get();
            }
        }
        if (oldest == nullptr) {
            refusals__.refused(now, "Websocket: connection from " + peer + " refused: all " +
                                        std::to_string(maxConnections__) + " connections are taken");
            // Returning destroys the socket, which was passed by value, and that closes the
            // refused connection.
            return;
        }
        if (oldest->handshaking()) {
            refusals__.refused(now, "Websocket: connection from " + oldest->peer() +
                                        " closed: its handshake was not done when all places were taken");
        }
        oldest->drop(nullptr);
        for (auto browser = browsers__.begin(); browser != browsers__.end(); ++browser) {
            if (browser->get() == oldest) {
                browsers__.erase(browser);
                break;
            }
        }
    }
    WebsocketOwner& owner = *this;
    browsers__.push_back(std::make_shared<WebsocketBrowser>(std::move(socket), peer, now, limits__, owner));
    // Numbers start at 1, which leaves 0 free for "no sender" in lastSender() and passOver(). The
    // number is set before start(), since deliver() copies it into each text.
    browsers__.back()->number = ++admitted__;
    browsers__.back()->start();
}

void CWebsocket::forgetFinished__()
{
    for (size_t i = 0; i < browsers__.size();) {
        if (browsers__[i]->finished()) {
            closed__(*browsers__[i]);
            // The index stays put after an erase, because the next browser has moved into this
            // place.
            browsers__.erase(browsers__.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void CWebsocket::established(WebsocketBrowser& browser)
{
    ++g_connection_counter_ws;
    show();
    // It gets only what is sent from now on, after the init message it asks for.
    browser.txTail = sent__.end();
    // Marks the browser as counted, which closed__() checks later. If a text made for another
    // waiting browser is still valid, feed__() below sends it at once; otherwise this browser
    // waits for updateInitMsg().
    browser.initRequested = true;
    ++initRequests__;
    feed__(browser, ClockSource::getInstance()->microseconds());
}

// On false the text stays with the caller, untouched, to be offered again. On true it has been
// swapped out and the caller's string is empty.
bool CWebsocket::deliver(WebsocketBrowser& browser, std::string& text)
{
    // At most 99 texts wait, as in a ring of 100 slots.
    if (received__.size() + 1 >= static_cast<size_t>(MAX_MESSAGE_QUEUE)) {
        return false;
    }
    received__.emplace_back();
    received__.back().text.swap(text);
    browser.lastText = ++delivered__;
    received__.back().number = browser.lastText;
    received__.back().sender = browser.number;
    return true;
}

void CWebsocket::passOver(uint64_t sender)
{
    // Ignoring 0 lets the owner pass lastSender() on even when the last receive() took nothing.
    if (sender != 0) {
        passedOver__.insert(sender);
    }
}

void CWebsocket::passOverEnds()
{
    passedOver__.clear();
}

bool CWebsocket::answered(const WebsocketBrowser& browser) const
{
    // The owner's reply may still be on its way after its turn, so all three must hold: the
    // browser's last text was answered, every sent text was handed to it, and no write is under
    // way.
    return browser.lastText <= answered__ && browser.txTail == sent__.end() && !browser.writing();
}

void CWebsocket::writable(WebsocketBrowser& browser)
{
    feed__(browser, ClockSource::getInstance()->microseconds());
}

void CWebsocket::feed__(WebsocketBrowser& browser, uint64_t now)
{
    if (!browser.established() || browser.writing()) {
        return;
    }
    if (!browser.initialised) {
        if (!initValid__) {
            return;
        }
        browser.write(initText__, browser.txTail != sent__.end(), now);
        browser.initialised = true;
        // The length is read before initTaken__(), which resets initText__ when this was the last
        // browser waiting.
        const size_t length = initText__->size();
        initTaken__();
        printf("Init sent.. %zu\n", length);
        fflush(stdout);
        return;
    }
    if (browser.txTail == sent__.end()) {
        return;
    }
    // Exactly 100 waiting texts are still tolerated; the 101st lets the browser go.
    if (sent__.end() - browser.txTail > static_cast<uint64_t>(MAX_MESSAGE_QUEUE)) {
        // Rather than show a stale state the browser is let go and starts
        // afresh with a new init message.
        browser.close(boost::beast::websocket::close_code::policy_error,
                      "browser fell behind by more than " + std::to_string(MAX_MESSAGE_QUEUE) + " messages", now);
        return;
    }
    // Advancing first makes the comparison below tell whether more texts follow. With txTail 5 and
    // the end at 7, text 5 is written, txTail becomes 6 and more is announced.
    ++browser.txTail;
    browser.write(sent__.at(browser.txTail - 1), browser.txTail != sent__.end(), now);
}

void CWebsocket::release__(uint64_t now)
{
    for (;;) {
        uint64_t taken = sent__.end();
        for (auto& browser : browsers__) {
            if (browser->established() && browser->txTail < taken) {
                taken = browser->txTail;
            }
        }
        sent__.releaseBefore(taken);
        // The newest text is kept even if it alone exceeds the bound, so one huge text does not
        // cost the browsers their connection.
        if (sent__.bytes() <= MAX_HELD_BYTES || sent__.begin() + 1 >= sent__.end()) {
            return;
        }
        // Every browser at the lowest position goes, then the loop measures again. That ends only
        // because a browser being closed no longer counts as established; otherwise the same ones
        // would be found again.
        for (auto& browser : browsers__) {
            if (browser->established() && browser->txTail == taken) {
                browser->close(boost::beast::websocket::close_code::policy_error,
                               "browser fell behind by more than " + std::to_string(MAX_HELD_BYTES) + " bytes",
                               now);
            }
        }
    }
}

void CWebsocket::closed__(const WebsocketBrowser& browser)
{
    if (!browser.initRequested) {
        return; // never established
    }
    // It left without its init message, so its request is withdrawn here; otherwise initRequest()
    // would stay true for a browser that is gone.
    if (!browser.initialised) {
        initTaken__();
    }
    --g_connection_counter_ws;
    show();
}

void CWebsocket::initTaken__()
{
    // The counter is unsigned, and lowering it from 0 would wrap to 65535.
    if (initRequests__ == 0) {
        return;
    }
    --initRequests__;
    if (initRequests__ == 0) {
        // No browser waits for it any more: it lives on only as long as the
        // writes that take it, and the next browser gets one made for it.
        initValid__ = false;
        initText__.reset();
    }
}

bool CWebsocket::initRequest()
{
    return initRequests__ > 0;
}

int CWebsocket::updateInitMsg(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: invalid init message of length %d", length);
        return -1;
    }
    // Nothing is written here: the waiting browsers get the text at their next feed__(), from
    // send() or service(). A new string is made rather than the old one changed, since writes may
    // still hold that.
    initText__ = std::make_shared<const std::string>(data, static_cast<size_t>(length));
    initValid__ = true;
    return 0;
}

void CWebsocket::show()
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Connections: %d", g_connection_counter_ws);
}

} // namespace interfaces
} // namespace norvane
