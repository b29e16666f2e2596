#ifndef NORVANE_PARAMETER_TPROPBASE_H
#define NORVANE_PARAMETER_TPROPBASE_H

#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/IdentityChanges.h"
#include "parameter/SharedName.h"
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
        setRequested__(false);
        set_(requestValue_);
    }
    void refuseChange() override
    {
        setRequested__(false);
        requestValue_ = value_;
    }
    void deployChange() override
    {
        setUndeployed_(false);
        deployed_ = value_;
    }

    void countChangesIn(IPar* counter) override
    {
        count__(-1);
        counter__ = counter;
        count__(1);
    }

    void markAsIdentity() override { identity_ = true; }

protected:
    // The name as a text or as a name shared already, which costs no look-up.
    template <typename Name>
    TPropBase(const Name& name, norvane_prop_t type)
        : value_(), requestValue_(), deployed_(), requested_(false), undeployed_(false), identity_(false), type_(type),
          readAsText_(false), counter__(nullptr), name_(name)
    {
    }
    // A copy takes values and flags but counts for no owner yet, and no
    // container indexes it yet.
    TPropBase(const TPropBase& other)
        : IProp(other), value_(other.value_), requestValue_(other.requestValue_), deployed_(other.deployed_),
          requested_(other.requested_), undeployed_(other.undeployed_), identity_(false), type_(other.type_),
          readAsText_(false), counter__(nullptr), name_(other.name_)
    {
    }
    // An assigned property keeps counting for its own owner.
    TPropBase& operator=(const TPropBase& other)
    {
        if (this != &other) {
            name_ = other.name_;
            bool changed = value_ != other.value_;
            value_ = other.value_;
            requestValue_ = other.requestValue_;
            deployed_ = other.deployed_;
            setRequested__(other.requested_);
            type_ = other.type_;
            setUndeployed_(other.undeployed_);
            if (changed) {
                valueChanged__();
            }
        }
        return *this;
    }

    // Values are compared and copied as held values, so a text holding NUL
    // bytes stays whole.
    void set_(const TVal<T>& value)
    {
        if (value_ != value) {
            value_ = value;
            if (value_ != deployed_) {
                setUndeployed_(true);
            }
            valueChanged__();
        }
    }

    // A request of the current value withdraws an earlier request. `V` is
    // the value type or its holder.
    template <typename V>
    void request_(const V& value)
    {
        if (!requested_) {
            if (value_ == value) {
                return;
            }
            requestValue_ = value;
            setRequested__(true);
        } else if (value_ == value) {
            requestValue_ = value;
            setRequested__(false);
        } else if (requestValue_ != value) {
            requestValue_ = value;
        }
    }

    template <typename V>
    void forceRequest_(const V& value)
    {
        requestValue_ = value;
        setRequested__(true);
    }

    // What a change reads and writes comes first, up to the counter: with a
    // numeric value that is one cache line from the property's start.
    TVal<T> value_;
    TVal<T> requestValue_;
    TVal<T> deployed_;
    bool requested_;
    bool undeployed_;
    bool identity_;
    // A byte is enough for the few types, beside the flags.
    norvane_prop_t type_ : 8;
    // Whether a number or bool was read as text: its texts then wait beside it.
    bool readAsText_;

private:
    IPar* counter__;

protected:
    SharedName name_;

private:
    void valueChanged__()
    {
        if (identity_) {
            IdentityChanges::changed(this);
        }
        if (counter__ != nullptr) {
            counter__->propertyChanged();
        }
    }

    void setUndeployed_(bool undeployed)
    {
        bool changed = undeployed != undeployed_;
        undeployed_ = undeployed;
        if (changed && counter__ != nullptr) {
            counter__->propertyUndeployed(undeployed ? 1 : -1);
        }
    }

    // Adds (or with -1 takes away) this property's states to its counter.
    void count__(int sign)
    {
        if (counter__ == nullptr) {
            return;
        }
        if (undeployed_) {
            counter__->propertyUndeployed(sign);
        }
        if (requested_) {
            counter__->propertyRequested(sign);
        }
    }

    void setRequested__(bool requested)
    {
        bool changed = requested != requested_;
        requested_ = requested;
        if (changed && counter__ != nullptr) {
            counter__->propertyRequested(requested ? 1 : -1);
        }
    }
};

} // namespace parameter
} // namespace norvane

#endif
