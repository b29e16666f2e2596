/*
 * Holds one property value, as a number, a bool or a text, and translates between it and the forms
 * callers use: other number types, text, JSON and other properties. The general template serves
 * int, double and bool, the specialization serves const char*. Both bring an argument to the value
 * type and pass it to the change cycle in TPropBase, where a request waits until acceptChange()
 * makes it the value. set() takes both steps at once, while dejsonize() only requests. Text
 * readings of numbers are kept in ReadingTexts, outside the property, and the destructor gives
 * them up.
 */
#ifndef NORVANE_PARAMETER_TPROP_H
#define NORVANE_PARAMETER_TPROP_H

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "parameter/JsonConverter.h"
#include "parameter/ReadingTexts.h"
#include "parameter/TPropBase.h"
#include "parameter/ValueConversion.h"

namespace norvane {
namespace parameter {

// A property of one of the value types int, double and bool; the text
// property is the specialization below.
template <typename T, typename Place = OwnPlace>
class TProp : public TPropBase<T, Place> {
    // The conversion helpers below treat whatever is neither bool nor double as int, so another
    // type would slip into their int branches.
    static_assert(std::is_same<T, int>::value || std::is_same<T, double>::value || std::is_same<T, bool>::value,
                  "properties hold int, double, bool or texts");

public:
    // T and the declared type are chosen separately: the type is integer unless given, for double
    // and bool too. set(const char*), dejsonize() and the comparisons go by the declared type, so
    // it has to fit T.
    TProp(const char* name = "", norvane_prop_t type = NORVANE_PROP_TYPE_INTEGER) : TPropBase<T, Place>(name, type) {}
    TProp(const SharedName& name, norvane_prop_t type) : TPropBase<T, Place>(name, type) {}
    // A copy takes every value and flag; the reading texts are its own.
    TProp(const TProp& other) : TPropBase<T, Place>(other) {}
    // From a property of the type that lives elsewhere (a parameter's value).
    template <typename OtherPlace>
    explicit TProp(const TProp<T, OtherPlace>& other) : TPropBase<T, Place>(other)
    {
    }
    // The base assignment leaves readAsText_ alone, so a target that already has reading texts
    // still gives them up in its destructor.
    TProp& operator=(const TProp& other)
    {
        TPropBase<T, Place>::operator=(other);
        return *this;
    }
    // A template never counts as the copy assignment, so this one stands beside the one above and
    // serves sources with another Place.
    template <typename OtherPlace>
    TProp& operator=(const TProp<T, OtherPlace>& other)
    {
        TPropBase<T, Place>::operator=(other);
        return *this;
    }
    ~TProp() override
    {
        // The flag spares this call for a property that was never read as text.
        if (readAsText_) {
            ReadingTexts::forget(this);
        }
    }

    using TPropBase<T, Place>::acceptChange;

    T get() const { return value_.get(); }

    // A text is read by the property's declared type, as atoi or atof read it.
    void set(const char* value) override
    {
        if (value == nullptr) {
            return;
        }
        // The text "12.7" is read as 12 by an integer property and as 12.7 by a double one. With
        // another declared type the value stays as it is.
        if (type_ == NORVANE_PROP_TYPE_INTEGER) {
            set(ValueConversion::leadingInt(value));
        } else if (type_ == NORVANE_PROP_TYPE_DOUBLE) {
            set(ValueConversion::leadingDouble(value));
        }
    }
    void set(int value) override { setNow__(converted__(value)); }
    void set(double value) override { setNow__(converted__(value)); }
    void set(long value) override { setNow__(converted__(value)); }
    void set(bool value) override { setNow__(converted__(value)); }
    void set(IProp* value) override
    {
        request(value);
        acceptChange();
    }

    void request(const char*) override { stop_("Error! Function not implemented yet!"); }
    void request(int value) override { request_(converted__(value)); }
    void request(double value) override { request_(converted__(value)); }
    void request(long value) override { request_(converted__(value)); }
    void request(bool value) override { request_(converted__(value)); }
    void request(IProp* value) override
    {
        // A text property is passed over because readFrom__() would call its asInt(), asDouble()
        // or asBool(), and those end in stop_().
        if (value != nullptr && value->propType() != NORVANE_PROP_TYPE_STRING) {
            request_(readFrom__(value));
        }
    }

    void forceRequest(const char*) override { stop_("Error! Function not implemented yet!"); }
    // A forced request stays pending even if it equals the current value: with value 5,
    // forceRequest(5) marks the property as requested, whereas request(5) leaves nothing pending.
    void forceRequest(int value) override { forceRequest_(converted__(value)); }
    void forceRequest(double value) override { forceRequest_(converted__(value)); }
    void forceRequest(long value) override { forceRequest_(converted__(value)); }
    void forceRequest(bool value) override { forceRequest_(converted__(value)); }
    void forceRequest(IProp* value) override
    {
        if (value != nullptr && value->propType() != NORVANE_PROP_TYPE_STRING) {
            forceRequest_(readFrom__(value));
        }
    }

