#ifndef NORVANE_PARAMETER_IPROP_H
#define NORVANE_PARAMETER_IPROP_H

#include <cstdlib>

#include "parameter/IFormItem.h"
#include "parameter/IJsonizable.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

class IPar;

enum norvane_prop_t {
    NORVANE_PROP_TYPE_STRING = 1,
    NORVANE_PROP_TYPE_INTEGER = 2,
    NORVANE_PROP_TYPE_DOUBLE = 3,
    NORVANE_PROP_TYPE_BOOL = 4,
    NORVANE_PROP_TYPE_UNKNOWN = 5
};

// One named, typed value with the change cycle.
class IProp : public IFormItem {
public:
    ~IProp() override {}

    const char* name() override = 0;

    virtual void set(const char* value) = 0;
    virtual void set(int value) = 0;
    virtual void set(double value) = 0;
    virtual void set(long value) = 0;
    virtual void set(bool value) = 0;
    virtual void set(IProp* value) = 0;

    virtual void request(const char* value) = 0;
    virtual void request(int value) = 0;
    virtual void request(double value) = 0;
    virtual void request(long value) = 0;
    virtual void request(bool value) = 0;
    virtual void request(IProp* value) = 0;

    virtual void forceRequest(const char* value) = 0;
    virtual void forceRequest(int value) = 0;
    virtual void forceRequest(double value) = 0;
    virtual void forceRequest(long value) = 0;
    virtual void forceRequest(bool value) = 0;
    virtual void forceRequest(IProp* value) = 0;

    virtual const char* asChar() = 0;
    virtual int asInt() = 0;
    virtual double asDouble() = 0;
    virtual long asLong() = 0;
    virtual bool asBool() = 0;

    virtual const char* ReqAsChar() = 0;
    virtual int ReqAsInt() = 0;
    virtual double ReqAsDouble() = 0;
    virtual long ReqAsLong() = 0;
    virtual bool ReqAsBool() = 0;

    virtual bool operator==(IProp* other) = 0;
    virtual bool operator!=(IProp* other) = 0;

    virtual norvane_prop_t propType() = 0;
    virtual const char* print() = 0;

    // Tells the parameter of this property's undeployed and requested
    // states (one each while so) and of each change of its value; null
    // detaches.
    virtual void countChangesIn(IPar* owner) = 0;

    // The property is an object's id or type value that a container indexes:
    // from now on every change of the value is told to IdentityChanges.
    virtual void markAsIdentity() = 0;

protected:
    IProp() {}
    IProp(const IProp&) = default;
    IProp& operator=(const IProp&) = default;

    // Asking a property for a type its kind cannot give is a programming
    // error; going on would work with a made-up value.
    [[noreturn]] static void stop_(const char* text)
    {
        LOGGER(text, ::norvane::tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        std::exit(-1);
    }
};

} // namespace parameter
} // namespace norvane

#endif
