/*
 * Connects a train's parameters with its Train model, the browser form and the command for the
 * brick. Browser JSON becomes requests in unview, updateViewObjectModel hands them to the model,
 * and the model's events come back through processUpdate, which stores them and tells the base
 * manager about changes of the drive. From speed, target and limit setParamsForDirPwmChange__
 * derives a speed ramp, whose undeployed or requested values make hasToSendChangeSpeedCommand ask
 * for a command. The function keys live in 32-bit masks that view and unviewFunctions translate to
 * and from named states.
 */
#include "railroad/railroadobjects/views/TrainView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "comm/InternalNotification.h"
#include "parameter/JsonConverter.h"
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserRanges.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::JsonConverter;
using parameter::VIEW_TYPE_FULL;
using parameter::VIEW_TYPE_REPLY;
using parameter::view_type_t;
using physics::Length;
using physics::Velocity;
using tools::LOG_LEVEL_BASIC;
using trackplan::Train;

// Prefix of a function key's name in the "states" object: viewFunctionKeys__ appends two digits,
// as in "F03", and unviewFunctions reads the number behind it.
const char* const TrainView::DIGI_FNC_IDENT__ = "F";
// Has to equal the length of the prefix, since unviewFunctions uses it both to compare and to step
// over the prefix.
const std::size_t TrainView::DIGI_FNC_IDENT_SIZE__ = 1;
// JsonCpp keeps object members sorted by key and digits sort before letters, so displace and shunt
// come ahead of the "F" keys. The view and the reading of the form both rely on these exact names.
const char* const TrainView::FNC_DISPLACE_IDENT__ = "00displace";
const char* const TrainView::FNC_SHUNT_IDENT__ = "01shunt";
// The value stands in the class; this definition gives the constant storage, which older language
// standards require once it is bound to a reference or has its address taken.
const std::size_t TrainView::BRICK_COMMAND_SIZE;

namespace {

const physics::velocity_unit_t KMH = physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
const physics::velocity_unit_t MMS = physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND;
// A fixed text that holds no drive values: it says merely that a new command is due.
const char* const BRICK_COMMAND = "Send new command!";
// Equals the width of the uint32_t masks. A larger number would shift by 32 or more, which is
// undefined.
const int FUNCTION_KEYS = 32;

// One row of the parameter table; the flag picks between the visible and the invisible constant
// when the constructor adds the parameter.
struct parameter_definition_t {
    const char* name;
    parameter::norvane_par_t kind;
    bool visible;
};

// Declares names and kinds, while defaults are set by name in the constructor. Several methods
// dereference getValueP for names from this table without a null check, so search for the string
// before removing or renaming a row.
const parameter_definition_t PARAMETERS[] = {
    {"name", parameter::NORVANE_PAR_TEXT, true},
    {"subtype", parameter::NORVANE_PAR_SUBTYPE, true},
    {"speed", parameter::NORVANE_PAR_VELOCITY, true},
    {"speedTarget", parameter::NORVANE_PAR_VELOCITY, false},
    {"speedIntMin", parameter::NORVANE_PAR_PWM, false},
    {"speedIntMax", parameter::NORVANE_PAR_PWM, false},
    {"speedIntStart", parameter::NORVANE_PAR_PWM, false},
    {"useKickStart", parameter::NORVANE_PAR_BOOL, false},
    {"speedMax", parameter::NORVANE_PAR_VELOCITY, false},
    {"speedLimit", parameter::NORVANE_PAR_VELOCITY, false},
    {"startSpeed", parameter::NORVANE_PAR_VELOCITY, false},
    {"endSpeed", parameter::NORVANE_PAR_VELOCITY, false},
    {"driveDuration", parameter::NORVANE_PAR_NUMBER, false},
    {"direction", parameter::NORVANE_PAR_DIRECTION, true},
    {"nextSignal", parameter::NORVANE_PAR_NEXT_SIGNAL, true},
    {"nextTurnout", parameter::NORVANE_PAR_NEXT_TURNOUT, true},
    {"signalSpeedLimit", parameter::NORVANE_PAR_VELOCITY, false},
    {"maxAcceleration", parameter::NORVANE_PAR_DECIMAL, false},
    {"maxDeceleration", parameter::NORVANE_PAR_DECIMAL, false},
    {"vMRwSAt1kmh", parameter::NORVANE_PAR_VELOCITY, false},
    {"pwmAt1kmh", parameter::NORVANE_PAR_PWM, false},
    {"vMRwSAtSpeedMax", parameter::NORVANE_PAR_VELOCITY, false},
    {"pwmAtSpeedMax", parameter::NORVANE_PAR_PWM, false},
    {"frontlight", parameter::NORVANE_PAR_STATES, true},
    {"light", parameter::NORVANE_PAR_STATES, true},
    {"x1", parameter::NORVANE_PAR_NUMBER, true},
    {"y1", parameter::NORVANE_PAR_NUMBER, true},
    {"x2", parameter::NORVANE_PAR_DECIMAL, true},
    {"y2", parameter::NORVANE_PAR_DECIMAL, true},
    {"layer", parameter::NORVANE_PAR_NUMBER, true},
    {"decoderType", parameter::NORVANE_PAR_NUMBER, true},
    {"address", parameter::NORVANE_PAR_NUMBER, true},
    {"speedSteps", parameter::NORVANE_PAR_NUMBER, true},
    {"digitalSlot", parameter::NORVANE_PAR_NUMBER, false},
    {"length", parameter::NORVANE_PAR_DECIMAL, true},
    {"members", parameter::NORVANE_PAR_TEXT, false},
    {"gyro", parameter::NORVANE_PAR_BOOL, false},
    {"functions", parameter::NORVANE_PAR_NUMBER, true},
    {"trainMembers", parameter::NORVANE_PAR_TEXT, true},
    {"isSet", parameter::NORVANE_PAR_NUMBER, true},
    {"shunt", parameter::NORVANE_PAR_NUMBER, true},
    {"emergencyStop", parameter::NORVANE_PAR_NUMBER, true},
    {"displace", parameter::NORVANE_PAR_NUMBER, true},
    {"nextIsolatorId", parameter::NORVANE_PAR_NUMBER, true},
    {"segmentID", parameter::NORVANE_PAR_NUMBER, false},
    {"lastBlockLocalID", parameter::NORVANE_PAR_NUMBER, false},
    {"distTPosToNextDelim", parameter::NORVANE_PAR_DECIMAL, false},
    {"startTrSegElemID", parameter::NORVANE_PAR_NUMBER, false},
    {"endTrSegElemID", parameter::NORVANE_PAR_NUMBER, false},
};

// What the browser may not set: the id and the tracking state, which only
// the plan manager and the base manager change.
const std::set<std::string> NOT_FROM_BROWSER = {
    "id", "isSet", "segmentID", "lastBlockLocalID", "startTrSegElemID", "endTrSegElemID", "nextIsolatorId",
    "digitalSlot",
};

// Presets of the train type in the form, key → label.
const char* const TRAIN_TYPE_PRESETS[][2] = {
    {"11", "Dampf"},     {"21", "Diesel 1"},         {"22", "Diesel 2"}, {"23", "Diesel 3"},
    {"24", "Diesel 4"},  {"25", "Triebwagen"},       {"26", "Regio-Zug"}, {"27", "S-Bahn 1"},
    {"31", "S-Bahn 2"},  {"32", "Schnellzug/ICE"},   {"33", "Nahverkehrszug"}, {"34", "Güterzug"},
};

// The train types the form offers, and the type a new train has.
std::set<int> trainTypes()
{
    // Type 1 is the constructor's default but no preset of the form. Without it here, the range
    // check built from this set would not admit the type a new train starts with.
    std::set<int> types = {1};
    for (const auto& preset : TRAIN_TYPE_PRESETS) {
        types.insert(std::atoi(preset[0]));
    }
    return types;
}

// Keyed by parameter name and read by admitsBrowserNumber_ alone. The set of types is built once,
// when the table is initialized.
const BrowserRanges::table_t RANGES = {
    {"subtype", BrowserRanges::oneOf(trainTypes())},
    {"speedIntMin", BrowserRanges::pwm()},
    {"speedIntMax", BrowserRanges::pwm()},
    {"speedIntStart", BrowserRanges::pwm()},
    {"pwmAt1kmh", BrowserRanges::pwm()},
    {"pwmAtSpeedMax", BrowserRanges::pwm()},
    {"speedMax", BrowserRanges::atLeast(0)},
    {"speedLimit", BrowserRanges::atLeast(0)},
    {"startSpeed", BrowserRanges::atLeast(0)},
    {"endSpeed", BrowserRanges::atLeast(0)},
    {"vMRwSAt1kmh", BrowserRanges::atLeast(0)},
    {"vMRwSAtSpeedMax", BrowserRanges::atLeast(0)},
    {"length", BrowserRanges::atLeast(0)},
    {"speedSteps", BrowserRanges::speedSteps()},
};

// A range test suffices because the directions are neighbouring numbers: -1, 0 and 1 pass, 2 does
// not.
bool isValidDirection(int direction)
{
    return direction >= TrainView::BACKWARD && direction <= TrainView::FORWARD;
}

// Other numbers also end in UNKNOWN, so the callers ask isValidDirection first; otherwise a bad
// number would request an unknown direction instead of being ignored.
Train::driving_direction_t toModelDirection(int direction)
{
    switch (direction) {
    case TrainView::FORWARD:
        return Train::DRIVING_DIRECTION_FORWARD;
    case TrainView::BACKWARD:
        return Train::DRIVING_DIRECTION_BACKWARD;
    default:
        return Train::DRIVING_DIRECTION_UNKNOWN;
    }
}

// The integer reading of a function key's "value"; false for a value that
// has none.
bool keyValue(const Json::Value& v, int& out)
{
    // Text is accepted whatever it contains and read by its leading integer, so "1" and 1 switch a
    // key alike. Null is turned away below before the converter is asked.
    if (v.isString()) {
        out = parameter::ValueConversion::leadingInt(v.asCString());
        return true;
    }
    return !v.isNull() && JsonConverter::toInt(v, out);
}

// The locomotive's masks are 32 bits wide; key 32 is the top bit. 1 when
// the held mask changed.
int storeMask(uint32_t& held, long long mask)
{
    // The conversion keeps the low 32 bits. Key 32 alone is 2147483648, too large for a signed
    // 32-bit int, which is why the mask arrives as long long.
    uint32_t bits = static_cast<uint32_t>(mask);
    if (bits == held) {
        return 0;
    }
    held = bits;
    return 1;
}

} // namespace

