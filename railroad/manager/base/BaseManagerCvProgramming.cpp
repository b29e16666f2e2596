// Decoder address acquisition and the CV editor's requests: the base
// manager finds the plugs whose train working modes do the track work.
#include <algorithm>
#include <set>
#include <vector>

#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWMTrain;
using hardware::RailroadBrickController;
using hardware::Serial;
using trackplan::PlugView;

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// Gives null for a plug without controller, without mode or with a mode of another kind, and logs
// nothing. Callers therefore use it as a plain test as well as a getter.
BrickWMTrain* trainModeOf(const std::map<Serial, RailroadBrickController*>& controllers, PlugView* plug)
{
    auto controller = controllers.find(plug->serialNumber());
    return controller == controllers.end() || controller->second == nullptr
               ? nullptr
               : dynamic_cast<BrickWMTrain*>(controller->second->getWorkingMode());
}

} // namespace

// Serves two actions by one route: the CV editor's and the general one differ in the protocols
// they accept and in the state handed to the train mode. The id may name a plug, which is asked
// directly, or a train, whose candidate plugs are all asked.
void BaseManager::askDigitalAddress__(int action, const std::vector<int>& ids)
{
    const bool editor = action == INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS;
    LOGGER(editor ? "action received INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS"
                  : "action received INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS",
           LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Settings* settings = Settings::getInstance();
    // The editor works with DCC alone, while the general request below is also content with MM2.
    // Each refusal has its own notification, and no plug has been touched by then.
    if (editor && !settings->isDigitalProtocolDcc()) {
        sendNotificationToWeb_(NOTIFICATION_ID_INFO_CVE_DEC_ADDR_NO_DCC_SELECTED, WEB_NOTIFICATION_TYPE_INFO);
        return;
    }
    if (!editor && !settings->isDigitalProtocolDcc() && !settings->isDigitalProtocolMm2()) {
        sendNotificationToWeb_(NOTIFICATION_ID_INFO_DECODER_ADDR_NO_PROTO_SELECTED, WEB_NOTIFICATION_TYPE_INFO);
        return;
    }
    // Only the first id counts. An empty list skips the lookup and ends like an unknown id.
    IBaseObject* obj = ids.empty() ? nullptr : objectstorage.objects->find(ids[0], parameter::FIND_CRITERIA_ID);
    if (obj == nullptr) {
        LOGGER("not found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const int state = editor ? hardware::BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS
                             : hardware::BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS;
    // A plug ends the request here in every case, so a plug without a train mode does not fall
    // through to the train branch.
    if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
        if (controllerOf__(plug->serialNumber()) == nullptr) {
            LOGGER("no brick controller", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else if (trainModeOf(brickControllers__, plug) == nullptr) {
            LOGGER("brick working mode is not train", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            acquireAddressOn__(plug, state);
        }
        return;
    }
    LOGGER("no plugview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    TrainView* train = dynamic_cast<TrainView*>(obj);
    if (train == nullptr) {
        LOGGER("and not trainView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    LOGGER("it trainview", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const int trainId = train->getID();
    // Plugs without a train carry trainID 0. Passing 0 on would match those plugs and start a
    // request on tracks that have nothing to do with this train.
    if (trainId == 0) {
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "id not null: %d", trainId);
    for (PlugView* plug : candidatePlugsOf__(trainId)) {
        acquireAddressOn__(plug, state);
    }
}

// The mode is tested first, so a plug that can't do the work keeps its place and its values. Then
// the plug leaves the digital set and its last result is reset to protocol 0 and address -1,
// before the new request starts; after it, the reset could wipe out a fresh result.
void BaseManager::acquireAddressOn__(PlugView* plug, int state)
{
    BrickWMTrain* mode = trainModeOf(brickControllers__, plug);
    if (mode == nullptr) {
        return;
    }
    removeDigiPlug__(plug);
    plug->setPar("acquiredDigitalProtocol", 0);
    plug->setPar("acquiredDigitalAddress", -1);
    mode->acquireAddress(static_cast<hardware::brickwmtrain_state_t>(state));
}

std::vector<PlugView*> BaseManager::candidatePlugsOf__(int trainId) const
{
    // Copies: a plug may leave these sets while the request runs.
    std::vector<PlugView*> walked;
    // The train's own list has priority. The digital plugs serve as a fallback if the train has no
    // list or an empty one; the two sources are not mixed.
    auto listed = trainPlugLists__.find(trainId);
    if (listed != trainPlugLists__.end() && !listed->second.empty()) {
        for (const std::pair<PlugView*, int>& entry : listed->second) {
            walked.push_back(entry.first);
        }
    } else {
        walked.assign(digiPlugs__.begin(), digiPlugs__.end());
    }
    std::vector<PlugView*> candidates;
    for (PlugView* plug : walked) {
        int carried = 0;
        // Either source may hold plugs of another train, so each plug must still name this train.
        // The last test drops repeats: a list with one plug under two numbers yields it once, and
        // the request runs on it once.
        if (plug != nullptr && intValue__(plug, "trainID", carried) && carried == trainId &&
            trainModeOf(brickControllers__, plug) != nullptr &&
            std::find(candidates.begin(), candidates.end(), plug) == candidates.end()) {
            candidates.push_back(plug);
        }
    }
    return candidates;
}

void BaseManager::processCvEditorRequest__(int action, const Json::Value& content)
{
    // Writing the address is the preset, which is why the first case below sets no request.
    hardware::cvEditor_request_t request = hardware::CVE_REQUEST_WRITE_ADDRESS;
    hardware::CvEditorRequestedValues values;
    int trainId = -1;
    bool valid = intMember__(content, "trainID", -1, trainId);
    // Each case reads just the values its request needs. Actions other than the two named ones are
    // taken as a CV write, so a new action needs its own case.
    switch (action) {
    case INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_DIGITAL_ADDRESS:
        valid = valid && intMember__(content, "addrValue", -1, values.addrValue);
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE:
        request = hardware::CVE_REQUEST_ASK_CV;
        valid = valid && intMember__(content, "cvNumber", -1, values.cvNumber);
        break;
    default:
        request = hardware::CVE_REQUEST_WRITE_CV;
        valid = valid && intMember__(content, "cvNumber", -1, values.cvNumber) &&
                intMember__(content, "cvValue", -1, values.cvValue);
        break;
    }
    // One missing or unusable member drops the whole request before a plug is taken out of the
    // digital set.
    if (!valid) {
        return;
    }
    for (PlugView* plug : candidatePlugsOf__(trainId)) {
        removeDigiPlug__(plug);
        // The mode is used without a test because candidatePlugsOf__ admits only plugs with a
        // train mode; that filter must stay.
        trainModeOf(brickControllers__, plug)->processCveRequest(request, values);
    }
}

// Two controllers can share one working mode. The set remembers the modes already handled, as
// insert reports false for a repeat, so each mode is checked once per call.
void BaseManager::endOverdueDecoderOperations__()
{
    std::set<BrickWMTrain*> done;
    for (const std::pair<const Serial, RailroadBrickController*>& controller : brickControllers__) {
        BrickWMTrain* mode = controller.second == nullptr
                                 ? nullptr
                                 : dynamic_cast<BrickWMTrain*>(controller.second->getWorkingMode());
        if (mode != nullptr && done.insert(mode).second) {
            mode->endOverdueDecoderOperation();
            // An awaited AC sync is bounded the same way.
            mode->endOverdueAcSync();
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
