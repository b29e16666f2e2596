/*
 * Judges a browser's upgrade request by tests in a fixed order: the form of the upgrade, the Host
 * header, the Origin header, then the subprotocol. The first test that fails sets the HTTP status
 * and the log reason and ends the check; on success both outputs stay as the caller left them.
 * Host and Origin go through the same helper, which reduces them to a lower-case name without
 * port, so the two can be compared directly. No state is kept between calls.
 */
#include "system/interfaces/websocket/WebsocketHandshake.h"

#include <arpa/inet.h>
#include <boost/beast/websocket/rfc6455.hpp>

#include <cctype>
#include <sstream>
#include <vector>

#include "tools/TextTools.h"

using norvane::tools::TextTools;

namespace norvane {
namespace interfaces {

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        // `tolower` is defined for the values of an unsigned char; a byte above 0x7F may be
        // negative as a plain char, so it is converted first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    return TextTools::trimmed(text, " \t");
}

// Header text as a log line may carry it.
std::string logged(const std::string& text)
{
    return TextTools::escaped(text.substr(0, 200));
}

// The comma-separated tokens of a header value, trimmed.
std::vector<std::string> tokens(const std::string& value)
{
    std::vector<std::string> list;
    std::istringstream stream(value);
    for (std::string token; std::getline(stream, token, ',');) {
        token = trimmed(token);
        if (!token.empty()) {
            list.push_back(token);
        }
    }
    return list;
}

// The host name of an origin ("http://host:port") or of a Host header
// ("host:port"), in lower case and without the port; an IPv6 address keeps
// its brackets. Empty for an origin that names no host ("null" of a
// sandboxed page or a local file).
std::string hostOf(const std::string& text, bool isOrigin)
{
    size_t start = 0;
    if (isOrigin) {
        start = text.find("://");
        if (start == std::string::npos) {
            return std::string();
        }
        start += 3;
    }
    size_t end;
    if (start < text.size() && text[start] == '[') {
        // The colons of an IPv6 address are not the start of a port, so the closing bracket ends
        // the name: "[::1]:8181" gives "[::1]".
        end = text.find(']', start);
        end = end == std::string::npos ? text.size() : end + 1;
    } else {
        end = text.find_first_of(":/", start);
        end = end == std::string::npos ? text.size() : end;
    }
    return lowerCase(text.substr(start, end - start));
}

bool isIpLiteral(const std::string& host)
{
    unsigned char address[16];
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), address) == 1;
    }
    // The whole name has to be a dotted address, so "127.0.0.1.evil.example" does not pass as one.
    return inet_pton(AF_INET, host.c_str(), address) == 1;
}

} // namespace

bool WebsocketHandshake::hostAccepted__(const std::string& host, const WebsocketLimits& limits)
{
    std::string name = hostOf(host, false);
    // An address literal is not looked up in DNS, so no foreign name can stand behind it; it needs
    // no listing.
    if (name == "localhost" || isIpLiteral(name)) {
        return true;
    }
    for (const std::string& listed : limits.hosts) {
        if (!name.empty() && name == lowerCase(listed)) {
            return true;
        }
    }
    return false;
}

bool WebsocketHandshake::originAccepted__(const std::string& origin, const std::string& host,
                                          const WebsocketLimits& limits)
{
    for (const std::string& allowed : limits.origins) {
        if (lowerCase(origin) == lowerCase(allowed)) {
            return true;
        }
    }
    std::string originHost = hostOf(origin, true);
    return !originHost.empty() && originHost == hostOf(host, false);
}

bool WebsocketHandshake::check(const Request& request, const WebsocketLimits& limits, int* status,
                               std::string* refusal)
{
    namespace http = boost::beast::http;
    if (!boost::beast::websocket::is_upgrade(request)) {
        *status = 400;
        *refusal = "handshake refused: not a websocket upgrade of version 13";
        return false;
    }
    std::string host(request[http::field::host]);
    // The lookup gives one value even when the header is repeated, so a second Host header has to
    // be caught by the count.
    if (request.count(http::field::host) != 1 || !hostAccepted__(host, limits)) {
        *status = 403;
        *refusal = "connection to host " + logged(host) + " refused: not a name of this board";
        return false;
    }
    // Two origins would leave it open which page asks.
    size_t origins = request.count(http::field::origin);
    std::string origin(request[http::field::origin]);
    if (origins > 1 || (origins == 1 && !originAccepted__(origin, host, limits))) {
        *status = 403;
        *refusal = "connection from origin " + logged(origin) + (origins > 1 ? " and another" : "") + " to host " +
                   logged(host) + " refused";
        return false;
    }
    bool offered = false;
    // The header may occur more than once and hold several names each time, so the tokens of every
    // occurrence are compared, case included.
    auto protocols = request.equal_range(http::field::sec_websocket_protocol);
    for (auto field = protocols.first; field != protocols.second; ++field) {
        for (const std::string& protocol : tokens(std::string(field->value()))) {
            offered = offered || protocol == limits.protocol;
        }
    }
    if (!offered) {
        *status = 400;
        *refusal = "handshake refused: protocol " + limits.protocol + " not offered";
        return false;
    }
    return true;
}

} // namespace interfaces
} // namespace norvane
