#ifndef NORVANE_TEMPLATE_CATALOGUE_CATALOGUE_H
#define NORVANE_TEMPLATE_CATALOGUE_CATALOGUE_H

#include <cstddef>
#include <map>

namespace norvane {

// A keyed table of type descriptions, in ascending key order. Values are held
// by value: add stores a copy. A key once added keeps its first value.
template <typename KEY, typename VALUE>
class Catalogue {
public:
    Catalogue() : elements_(), iterator_(elements_.end()) {}
    virtual ~Catalogue() {}

    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The stored value, or null when the key is absent; never inserts.
    VALUE* get(KEY key)
    {
        typename std::map<KEY, VALUE>::iterator found = elements_.find(key);
        return found == elements_.end() ? nullptr : &found->second;
    }

    // The stored copy of `value`; null, and nothing changed, when the key is
    // present already.
    VALUE* add(KEY key, VALUE value)
    {
        std::pair<typename std::map<KEY, VALUE>::iterator, bool> added = elements_.emplace(key, value);
        return added.second ? &added.first->second : nullptr;
    }

    // Drops the entry of the key; false when there was none.
    bool remove(KEY key)
    {
        typename std::map<KEY, VALUE>::iterator found = elements_.find(key);
        if (found == elements_.end()) {
            return false;
        }
        if (iterator_ == found) {
            iterator_ = elements_.end();
        }
        elements_.erase(found);
        return true;
    }

    std::size_t size() const { return elements_.size(); }

protected:
    void clear_()
    {
        elements_.clear();
        iterator_ = elements_.end();
    }

    std::map<KEY, VALUE> elements_;
    // The cursor of a writer that walks the entries in key order.
    typename std::map<KEY, VALUE>::iterator iterator_;
};

} // namespace norvane

#endif
