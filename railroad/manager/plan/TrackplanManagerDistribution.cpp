#include <cmath>
#include <cstdlib>
#include <memory>

#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/TrainView.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const int PLUG_SUBTYPE_ACCESSORY = 7;
const int ACCESSORY_UNCOUPLING_TRACK = 14;
const int ACCESSORY_STATE_UNCOUPLING_OFF = 5;

// Where a train stands; stored at most once per position interval.
const std::initializer_list<const char*> TRAIN_POSITION = {"distTPosToNextDelim", "x1", "y1", "layer"};

// Every stored parameter of a train but its position: the columns of the
// train's view, and "active", which the database manager does not write.
const std::initializer_list<const char*> TRAIN_STORED = {
    "name",           "subtype",          "trainMembers",     "maxAcceleration", "maxDeceleration",
    "speedMax",       "speedIntMin",      "speedIntMax",      "speedIntStart",   "useKickStart",
    "decoderType",    "address",          "speedSteps",       "length",          "gyro",
    "functions",      "direction",        "vMRwSAt1kmh",      "pwmAt1kmh",       "vMRwSAtSpeedMax",
    "pwmAtSpeedMax",  "isSet",            "shunt",            "nextIsolatorId",  "segmentID",
    "lastBlockLocalID", "startTrSegElemID", "endTrSegElemID", "signalSpeedLimit", "active"};

bool anyUndeployed(ITrackplanObject* obj, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        parameter::IPar* par = obj->getPar(name);
        if (par != nullptr && par->undeployed()) {
            return true;
        }
    }
    return false;
}

void deploy(ITrackplanObject* obj, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (parameter::IPar* par = obj->getPar(name)) {
            par->deployChange();
        }
    }
}

double doubleOf(ITrackplanObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
    return value != nullptr ? value->asDouble() : 0.0;
}

} // namespace

bool TrackplanManager::hasSpeedUpdateSendToManager(double lastSentKmh, double newKmh, double targetKmh,
                                                   double thresholdKmh)
{
    if (std::fabs(lastSentKmh - newKmh) >= thresholdKmh) {
        return true;
    }
    return static_cast<long>(newKmh * 100) == static_cast<long>(targetKmh * 100) || newKmh == 0 || lastSentKmh == 0;
}

void TrackplanManager::sendUpdate__(ITrackplanObject* obj, ruvoize_type_t form, bool toBase)
{
    const int type = typeOf_(obj);
    if (type == OBJECT_TYPE_PLUG) {
        // Button and occupancy readings come from the base manager and stay
        // here: settled before the command is made, so that no later change
        // carries a reading back over a newer one.
        acceptAndDeploy__(obj, "pressed");
        acceptAndDeploy__(obj, "occupied");
    }
    std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
        CMD_TYPE_SET, static_cast<command_subject_t>(type), obj->containerType(), obj, form));
    const bool full = form == RUVOIZE_FULL;
    switch (type) {
    case OBJECT_TYPE_TURNOUT:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        if (obj->undeployed() || full) {
            sendTo_(MANAGER_TYPE_WEB, cmd.get());
        }
        deploy(obj, {"locked"});
        break;
    case OBJECT_TYPE_POWERSUPPLY:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        deploy(obj, {"voltage", "digitalFormat"});
        if (obj->undeployed() || full) {
            sendTo_(MANAGER_TYPE_WEB, cmd.get());
        }
        break;
    case OBJECT_TYPE_BLOCK:
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        break;
    case OBJECT_TYPE_TRAIN:
        sendTrain__(obj, cmd.get(), form);
        break;
    case OBJECT_TYPE_SENSOR:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        sendTo_(MANAGER_TYPE_BASE, cmd.get());
        break;
    case OBJECT_TYPE_PLUG:
        sendPlug__(obj, cmd.get(), form, toBase);
        break;
    case OBJECT_TYPE_SETTINGS:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        sendTo_(MANAGER_TYPE_BASE, cmd.get());
        sendTo_(MANAGER_TYPE_TRAIN, cmd.get());
        break;
    case OBJECT_TYPE_CALIBRATION:
        LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    default:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        sendTo_(MANAGER_TYPE_WEB, cmd.get());
        break;
    }
}