    const char* asChar() override
    {
        // text__() returns a temporary that ends with this statement; the copy in ReadingTexts is
        // what keeps the returned pointer usable.
        return readingTexts__().asChar.assign(text__(value_.get())).c_str();
    }
    int asInt() override { return intOf__(value_.get()); }
    double asDouble() override { return static_cast<double>(value_.get()); }
    // Goes through int as well, so a double beyond int's range gives the same result here as in
    // asInt(), even where long is wider.
    long asLong() override { return intOf__(value_.get()); }
    // Everything but zero counts as true, so a double of 0.5 is true.
    bool asBool() override { return value_.get() != 0; }

    const char* ReqAsChar() override
    {
        return readingTexts__().reqAsChar.assign(text__(requestValue_.get())).c_str();
    }
    int ReqAsInt() override { return intOf__(requestValue_.get()); }
    double ReqAsDouble() override { return static_cast<double>(requestValue_.get()); }
    long ReqAsLong() override { return intOf__(requestValue_.get()); }
    bool ReqAsBool() override { return requestValue_.get() != 0; }

    // Properties of one type compare by value; properties of different
    // types are neither equal nor different.
    bool operator==(IProp* other) override { return comparable__(other) && value_ == readFrom__(other); }
    bool operator!=(IProp* other) override { return comparable__(other) && value_ != readFrom__(other); }

    const char* print() override
    {
        return readingTexts__().print.assign(text__(value_.get())).c_str();
    }

    int jsonize(Json::Value& root, jsonize_type_t type) override
    {
        // With -1 the root is left untouched, so a caller can tell a property that was left out
        // from one that was written.
        if (isJsonized(type, this->undeployed())) {
            root = Json::Value(value_.get());
            return 0;
        }
        return -1;
    }

    // Reads the JSON value by the property's type and requests it; a value
    // of a type that cannot be read is skipped (result -1).
    int dejsonize(Json::Value& root) override
    {
        // Each case reads into a local of the declared type, which selects the matching request()
        // overload; converted__() then brings it to T. The value itself changes only once the
        // request is accepted.
        bool readable = false;
        switch (type_) {
        case NORVANE_PROP_TYPE_INTEGER: {
            int value = 0;
            readable = JsonConverter::toInt(root, value);
            if (readable) {
                request(value);
            }
            break;
        }
        case NORVANE_PROP_TYPE_DOUBLE: {
            double value = 0.0;
            readable = JsonConverter::toDouble(root, value);
            if (readable) {
                request(value);
            }
            break;
        }
        case NORVANE_PROP_TYPE_BOOL: {
            bool value = false;
            readable = JsonConverter::toBool(root, value);
            if (readable) {
                request(value);
            }
            break;
        }
        default:
            return 0;
        }
        if (!readable) {
            ::norvane::tools::CLogger::getInstance()->warning(
                ::norvane::tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                "Property \"%s\": JSON %s cannot be read as a number or bool, value skipped", this->name(),
                JsonConverter::typeName(root));
            // Nothing was requested, so the value and an earlier request stay as they were.
            return -1;
        }
        return 0;
    }

protected:
    using TPropBase<T, Place>::value_;
    using TPropBase<T, Place>::requestValue_;
    using TPropBase<T, Place>::type_;
    using TPropBase<T, Place>::readAsText_;

private:
    using TPropBase<T, Place>::request_;
    using TPropBase<T, Place>::forceRequest_;
    using TPropBase<T, Place>::stop_;
    using TPropBase<T, Place>::set_;
    using TPropBase<T, Place>::requested_;

    // A request accepted at once. Without an earlier request pending it
    // leaves what a request and its acceptance leave, without telling the
    // owners of a request that is gone again at once.
    void setNow__(T value)
    {
        // A pending request has to be settled by the full cycle, or its flag and the counter's
        // number of requests would remain. With value 3 and a request of 7, setting 5 replaces the
        // 7 and accepts 5; setting 3 withdraws the request, and acceptChange() then finds nothing
        // to do.
        if (requested_) {
            request_(value);
            acceptChange();
        } else if (value_ != value) {
            // Both held values must end up equal, as after an acceptance: from 3, setting 5 leaves
            // value and request at 5 and the property undeployed. Setting 3 again changes nothing
            // and does not mark it undeployed.
            requestValue_ = value;
            set_(requestValue_);
        }
    }