// Both masks start with bit 0 set, so the first function key is enabled. It still does not show,
// because the name and icon map is empty and viewFunctionKeys__ skips keys without an icon.
TrainView::TrainView()
    : RailroadObject(OBJECT_TYPE_TRAIN), lastSentSpeedKmhToWebM(0.0), functionsSwitch__(1), functionsEnabled__(1),
      functionNameIconMap__(), sendTrainPositionTimer__(), sendTrainPositionTime__(1.0, physics::TIME_UNIT_SECONDS),
      updateTrainPosDistToCoverInAnyCase__(false), changeDirOnBrickOnly__(false)
{
    // The parameters have to exist before the defaults below are set by name. "active" is not in
    // the table and has to come from the base class.
    for (const parameter_definition_t& definition : PARAMETERS) {
        addPar(definition.name, definition.kind,
               definition.visible ? parameter::NORVANE_PAR_VISIBILITY_VISIBLE
                                  : parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
    }
    setPar("active", false);
    setPar("name", "Neuer Zug");
    setPar("subtype", 1);
    setPar("speedIntMin", 70);
    setPar("speedIntMax", 800);
    setPar("speedIntStart", 15);
    setPar("useKickStart", true);
    setPar("speedMax", 120.0);
    // Starts equal to the top speed. The ramp ends at the smaller of target and limit, so a limit
    // left at 0 would hold the train at a standstill.
    setPar("speedLimit", 120.0);
    setPar("signalSpeedLimit", -1.0);
    setPar("maxAcceleration", 20.0);
    setPar("maxDeceleration", 20.0);
    setPar("x2", 0.5);
    setPar("y2", 0.5);
    setPar("digitalSlot", -1);
    setPar("distTPosToNextDelim", -1.0);
    setPar("trainMembers", "");
}

TrainView::~TrainView()
{
    // The view gives up its model here, so a pointer taken from viewObjectModel() must not be used
    // after the view is gone.
    deleteViewObjectModel();
}

NewObjectStatement TrainView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_TRAIN);
    // The values are added without names, so their order is the argument order of the procedure.
    // The members go in as the stored text, numbers separated by single blanks.
    statement.add(getValueP("name")->asChar())
        .add(intValue_("subtype"))
        .add(intValue_("maxAcceleration"))
        .add(intValue_("maxDeceleration"))
        .add(getValueP("trainMembers")->asChar());
    return statement;
}

// ---- members ----

std::list<int> TrainView::getTrainMembers()
{
    std::list<int> members;
    IProp* text = getValueP("trainMembers");
    if (text == nullptr) {
        return members;
    }
    std::string all(text->asChar());
    // Needed because the loop below stores a number before it looks for the end: empty text would
    // otherwise yield one member.
    if (all.empty()) {
        return members;
    }
    std::size_t begin = 0;
    while (true) {
        // For "12 7 30" this yields 12, 7 and 30. At the last number find returns npos, and substr
        // cuts the oversized length off at the end of the text. Two blanks in a row would produce
        // an empty piece and with it an extra member.
        std::size_t end = all.find(' ', begin);
        members.push_back(parameter::ValueConversion::leadingInt(all.substr(begin, end - begin).c_str()));
        if (end == std::string::npos) {
            break;
        }
        begin = end + 1;
    }
    return members;
}

