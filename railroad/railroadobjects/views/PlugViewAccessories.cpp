// The outputs of accessory states and the command lines of an accessory plug.
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"
#include "trackplan/actions/Accessory.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::Parameterisable;
using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_OFF;

namespace {

// The only accessory state that switches on.
const int STATE_ON = 5;

// Scales seconds to milliseconds as a double before the conversion, so fractions survive: a
// fadeUpOnce of 0.5 becomes 500.
int milliseconds(double seconds)
{
    return parameter::ValueConversion::toInt(seconds * 1000.0);
}

} // namespace

// Translates an accessory's type and state into channel instructions, without reading the plug
// itself. The plug's own commands, the commands of its items and the decoder commands of
// produceDigitalBusOrders all start from this result. A type outside the range from
// ACCESSORY_TYPE_LED to ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS gives an empty channel list, which
// callers must expect before they take the first entry.
PlugView::acc_sig_to_params_set_result_t PlugView::produceAccessoryParametersSet(accessory_type_t type, int state)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Typ: %d, State: %d", static_cast<int>(type), state);
    acc_sig_to_params_set_result_t result;
    // The test relies on the order of the enumerators: a new accessory type placed between these
    // two is accepted here without further change, one placed outside them yields no instruction.
    if (type >= ACCESSORY_TYPE_LED && type <= ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS) {
        // The flag makes produceDigitalBusOrders use the item's own pulse duration instead of the
        // default time.
        result.usePulseDuration = type == ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS;
        // Channel 0 is an offset, not an output number: the decoder path adds it to the item's
        // slot. States other than STATE_ON, unknown ones included, switch off.
        result.channelParameters.push_back({state == STATE_ON, 0});
    }
    return result;
}

// Builds the command lines for the plug, either one set per accessory item or one set for the
// plug's own accessory. An empty list means that there is nothing to send, be it for a null serial
// number, a missing parameter or a type without instructions.
std::list<std::string> PlugView::produceAccessoryOrders(int startChannel)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ID %d: start %d", getID(), startChannel);
    hardware::Serial serial = serialNumber();
    std::list<std::string> lines;
    // Leaving before acceptChange keeps pending requests pending while the plug has no serial
    // number.
    if (serial == SERIAL_NULL) {
        LOGGER("Serialnumber is 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return lines;
    }
    // Requests have to be accepted before the helpers below read the parameters, so that the
    // commands are made from the newly requested values.
    acceptChange();
    if (multiItem()) {
        addAccessoryItemOrders__(startChannel, lines);
        return lines;
    }
    addAccessoryOrders__(startChannel, lines);
    for (const std::string& line : lines) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", line.c_str());
    }
    return lines;
}