    template <typename U>
    static T converted__(U value)
    {
        // The order of the branches matters: T is decided first, and U only for an int property. A
        // double of 2.5 becomes true for bool, stays 2.5 for double and goes through toInt() for
        // int.
        if constexpr (std::is_same<T, bool>::value) {
            return value != 0;
        } else if constexpr (std::is_same<T, double>::value) {
            return static_cast<double>(value);
        } else if constexpr (std::is_same<U, bool>::value) {
            return value ? 1 : 0;
        } else if constexpr (std::is_same<U, int>::value) {
            return value;
        } else {
            // Only double and long arrive here, the two argument types that can hold values
            // outside int's range.
            return ValueConversion::toInt(value);
        }
    }

    static int intOf__(T value)
    {
        if constexpr (std::is_same<T, double>::value) {
            return ValueConversion::toInt(value);
        } else {
            return static_cast<int>(value);
        }
    }

    // Reads through the virtual methods, so it does not matter where the other property lives.
    // Callers must first rule out null and text properties.
    static T readFrom__(IProp* other)
    {
        if constexpr (std::is_same<T, bool>::value) {
            return other->asBool();
        } else if constexpr (std::is_same<T, double>::value) {
            return other->asDouble();
        } else {
            return other->asInt();
        }
    }

    bool comparable__(IProp* other)
    {
        // The declared types must match even where the values could be converted: an integer
        // property of 1 and a bool property of true give false for == and for != alike.
        return other != nullptr && type_ != NORVANE_PROP_TYPE_STRING && other->propType() == type_;
    }

    static std::string text__(T value)
    {
        if constexpr (std::is_same<T, bool>::value) {
            return value ? "1" : "0";
        } else if constexpr (std::is_same<T, double>::value) {
            char buffer[32];
            // "%g" keeps six significant digits, so 0.1234567 reads as "0.123457" and 1000000 as
            // "1e+06"; the text may not give back the exact value. The longest such results fit
            // well within the buffer.
            snprintf(buffer, sizeof(buffer), "%g", value);
            return buffer;
        } else {
            return std::to_string(value);
        }
    }

    // Each text reading keeps its own text, valid until read again.
    ReadingTexts& readingTexts__()
    {
        // Must be set whenever texts are fetched, since the destructor forgets them only if it
        // finds this flag.
        readAsText_ = true;
        return ReadingTexts::of(this);
    }

};

// The text property: owns its texts and always reports the text type.
template <typename Place>
class TProp<const char*, Place> : public TPropBase<const char*, Place> {
public:
    // The type argument is there so that both templates can be constructed alike; it is ignored.
    TProp(const char* name = "", norvane_prop_t = NORVANE_PROP_TYPE_STRING)
        : TPropBase<const char*, Place>(name, NORVANE_PROP_TYPE_STRING)
    {
    }
    TProp(const SharedName& name, norvane_prop_t) : TPropBase<const char*, Place>(name, NORVANE_PROP_TYPE_STRING)
    {
    }
    TProp(const TProp&) = default;
    template <typename OtherPlace>
    explicit TProp(const TProp<const char*, OtherPlace>& other) : TPropBase<const char*, Place>(other)
    {
    }
    TProp& operator=(const TProp&) = default;
    template <typename OtherPlace>
    TProp& operator=(const TProp<const char*, OtherPlace>& other)
    {
        TPropBase<const char*, Place>::operator=(other);
        return *this;
    }
    // There are no reading texts to forget, because asChar(), ReqAsChar() and print() hand out the
    // held texts themselves.
    ~TProp() override {}

    const char* get() const { return value_.get(); }

    void set(const char* value) override
    {
        if (value == nullptr) {
            return;
        }
        // Unlike the numeric setNow__(), this takes the whole cycle each time: with nothing
        // pending, a change from "a" to "b" tells the counting parameter of one request more and
        // then of one less, before the value changes. Setting the current text again leaves
        // nothing to accept.
        request(value);
        acceptChange();
    }
    void set(int value) override { setText__("%d", value); }
    void set(double value) override { setText__("%g", value); }
    void set(long value) override { setText__("%ld", value); }
    void set(bool value) override
    {
        // Stored as a word, while a bool property read by asChar() gives "1" or "0".
        request(value ? "true" : "false");
        acceptChange();
    }
    void set(IProp* value) override
    {
        // The check covers the acceptance too, so a null or non-text source leaves an earlier
        // request pending.
        if (value != nullptr && value->propType() == type_) {
            request(value);
            acceptChange();
        }
    }
    // A text of the given length, NUL bytes included (values of database rows).
    void set(const char* value, size_t length)
    {
        if (value == nullptr) {
            return;
        }
        // The holder carries the length along. A bare pointer would lose it, and a text of 3 bytes
        // with a NUL in the middle could not be told from its first byte alone.
        request_(TVal<const char*>(value, length));
        acceptChange();
    }