// The inverse of getTrainMembers: 12, 7 and 30 become "12 7 30", with the blank put in front of
// each number but the first. An empty list is stored as empty text, which reads back as an empty
// list.
void TrainView::setTrainMembers(const std::list<int>& members)
{
    std::string text;
    for (int member : members) {
        text += (text.empty() ? "" : " ") + std::to_string(member);
    }
    setPar("trainMembers", text);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Anzahl: %d, Member: '%s'",
           static_cast<int>(members.size()), text.c_str());
}

int TrainView::numMembers()
{
    return static_cast<int>(getTrainMembers().size());
}

// ---- drive values ----

int TrainView::calculatePWM(int minPWM, int maxPWM, double speed, double maxSpeed)
{
    // Below 1 the result is 0 and not minPWM, so a train that hardly moves gets no drive at all.
    if (speed < 1.0) {
        return 0;
    }
    // No top speed: no share of the range can be taken, so the lowest step drives.
    if (maxSpeed <= 0.0) {
        return minPWM;
    }
    // In double: stored PWM values may lie anywhere in the int range.
    const double pwm = minPWM + std::trunc((static_cast<double>(maxPWM) - minPWM) * (speed / maxSpeed));
    // With 70, 800 and a top speed of 120, a speed of 60 gives 70 + 365 = 435. A speed of 150
    // gives 70 + 912 = 982 and is cut to 800 here, before the conversion to int.
    if (pwm > maxPWM) {
        return maxPWM;
    }
    return pwm < minPWM ? minPWM : parameter::ValueConversion::toInt(pwm);
}

int TrainView::getSpeedPWM()
{
    // If one bound is missing, both fall back to 0 and 1000, so a stored bound is never combined
    // with a substitute for the other.
    bool range = getPar("speedIntMin") != nullptr && getPar("speedIntMax") != nullptr;
    int minPWM = range ? intValue_("speedIntMin") : 0;
    int maxPWM = range ? intValue_("speedIntMax") : 1000;
    return calculatePWM(minPWM, maxPWM, getValueP("speed")->asDouble(), getValueP("speedMax")->asDouble());
}

bool TrainView::isDigital()
{
    return isDigitalTrainDecoder(static_cast<decoder_type_t>(intValue_("decoderType")));
}

// The meaning of the bit depends on the decoder: DCC and MM2 get 1 for forward, the default case
// gets 1 for backward. An unknown direction gives 0 in both.
int TrainView::getDirForBrick()
{
    int direction = intValue_("direction");
    switch (intValue_("decoderType")) {
    case DECODER_TYPE_DCC_TRAIN:
    case DECODER_TYPE_MM2_TRAIN:
        return direction == FORWARD ? 1 : 0;
    // MM1 here and analog AC below give a constant whatever the direction is. For these two,
    // unviewDirection__ notes a repeated direction in changeDirOnBrickOnly__.
    case DECODER_TYPE_MM1_TRAIN:
        return 1;
    case DECODER_TYPE_ANALOG_AC:
        return 0;
    default:
        return direction == BACKWARD ? 1 : 0;
    }
}

// Derives the ramp from the present speed to the smaller of target and limit. Braking from 80 to
// 30 at a rate of 20 km/h per second gives 50 / 20 * 1000 = 2500, the duration in milliseconds.
// Call it after the values it reads have been stored.
void TrainView::setParamsForDirPwmChange__()
{
    double actual = getValueP("speed")->asDouble();
    setPar("startSpeed", actual);
    // The requested target is read, not the accepted one: updateViewObjectModel calls this while
    // "speedTarget" is still a pending request.
    double end = getValueP("speedTarget")->ReqAsDouble();
    double limit = getValueP("speedLimit")->asDouble();
    if (limit < end) {
        end = limit;
    }
    setPar("endSpeed", end);
    int duration = 0;
    // When the speed is already reached the duration stays 0, but the ramp is still stored and
    // marked below.
    if (actual != end) {
        double difference = 0.0;
        double rate = 0.0;
        if (actual < end) {
            difference = end - actual;
            rate = getValueP("maxAcceleration")->asDouble();
        } else {
            difference = actual - end;
            // With a model, braking uses the rate the model applies at the moment, which may
            // differ from the parameter; the parameter serves just as a substitute when there is
            // no model.
            rate = hasViewObjectModel() ? viewObjectModel()->getUsedDecelerationKmhPerSec()
                                        : getValueP("maxDeceleration")->asDouble();
        }
        // A rate of 0 would divide by zero; the duration then stays 0. The sign of the rate does
        // not matter because the difference is already positive.
        if (rate != 0.0) {
            duration = parameter::ValueConversion::toInt(difference / std::abs(rate) * 1000.0);
        }
    }
    setPar("driveDuration", duration);
    // Marked even if the numbers are the same as before, so that for a train without a digital
    // decoder hasToSendChangeSpeedCommand recognizes a new ramp.
    setParametersPropValueUndeployed__({"startSpeed", "endSpeed", "driveDuration"});
}

// Makes values count as undeployed although they did not change. For an integer 5 it sets -5,
// deploys that and sets 5 again, so the held 5 differs from the deployed -5. An unknown name is
// logged and skipped, and the remaining names are still handled.
int TrainView::setParametersPropValueUndeployed__(const std::list<const char*>& names)
{
    tools::CLogger* logger = tools::CLogger::getInstance();
    for (const char* name : names) {
        parameter::IPar* par = getPar(name);
        if (par == nullptr) {
            logger->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "Parameter mit Name \"%s\" nicht vorhanden", name);
            continue;
        }
        IProp* value = par->getP("value");
        if (value == nullptr) {
            logger->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "Property \"value\" NICHT bei ParameterName \"%s\" vorhanden", name);
            continue;
        }
        // Already in the wanted condition; going through the detour again would gain nothing.
        if (value->undeployed()) {
            continue;
        }
        // A pending request is accepted first, so the value noted below is the newest one and is
        // not lost in the detour.
        value->acceptChange();
        // Deploying a different value leaves the noted one undeployed once it is set again.
        switch (value->propType()) {
        case parameter::NORVANE_PROP_TYPE_STRING: {
            // A copy is taken because the property's own text is overwritten by the next line. The
            // appended characters make the two texts differ even if the noted one is empty.
            std::string noted(value->asChar());
            value->set((noted + "***").c_str());
            value->deployChange();
            value->set(noted.c_str());
            break;
        }
        case parameter::NORVANE_PROP_TYPE_INTEGER: {
            int noted = value->asInt();
            // INT_MIN has no negation; any other value serves.
            value->set(noted == 0 ? 1 : (noted == INT_MIN ? INT_MAX : -noted));
            value->deployChange();
            value->set(noted);
            break;
        }
        case parameter::NORVANE_PROP_TYPE_DOUBLE: {
            double noted = value->asDouble();
            // Zero has no distinct negative, so 1.0 stands in for it; this covers -0.0 too, which
            // compares equal to 0.0.
            value->set(noted == 0.0 ? 1.0 : -noted);
            value->deployChange();
            value->set(noted);
            break;
        }
        case parameter::NORVANE_PROP_TYPE_BOOL: {
            bool noted = value->asBool();
            value->set(!noted);
            value->deployChange();
            value->set(noted);
            break;
        }
        default:
            // A property of another type keeps its accepted value but is not marked undeployed.
            logger->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "norvane_prop_t %d bei ParameterName \"%s\" wird nicht unterstützt",
                            static_cast<int>(value->propType()), name);
            break;
        }
    }
    return 0;
}

