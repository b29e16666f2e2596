/*
 * Holds one owned block of bytes and moves it unchanged between caller and buffer. Every
 * replacement goes through setBlock_(), which keeps the pointer and the length consistent, and
 * derived classes use it too. Only print() looks inside the block: it takes the low four bits of
 * the second byte as a command code and formats the parameters that follow.
 */
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"

#include <cstring>

#include "comm/protocols/application/binaryservice/RuvoBootloaderCommand.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;

namespace {

// The position in this table is the command code, 0 to 13, so entries must not be reordered or
// left out.
const char* const COMMAND_NAMES[] = {"bootloader id",
                                     "bootloader-id uebertragen",
                                     "status",
                                     "adresse",
                                     "bootloader-mode",
                                     "kryptographie 5",
                                     "kryptographie 6",
                                     "kryptographie 7",
                                     "kryptographie 8",
                                     "erase application",
                                     "blanc check",
                                     "write page",
                                     "check application crc",
                                     "reset"};
const int COMMAND_NAME_COUNT = sizeof(COMMAND_NAMES) / sizeof(COMMAND_NAMES[0]);
// Codes 14 and 15 have no name of their own.
const char* const UNNAMED_COMMAND = "unbekannt";
// Parameter bytes that print() shows of a message other than write page.
const long LAST_PRINTED_PARAMETER = 17;
// The write page form reads bytes 2 to 9, so it needs a block of at least 10 bytes.
const long WRITE_PAGE_PRINTED_END = 10;

} // namespace

CBinaryServiceMsg::CBinaryServiceMsg() : CBinaryServiceMsg(APP_PROT_TYPE_BINARY) {}

// Both members need these start values: setBlock_() and the destructor call delete[] on data_,
// which is harmless for null.
CBinaryServiceMsg::CBinaryServiceMsg(application_protocol_type_t t)
    : CApplicationMsg(t), data_(nullptr), lengthCharData_(0)
{
}

CBinaryServiceMsg::~CBinaryServiceMsg()
{
    delete[] data_;
}

// Frees the old block before copying, so buf must not point into the current one. A null buf or a
// length of zero or less leaves the message empty.
void CBinaryServiceMsg::setBlock_(const char* buf, long len)
{
    delete[] data_;
    // Pointer and length are reset before the allocation; if new throws, the message is empty and
    // holds no pointer to freed memory.
    data_ = nullptr;
    lengthCharData_ = 0;
    if (buf != nullptr && len > 0) {
        data_ = new char[len];
        memcpy(data_, buf, static_cast<size_t>(len));
        lengthCharData_ = len;
    }
}

int CBinaryServiceMsg::deserialize(char* buf, int len)
{
    setBlock_(buf, len);
    return 0;
}

int CBinaryServiceMsg::serialize(char* buf, int len)
{
    // The length must match exactly, not just be large enough. An empty message is written with
    // len 0, but buf still must not be null.
    if (buf == nullptr || len != size()) {
        LOGGER("CBinaryServiceMsg::serialize(): wrong buffer size", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    if (lengthCharData_ > 0) {
        memcpy(buf, data_, static_cast<size_t>(lengthCharData_));
    }
    return 0;
}

long CBinaryServiceMsg::size()
{
    return lengthCharData_;
}

std::string CBinaryServiceMsg::print()
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data_);
    std::string text = "length: " + std::to_string(lengthCharData_) + " ";
    // Without a second byte there is no command code to read, so only the length is shown.
    if (lengthCharData_ < 2) {
        return text;
    }
    // The name depends on the low four bits alone, while the number printed is the whole byte:
    // 0x12 gives 18= status.
    int code = bytes[1] & 0x0F;
    text += " commando: " + std::to_string(bytes[1]) + "= " +
            (code < COMMAND_NAME_COUNT ? COMMAND_NAMES[code] : UNNAMED_COMMAND) + " parameter: ";
    if (code == RUVO_BOOT_CMD_WRITE_PAGE && lengthCharData_ >= WRITE_PAGE_PRINTED_END) {
        // Multi-byte values are put together with the most significant byte first: 0x01 0x02
        // prints as 258.
        unsigned int word = (bytes[2] << 8) | bytes[3];
        // The top byte is widened before the shift, since a value of 0x80 or more shifted by 24
        // does not fit in a signed int.
        unsigned long dword =
            (static_cast<unsigned long>(bytes[6]) << 24) | (bytes[7] << 16) | (bytes[8] << 8) | bytes[9];
        text += std::to_string(word) + " " + std::to_string(bytes[4]) + " " + std::to_string(bytes[5]) + " " +
                std::to_string(dword);
        return text;
    }
    // A write page message too short for its own form ends up here as well. At most 16 parameters
    // are shown, bytes 2 to 17.
    for (long i = 2; i <= LAST_PRINTED_PARAMETER && i < lengthCharData_; ++i) {
        text += std::to_string(bytes[i]) + " ";
    }
    return text;
}

const char* CBinaryServiceMsg::c_str()
{
    printed__ = print();
    return printed__.c_str();
}

bool CBinaryServiceMsg::isValid()
{
    return false;
}

// The pointer still belongs to the message. It is null for an empty block and becomes invalid when
// the block is replaced.
char* CBinaryServiceMsg::data()
{
    return data_;
}

interfaces::CI2cAddress* CBinaryServiceMsg::getI2cAddress()
{
    return &i2cAddress_;
}

int CBinaryServiceMsg::setI2cAddress(interfaces::CI2cAddress* addr)
{
    i2cAddress_.set(addr);
    return 0;
}

} // namespace protocols
} // namespace norvane
