#ifndef NORVANE_PARAMETER_UNDEPLOYEDPARAMETERS_H
#define NORVANE_PARAMETER_UNDEPLOYEDPARAMETERS_H

#include <cstddef>

namespace norvane {
namespace parameter {

class IPar;

// The undeployed parameters of a container, in the order of its list. The
// first few lie in the container itself: an update form reads them for every
// object, and a list of their own would cost one more cache miss per object.
class UndeployedParameters {
public:
    UndeployedParameters();
    ~UndeployedParameters();
    UndeployedParameters(const UndeployedParameters&) = delete;
    UndeployedParameters& operator=(const UndeployedParameters&) = delete;

    IPar* const* begin() const { return data__; }
    IPar* const* end() const { return data__ + size__; }
    size_t size() const { return size__; }
    bool empty() const { return size__ == 0; }
    IPar* operator[](size_t index) const { return data__[index]; }

    // The place of the parameter, or size() when it is not in the list.
    size_t indexOf(const IPar* par) const;
    void insert(size_t at, IPar* par);
    void push_back(IPar* par) { insert(size__, par); }
    void erase(size_t at);
    void clear();
    // Makes room for that many at once, so that listing them grows the list no more.
    void reserve(size_t count);

private:
    void grow__(size_t capacity);

    static const size_t INLINE = 6;

    IPar* inline__[INLINE];
    IPar** data__;
    size_t size__;
    size_t capacity__;
};

} // namespace parameter
} // namespace norvane

#endif
