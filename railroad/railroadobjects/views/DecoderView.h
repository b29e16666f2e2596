#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_DECODERVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_DECODERVIEW_H

namespace norvane {
namespace railroadcontrol {

// Placeholder for a view of an accessory decoder of its own; decoders are
// shown through the items they drive, so nothing makes one.
class DecoderView {
public:
    virtual ~DecoderView() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