// Decides without altering a value, so the answer stays true until the values are accepted or
// deployed elsewhere. For digital trains pending requests count, for the others undeployed values,
// and the numbers are read from the same side.
bool TrainView::hasToSendChangeSpeedCommand()
{
    bool digital = isDigital();
    // A missing parameter counts as unchanged here and as 0 in the helper below.
    auto changed = [&](const char* name) {
        IProp* value = getValueP(name);
        return value != nullptr && (digital ? value->requested() : value->undeployed());
    };
    auto number = [&](const char* name) {
        IProp* value = getValueP(name);
        return value == nullptr ? 0 : (digital ? value->ReqAsInt() : value->asInt());
    };
    // False for a digital train by construction, so the start value influences just the other
    // trains.
    bool startUndeployed = !digital && changed("speedIntStart");
    bool rangeChanged = changed("speedIntMin") || changed("speedIntMax") || changed("speedMax");
    if (number("speed") > 0) {
        bool rampChanged = changed("startSpeed") || changed("endSpeed") || changed("driveDuration");
        // A moving train needs a command for a new ramp or a new range. A changed start value
        // holds the ramp back: if "endSpeed" and "speedIntStart" are both undeployed at speed 40,
        // the result is false unless the range changed as well.
        return (rampChanged && !startUndeployed) || rangeChanged;
    }
    // A standing train needs a command only to set off or to learn a new start value. An end speed
    // that changed to 0 asks for nothing.
    return (changed("endSpeed") && number("endSpeed") > 0) || startUndeployed;
}

// If no command is due the buffer is left as it is, and the length of its present content is
// returned. Callers therefore have to pass a terminated buffer, empty if they want 0 for "nothing
// to send". A text that is too long is cut: a size of 10 leaves 9 characters.
int TrainView::buildBrickCommand(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (hasToSendChangeSpeedCommand()) {
        std::snprintf(buffer, size, "%s", BRICK_COMMAND);
    }
    return static_cast<int>(strnlen(buffer, size));
}

// The caller's buffer must hold at least BRICK_COMMAND_SIZE characters, since the size cannot be
// checked here.
int TrainView::buildBrickCommand(char* buffer)
{
    return buildBrickCommand(buffer, BRICK_COMMAND_SIZE);
}

bool TrainView::hasToChangeDirOnBrickOnly() const
{
    return changeDirOnBrickOnly__;
}

// unviewDirection__ sets the flag and nothing else in the class clears it, so call this once the
// reversal has been passed on; otherwise it would be reported again.
void TrainView::resetChangeDirOnBrickOnly()
{
    changeDirOnBrickOnly__ = false;
}

// ---- model binding ----

int TrainView::initViewObjectModel()
{
    // Passes the held values to a fresh model. A missing model is reported by -1 and not by an
    // exception.
    Train* model = viewObjectModel();
    if (model == nullptr) {
        return -1;
    }
    auto present = [&](const char* name) { return getValueP(name) != nullptr; };
    auto velocity = [&](const char* name, physics::velocity_unit_t unit) {
        return Velocity(getValueP(name)->asDouble(), unit);
    };
    // The view observes before the setters run, so events they raise can already reach
    // processUpdate and write parameters while the transfer is still going on.
    observeViewObjectModel_();
    model->setId(getID());
    if (present("direction") && isValidDirection(intValue_("direction"))) {
        model->requestDrivingDirection(toModelDirection(intValue_("direction")));
    }
    if (present("speedIntMax")) {
        model->pwmMax = intValue_("speedIntMax");
    }
    // Position parameters are read without a check for presence, unlike the others; they have to
    // be in the parameter table.
    model->setTrackplanPosition(trackplan::TrackplanPosition(intValue_("x1"), intValue_("y1"), intValue_("layer")),
                                trackplan::TrackplanMicroPosition(0, 0, 0));
    if (present("speedIntMin")) {
        model->pwmMin = intValue_("speedIntMin");
    }
    if (present("speedMax")) {
        model->setTopSpeed(velocity("speedMax", KMH));
        // The limit starts at the top speed; the stored "speedLimit" is not consulted here.
        model->setSpeedLimit(velocity("speedMax", KMH));
    }
    if (present("maxAcceleration")) {
        model->setMaxAcceleration(getValueP("maxAcceleration")->asDouble());
    }
    if (present("maxDeceleration")) {
        model->setMaxDeceleration(getValueP("maxDeceleration")->asDouble());
    }
    if (present("vMRwSAt1kmh")) {
        // The two calibration speeds are held in millimeters per second, whereas the drive speeds
        // are in km/h. processUpdate converts them back with the same units.
        model->setVTrain1kmhMRwS(velocity("vMRwSAt1kmh", MMS));
    }
    if (present("pwmAt1kmh")) {
        model->setPwmAtVTrain1kmhMRwS(intValue_("pwmAt1kmh"));
    }
    if (present("vMRwSAtSpeedMax")) {
        model->setVTrainSpeedTopMRwS(velocity("vMRwSAtSpeedMax", MMS));
    }
    if (present("pwmAtSpeedMax")) {
        model->setPwmAtVTrainSpeedTopMRwS(intValue_("pwmAtSpeedMax"));
    }
    if (present("decoderType")) {
        model->setDecType(static_cast<decoder_type_t>(intValue_("decoderType")));
    }
    if (present("isSet")) {
        model->set(getValueP("isSet")->asBool());
    }
    if (present("shunt")) {
        model->setShunt(getValueP("shunt")->asBool());
    }
    if (present("nextIsolatorId")) {
        int next = intValue_("nextIsolatorId");
        model->setNextLastIsolatorId(next, 0);
        // The distance belongs to the delimiter passed with it, so it is set only if that
        // delimiter is known too.
        if (present("distTPosToNextDelim")) {
            model->setInitialNextDelimIdDistToCover(
                next, Length(getValueP("distTPosToNextDelim")->asDouble(), physics::LENGTH_UNIT_MILLIMETER));
        }
    }
    if (present("signalSpeedLimit")) {
        model->setInitialSignalSpeedLimit(velocity("signalSpeedLimit", KMH));
    }
    if (present("segmentID")) {
        model->setInitialSegmentID(intValue_("segmentID"));
    }
    if (present("lastBlockLocalID")) {
        model->setInitialLastBlockLocalID(intValue_("lastBlockLocalID"));
    }
    // The two element ids describe one section and are passed as a pair or not at all.
    if (present("startTrSegElemID") && present("endTrSegElemID")) {
        model->setStartEndTrackSegmentElementIDs(
            std::make_pair(intValue_("startTrSegElemID"), intValue_("endTrSegElemID")));
    }
    return 0;
}

