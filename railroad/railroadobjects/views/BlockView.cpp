/*
 * Mirrors the state of one track plan block for the browser and carries the user's choice of train
 * back to it. Block events arrive in processUpdate() and become parameters, from which view()
 * derives whether the user must be asked for a train. The answer returns as a requested "itemID"
 * and is handed to the block by updateViewObjectModel(). The element ids are kept beside the
 * parameters as a sorted list with a change flag, which both view() and ruvoize() use and clear.
 */
#include "railroad/railroadobjects/views/BlockView.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;
using trackplan::Block;

namespace {

// Local ids have to stay below this number for the combined ids to be distinct: segment 1 with
// local id 2000000 would give 4000000, the same as segment 2 with local id 0.
const uint32_t BLOCK_IDS_PER_SEGMENT = 2000000u;

} // namespace

// An acquired address of -1 stands for none; view() accepts only addresses above 0.
BlockView::BlockView() : RailroadObject(OBJECT_TYPE_BLOCK), ViewObject<Block>(), ids__(), idsUpdated__(false)
{
    addPar("occupied", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("notification", parameter::NORVANE_PAR_BOOL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("itemID", parameter::NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("state", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("occMeasurement", parameter::NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("occMeasurementStart", parameter::NORVANE_PAR_BOOL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("decoderType", parameter::NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("acquiredDigitalProtocol", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("acquiredDigitalAddress", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    setPar("notification", false);
    setPar("itemID", 0);
    setPar("acquiredDigitalProtocol", 0);
    setPar("acquiredDigitalAddress", -1);
}

// Segment 1 with local id 5 gives 2000005. From segment 1074 on the product passes the top of int,
// so the result can be negative and is an identifier, not a number to order by.
int BlockView::calcParameterId(int segmentId, int localId) const
{
    // Unsigned, so that ids beyond the 32 bits wrap instead of overflowing.
    return static_cast<int>(static_cast<uint32_t>(segmentId) * BLOCK_IDS_PER_SEGMENT + static_cast<uint32_t>(localId));
}

// The binary search relies on ids__ being in ascending order, so every place that fills the list
// has to keep it sorted.
bool BlockView::hasElement(int elementId) const
{
    return std::binary_search(ids__.begin(), ids__.end(), elementId);
}

int BlockView::initViewObjectModel()
{
    Block* block = viewObjectModel();
    if (block == nullptr) {
        return -1;
    }
    observeViewObjectModel_();
    setPar("id", calcParameterId(block->getSegmentId(), block->getLocalId()));
    setPar("occupied", static_cast<int>(block->getBlockState()));
    // A std::set is already ascending and free of duplicates, so the copy needs no sorting.
    const std::set<int> ids = block->getElementIds();
    ids__.assign(ids.begin(), ids.end());
    idsUpdated__ = true;
    return 0;
}

// Without a request nothing is touched, so repeated calls do not place the train again.
int BlockView::updateViewObjectModel()
{
    IPar* item = getPar("itemID");
    if (!hasViewObjectModel() || item == nullptr || !item->requested()) {
        return -1;
    }
    // Accepted first, so that the value read for placeTrain() is the requested one.
    item->acceptChange();
    viewObjectModel()->placeTrain(item->getP("value")->asInt());
    // Only the train: the block's answers to the placing stay to be sent.
    item->deployChange();
    return 0;
}

void BlockView::processUpdate(Observable* observable)
{
    Block* block = dynamic_cast<Block*>(observable);
    if (block == nullptr) {
        LOGGER("Error during Dynamic Cast", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const trackplan::BlockEvent* event = block->getLastEvent(0);
    if (event == nullptr) {
        return;
    }
    const trackplan::block_state_t state = block->getBlockState();
    switch (event->get()) {
    case trackplan::BLOCK_EVENT_STATE_CHANGED:
        setPar("occupied", static_cast<int>(state));
        // The question for a train is withdrawn once the block is free or merely reserved. In
        // other states it stays as it was.
        if (state == trackplan::BLOCK_STATE_FREE || state == trackplan::BLOCK_STATE_RESERVED) {
            setPar("notification", false);
        }
        break;
    case trackplan::BLOCK_EVENT_TRAIN_APPEARED:
        LOGGER("BLOCK_EVENT_TRAIN_APPEARED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        trainAppeared__(block);
        break;
    case trackplan::BLOCK_EVENT_TRAIN_DISAPPEARED:
    case trackplan::BLOCK_EVENT_TRAIN_REMOVED:
        LOGGER("BLOCK_EVENT_TRAIN_REMOVED or DISAPPEARED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Only the question is withdrawn. Train and acquired address keep their values until
        // another event resets them.
        setPar("notification", false);
        break;
    case trackplan::BLOCK_EVENT_TRAIN_PLACED:
        LOGGER("BLOCK_EVENT_TRAIN_PLACED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        setPar("notification", false);
        setPar("acquiredDigitalProtocol", 0);
        setPar("acquiredDigitalAddress", -1);
        break;
    case trackplan::BLOCK_EVENT_PLUG_CONNECTED:
        setPar("occupied", static_cast<int>(state));
        if (state == trackplan::BLOCK_STATE_FREE) {
            setPar("notification", false);
        }
        break;
    case trackplan::BLOCK_EVENT_DIGITAL_ADDRESS_ACQUIRED:
        LOGGER("BLOCK_EVENT_DIGITAL_ADDRESS_ACQUIRED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The notification is left alone, so a question that is already open changes in view()
        // from asking for a train to offering the acquired address.
        setPar("acquiredDigitalProtocol", block->acquiredDigitalProtocol);
        setPar("acquiredDigitalAddress", block->acquiredDigitalAddress);
        break;
    default:
        break;
    }
}

// Forgets the previous train and its address before asking anew, so that view() cannot combine the
// new question with an old address.
void BlockView::trainAppeared__(Block* block)
{
    setPar("itemID", 0);
    setPar("notification", true);
    setPar("acquiredDigitalProtocol", 0);
    setPar("acquiredDigitalAddress", -1);
    Settings* settings = Settings::getInstance();
    trackplan::PowerSupply* supply = block->connector();
    // The address is asked for only in pure digital operation with automatic acquisition switched
    // on. The null test must stay ahead of getPutOnBlock(), which needs a power supply.
    if (settings->isPureDigital() && settings->isAutoAcquireDigitalAddress() && supply != nullptr &&
        supply->getPutOnBlock() != 0) {
        putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, block->plugID()));
    }
}

void BlockView::writeItems__(Json::Value& root, bool always)
{
    if (!always && !idsUpdated__) {
        return;
    }
    Json::Value& items = root["parameter"]["items"];
    // Starting from an explicit array makes a block without elements appear as an empty list
    // instead of null.
    items = Json::Value(Json::arrayValue);
    for (int id : ids__) {
        items.append(id);
    }
    // A full form clears the flag too, so the next partial form leaves the ids out unless they
    // changed again.
    idsUpdated__ = false;
}

// The element ids are a member, not a parameter, so they are written separately from the common
// form.
int BlockView::ruvoize(Json::Value& root, ruvoize_type_t type)
{
    CCommonObject::ruvoize(root, type);
    writeItems__(root, type == RUVOIZE_FULL);
    return 0;
}

int BlockView::deruvoize(Json::Value& root)
{
    // The type is tested first because isMember() and the index operator expect an object.
    Json::Value* parameters = root.isObject() && root.isMember("parameter") ? &root["parameter"] : nullptr;
    if (parameters != nullptr && parameters->isObject() && parameters->isMember("items")) {
        const Json::Value& items = (*parameters)["items"];
        if (items.isArray()) {
            // The new list replaces the old one entirely: 7, 3, "x", 3 ends as 3, 7, with the text
            // logged and skipped.
            ids__.clear();
            for (const Json::Value& item : items) {
                if (item.isInt()) {
                    ids__.push_back(item.asInt());
                } else {
                    LOGGER("block element id that is no integer skipped", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                           __FUNCTION__);
                }
            }
            // std::unique removes only neighbouring duplicates, so the sort has to come first.
            std::sort(ids__.begin(), ids__.end());
            ids__.erase(std::unique(ids__.begin(), ids__.end()), ids__.end());
            idsUpdated__ = true;
        } else {
            LOGGER("block element ids that are no array skipped", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        // Removed only now because "items" above refers into this form. Ids that were no array are
        // removed as well, and the old list stays.
        parameters->removeMember("items");
    }
    return CCommonObject::deruvoize(root);
}

int BlockView::view(Json::Value& root, parameter::view_type_t type, IWebObject*)
{
    viewHeader(root);
    writeItems__(root, type == VIEW_TYPE_FULL);
    int result = 0;
    const bool notification = getValueP("notification")->asBool();
    root["notification"] = notification;
    if (notification) {
        result = VIEW_RESULT_ASK_TRAIN;
    }
    root["parameter"]["occupied"] = intValue_("occupied");
    // In pure digital operation an open question with address 3 returns 14 and leaves "itemID"
    // out; with address -1 it returns 10 and sends the train's id.
    if (Settings::getInstance()->isPureDigital() && result == VIEW_RESULT_ASK_TRAIN &&
        intValue_("acquiredDigitalAddress") > 0) {
        result = VIEW_RESULT_ASK_TRAIN_ADDRESS_ACQUIRED;
    } else {
        root["parameter"]["itemID"]["value"] = intValue_("itemID");
    }
    return result;
}

} // namespace railroadcontrol
} // namespace norvane
