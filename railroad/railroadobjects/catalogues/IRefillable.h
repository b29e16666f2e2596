#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_IREFILLABLE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_IREFILLABLE_H

namespace norvane {
namespace railroadcontrol {

// A catalogue that is read again from the start: its rows add up otherwise.
class IRefillable {
public:
    virtual ~IRefillable() {}

    // Drops every entry.
    virtual void clear() = 0;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
