#ifndef NORVANE_PARAMETER_TPROPBASE_H
#define NORVANE_PARAMETER_TPROPBASE_H

#include "parameter/IPar.h"
#include "parameter/IProp.h"
#include "parameter/IdentityChanges.h"
#include "parameter/OwnPlace.h"
#include "parameter/PropertyValues.h"
#include "parameter/TVal.h"

namespace norvane {
namespace parameter {

// The change cycle of a property whatever its value type: between the value
// and its requested value, told to the parameter that counts the property's
// changes. The deployed value is not kept: while a property is deployed it
// is the current value, and once undeployed only a deployment ends that,
// whatever the value does. `Place` gives the name and the counting
// parameter (OwnPlace, ValuePlace).
template <typename T, typename Place>
class TPropBase : public PropertyValues<T>, public Place {
public:
    ~TPropBase() override {}

    const char* name() override { return Place::placeName_(); }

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
    void deployChange() override { setUndeployed_(false); }

    // A property that lives in its parameter counts for it all its life.
    void countChangesIn([[maybe_unused]] IPar* counter) override
    {
        if constexpr (!Place::FIXED) {
            count__(-1);
            Place::countIn_(counter);
            count__(1);
        }
    }

protected:
    using PropertyValues<T>::value_;
    using PropertyValues<T>::requestValue_;
    using PropertyValues<T>::requested_;
    using PropertyValues<T>::undeployed_;
    using PropertyValues<T>::identity_;
    using PropertyValues<T>::type_;
    using PropertyValues<T>::readAsText_;

    template <typename Name>
    TPropBase(const Name& name, norvane_prop_t type) : PropertyValues<T>(type), Place(name)
    {
    }
    // A copy takes values and flags but counts for no owner yet, and no
    // container indexes it yet.
    TPropBase(const TPropBase& other) : PropertyValues<T>(other), Place(static_cast<const Place&>(other)) {}
    // A copy of a property of the same type that lives elsewhere; a copy
    // lives on its own.
    template <typename OtherPlace>
    explicit TPropBase(const TPropBase<T, OtherPlace>& other) : PropertyValues<T>(other), Place(other.placeName_())
    {
        static_assert(!Place::FIXED, "only a parameter makes a property inside itself");
    }
    // An assigned property keeps counting for its own owner.
    TPropBase& operator=(const TPropBase& other)
    {
        if (this != &other) {
            Place::operator=(other);
            assign__(other);
        }
        return *this;
    }
    // The values and flags of a property of the same type that lives
    // elsewhere; the name, too, where this property's place keeps one.
    template <typename OtherPlace>
    TPropBase& operator=(const TPropBase<T, OtherPlace>& other)
    {
        Place::rename_(other.placeName_());
        assign__(other);
        return *this;
    }

    // Values are compared and copied as held values, so a text holding NUL
    // bytes stays whole.
    void set_(const TVal<T>& value)
    {
        if (value_ != value) {
            value_ = value;
            setUndeployed_(true);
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

private:
    template <typename U, typename OtherPlace>
    friend class TPropBase;

    IPar* counter__() const { return Place::counter_(this); }

    template <typename Other>
    void assign__(const Other& other)
    {
        bool changed = value_ != other.value_;
        value_ = other.value_;
        requestValue_ = other.requestValue_;
        setRequested__(other.requested_);
        type_ = other.type_;
        setUndeployed_(other.undeployed_);
        if (changed) {
            valueChanged__();
        }
    }

    void valueChanged__()
    {
        if (identity_) {
            IdentityChanges::changed(this);
        }
        IPar* counter = counter__();
        if (counter != nullptr) {
            counter->propertyChanged();
        }
    }

    void setUndeployed_(bool undeployed)
    {
        if (undeployed == undeployed_) {
            return;
        }
        undeployed_ = undeployed;
        IPar* counter = counter__();
        if (counter != nullptr) {
            counter->propertyUndeployed(undeployed ? 1 : -1);
        }
    }

    // Adds (or with -1 takes away) this property's states to its counter.
    void count__(int sign)
    {
        IPar* counter = counter__();
        if (counter == nullptr) {
            return;
        }
        if (undeployed_) {
            counter->propertyUndeployed(sign);
        }
        if (requested_) {
            counter->propertyRequested(sign);
        }
    }

    void setRequested__(bool requested)
    {
        if (requested == requested_) {
            return;
        }
        requested_ = requested;
        IPar* counter = counter__();
        if (counter != nullptr) {
            counter->propertyRequested(requested ? 1 : -1);
        }
    }
};

} // namespace parameter
} // namespace norvane

#endif