// Works through the pending requests in a fixed order. Direction, target, speed and emergency stop
// are read as requests and left pending here, while most of the settings below are accepted first
// and then passed on as the value that results.
int TrainView::updateViewObjectModel()
{
    Train* model = viewObjectModel();
    if (model == nullptr) {
        return -1;
    }
    // Gives the value only if it exists and has a pending request, so each block below runs just
    // for what was asked for.
    auto pending = [&](const char* name) {
        IProp* value = getValueP(name);
        return value != nullptr && value->requested() ? value : nullptr;
    };
    // Accepts the request and gives the value that results.
    auto accepted = [&](IProp* value) {
        value->acceptChange();
        return value;
    };
    if (IProp* value = pending("direction")) {
        // Only the three directions have a meaning for the model.
        if (isValidDirection(value->ReqAsInt())) {
            model->requestDrivingDirection(toModelDirection(value->ReqAsInt()));
        }
    }
    // The model gets the target before the ramp is calculated, because the deceleration used for
    // the ramp is asked from the model.
    if (IProp* value = pending("speedTarget")) {
        model->setSpeedTarget(Velocity(value->ReqAsDouble(), KMH));
        setParamsForDirPwmChange__();
    }
    // Sets the speed at once, without a ramp. An emergency stop from the browser passes through
    // here: unviewSpeed__ requests target 0, speed 0 and the stop flag together, and these three
    // blocks handle them in that order.
    if (IProp* value = pending("speed")) {
        model->hardSetSpeed(Velocity(value->ReqAsDouble(), KMH));
    }
    // Just the number 1 triggers the stop; another number passes false to the model.
    if (IProp* value = pending("emergencyStop")) {
        model->emergencyStop(value->ReqAsInt() == 1);
    }
    // The bound is assigned straight to the model instead of through a setter, so the notification
    // and the new ramp are triggered here. The calibration status depends on the range and has to
    // be judged again.
    if (IProp* value = pending("speedIntMax")) {
        model->pwmMax = accepted(value)->asInt();
        notifiyWebCheckTrainCalibrated__();
        setParamsForDirPwmChange__();
    }
    if (IProp* value = pending("speedIntMin")) {
        model->pwmMin = accepted(value)->asInt();
        notifiyWebCheckTrainCalibrated__();
        setParamsForDirPwmChange__();
    }
    // The start value is not passed to the model and the request is not accepted here; its effect
    // in this method is a newly calculated and marked ramp.
    if (pending("speedIntStart") != nullptr) {
        setParamsForDirPwmChange__();
    }
    if (IProp* value = pending("speedMax")) {
        model->setTopSpeed(Velocity(accepted(value)->asDouble(), KMH));
        setParamsForDirPwmChange__();
    }
    // The ramp is not recalculated for a new rate. It takes effect the next time
    // setParamsForDirPwmChange__ runs.
    if (IProp* value = pending("maxAcceleration")) {
        model->setMaxAcceleration(accepted(value)->asDouble());
    }
    if (IProp* value = pending("maxDeceleration")) {
        model->setMaxDeceleration(accepted(value)->asDouble());
    }
    if (IProp* value = pending("decoderType")) {
        model->setDecType(static_cast<decoder_type_t>(accepted(value)->asInt()));
    }
    if (IProp* value = pending("isSet")) {
        model->set(accepted(value)->asBool());
    }
    if (IProp* value = pending("shunt")) {
        model->setShunt(accepted(value)->asBool());
    }
    if (IProp* value = pending("displace")) {
        model->displace(accepted(value)->asBool());
    }
    if (IProp* value = pending("nextIsolatorId")) {
        // The requested delimiter is what the model is to learn, not the one it has.
        model->setNextLastIsolatorId(accepted(value)->asInt(), 0);
    }
    return -1;
}

