#ifndef NORVANE_COMM_SERIAL_H
#define NORVANE_COMM_SERIAL_H

#include <cstddef>
#include <map>
#include <string>

namespace norvane {
namespace hardware {

// Serial number of a device or of the controller board: 16 characters for a
// real serial, 21 for a virtual one that the system makes up for modules
// without a serial of their own. The item number (the maker's article number)
// is derived from it.
class Serial {
public:
    // Article numbers that other parts compare item numbers with.
    static constexpr int ITEM_NUMBER_BRICK_E = 10512;
    static constexpr int ITEM_NUMBER_CON_PAV = 10801;
    static constexpr int ITEM_NUMBER_CON_BAV = 10802;
    static constexpr int ITEM_NUMBER_CON_CAV = 10803;

    static size_t sizeReal() { return 16; }
    static size_t sizeVirtual() { return 21; }

    // A text of another length than 16 or 21 is replaced by sixteen zeros.
    Serial(const std::string& text);
    Serial(const Serial& other);
    virtual ~Serial();

    Serial& operator=(const Serial& other);
    // Unchecked replacement of the text; the validity stays as it was.
    Serial& operator=(const std::string& text);
    Serial& operator=(const char* text);

    std::string getAsStr() const;
    bool isValid() const;
    bool isValidReal() const;
    bool isValidVirtual() const;

    bool operator==(const Serial& other) const;
    bool operator==(const std::string& other) const;
    bool operator==(const char* other) const;
    bool operator!=(const Serial& other) const;
    bool operator!=(const std::string& other) const;
    bool operator!=(const char* other) const;
    bool operator<(const Serial& other) const;
    bool operator>(const Serial& other) const;

    // Real serial: characters 8..11 in base 36. Virtual serial: looked up by
    // characters 17..18 (con table when 19..20 are "00", else bridge table),
    // 0 for an unknown code. Any other length: -1.
    int itemNumber() const;
    bool isSerialBrickESerial() const;

protected:
    std::string serial_;
    bool valid_;

private:
    int itemNumberBrickE__;
};

// Item numbers of virtual serials by their two-digit code; the bridge table
// holds the negated numbers of the con table.
extern const std::map<std::string, int> virtualSerialToConItemNumber;
extern const std::map<std::string, int> virtualSerialToBridgeItemNumber;

} // namespace hardware
} // namespace norvane

#endif