    void request(const char* value) override
    {
        if (value != nullptr) {
            request_(value);
        }
    }
    // A number enters a text property through set(), which formats it first; requesting one
    // directly is not supported.
    void request(int) override { IProp::stop_("Error! Function not implemented yet!"); }
    void request(double) override { IProp::stop_("Error! Function not implemented yet!"); }
    void request(long) override { IProp::stop_("Error! Function not implemented yet!"); }
    void request(bool) override { IProp::stop_("Error! Function not implemented yet!"); }
    void request(IProp* value) override
    {
        if (value != nullptr && value->propType() == type_) {
            // Takes the held text rather than asChar(), whose bare pointer carries no length, so
            // NUL bytes within the text survive.
            request_(textOf__(value));
        }
    }

    void forceRequest(const char* value) override
    {
        if (value != nullptr) {
            forceRequest_(value);
        }
    }
    void forceRequest(int) override { IProp::stop_("Error! Function not implemented yet!"); }
    void forceRequest(double) override { IProp::stop_("Error! Function not implemented yet!"); }
    void forceRequest(long) override { IProp::stop_("Error! Function not implemented yet!"); }
    void forceRequest(bool) override { IProp::stop_("Error! Function not implemented yet!"); }
    void forceRequest(IProp* value) override
    {
        if (value != nullptr && value->propType() == type_) {
            forceRequest_(textOf__(value));
        }
    }

    const char* asChar() override { return value_.get(); }
    // No return follows stop_() in these readings, so they rely on it not coming back.
    int asInt() override { IProp::stop_("Error! TProp: Cannot convert char to int"); }
    double asDouble() override { IProp::stop_("Error! TProp: Cannot convert char to double"); }
    long asLong() override { IProp::stop_("Error! TProp: Cannot convert char to long"); }
    bool asBool() override { IProp::stop_("Error! TProp: Cannot convert char to bool"); }

    const char* ReqAsChar() override { return requestValue_.get(); }
    int ReqAsInt() override { IProp::stop_("Error! TProp: Cannot convert char to int"); }
    double ReqAsDouble() override { IProp::stop_("Error! TProp: Cannot convert char to double"); }
    long ReqAsLong() override { IProp::stop_("Error! TProp: Cannot convert char to long"); }
    bool ReqAsBool() override { IProp::stop_("Error! TProp: Cannot convert char to bool"); }

    bool operator==(IProp* other) override
    {
        // The type check has to come before textOf__(), which takes its argument for a text
        // property. Null or a property of another type makes both == and != false.
        return other != nullptr && other->propType() == type_ && value_ == textOf__(other);
    }
    bool operator!=(IProp* other) override
    {
        return other != nullptr && other->propType() == type_ && value_ != textOf__(other);
    }

    const char* print() override { return value_.get(); }

    int jsonize(Json::Value& root, jsonize_type_t type) override
    {
        if (isJsonized(type, undeployed_)) {
            // Begin and end are given instead of one pointer, so that a NUL within the text does
            // not cut the JSON string short.
            root = Json::Value(value_.get(), value_.get() + value_.length());
            return 0;
        }
        return -1;
    }

    // Only a JSON text is taken; anything else is skipped (result -1).
    int dejsonize(Json::Value& root) override
    {
        const char* text = nullptr;
        if (!JsonConverter::toText(root, text)) {
            ::norvane::tools::CLogger::getInstance()->warning(
                ::norvane::tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                "Property \"%s\": JSON %s cannot be read as a text, value skipped", this->name(),
                JsonConverter::typeName(root));
            return -1;
        }
        // Only a request: the current text stays until acceptChange(), and JSON equal to it leaves
        // nothing pending.
        request(text);
        return 0;
    }

    using TPropBase<const char*, Place>::acceptChange;

private:
    using TPropBase<const char*, Place>::value_;
    using TPropBase<const char*, Place>::requestValue_;
    using TPropBase<const char*, Place>::type_;
    using TPropBase<const char*, Place>::undeployed_;
    using TPropBase<const char*, Place>::request_;
    using TPropBase<const char*, Place>::forceRequest_;

    // Every property of the text type is a text property, wherever it
    // lives: its whole text.
    static const TVal<const char*>& textOf__(IProp* text) { return TPropBase<const char*, Place>::valueOf_(text); }

    // The format must match N, as snprintf cannot check it. With "%g" a double of 3.14159265 is
    // stored as "3.14159", so the later digits are lost to a text property while a double property
    // keeps them.
    template <typename N>
    void setText__(const char* format, N value)
    {
        char buffer[48];
        snprintf(buffer, sizeof(buffer), format, value);
        request(buffer);
        acceptChange();
    }
};

} // namespace parameter
} // namespace norvane

#endif