// Appends a pwm line for each accessory item that has an instruction. Null entries and items of
// other object types are passed over, but an accessory item lacking one of the listed parameters
// ends the whole run; lines already made for earlier items stay in the list.
void PlugView::addAccessoryItemOrders__(int startChannel, std::list<std::string>& lines)
{
    for (auto& entry : moreItems__) {
        Parameterisable* item = entry.second;
        if (item == nullptr) {
            continue;
        }
        if (itemInt__(item, "type") != OBJECT_TYPE_ACCESSORY) {
            LOGGER("object is not accessory -> skipped", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        for (const char* name : {"state", "current", "invert", "subtype", "pulseDuration", "brightness", "channel"}) {
            if (item->getPar(name) == nullptr) {
                tools::CLogger::getInstance()->error("assertion would fail here", LOG_LEVEL_OFF, __FILE__, __LINE__,
                                                     __FUNCTION__);
                return;
            }
        }
        // The item brings its own channel number, added to the start: channel 3 with a start of 8
        // addresses output 11. A plug with a single accessory uses startChannel + 1 instead.
        int output = itemInt__(item, "channel") + startChannel;
        // Brightness is scaled by ten, so 50 is sent as 500. The LL constant makes the product 64
        // bits wide, so it cannot overflow before saturated__ turns it into an int.
        int brightness = saturated__(10LL * itemInt__(item, "brightness"));
        int current = itemInt__(item, "current");
        acc_sig_to_params_set_result_t result = produceAccessoryParametersSet(
            static_cast<accessory_type_t>(itemInt__(item, "subtype")), itemInt__(item, "state"));
        for (const acc_sig_to_params_set_chan_result_t& instruction : result.channelParameters) {
            // Switching off is sent as brightness 0 with the current unchanged, so an item gets a
            // line in both states.
            lines.push_back(commandText__("charlie pwm %d %d %d", output, instruction.onOff ? brightness : 0, current));
        }
    }
}

// Makes the lines for the plug's single accessory. Required parameters are checked in two stages,
// the common ones here and the type's own in its branch, so a missing one ends the method before
// the branch has added any line.
void PlugView::addAccessoryOrders__(int startChannel, std::list<std::string>& lines)
{
    if (!hasRequired__({"state", "subSubtype"})) {
        return;
    }
    int type = subSubtype__();
    int state = intValue_("state");
    acc_sig_to_params_set_result_t result = produceAccessoryParametersSet(static_cast<accessory_type_t>(type), state);
    // Besides reporting an unknown type, this guards the front() call below, which is undefined on
    // an empty list.
    if (result.channelParameters.empty()) {
        tools::CLogger::getInstance()->warning("Keine Channel Parameter vorhanden!", LOG_LEVEL_BASIC, __FILE__,
                                               __LINE__, __FUNCTION__);
        return;
    }
    bool on = result.channelParameters.front().onOff;
    // Outputs are numbered from 1 here: a start of 0 addresses output 1.
    int output = startChannel + 1;
    int current = intValue_("current");
    switch (type) {
    case ACCESSORY_TYPE_LED:
    case ACCESSORY_TYPE_LAMP: {
        if (!hasRequired__({"current", "invert", "subtype", "pulseDuration", "brightness"})) {
            return;
        }
        // Mode 0 fades once to the new brightness; other modes blink for as long as the accessory
        // is on.
        if (intValue_("mode") == 0) {
            if (on) {
                // For output 1, brightness 80, fadeUpOnce 0.5 and current 10 the line reads
                // "charlie fade 0 1 800 500 false 0 0 0 0 10".
                lines.push_back(commandText__("charlie fade 0 %d %d %d false 0 0 0 0 %d", output,
                                              saturated__(10LL * intValue_("brightness")),
                                              milliseconds(doubleValue__("fadeUpOnce")), current));
            } else {
                lines.push_back(commandText__("charlie fade 0 %d 0 %d false 0 0 0 0 %d", output,
                                              milliseconds(doubleValue__("fadeDownOnce")), current));
            }
        } else if (on) {
            // Kept as long long so that period times a percentage is computed in 64 bits. With a
            // period of 2.0 seconds and a pulse of 25 percent, 2000 * 25 / 100 gives 500 ms; the
            // division drops fractions of a millisecond.
            long long period = milliseconds(doubleValue__("period"));
            lines.push_back(commandText__("charlie blink 0 %d %d %d %d %d %d %d %d", output,
                                          saturated__(10LL * intValue_("brightnessLower")),
                                          saturated__(period * intValue_("fadeDownPer") / 100),
                                          saturated__(10LL * intValue_("brightnessUpper")),
                                          saturated__(period * intValue_("fadeUpPer") / 100),
                                          saturated__(period * intValue_("pulse") / 100), static_cast<int>(period),
                                          current));
        } else {
            // Ends the blinking with a fade to brightness 0 in 0 ms, so fadeDownOnce plays no part
            // in this mode.
            lines.push_back(commandText__("charlie fade 0 %d 0 0 false 0 0 0 0 %d", output, current));
        }
        break;
    }
    // The motor commands address "all" and take no output number, so startChannel has no influence
    // here.
    case ACCESSORY_TYPE_MOTOR: {
        if (!hasRequired__({"voltage", "pwm", "invert"})) {
            return;
        }
        // Volts become millivolts, 12 giving 12000, again multiplied in 64 bits.
        int millivolts = saturated__(1000LL * intValue_("voltage"));
        int pwm = intValue_("pwm");
        int direction = intValue_("invert") != 0 ? 1 : 0;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "type:%d , state:%d, vol:%d, pwm:%d, inv:%d", type,
               state, millivolts, pwm, direction);
        lines.push_back(commandText__("reg mv %d", millivolts));
        lines.push_back(commandText__("ruvo reg mv %d", millivolts));
        // Off is a duty of 0; the voltage and direction lines are sent in either state.
        lines.push_back(commandText__("pwm duty all %d", on ? pwm : 0));
        lines.push_back(commandText__("pwm dir all %d", direction));
        break;
    }
    default:
        // The uncoupling track: one pulse, and only to switch on.
        if (!hasRequired__({"pulseDuration"})) {
            return;
        }
        if (on) {
            lines.push_back(commandText__("charliePulse set %d 0xFFFF %d", output, intValue_("pulseDuration")));
        }
        break;
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
