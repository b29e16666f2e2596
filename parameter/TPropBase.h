#ifndef NORVANE_PARAMETER_TPROPBASE_H
#define NORVANE_PARAMETER_TPROPBASE_H

#include "parameter/IProp.h"
#include "parameter/TVal.h"

namespace norvane {
namespace parameter {

// What every property keeps whatever its value type: the name, the value
// with its requested and deployed values, and the change cycle between them.
template <typename T>
class TPropBase : public IProp {
public:
    ~TPropBase() override {}

    const char* name() override { return name_.get(); }
    norvane_prop_t propType() override { return type_; }

    bool requested() override { return requested_; }
    bool undeployed() override { return undeployed_; }

    void acceptChange() override
    {
        if (!requested_) {
            return;
        }
        requested_ = false;
        set_(requestValue_.get());
    }
    void refuseChange() override
    {
        requested_ = false;
        requestValue_ = value_;
    }
    void deployChange() override
    {
        undeployed_ = false;
        deployed_ = value_;
    }

protected:
    TPropBase(const char* name, norvane_prop_t type)
        : name_(name), value_(), requestValue_(), deployed_(), requested_(false), undeployed_(false), type_(type)
    {
    }
    TPropBase(const TPropBase&) = default;
    TPropBase& operator=(const TPropBase&) = default;

    void set_(T value)
    {
        if (value_ != value) {
            value_.set(value);
            if (value_ != deployed_.get()) {
                undeployed_ = true;
            }
        }
    }

    // A request of the current value withdraws an earlier request.
    void request_(T value)
    {
        if (!requested_) {
            if (value_ == value) {
                return;
            }
            requestValue_.set(value);
            requested_ = true;
        } else if (value_ == value) {
            requestValue_.set(value);
            requested_ = false;
        } else if (requestValue_ != value) {
            requestValue_.set(value);
        }
    }

    void forceRequest_(T value)
    {
        requestValue_.set(value);
        requested_ = true;
    }

    TVal<const char*> name_;
    TVal<T> value_;
    TVal<T> requestValue_;
    TVal<T> deployed_;
    bool requested_;
    bool undeployed_;
    norvane_prop_t type_;
};

} // namespace parameter
} // namespace norvane

#endif
