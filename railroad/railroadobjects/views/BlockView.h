#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BLOCKVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_BLOCKVIEW_H

#include <set>
#include <vector>

#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/abstractelements/Block.h"

namespace norvane {
namespace railroadcontrol {

// One block of the analysed plan (OBJECT_TYPE_BLOCK): its occupation, the ids
// of its plan elements, the train the user placed on it and the decoder
// address it acquired. The plan manager's trackplan makes one per block after
// every analysis and binds the block to it; elsewhere it only carries the
// forms. The block is never deleted by the view; the view leaves its
// observers when it goes or lets go of the block, so it must go or be
// cleared before its block.
class BlockView : public RailroadObject, public ViewObject<trackplan::Block> {
public:
    // What view() asks of the user.
    static const int VIEW_RESULT_ASK_TRAIN = 10;
    static const int VIEW_RESULT_ASK_TRAIN_ADDRESS_ACQUIRED = 14;

    BlockView();

    // Observes the block and takes its id, state and element ids; -1 without
    // a block.
    int initViewObjectModel() override;
    // A requested "itemID" places that train on the block; -1 when there is
    // no block or no such request.
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    // The common form, and "items" in a full form or after the ids changed.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // Takes "items" out of the form as the new element ids, then the rest.
    int deruvoize(Json::Value& root) override;
    // 0, VIEW_RESULT_ASK_TRAIN or VIEW_RESULT_ASK_TRAIN_ADDRESS_ACQUIRED.
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    using RailroadObject::view;

    bool hasElement(int elementId) const;
    // segmentId * 2000000 + localId, in 32 bits.
    int calcParameterId(int segmentId, int localId) const;

private:
    // The element ids as an array under root["parameter"]["items"], once
    // after each change unless `always`.
    void writeItems__(Json::Value& root, bool always);
    void trainAppeared__(trackplan::Block* block);

    // Ascending, each once.
    std::vector<int> ids__;
    bool idsUpdated__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
