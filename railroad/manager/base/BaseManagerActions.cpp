/*
 * Carries out actions sent to the manager and passes their results on to plugs, bricks and the web
 * manager. An action comes as an id with a list of ints, as an id with a JSON object, or as a
 * notification together with the object it concerns, and a switch picks the handler for each form.
 * Handlers find plugs and trains by id in objectstorage and the brick holding a plug by serial
 * number in pnps__. Virtual plugging has an order: a CON must be known on a brick before a
 * terminal block can be added, because the block's serial and brick are both derived from the CON.
 */
#include <algorithm>
#include <string>

#include "comm/protocols/application/asciiservice/CAsciiServiceRegRst.h"
#include "hardware/brain/Brain.h"
#include "parameter/JsonConverter.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/TerminalBlockChannel.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::PlugView;
using trackplan::item_subtype_t;

using hardware::Brick;
using hardware::Serial;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using tools::TextTools;

namespace {

// Characters 19 and 20 of a terminal block's virtual serial: its number.
const size_t BLOCK_NUMBER_AT = 19;
// A 16-character plug serial, a dash, two characters of size code and two of block number: 16 + 1
// + 2 + 2 = 21. The dash is at index 16, the size code at 17 and the number at 19. A change to
// this layout must also be made where virtualPluginCon__ builds the serial.
const size_t VIRTUAL_SERIAL_LENGTH = 21;
// Upper limit for both the terminal block number and the brick channel derived from it; both count
// from 1.
const int HIGHEST_SLOT = 12;

void logContent(const Json::Value& content)
{
    LOGGER(TextTools::escaped(content.toStyledString()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// The size code of a CON in its virtual serial; empty for no CON.
std::string conSizeCode(int itemSubtype)
{
    // The codes must stay two characters long, or the block number no longer starts at
    // BLOCK_NUMBER_AT. The empty result is what virtualPluginCon__ tests to refuse the request.
    switch (itemSubtype) {
    case trackplan::ITEM_SUBTYPE_CON_BAV:
        return "06";
    case trackplan::ITEM_SUBTYPE_CON_CAV:
        return "10";
    case trackplan::ITEM_SUBTYPE_CON_PAV:
        return "04";
    default:
        return "";
    }
}

// The bridge behind a terminal block of the CON; unknown for no CON.
item_subtype_t bridgeOfCon(item_subtype_t conSubtype)
{
    // Handles the same three CON subtypes as conSizeCode. A CON added only there could be plugged
    // in, but its terminal blocks would be turned down as unknown.
    switch (conSubtype) {
    case trackplan::ITEM_SUBTYPE_CON_BAV:
        return trackplan::ITEM_SUBTYPE_BRIDGE_TAV;
    case trackplan::ITEM_SUBTYPE_CON_CAV:
        return trackplan::ITEM_SUBTYPE_BRIDGE_DAV;
    case trackplan::ITEM_SUBTYPE_CON_PAV:
        return trackplan::ITEM_SUBTYPE_BRIDGE_PAV;
    default:
        return trackplan::ITEM_SUBTYPE_UNKNOWN;
    }
}

// The brick channel of a terminal block; 0 when it has none.
int bridgeChannel(item_subtype_t bridge, int terminalBlock)
{
    // For bridges other than PAV the channel equals the block number, so block 7 sits on channel
    // 7. The number is not range-checked here; virtualPluginBridge__ does that with the result.
    if (bridge != trackplan::ITEM_SUBTYPE_BRIDGE_PAV) {
        return terminalBlock;
    }
    // Negative results of the PAV mapping become 0, so callers have a single value for "no
    // channel".
    return std::max(pavTerminalBlockChannel(terminalBlock), 0);
}

// What the user is told of a decoder address read on a plug's track.
std::string digitalAddressText(int address, int protocol)
{
    // A protocol missing from the map gives an empty description. The address is then shown as a
    // plain number and the text after "Digitalprotokoll ist: " stays empty.
    std::map<int, std::string>::const_iterator found = digitalProtocolTypeDescriptionMap.find(protocol);
    const std::string description = found != digitalProtocolTypeDescriptionMap.end() ? found->second : "";
    std::string text = "Die erkannte Digitaladresse ist: ";
    if (description == "DCC") {
        // Extended DCC addresses arrive shifted up by DCC_EXTENDED_ADDRESS_BASE, so both kinds fit
        // in one int. Base + 3 is shown as extended address 3, while base - 1 is still shown as a
        // basic address.
        text += address < BaseManager::DCC_EXTENDED_ADDRESS_BASE
                    ? "Basis-Adressierung: " + std::to_string(address)
                    : "Erweiterte Adressierung: " + std::to_string(address - BaseManager::DCC_EXTENDED_ADDRESS_BASE);
    } else {
        text += std::to_string(address);
    }
    return text + "; Digitalprotokoll ist: " + description + "\n";
}

} // namespace

// Reads an optional int. A missing or null member counts as success and yields the fallback; only
// a member of another type returns false, and value is then left untouched. With fallback 0, {}
// gives 0 and true, while {"id": "7"} gives false, on which callers drop the whole action.
bool BaseManager::intMember__(const Json::Value& content, const char* name, int fallback, int& value)
{
    const Json::Value* member = parameter::JsonConverter::member(content, name);
    if (member == nullptr || member->isNull()) {
        value = fallback;
        return true;
    }
    // isInt also refuses numbers beyond the int range, for which asInt would throw.
    if (!member->isInt()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "member \"%s\" is no int: action ignored", name);
        return false;
    }
    value = member->asInt();
    return true;
}

// Handles actions that carry nothing but ints. Where a case reads ids[0] it first makes sure the
// list is not empty, as the sender decides its length. The return value is 0 on each path, so it
// tells nothing about success.
int BaseManager::processAction_(const std::pair<int, std::vector<int>>& action)
{
    LOGGER("_actions", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const std::vector<int>& ids = action.second;
    switch (action.first) {
    // Both requests share one handler, which gets the action id so that it can tell them apart.
    case INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS:
        askDigitalAddress__(action.first, ids);
        break;
    case INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS: {
        LOGGER("INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        // This search is by id alone and may return an object of another kind. The cast below
        // sorts out what is no plug, and the log then distinguishes a missing object from a wrong
        // one.
        IBaseObject* obj = ids.empty() ? nullptr : objectstorage.objects->find(ids[0], parameter::FIND_CRITERIA_ID);
        if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            addDigiPlug__(plug);
        } else if (!ids.empty()) {
            LOGGER(obj == nullptr ? "object not found" : "no plugview", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
        }
        break;
    }
    case INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP:
        // An empty list leaves the emergency state as it is. Otherwise 0 means off and any other
        // value on.
        if (!ids.empty()) {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(ids[0], LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            updateEmergency__(ids[0] != 0);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED: {
        LOGGER("INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        PlugView* plug = ids.empty() ? nullptr
                                     : dynamic_cast<PlugView*>(
                                           objectstorage.objects->findObject(ids[0], OBJECT_TYPE_PLUG));
        if (plug != nullptr) {
            protocols::CAsciiServiceRegRst reset;
            sendMessageToId__(plug->serialNumber(), &reset);
        }
        break;
    }
    case INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY:
        LOGGER("INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        if (!ids.empty()) {
            changeDirectionBrickOnly__(ids[0]);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_RESEND_PLUG_STATE_TO_BRICK:
        // Gets the whole list, because a plug on the digital bus needs a second id, that of the
        // item.
        resendPlugState__(ids);
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "action %d ignored", action.first);
        break;
    }
    return 0;
}

// Handles actions that carry JSON. The handlers look up members by name, which JsonCpp permits
// only on an object or null value, so null pointers, arrays and plain values are turned away here
// once for all of them. The content is only read here, not freed.
int BaseManager::processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent)
{
    const Json::Value* content = actionCmdContent.second;
    if (content == nullptr || !content->isObject()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "content of action %d is no object: ignored", actionCmdContent.first);
        return 0;
    }
    switch (actionCmdContent.first) {
    case INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE:
    case INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_CV_VALUE:
        processCvEditorRequest__(actionCmdContent.first, *content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_CON:
        virtualPluginCon__(*content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE:
        virtualPluginBridge__(*content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRICK:
        virtualPluginBrick__(*content);
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "action %d ignored", actionCmdContent.first);
        break;
    }
    return 0;
}

// Reverses a train according to its decoder type. An MM1 train is only noted in
// digiTrainsToChangeDirectionMM1__ under its id, so a repeated request replaces the entry rather
// than adding a second; an analog AC train is handled at once. Other decoder types are left alone
// without a log entry.
void BaseManager::changeDirectionBrickOnly__(int trainId)
{
    TrainView* train = findTrain__(trainId);
    int decoderType = 0;
    // Also true when the train exists but its decoder type can't be read, so the log line below
    // covers both cases.
    if (train == nullptr || !intValue__(train, "decoderType", decoderType)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "train %d not found", trainId);
        return;
    }
    if (decoderType == DECODER_TYPE_MM1_TRAIN) {
        digiTrainsToChangeDirectionMM1__[trainId] = train;
    } else if (decoderType == DECODER_TYPE_ANALOG_AC) {
        changeDirectionTrainAC__(trainId);
    }
}

// Sends a plug's state again. ids[0] is the plug; accessory, turnout and signal plugs need no more
// than that. A digital bus plug, or a power supply in pure digital mode, also needs ids[1], the
// item whose state is wanted.
void BaseManager::resendPlugState__(const std::vector<int>& ids)
{
    LOGGER("INTERNAL_NOTIFICATION_ACTION_RESEND_PLUG_STATE_TO_BRICK", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    if (ids.empty()) {
        return;
    }
    PlugView* plug = dynamic_cast<PlugView*>(objectstorage.objects->findObject(ids[0], OBJECT_TYPE_PLUG));
    if (plug == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Resend plug state: plugID %d nicht gefunden", ids[0]);
        return;
    }
    const int subtype = plug->getSubtype();
    bool digitalBus = false;
    // A power supply counts as digital bus only in pure digital mode. Otherwise it reaches the
    // warning for unsupported subtypes below.
    if (subtype == trackplan::PLUG_TYPE_POWERSUPPLY && Settings::getInstance()->isPureDigital()) {
        LOGGER("Resend plug state: PureDigi and PowerSupply: updatePlugDigitalBus__", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __FUNCTION__);
        digitalBus = true;
    } else if (subtype == trackplan::PLUG_TYPE_ACCESSORY || subtype == trackplan::PLUG_TYPE_TURNOUT ||
               subtype == trackplan::PLUG_TYPE_SIGNAL) {
        LOGGER("Resend plug state: updatePlugCharlie__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        updatePlugCharlie__(plug, false);
        return;
    } else if (subtype == trackplan::PLUG_TYPE_DIGITALBUS) {
        LOGGER("Resend plug state: updatePlugDigitalBus__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        digitalBus = true;
    }
    if (!digitalBus) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "plugSubtype:%d bei plugID:%d wird bei Resend nicht unterstützt", subtype,
                                        ids[0]);
        return;
    }
    // Exactly one item id must follow the plug id. The list is known not to be empty here, so the
    // count in the warning can't go negative: one id reports 0 items, three ids report 2.
    if (ids.size() != 2) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Resend plug state: plugID %d mit %d statt einer Item-ID", ids[0],
                                        static_cast<int>(ids.size()) - 1);
        return;
    }
    PlugView::digital_items_t* items = plug->getDigitalItemList();
    if (items == nullptr) {
        return;
    }
    PlugView::digital_items_t::iterator item = items->find(ids[1]);
    if (item == items->end() || item->second == nullptr) {
        return;
    }
    // The item must be marked before the update is called; the other way round, the update would
    // run without the forced request for "state".
    item->second->setParametersPropValueForceRequested({"state"});
    updatePlugDigitalBus__(plug, false);
}

// Plugs a virtual CON into the brick that holds the given plug. Its serial is the plug's serial
// plus dash, size code and block number 00: a BAV on a plug with a 16-character serial gets that
// serial followed by "-0600". Number 00 stands for the CON itself, as terminal blocks start at 01.
void BaseManager::virtualPluginCon__(const Json::Value& content)
{
    logContent(content);
    int id = 0;
    int itemSubtype = 0;
    if (!intMember__(content, "id", 0, id) || !intMember__(content, "itemSubtype", 0, itemSubtype)) {
        return;
    }
    PlugView* plug = dynamic_cast<PlugView*>(objectstorage.objects->findObject(id, OBJECT_TYPE_PLUG));
    // pnps__ maps a plug's serial to its brick. A plug that wasn't found is turned into end(), so
    // one test covers a missing plug, an unregistered serial and an empty brick pointer.
    hardware::PnpContainer::iterator holder = plug == nullptr ? pnps__.end() : pnps__.find(plug->serialNumber());
    if (holder == pnps__.end() || holder->second == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "CON: plug %d or its BRICK not found", id);
        return;
    }
    const std::string code = conSizeCode(itemSubtype);
    if (code.empty()) {
        // Without a size code the serial is none, and would name no plug.
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "CON: itemSubtype %d is no CON, nothing plugged in", itemSubtype);
        return;
    }
    pluginVirtual__(holder->second, 0, Serial(plug->serialNumber().getAsStr() + "-" + code + "00"),
                    static_cast<item_subtype_t>(itemSubtype));
    // Reached only once the checks above have passed, so the web manager gets no such question for
    // a refused request. The id is that of the plug, not of the new CON.
    sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV, id);
}

// Adds a terminal block to a CON, whose id the content gives. The block takes over the CON's
// serial except for the last two characters: block 7 on a CON ending in "-0600" becomes "-0607",
// on the same brick. Nothing is plugged in until serial, channel and duplicate checks have passed.
void BaseManager::virtualPluginBridge__(const Json::Value& content)
{
    logContent(content);
    int id = 0;
    int terminalBlock = 0;
    if (!intMember__(content, "id", 0, id) || !intMember__(content, "terminalBlock", 0, terminalBlock)) {
        return;
    }
    PlugView* con = dynamic_cast<PlugView*>(objectstorage.objects->findObject(id, OBJECT_TYPE_PLUG));
    if (con == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "CON %d not found", id);
        return;
    }
    const std::string conSerial = con->serialNumber().getAsStr();
    const item_subtype_t bridge = bridgeOfCon(con->getItemSubtype());
    hardware::PnpContainer::iterator holder = pnps__.find(con->serialNumber());
    if (bridge == trackplan::ITEM_SUBTYPE_UNKNOWN || holder == pnps__.end() || holder->second == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plug %d is no CON on a BRICK", id);
        return;
    }
    // Sixteen characters, hence never VIRTUAL_SERIAL_LENGTH: unless the branch below replaces it,
    // the length test further down refuses the request.
    std::string requested = "0000000000000000";
    // The length test ensures that index 19 exists, since replace throws when it starts beyond the
    // end. The range 1 to 12 keeps the number at two digits, so 7 becomes "07", 12 stays "12", and
    // the serial keeps its length.
    if (conSerial.size() == VIRTUAL_SERIAL_LENGTH && terminalBlock > 0 && terminalBlock <= HIGHEST_SLOT) {
        requested = conSerial;
        requested.replace(BLOCK_NUMBER_AT, 2, (terminalBlock < 10 ? "0" : "") + std::to_string(terminalBlock));
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, " BRIDGE anfordern: Seriennummer: %s, itemSubtype: %d",
           requested.c_str(), static_cast<int>(bridge));
    const int channel = bridgeChannel(bridge, terminalBlock);
    // The channel needs its own test although the block number was checked: the PAV mapping can
    // yield 0 for a number between 1 and 12.
    if (requested.size() != VIRTUAL_SERIAL_LENGTH || channel < 1 || channel > HIGHEST_SLOT) {
        // No serial or no slot: the bridge would take the CON's place.
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Klemmenblock %d ohne Seriennummer oder Kanal: nicht eingesteckt",
                                        terminalBlock);
        return;
    }
    // The serial contains the block number, so asking again for a block that is already registered
    // on this CON is found here. The user gets a notice and the existing entry is not touched.
    if (pnps__.find(Serial(requested)) != pnps__.end()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Klemmenblock %s bereits bekannt", requested.c_str());
        sendNotificationToWebFormatted_(NOTIFICATION_ID_INFO_TERMINAL_BLOCK_ALREADY_CONNECTED,
                                        std::to_string(terminalBlock), WEB_NOTIFICATION_TYPE_INFO);
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Klemmenblock %d an BRICK-Kanal %d", terminalBlock,
           channel);
    pluginVirtual__(holder->second, channel, Serial(requested), bridge);
}