// The browser hears of speed changes in steps, the database of position
// changes once per interval, with the whole train, and of every other stored
// change at once; the base manager gets every drive-related change at once.
void TrackplanManager::sendTrain__(ITrackplanObject* obj, ICommand* cmd, ruvoize_type_t form)
{
    TrainView* train = dynamic_cast<TrainView*>(obj);
    // A position not stored yet waits for the interval, also when the train
    // stops before it: the run turn's sweep brings the train here again.
    const bool moved =
        train != nullptr && (anyUndeployed(obj, TRAIN_POSITION) || unstoredPositions__.count(obj) != 0);
    if (moved && train->timeToSendPosition()) {
        std::unique_ptr<ICommand> whole(CCommandFactory::getInstance(CMD_TYPE_SET, OBJECT_TYPE_TRAIN,
                                                                     obj->containerType(), obj, RUVOIZE_FULL));
        sendTo_(MANAGER_TYPE_DATABASE, whole.get());
        train->resetSendPositionTimer();
        unstoredPositions__.erase(obj);
    } else {
        if (anyUndeployed(obj, TRAIN_STORED)) {
            sendTo_(MANAGER_TYPE_DATABASE, cmd);
        }
        if (moved) {
            unstoredPositions__.insert(obj);
            sweepList__.list(obj);
        }
    }
    bool toBase = false;
    bool toWeb = false;
    if (train != nullptr && undeployed__(obj, "speed")) {
        toBase = true;
        deploy(obj, {"speed"});
        const double speed = doubleOf(obj, "speed");
        const double target = doubleOf(obj, "speedTarget");
        const double limit = doubleOf(obj, "speedLimit");
        if (hasSpeedUpdateSendToManager(train->lastSentSpeedKmhToWebM, speed, limit < target ? limit : target,
                                        SPEED_TO_WEB_THRESHOLD_KMH)) {
            toWeb = true;
            train->lastSentSpeedKmhToWebM = speed;
        }
    }
    if (toBase || anyUndeployed(obj, {"direction", "active", "emergencyStop", "light", "frontlight", "speedMax",
                                      "speedIntMin", "speedIntMax", "speedIntStart", "useKickStart", "startSpeed",
                                      "decoderType", "address", "speedSteps", "functions"})) {
        sendTo_(MANAGER_TYPE_BASE, cmd);
    }
    deploy(obj, {"speedIntMin", "speedIntMax", "speedIntStart", "useKickStart", "startSpeed", "endSpeed",
                 "driveDuration", "frontlight", "light", "speedMax", "functions", "speedSteps", "distTPosToNextDelim",
                 "signalSpeedLimit", "startTrSegElemID", "endTrSegElemID"});
    if (toWeb || obj->undeployed() || form == RUVOIZE_FULL) {
        sendTo_(MANAGER_TYPE_WEB, cmd);
    }
}

// A plug switched off, a box and a multiplexer are not shown. The browsers
// get what changed here, not the whole plug: the copy here may still hold
// values a browser changed since, which the base manager has not reported
// yet, and a whole plug would take those back in every browser.
void TrackplanManager::sendPlug__(ITrackplanObject* obj, ICommand* cmd, ruvoize_type_t form, bool toBase)
{
    if (obj->getPar("notification") == nullptr || obj->getPar("active") == nullptr) {
        LOGGER("has noti or active not", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    } else if ((undeployed__(obj, "notification") || undeployed__(obj, "active")) && intOf__(obj, "active") != 0 &&
               intOf__(obj, "itemType") != 4 && intOf__(obj, "itemType") != 5) {
        sendTo_(MANAGER_TYPE_WEB, cmd);
    }
    if (!obj->undeployed() && form != RUVOIZE_FULL) {
        return;
    }
    if (toBase) {
        sendTo_(MANAGER_TYPE_BASE, cmd);
    }
    if (intOf__(obj, "subtype") != PLUG_SUBTYPE_ACCESSORY) {
        return;
    }
    parameter::IPar* par = obj->getPar("subSubtype");
    const char* text = par != nullptr && par->getP("value") != nullptr ? par->getP("value")->asChar() : "";
    if (text == nullptr || *text == '\0') {
        LOGGER("char subSubtype ist leer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    char* end = nullptr;
    const long subSubtype = std::strtol(text, &end, 10);
    if (end != text && subSubtype == ACCESSORY_UNCOUPLING_TRACK && intOf__(obj, "state") == ACCESSORY_STATE_UNCOUPLING_OFF) {
        sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_ACCESSORY_STATE_OFF, static_cast<int>(intOf__(obj, "id")));
    }
}

} // namespace railroadcontrol
} // namespace norvane
