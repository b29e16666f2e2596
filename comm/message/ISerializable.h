#ifndef NORVANE_COMM_MESSAGE_ISERIALIZABLE_H
#define NORVANE_COMM_MESSAGE_ISERIALIZABLE_H

#include <string>

namespace norvane {
namespace objecttree {
namespace conversion {

// An object that travels as one text (an address, a message).
class ISerializable {
public:
    virtual ~ISerializable() {}
    virtual std::string serialize() const = 0;
    // Reads the object from a zero-terminated text; bad text leaves it as it was.
    virtual void deserialize(const char* text) = 0;
    // Length in bytes of what `serialize` gives.
    virtual int serializedLength() const = 0;

protected:
    ISerializable() {}
};

} // namespace conversion
} // namespace objecttree
} // namespace norvane

#endif