// Plugs in a brick that the brain already knows by its serial. Unlike the other two virtual
// requests this one goes through plugin__, with the wanted serial unchanged and channel 0.
void BaseManager::virtualPluginBrick__(const Json::Value& content)
{
    logContent(content);
    const Json::Value* serial = parameter::JsonConverter::member(content, "serial");
    if (serial == nullptr || !serial->isString()) {
        CLogger::getInstance()->warning("member \"serial\" is no text: action ignored", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    const Serial wanted(serial->asString());
    // The whole "or" is the condition of the conditional expression. Without a brain, or with an
    // invalid serial, no lookup takes place and the request ends in the log entry below.
    Brick* brick = brain_ == nullptr || !wanted.isValid() ? nullptr : brain_->bricks->get(wanted);
    if (brick == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "BRICK mit Seriennummer %s nicht gefunden!",
               TextTools::escaped(serial->asString()).c_str());
        return;
    }
    plugin__(brick, 0, wanted);
}

// Handles notifications that bring their object along, so no lookup by id is needed. An object of
// an unexpected type is skipped by the casts, and unknown actions are ignored without a log entry,
// unlike in processAction_.
void BaseManager::handleAction__(IBaseObject* obj, const InternalNotification& action)
{
    const std::vector<int> ids = action.getIds();
    switch (action.getInId()) {
    case INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS:
        if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
            processDigitalAddress__(plug, ids);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP:
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d", ids.empty() ? 0 : ids[0]);
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Here an empty list counts as 0 and calls updateEmergency__ with false, whereas
        // processAction_ does nothing in that case.
        updateEmergency__(!ids.empty() && ids[0] != 0);
        break;
    case INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED:
        if (SettingsView* settings = dynamic_cast<SettingsView*>(obj)) {
            processSettingChange__(settings);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_CV_VALUE:
        processCvEditorResult__(obj, action.getInId(), ids);
        break;
    default:
        break;
    }
}

// Evaluates the address read on a plug's track: ids[1] is the address, ids[2] the protocol, and an
// address below 1 means that none was determined. With a train assigned to the plug the user is
// told the result; without one it is stored on the plug. Both ways end in addDigiPlug__, except
// for analog trains.
void BaseManager::processDigitalAddress__(PlugView* plug, const std::vector<int>& ids)
{
    // The working mode that queued the result gives address and protocol.
    if (ids.size() < 3) {
        tools::CLogger::getInstance()->error("digital address result without address and protocol", LOG_LEVEL_BASIC,
                                             __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const int address = ids[1];
    const int protocol = ids[2];
    int trainId = 0;
    // Train id 0 means that no train is assigned; an unreadable "trainID" is treated the same way.
    if (intValue__(plug, "trainID", trainId) && trainId != 0) {
        if (address < 1) {
            sendNotificationToWeb_(NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT, WEB_NOTIFICATION_TYPE_INFO);
        } else {
            sendNotificationToWeb_(digitalAddressText(address, protocol),
                                   NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT, WEB_NOTIFICATION_TYPE_INFO);
        }
        TrainView* train = dynamic_cast<TrainView*>(objectstorage.objects->findObject(trainId, OBJECT_TYPE_TRAIN));
        int decoderType = 0;
        // The user has been notified by now, so a train that can't be found affects only what
        // happens to the plug: it is added as for a digital train.
        if (train == nullptr) {
            LOGGER("eigentlich Fehler: Zug nicht gefunden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            addDigiPlug__(plug);
        } else if (intValue__(train, "decoderType", decoderType) &&
                   (decoderType == DECODER_TYPE_ANALOG_DC || decoderType == DECODER_TYPE_ANALOG_AC)) {
            // Analog trains have no use for a digital address. The brick is told the decoder type,
            // and addDigiPlug__ is not called.
            sendDecoderTypeToBrick__(plug->serialNumber(), decoderType);
        } else {
            addDigiPlug__(plug);
        }
        return;
    }
    if (address < 1) {
        LOGGER("Aufsetzgleis als belegt erkannt, Digitaladresse nicht ermittelbar", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
    } else {
        // Stored only for a valid address. After a failed reading the plug keeps whatever values
        // it had before, but is still added below.
        plug->setPar("acquiredDigitalProtocol", protocol);
        plug->setPar("acquiredDigitalAddress", address);
    }
    addDigiPlug__(plug);
}

// Passes a CV editor result on to the web manager. If the object is a plug it is added again
// first; the answer goes out even if it is not. For a CV action, ids {12, 3, 6} become cvNumber 3
// and cvValue 6, as ids[0] is not used.
void BaseManager::processCvEditorResult__(IBaseObject* obj, int action, const std::vector<int>& ids)
{
    if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
        addDigiPlug__(plug);
    }
    // Missing values become 0 instead of dropping the result, so the web manager still gets an
    // answer to a short list.
    const int first = ids.size() > 1 ? ids[1] : 0;
    const int second = ids.size() > 2 ? ids[2] : 0;
    Json::Value content(Json::objectValue);
    if (action == INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS ||
        action == INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS) {
        content["addr"] = first;
        content["type"] = second;
    } else {
        content["cvNumber"] = first;
        content["cvValue"] = second;
    }
    // The action id goes out unchanged, because asking and writing produce the same members and
    // differ only in this id.
    sendActionCmdContent_(MANAGER_TYPE_WEB, static_cast<internal_notification_id_t>(action), content);
}

} // namespace railroadcontrol
} // namespace norvane