// Events that affect the drive follow an order: store the model's value, recalculate the ramp from
// it, then raise the event for the base manager, which so finds finished parameters. Events about
// tracking and position just store values.
void TrainView::processUpdate(Observable* observable)
{
    Train* model = dynamic_cast<Train*>(observable);
    if (model == nullptr || model->getLastEvent(0) == nullptr) {
        return;
    }
    switch (model->getLastEvent(0)->get()) {
    case trackplan::TRAIN_EVENT_INACTIVE:
        setPar("active", false);
        break;
    case trackplan::TRAIN_EVENT_ACTIVE:
        LOGGER("TRAIN_EVENT_ACTIVE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        setPar("active", true);
        break;
    case trackplan::TRAIN_EVENT_DIRECTION_CHANGED:
        // Only an unknown direction is written back; for forward and backward the parameter is
        // left as it is.
        if (model->drivingDirection() == Train::DRIVING_DIRECTION_UNKNOWN) {
            setPar("direction", static_cast<int>(UNKNOWN));
        }
        LOGGER("train direction changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        setParamsForDirPwmChange__();
        raiseEvent_(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    case trackplan::TRAIN_EVENT_SPEED_CHANGED:
        // The ramp is not recalculated here. Speed changes also occur along a ramp, and a new
        // start speed and duration at each step would begin it anew.
        setPar("speed", model->speed().get(KMH));
        raiseEvent_(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    case trackplan::TRAIN_EVENT_SPEED_LIMIT_CHANGED:
        setPar("speedLimit", model->getSpeedLimit().get(KMH));
        setParamsForDirPwmChange__();
        raiseEvent_(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    case trackplan::TRAIN_EVENT_SPEED_TARGET_CHANGED:
        setPar("speedTarget", model->getSpeedTarget().get(KMH));
        setParamsForDirPwmChange__();
        raiseEvent_(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    case trackplan::TRAIN_EVENT_SET_STATE_CHANGED:
        setPar("isSet", model->isSet() ? 1 : 0);
        break;
    case trackplan::TRAIN_EVENT_NEXT_CHANGED:
        setPar("nextSignal", model->getNextSignalID());
        setPar("nextTurnout", model->getNextTurnoutID());
        break;
    case trackplan::TRAIN_EVENT_NEXT_ISOLATOR_CHANGED:
        setPar("nextIsolatorId", model->getNextIsolatorId());
        break;
    case trackplan::TRAIN_EVENT_VELO_PWM_AT_V1KMH_VTOP_CHANGED:
        setPar("vMRwSAt1kmh", model->getVTrain1kmhMRwS().get(MMS));
        setPar("pwmAt1kmh", model->getPwmAtVTrain1kmhMRwS());
        setPar("vMRwSAtSpeedMax", model->getVTrainSpeedTopMRwS().get(MMS));
        setPar("pwmAtSpeedMax", model->getPwmAtVTrainSpeedTopMRwS());
        // The browser learns of new calibration values through this notification, which reads the
        // parameters stored just above.
        notifiyWebCheckTrainCalibrated__();
        break;
    case trackplan::TRAIN_EVENT_POSITION_UPDATED:
    case trackplan::TRAIN_EVENT_POSITION_CHANGED:
        setPositionFromModel__(*model);
        break;
    case trackplan::TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED:
        setDistanceToCoverFromModel__(*model);
        break;
    // Forces a complete transfer of the position. The flag makes timeToSendPosition true at once,
    // and the marking makes the four values count as undeployed even if the train has not moved.
    // The values have to be stored before they are marked.
    case trackplan::TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE:
        updateTrainPosDistToCoverInAnyCase__ = true;
        setPositionFromModel__(*model);
        setDistanceToCoverFromModel__(*model);
        setParametersPropValueUndeployed__({"x1", "y1", "layer", "distTPosToNextDelim"});
        setPar("startTrSegElemID", model->getStartEndTrackSegmentElementIDs().first);
        setPar("endTrSegElemID", model->getStartEndTrackSegmentElementIDs().second);
        setPar("nextIsolatorId", model->getNextIsolatorId());
        setPar("lastBlockLocalID", model->getLastBlockLocalID());
        break;
    case trackplan::TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED:
        setPar("signalSpeedLimit", model->getSignalSpeedLimit().get(KMH));
        break;
    case trackplan::TRAIN_EVENT_SEGMENT_CHANGED:
        setPar("segmentID", model->getSegmentID());
        break;
    case trackplan::TRAIN_EVENT_LAST_BLOCK_CHANGED:
        setPar("lastBlockLocalID", model->getLastBlockLocalID());
        break;
    case trackplan::TRAIN_EVENT_TRACKSEGMENT_CHANGED:
        setPar("startTrSegElemID", model->getStartEndTrackSegmentElementIDs().first);
        setPar("endTrSegElemID", model->getStartEndTrackSegmentElementIDs().second);
        break;
    // The speeds may be unchanged, but the deceleration in use can differ now, and with it the
    // duration of the ramp.
    case trackplan::TRAIN_EVENT_SHORT_BRAKE_DISTANCE_CHANGED:
        setParamsForDirPwmChange__();
        raiseEvent_(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    default:
        break;
    }
}

// Copies column, row and layer; the fractions "x2" and "y2" are left alone.
void TrainView::setPositionFromModel__(const Train& model)
{
    trackplan::TrackplanPosition position = model.position();
    setPar("x1", static_cast<int>(position.x()->value()));
    setPar("y1", static_cast<int>(position.y()->value()));
    setPar("layer", static_cast<int>(position.z()->value()));
}

void TrainView::setDistanceToCoverFromModel__(const Train& model)
{
    // In millimeters, the unit in which initViewObjectModel hands the distance back to a model.
    setPar("distTPosToNextDelim", model.getDistanceToCoverBlock().get(physics::LENGTH_UNIT_MILLIMETER));
}

// The notification carries a plain list of numbers: the train's id, then the PWM values at 1 km/h
// and at top speed. The receiver can tell them apart by position alone, so keep the order.
void TrainView::notifiyWebCheckTrainCalibrated__()
{
    InternalNotification action(INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET);
    action.addId(getID());
    action.addId(intValue_("pwmAt1kmh"));
    action.addId(intValue_("pwmAtSpeedMax"));
    putNextAction(action);
}

// Starts a new interval and drops the forced transfer. Call it after a position was sent; without
// it timeToSendPosition would go on answering true.
void TrainView::resetSendPositionTimer()
{
    sendTrainPositionTimer__.step(true);
    updateTrainPosDistToCoverInAnyCase__ = false;
}

// True once more than the set interval has passed, 1 second by default, or at once when the model
// demanded a transfer in any case. Asking does not restart the interval.
bool TrainView::timeToSendPosition()
{
    physics::Time passed = sendTrainPositionTimer__.step(false);
    return passed.get(physics::TIME_UNIT_SECONDS) > sendTrainPositionTime__.get(physics::TIME_UNIT_SECONDS) ||
           updateTrainPosDistToCoverInAnyCase__;
}

// ---- web form ----

int TrainView::view(Json::Value& root, view_type_t viewType, IWebObject*)
{
    // A full view writes everything, an update view just undeployed values. A reply additionally
    // leaves out the type and the active flag.
    bool full = viewType == VIEW_TYPE_FULL;
    root["id"] = getID();
    root["target"] = lookupOrEmpty(target_type_view_strings, lookupOrEmpty(object_target_map, OBJECT_TYPE_TRAIN));
    if (viewType != VIEW_TYPE_REPLY) {
        if (full || getValueP("type")->undeployed()) {
            root["type"] = lookupOrEmpty(object_type_view_strings, OBJECT_TYPE_TRAIN);
        }
        IProp* active = getValueP("active");
        if (active != nullptr && (full || active->undeployed())) {
            root["active"] = active->asInt();
        }
    }
    viewValue("speed", "speed", viewType, root);
    // The target is nested as "target" in the "speed" entry, which is where unviewSpeed__ looks
    // for it.
    viewSub("speedTarget", "speed", "target", viewType, root, nullptr, 1);
    viewNext("nextSignal", "signals", viewType, root);
    viewNext("nextTurnout", "turnouts", viewType, root);
    viewValue("speedMax", "speedMax", viewType, root);
    viewSub("speedMax", "speed", "max", viewType, root, nullptr, 1);
    viewSub("speedLimit", "speed", "limit", viewType, root, nullptr, 1);
    // Has to run before the two states below: in a full view it puts a preliminary 0 into the
    // displace entry, which is then replaced by the held value.
    viewFunctionKeys__(root, viewType);
    // Access through operator[] creates the member as null if it is not there yet. The check
    // further down removes it again when neither a function key nor one of the two states has
    // filled it.
    Json::Value& states = root["parameter"]["states"];
    if (full || getValueP("shunt")->undeployed()) {
        states[FNC_SHUNT_IDENT__]["value"] = getValueP("shunt")->asBool();
    }
    if (full || getValueP("displace")->undeployed()) {
        states[FNC_DISPLACE_IDENT__]["value"] = getValueP("displace")->asBool();
    }
    if (states.isNull()) {
        root["parameter"].removeMember("states");
    }
    viewValue("subtype", "type", viewType, root);
    viewDirect("direction", "direction", viewType, root);
    viewValue("name", "name", viewType, root, nullptr, 0, "text");
    viewSetupType(root, "name", "text", 0, 0, 5, -1);
    viewValue("maxAcceleration", "maxAcceleration", viewType, root);
    viewValue("maxDeceleration", "maxDeceleration", viewType, root);
    // Rows, choices and bounds describe the form itself and do not change with the values, so an
    // update view omits them.
    if (full) {
        viewSetupType(root, "statusTrainCali", "select", 1, 1, 1, -1);
        setValueStatusTrainCalibrated(root);
        viewSetupType(root, "getAddress", "select", 1, 1, 10, -1);
        Json::Value& getAddress = root["parameter"]["getAddress"];
        getAddress["values"]["1"] = "Ja";
        getAddress["values"]["0"] = "Nein";
        // Starts at "Nein" each time instead of showing a stored value, because this entry is a
        // question to the user and no parameter of the train.
        getAddress["value"] = "0";
        const std::pair<const char*, int> sliders[] = {{"maxAcceleration", 15}, {"maxDeceleration", 20}};
        for (const auto& slider : sliders) {
            FormRows::bounds(root, slider.first, 0, 100, 0.1);
            viewSetupType(root, slider.first, "slider", 1, 0, slider.second, -1);
        }
        viewSetupType(root, "type", "select", 1, 1, 25, -1);
        for (const auto& preset : TRAIN_TYPE_PRESETS) {
            root["parameter"]["type"]["values"][preset[0]] = preset[1];
        }
    }
    if (full || getValueP("trainMembers")->undeployed()) {
        Json::Value& items = root["parameter"]["items"];
        // A fresh array is assigned before the members are added. A train without members is
        // therefore shown as an empty list, and entries from an earlier step do not remain.
        items = Json::Value(Json::arrayValue);
        for (int member : getTrainMembers()) {
            items.append(member);
        }
    }
    for (const char* name : {"x1", "y1", "x2", "y2", "layer"}) {
        viewDirect(name, name, viewType, root);
    }
    return 0;
}

// Writes one state per function key that is enabled and has an icon. An update view writes the on
// or off value alone, and just when the "functions" mask is undeployed; labels, icons and choices
// belong to the full view.
void TrainView::viewFunctionKeys__(Json::Value& root, view_type_t viewType)
{
    bool full = viewType == VIEW_TYPE_FULL;
    if (!full && !getValueP("functions")->undeployed()) {
        return;
    }
    Json::Value& parameters = root["parameter"];
    if (full) {
        parameters["items"] = Json::Value(Json::arrayValue);
        parameters["speed"]["unit"] = "km/h";
    }
    // Unsigned, so that shifting the mask with its top bit set does not depend on the sign.
    uint32_t functions = static_cast<uint32_t>(intValue_("functions"));
    // Ends after the highest enabled key: with enabled keys 0 and 3 the loop runs for n = 0 to 3.
    // The bound is tested first, so the shift never reaches 32.
    for (int n = 0; n < FUNCTION_KEYS && (functionsEnabled__ >> n) != 0; ++n) {
        // The map counts keys from 1, the bits and names from 0: bit 3 has the name "F03" and its
        // entry under 4.
        auto entry = functionNameIconMap__.find(n + 1);
        int icon = entry == functionNameIconMap__.end() ? 0 : entry->second.second;
        // An enabled key without an icon, or without an entry in the map, is not shown.
        if (((functionsEnabled__ >> n) & 1u) == 0 || icon == 0) {
            continue;
        }
        char key[8];
        std::snprintf(key, sizeof(key), "%s%02d", DIGI_FNC_IDENT__, n);
        Json::Value& state = parameters["states"][key];
        state["value"] = static_cast<int>((functions >> n) & 1u);
        if (full) {
            Json::Value values(Json::arrayValue);
            // A bit set in this mask leaves 1 as the single choice; otherwise the key offers 0 and
            // 1.
            if (((functionsSwitch__ >> n) & 1u) == 0) {
                values.append(0);
            }
            values.append(1);
            state["values"] = values;
            state["label"] = entry->second.first;
            state["icon"] = icon;
        }
    }
    // The shunt entry gets no value here, as view adds it. Displace offers 1 alone, so the form
    // can trigger it but not switch it off.
    if (full) {
        Json::Value& shunt = parameters["states"][FNC_SHUNT_IDENT__];
        shunt["icon"] = "shunt";
        shunt["values"] = Json::Value(Json::arrayValue);
        shunt["values"].append(0);
        shunt["values"].append(1);
        Json::Value& displace = parameters["states"][FNC_DISPLACE_IDENT__];
        displace["icon"] = "displace";
        displace["value"] = 0;
        displace["values"] = Json::Value(Json::arrayValue);
        displace["values"].append(1);
    }
}

// Compares the stored calibration with what the present range would give. With 70, 800 and a top
// speed of 120 the expected value at 1 km/h is 70 + 6 = 76, and at top speed it is 800. The label
// tells which of the two agree, and the value is "1" only if both do. A change of the range can
// therefore undo the status.
void TrainView::setValueStatusTrainCalibrated(Json::Value& root)
{
    int speedIntMax = intValue_("speedIntMax");
    int pwm1 = calculatePWM(intValue_("speedIntMin"), speedIntMax, 1.0, getValueP("speedMax")->asDouble());
    bool at1kmh = intValue_("pwmAt1kmh") == pwm1;
    bool atTop = intValue_("pwmAtSpeedMax") == speedIntMax;
    const char* label = at1kmh ? (atTop ? "sel_statTrainCal_A" : "sel_statTrainCal_D")
                               : (atTop ? "sel_statTrainCal_C" : "sel_statTrainCal_B");
    Json::Value& status = root["parameter"]["statusTrainCali"];
    status["values"]["1"] = label;
    status["value"] = at1kmh && atTop ? "1" : "0";
}

int TrainView::unview(Json::Value& root)
{
    const Json::Value* parameters = JsonConverter::member(root, "parameter");
    if (parameters == nullptr || !parameters->isObject()) {
        return 0;
    }
    // getMemberNames returns a copy of the names, so the handlers may access root while the loop
    // runs. "items" is passed over: the list is output for the form, and members are stored under
    // "trainMembers".
    for (const std::string& name : parameters->getMemberNames()) {
        const Json::Value& member = (*parameters)[name];
        if (name == "speed") {
            unviewSpeed__(member);
        } else if (name == "direction") {
            unviewDirection__(root);
        } else if (name == "gyro") {
            unviewDirect("gyro", nullptr, root);
        } else if (name == "type") {
            unviewValue("type", "type", root);
            LOGGER("unviewing type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(getValueP("subtype")->ReqAsInt(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else if (name == "states") {
            unviewFunctions(root);
        } else if (name != "items") {
            unviewOther__(name, root);
        }
    }
    return 0;
}

// Only the member "target" is read; the present speed cannot be set this way. With a top speed of
// 120 a target of 150 becomes a request for 120, while a negative one requests target 0, speed 0
// and the emergency stop together.
void TrainView::unviewSpeed__(const Json::Value& speed)
{
    const Json::Value* target = speed.isObject() ? JsonConverter::member(speed, "target") : nullptr;
    if (target == nullptr) {
        return;
    }
    double value = 0.0;
    // A boolean is refused explicitly, so that true is not taken for a speed.
    if (!JsonConverter::toDouble(*target, value) || target->isBool()) {
        BrowserInput::skipped("speed target of a type that is no number:", JsonConverter::typeName(*target));
        return;
    }
    if (value < 0.0) {
        // A negative target is the emergency stop.
        getValueP("speedTarget")->request(0.0);
        getValueP("speed")->request(0.0);
        getValueP("emergencyStop")->request(1);
        return;
    }
    // Above the top speed the train runs at its top speed.
    getValueP("speedTarget")->request(std::min(value, getValueP("speedMax")->asDouble()));
}

// Checks a number from the browser against the table of ranges above.
bool TrainView::admitsBrowserNumber_(const std::string& name, double number)
{
    return BrowserRanges::admits(RANGES, name, number);
}

void TrainView::unviewDirection__(Json::Value& root)
{
    int direction = 0;
    // The direction is a bare number and not an object with a "value". unview calls this just when
    // the member exists, so operator[] does not insert one.
    const Json::Value& member = root["parameter"]["direction"];
    if (member.isBool() || !JsonConverter::toInt(member, direction) || member.isNull() ||
        !isValidDirection(direction)) {
        BrowserInput::skipped("direction skipped, neither -1, 0 nor 1:", Json::FastWriter().write(member));
        return;
    }
    IProp* value = getValueP("direction");
    // The request has to come before the test below: requesting the direction already held leaves
    // nothing pending, and this is how a repeated direction is recognized.
    value->request(direction);
    int decoder = intValue_("decoderType");
    // Asked for the direction it has: such a train reverses on the brick alone.
    if ((decoder == DECODER_TYPE_MM1_TRAIN || decoder == DECODER_TYPE_ANALOG_AC) && !value->requested()) {
        changeDirOnBrickOnly__ = true;
    }
}

// Filters in turn: names that are barred, names without a parameter, entries without a "value",
// and values of the wrong type. What passes becomes a request through unviewValue.
void TrainView::unviewOther__(const std::string& name, Json::Value& root)
{
    if (NOT_FROM_BROWSER.count(name) != 0) {
        BrowserInput::skipped("not to be set from the browser:", name);
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unviewing %s:",
           tools::TextTools::escaped(name).c_str());
    IProp* value = getValueP(name.c_str());
    const Json::Value& member = root["parameter"][name];
    // The entry has to be an object such as {"value": 5}; a bare 5 is ignored without a message.
    const Json::Value* requested = member.isObject() ? JsonConverter::member(member, "value") : nullptr;
    if (value == nullptr || requested == nullptr) {
        return;
    }
    // Receives the converted value, but just the verdict of the check is used; unviewValue reads
    // the entry from root itself.
    Json::Value read;
    if (!BrowserValues::inTypeOf(value, *requested, read)) {
        BrowserInput::skipped("value of a wrong type skipped for", name);
        return;
    }
    unviewValue(name.c_str(), nullptr, root);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s",
           tools::TextTools::escaped(value->ReqAsChar()).c_str());
}

void TrainView::unviewFunctions(Json::Value& root)
{
    IProp* functions = getValueP("functions");
    if (functions == nullptr) {
        return;
    }
    const Json::Value* parameters = JsonConverter::member(root, "parameter");
    const Json::Value* states = parameters == nullptr ? nullptr : JsonConverter::member(*parameters, "states");
    if (states == nullptr || !states->isObject()) {
        return;
    }
    // Starts from the held mask, so keys that the browser does not mention keep their state. From
    // mask 5, which is keys 0 and 2, "F01" on and "F02" off lead to 3.
    uint32_t mask = static_cast<uint32_t>(functions->asInt());
    for (const std::string& name : states->getMemberNames()) {
        const Json::Value& state = (*states)[name];
        const Json::Value* value = state.isObject() ? JsonConverter::member(state, "value") : nullptr;
        int on = 0;
        if (value == nullptr) {
            continue;
        }
        // One unreadable entry is logged and skipped; the other keys in the same message still
        // take effect.
        if (!keyValue(*value, on)) {
            BrowserInput::skipped("function key value that is no number skipped:", name);
            continue;
        }
        if (name.compare(0, DIGI_FNC_IDENT_SIZE__, DIGI_FNC_IDENT__) == 0) {
            const char* digits = name.c_str() + DIGI_FNC_IDENT_SIZE__;
            char* end = nullptr;
            // strtol reports an overflow through errno but does not clear it on success, so an
            // earlier error would otherwise be mistaken for one of this call.
            errno = 0;
            // Base 10 is given explicitly, because the names have leading zeros and "08" must not
            // be read as octal.
            long n = std::strtol(digits, &end, 10);
            if (end == digits || errno == ERANGE || n < INT_MIN || n > INT_MAX) {
                tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                       "Digitalfunktionsname %s nicht in int wandelbar",
                                                       tools::TextTools::escaped(name).c_str());
                continue;
            }
            // Numbers outside 0 to 31 have no bit in the mask and are ignored; shifting by them
            // would be undefined.
            if (n >= 0 && n < FUNCTION_KEYS) {
                uint32_t bit = 1u << n;
                mask = on != 0 ? (mask | bit) : (mask & ~bit);
            }
        } else if (name == FNC_SHUNT_IDENT__) {
            // Shunt and displace are parameters of their own and do not touch the mask.
            getValueP("shunt")->request(on != 0 ? 1 : 0);
        } else if (name == FNC_DISPLACE_IDENT__) {
            getValueP("displace")->request(on != 0 ? 1 : 0);
        }
    }
    // The keys are collected into one request at the end. With bit 31 set the int is negative, but
    // viewFunctionKeys__ converts it back to unsigned, so no key is lost.
    functions->request(static_cast<int>(mask));
}

// Returns 1 if the held mask changed and 0 if not, so the caller can tell whether the form is out
// of date; nothing is sent from here. The same holds for setSwitchFunctions below.
int TrainView::setEnabledFunctions(long long mask)
{
    return storeMask(functionsEnabled__, mask);
}

int TrainView::setSwitchFunctions(long long mask)
{
    return storeMask(functionsSwitch__, mask);
}

int TrainView::setTrainFunctionNameAndIcon(int function, const std::string& name, int icon)
{
    // Functions are counted from 1 here, so function 1 is the key "F00". operator[] creates a
    // missing entry with an empty name and icon 0; storing just these values returns 0 although
    // the entry is new, and such a key stays hidden.
    std::pair<std::string, int>& entry = functionNameIconMap__[function];
    int stored = 0;
    if (entry.second != icon) {
        entry.second = icon;
        stored = 1;
    }
    if (entry.first != name) {
        entry.first = name;
        stored = 1;
    }
    return stored;
}

} // namespace railroadcontrol
} // namespace norvane
