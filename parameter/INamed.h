/*
 * Interface through which a thing gives its name as a C string.
 */
#ifndef NORVANE_PARAMETER_INAMED_H
#define NORVANE_PARAMETER_INAMED_H

namespace norvane {
namespace parameter {

class INamed {
public:
    virtual ~INamed() {}

    virtual const char* name() = 0;

protected:
    INamed() {}
};

} // namespace parameter
} // namespace norvane

#endif
