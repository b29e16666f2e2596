/*
 * Holds a serial number as text and derives an item number from it. The text's length alone
 * decides how it is read: 16 characters are decoded as base 36, 21 go through one of two lookup
 * tables. The constructor enforces these lengths, while assigning a text does not, so the methods
 * look at the current length again each time.
 */
#include "comm/Serial.h"

#include "tools/C36NumbersHandler.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace hardware {

using tools::LOG_LEVEL_BASIC;

namespace {

const char* const ZERO_SERIAL = "0000000000000000";

// Item number of a real serial: four base-36 digits from this position on.
const size_t ITEM_NUMBER_POSITION = 8;
const int ITEM_NUMBER_DIGITS = 4;
// Code and table selector of a virtual serial.
const size_t VIRTUAL_CODE_POSITION = 17;
const size_t VIRTUAL_SELECTOR_POSITION = 19;

} // namespace

const std::map<std::string, int> virtualSerialToConItemNumber = {
    {"01", Serial::ITEM_NUMBER_CON_PAV},
    {"02", Serial::ITEM_NUMBER_CON_BAV},
    {"03", Serial::ITEM_NUMBER_CON_CAV},
};

// The sign tells a bridge from the con module with the same code; the values stay clear of 0 and
// -1, which itemNumber() uses for an unknown code and a wrong length.
const std::map<std::string, int> virtualSerialToBridgeItemNumber = {
    {"01", -Serial::ITEM_NUMBER_CON_PAV},
    {"02", -Serial::ITEM_NUMBER_CON_BAV},
    {"03", -Serial::ITEM_NUMBER_CON_CAV},
};

Serial::Serial(const std::string& text) : serial_(text), valid_(true), itemNumberBrickE__(ITEM_NUMBER_BRICK_E)
{
    // Only the length is checked, not the characters.
    if (text.size() != sizeReal() && text.size() != sizeVirtual()) {
        // The text may come from another process's message.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "invalid serial Length: %s; setting serial to %s",
               tools::TextTools::escaped(text).c_str(), ZERO_SERIAL);
        serial_ = ZERO_SERIAL;
        valid_ = false;
    }
}

Serial::Serial(const Serial& other)
    : serial_(other.serial_), valid_(other.valid_), itemNumberBrickE__(other.itemNumberBrickE__)
{
}

Serial::~Serial() {}

Serial& Serial::operator=(const Serial& other)
{
    serial_ = other.serial_;
    valid_ = other.valid_;
    itemNumberBrickE__ = other.itemNumberBrickE__;
    return *this;
}

Serial& Serial::operator=(const std::string& text)
{
    serial_ = text;
    return *this;
}

Serial& Serial::operator=(const char* text)
{
    // Building a std::string from null is undefined, so null becomes an empty text, for which
    // itemNumber() gives -1.
    serial_ = text == nullptr ? "" : text;
    return *this;
}

std::string Serial::getAsStr() const
{
    return serial_;
}

bool Serial::isValid() const
{
    return valid_;
}

bool Serial::isValidReal() const
{
    // Follows the current text, whereas isValid() keeps the constructor's verdict across text
    // assignments.
    return serial_.size() == sizeReal();
}

bool Serial::isValidVirtual() const
{
    return serial_.size() == sizeVirtual();
}

bool Serial::operator==(const Serial& other) const
{
    // The validity flag does not count: two serials replaced for their wrong length are equal.
    return serial_ == other.serial_;
}

bool Serial::operator==(const std::string& other) const
{
    return serial_ == other;
}

bool Serial::operator==(const char* other) const
{
    // Null equals no serial, not even an empty one.
    return other != nullptr && serial_ == other;
}

bool Serial::operator!=(const Serial& other) const
{
    return !(*this == other);
}

bool Serial::operator!=(const std::string& other) const
{
    return !(*this == other);
}

bool Serial::operator!=(const char* other) const
{
    return !(*this == other);
}

bool Serial::operator<(const Serial& other) const
{
    // Character order of the text, not numeric order; it agrees with ==, as ordered containers
    // need.
    return serial_ < other.serial_;
}

bool Serial::operator>(const Serial& other) const
{
    return serial_ > other.serial_;
}

int Serial::itemNumber() const
{
    if (serial_.size() == sizeReal()) {
        // The digits "0840" stand for 8 * 1296 + 4 * 36 = 10512, the brick E number.
        long number = tools::C36NumbersHandler::convert36ToInt(serial_.c_str() + ITEM_NUMBER_POSITION,
                                                               ITEM_NUMBER_DIGITS);
        LOGGER(number, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return static_cast<int>(number);
    }
    if (serial_.size() == sizeVirtual()) {
        std::string code = serial_.substr(VIRTUAL_CODE_POSITION, 2);
        // A serial ending in "0200" gives 10802 from the con table; one ending in "0201" gives
        // -10802.
        const std::map<std::string, int>& table = serial_.compare(VIRTUAL_SELECTOR_POSITION, 2, "00") == 0
                                                      ? virtualSerialToConItemNumber
                                                      : virtualSerialToBridgeItemNumber;
        auto found = table.find(code);
        return found == table.end() ? 0 : found->second;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "Die Länge derSeriennummer ist %d, somit weder eine reale noch virtuelle Seriennummer",
           static_cast<int>(serial_.size()));
    return -1;
}

bool Serial::isSerialBrickESerial() const
{
    // A virtual serial does not match: its tables hold only con numbers and their negatives.
    return itemNumber() == itemNumberBrickE__;
}

} // namespace hardware
} // namespace norvane
