#include "comm/message/CJsonText.h"

#include <cstdint>
#include <cstring>
#include <exception>

namespace norvane {
namespace railroadcontrol {

std::string CJsonText::compact(const Json::Value& root)
{
    Json::FastWriter writer;
    return writer.write(root);
}

bool CJsonText::parse(const char* text, Json::Value& root)
{
    if (text == nullptr) {
        return false;
    }
    Json::Reader reader;
    Json::Value parsed;
    try {
        if (!reader.parse(text, text + std::strlen(text), parsed, false)) {
            return false;
        }
    } catch (const std::exception&) {
        // The reader throws on nesting deeper than its stack limit.
        return false;
    }
    root.swap(parsed);
    return true;
}

bool CJsonText::integer(const Json::Value& value, long long& result)
{
    if (value.isInt64()) {
        result = value.asInt64();
        return true;
    }
    if (value.isUInt64()) {
        result = static_cast<long long>(value.asUInt64());
        return true;
    }
    return false;
}

namespace {

// How the compact writer treats each byte inside a string.
enum byte_kind_t : unsigned char {
    BYTE_PLAIN = 0,   // written as it is
    BYTE_ESCAPED = 1, // written as an escape
    BYTE_OTHER = 2    // beyond ASCII: left to the JSON library
};

byte_kind_t kindOf(unsigned char c)
{
    if (c >= 0x80) {
        return BYTE_OTHER;
    }
    return c < 0x20 || c == '"' || c == '\\' ? BYTE_ESCAPED : BYTE_PLAIN;
}

// The number of bytes at the start of `text` that a JSON string holds as they
// are. Eight bytes are looked at together while none of them is special.
size_t plainLength(const char* text, size_t length)
{
    const uint64_t ones = 0x0101010101010101ULL;
    const uint64_t highs = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof(word));
        uint64_t quotes = word ^ (ones * '"');
        uint64_t backslashes = word ^ (ones * '\\');
        // A high bit marks a control character, a quote, a backslash or a
        // byte beyond ASCII somewhere in the word.
        uint64_t special = ((word - ones * 0x20) & ~word) | ((quotes - ones) & ~quotes) |
                           ((backslashes - ones) & ~backslashes) | word;
        if ((special & highs) != 0) {
            break;
        }
    }
    while (i < length && kindOf(static_cast<unsigned char>(text[i])) == BYTE_PLAIN) {
        ++i;
    }
    return i;
}

const char* const HEX_DIGITS = "0123456789abcdef";

void appendEscape(std::string& out, unsigned char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        out += "\\u00";
        out += HEX_DIGITS[c >> 4];
        out += HEX_DIGITS[c & 0x0F];
        break;
    }
}

// The character an escape letter stands for; 0 for the escapes left to the
// JSON library (\u) and for no escape at all.
char unescaped(char letter)
{
    switch (letter) {
    case '"':
    case '\\':
    case '/':
        return letter;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

} // namespace

void CJsonText::appendQuoted(std::string& out, const std::string& text)
{
    size_t start = out.size();
    out.reserve(start + text.size() + text.size() / 8 + 2);
    out += '"';
    const char* bytes = text.data();
    size_t done = 0;
    while (done < text.size()) {
        size_t plain = plainLength(bytes + done, text.size() - done);
        out.append(bytes + done, plain);
        done += plain;
        if (done == text.size()) {
            break;
        }
        unsigned char c = static_cast<unsigned char>(bytes[done]);
        if (kindOf(c) == BYTE_OTHER) {
            // The writer turns such bytes into \u escapes of their characters.
            out.resize(start);
            std::string written = compact(Json::Value(text));
            out.append(written, 0, written.size() - 1);
            return;
        }
        appendEscape(out, c);
        ++done;
    }
    out += '"';
}

bool CJsonText::readQuoted(const char*& cursor, const char* end, std::string& text)
{
    const char* p = cursor;
    if (p == end || *p != '"') {
        return false;
    }
    ++p;
    text.clear();
    for (;;) {
        size_t plain = plainLength(p, static_cast<size_t>(end - p));
        text.append(p, plain);
        p += plain;
        if (p == end) {
            return false;
        }
        if (*p == '"') {
            cursor = p + 1;
            return true;
        }
        if (*p != '\\' || p + 1 == end) {
            return false;
        }
        char c = unescaped(p[1]);
        if (c == 0) {
            return false;
        }
        text += c;
        p += 2;
    }
}

bool CJsonText::skip(const char*& cursor, const char* expected)
{
    size_t length = std::strlen(expected);
    if (std::strncmp(cursor, expected, length) != 0) {
        return false;
    }
    cursor += length;
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
