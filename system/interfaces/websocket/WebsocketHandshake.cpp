#include "system/interfaces/websocket/WebsocketHandshake.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <cctype>
#include <map>
#include <sstream>

#include "tools/TextTools.h"

using norvane::tools::TextTools;

namespace norvane {
namespace interfaces {

namespace {

const char* const KEY_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string lowerCase(std::string text)
{
    for (char& c : text) {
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

// The comma-separated tokens of a header value, trimmed; in lower case when asked.
std::vector<std::string> tokens(const std::string& value, bool lower)
{
    std::vector<std::string> list;
    std::istringstream stream(value);
    for (std::string token; std::getline(stream, token, ',');) {
        token = trimmed(token);
        if (!token.empty()) {
            list.push_back(lower ? lowerCase(token) : token);
        }
    }
    return list;
}

bool hasToken(const std::string& value, const std::string& token)
{
    for (const std::string& t : tokens(value, true)) {
        if (t == token) {
            return true;
        }
    }
    return false;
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
    return inet_pton(AF_INET, host.c_str(), address) == 1;
}

std::string errorResponse(const char* status)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace

std::string WebsocketHandshake::acceptKey(const std::string& key)
{
    std::string text = key + KEY_GUID;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int written = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(encoded), written > 0 ? static_cast<size_t>(written) : 0);
}

bool WebsocketHandshake::hostAccepted__(const std::string& host, const Rules& rules)
{
    std::string name = hostOf(host, false);
    if (name == "localhost" || isIpLiteral(name)) {
        return true;
    }
    for (const std::string& listed : rules.hosts) {
        if (!name.empty() && name == lowerCase(listed)) {
            return true;
        }
    }
    return false;
}

bool WebsocketHandshake::originAccepted__(const std::string& origin, const std::string& host, const Rules& rules)
{
    for (const std::string& allowed : rules.origins) {
        if (lowerCase(origin) == lowerCase(allowed)) {
            return true;
        }
    }
    std::string originHost = hostOf(origin, true);
    return !originHost.empty() && originHost == hostOf(host, false);
}

bool WebsocketHandshake::answer(const std::string& request, const Rules& rules, std::string* response,
                                std::string* refusal)
{
    std::istringstream lines(request);
    std::string line;
    std::getline(lines, line);
    std::istringstream requestLine(trimmed(line.substr(0, line.find('\r'))));
    std::string method, target, version;
    requestLine >> method >> target >> version;
    std::map<std::string, std::string> headers;
    int hosts = 0;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('\r'));
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = lowerCase(trimmed(line.substr(0, colon)));
        std::string value = trimmed(line.substr(colon + 1));
        hosts += name == "host" ? 1 : 0;
        std::string& kept = headers[name];
        kept = kept.empty() ? value : kept + "," + value;
    }

    if (method != "GET" || version != "HTTP/1.1" || !hasToken(headers["upgrade"], "websocket") ||
        !hasToken(headers["connection"], "upgrade") || headers["sec-websocket-version"] != "13" ||
        headers["sec-websocket-key"].empty() || headers["sec-websocket-key"].size() > 64) {
        *response = errorResponse("400 Bad Request");
        *refusal = "handshake refused: not a websocket upgrade of version 13";
        return false;
    }
    const std::string& host = headers["host"];
    if (hosts != 1 || !hostAccepted__(host, rules)) {
        *response = errorResponse("403 Forbidden");
        *refusal = "connection to host " + logged(host) + " refused: not a name of this board";
        return false;
    }
    auto origin = headers.find("origin");
    if (origin != headers.end() && !originAccepted__(origin->second, host, rules)) {
        *response = errorResponse("403 Forbidden");
        *refusal = "connection from origin " + logged(origin->second) + " to host " + logged(host) + " refused";
        return false;
    }
    bool offered = false;
    for (const std::string& protocol : tokens(headers["sec-websocket-protocol"], false)) {
        offered = offered || protocol == rules.protocol;
    }
    if (!offered) {
        *response = errorResponse("400 Bad Request");
        *refusal = "handshake refused: protocol " + rules.protocol + " not offered";
        return false;
    }
    *response = "HTTP/1.1 101 Switching Protocols\r\n"
                "Upgrade: websocket\r\n"
                "Connection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " +
                acceptKey(headers["sec-websocket-key"]) +
                "\r\n"
                "Sec-WebSocket-Protocol: " +
                rules.protocol + "\r\n\r\n";
    return true;
}

} // namespace interfaces
} // namespace norvane
