#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BLOCKVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BLOCKVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// The view of a block (OBJECT_TYPE_BLOCK): so far the common parameters of a railroad
// object, with no model behind it.
class BlockView : public RailroadObject {
public:
    BlockView() : RailroadObject(OBJECT_TYPE_BLOCK) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
