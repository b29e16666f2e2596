// The outputs of turnout states and the command lines of a turnout plug.
#include <vector>

#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using tools::LOG_LEVEL_BASIC;

namespace {

// States as the functions below compare them. A state that fits no branch or table row, such as 0,
// leads to an empty channel list and not to a default position.
const int LEFT = 1;
const int RIGHT = 2;
const int STRAIGHT = 3;
const int CURVED = 4;

// Turnouts with two positions: output A switches to stateA, output B to stateB.
struct two_way_group_t {
    // A type should stand in one group only, because the search in produceTurnoutParametersSet()
    // ends at the first group that lists it.
    std::vector<int> types;
    int stateA;
    int stateB;
};

// A Y turnout has no straight position, so its output B stands for RIGHT. A state outside a
// group's pair, such as CURVED for a left turnout, switches nothing.
const std::vector<two_way_group_t> TWO_WAY_GROUPS = {
    {{TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, TRACKPLAN_ELEMENT_TYPE_CURVED_TURNOUT_LEFT,
      TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT},
     LEFT, STRAIGHT},
    {{TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, TRACKPLAN_ELEMENT_TYPE_CURVED_TURNOUT_RIGHT,
      TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT},
     RIGHT, STRAIGHT},
    {{TRACKPLAN_ELEMENT_TYPE_CROSSING, TRACKPLAN_ELEMENT_TYPE_SCISSOR}, CURVED, STRAIGHT},
    {{TRACKPLAN_ELEMENT_TYPE_Y}, LEFT, RIGHT},
};

typedef PlugView::acc_sig_to_params_set_chan_result_t entry_t;

// Decoder instructions of a three-way turnout by state, plain and inverted.
struct three_way_decoder_t {
    int state;
    std::vector<entry_t> plain;
    std::vector<entry_t> inverted;
};

// Inverting swaps the two sides: LEFT inverted equals RIGHT plain and the other way round.
// STRAIGHT sets both channels to true, so its two lists are the same.
const std::vector<three_way_decoder_t> THREE_WAY_DECODER = {
    {LEFT,
     {{true, PlugView::DIGI_CHAN_1}, {false, PlugView::DIGI_CHAN_0}},
     {{true, PlugView::DIGI_CHAN_0}, {false, PlugView::DIGI_CHAN_1}}},
    {RIGHT,
     {{true, PlugView::DIGI_CHAN_0}, {false, PlugView::DIGI_CHAN_1}},
     {{true, PlugView::DIGI_CHAN_1}, {false, PlugView::DIGI_CHAN_0}}},
    {STRAIGHT,
     {{true, PlugView::DIGI_CHAN_0}, {true, PlugView::DIGI_CHAN_1}},
     {{true, PlugView::DIGI_CHAN_0}, {true, PlugView::DIGI_CHAN_1}}},
};

// Leaves entries untouched when the state is none of LEFT, RIGHT and STRAIGHT. Only the
// non-digital branch looks at oldstate.
void threeWay(int state, int oldstate, bool invert, bool digital, std::vector<entry_t>& entries)
{
    if (digital) {
        for (const three_way_decoder_t& row : THREE_WAY_DECODER) {
            if (row.state == state) {
                // This assignment replaces what entries held, while the non-digital branch
                // appends. The caller passes an empty list, so both give the same kind of result.
                entries = invert ? row.inverted : row.plain;
            }
        }
        return;
    }
    // Outputs 1 and 3 are the two sides and 2 is straight, so inverting only exchanges 1 and 3.
    // The value 0 means that no output was found.
    int output = 0;
    if (state == LEFT) {
        output = invert ? 3 : 1;
    } else if (state == RIGHT) {
        output = invert ? 1 : 3;
    } else if (state == STRAIGHT) {
        output = 2;
    }
    if (output == 0) {
        return;
    }
    // Between the two sides the blades pass through straight first.
    if ((state == LEFT && oldstate == RIGHT) || (state == RIGHT && oldstate == LEFT)) {
        // The order of the entries is the order of the later command lines. LEFT after RIGHT gives
        // 2, then 1, or 2, then 3 when inverted. LEFT after STRAIGHT gives a single entry.
        entries.push_back({true, 2});
    }
    entries.push_back({true, output});
}

void twoWay(const two_way_group_t& group, int state, bool invert, bool digital, std::vector<entry_t>& entries)
{
    // A state that is neither stateA nor stateB must not count as B, hence the second test before
    // anything is added.
    bool toA = state == group.stateA;
    if (!toA && state != group.stateB) {
        return;
    }
    if (digital) {
        // One channel serves both positions and the flag tells them apart: A gives false and B
        // gives true, and inverting flips both.
        entries.push_back({toA == invert, PlugView::DIGI_CHAN_0});
    } else {
        // Comparing with != acts as an exclusive or: A gives 1 and B gives 2 when plain, A gives 2
        // and B gives 1 when inverted.
        entries.push_back({true, toA != invert ? 1 : 2});
    }
}

} // namespace

// Any invert value other than 0 counts as inverted, and oldstate matters only for a three-way
// turnout. The old state is passed in, so the caller has to fetch it before accepting the new one.
PlugView::acc_sig_to_params_set_result_t PlugView::produceTurnoutParametersSet(trackplan_element_type_t turnoutType,
                                                                               int state, int oldstate, int invert,
                                                                               bool digital)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Typ: %d, oState: %d, nState: %d, inv: %s, digi: %s",
           static_cast<int>(turnoutType), oldstate, state, invert != 0 ? "true" : "false",
           digital ? "true" : "false");
    acc_sig_to_params_set_result_t result;
    result.usePulseDuration = true;
    if (turnoutType == TRACKPLAN_ELEMENT_TYPE_3WAY) {
        threeWay(state, oldstate, invert != 0, digital, result.channelParameters);
        return result;
    }
    for (const two_way_group_t& group : TWO_WAY_GROUPS) {
        for (int type : group.types) {
            if (type == turnoutType) {
                twoWay(group, state, invert != 0, digital, result.channelParameters);
                return result;
            }
        }
    }
    // Reached when no group lists the type: the channel list is empty, though usePulseDuration is
    // set.
    return result;
}

// Turns the requested state into command lines, one per switched output in switching order. An
// empty list means that a precondition failed or that type and state switch nothing.
std::list<std::string> PlugView::produceTurnoutOrders(int startChannel)
{
    hardware::Serial serial = serialNumber();
    std::list<std::string> lines;
    // The state and invert properties are used below without a null test, so they depend on this
    // check. Leaving here, or at the serial number test, keeps the state request unaccepted.
    if (!hasRequired__({"state", "pulseDuration", "invert"})) {
        return lines;
    }
    if (serial == SERIAL_NULL) {
        LOGGER("Serialnumber is 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return lines;
    }
    parameter::IProp* stateValue = getValueP("state");
    // The requested value is the target and the current value is the position the turnout comes
    // from. Both must be read before acceptChange(), or the step through straight could no longer
    // be worked out.
    int state = stateValue->ReqAsInt();
    int oldstate = stateValue->asInt();
    acceptChange();
    bool invert = getValueP("invert")->asBool();
    int type = subSubtype__();
    int pulseDuration = intValue_("pulseDuration");
    int ac = intValue_("ac");
    int frequency = intValue_("pulseFrequency");
    int percentage = intValue_("pulsePercentage");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "ID %d: start %d, pulse: %d, ac: %d, frequency: %d, percentage: %d", getID(), startChannel, pulseDuration,
           ac, frequency, percentage);
    acc_sig_to_params_set_result_t result = produceTurnoutParametersSet(static_cast<trackplan_element_type_t>(type),
                                                                        state, oldstate, invert ? 1 : 0, false);
    // An AC drive takes its pulse as a train of periods of this many ms.
    int period = frequency > 0 ? 1000 / frequency : 10;
    // Integer division makes 50 into 20 ms, but anything above 500 into 1 or 0, which this raises
    // to 2. A frequency of 0 or less has already become 10 ms.
    if (period < 2) {
        period = 2;
    }
    for (const acc_sig_to_params_set_chan_result_t& entry : result.channelParameters) {
        // Channels count from 1 here. With startChannel 4, a plain three-way turnout going from
        // RIGHT to LEFT addresses 6, then 5.
        int output = entry.channel + startChannel;
        if (ac == 0) {
            lines.push_back(commandText__("charliePulse set %d 0xFFFF %d", output, pulseDuration));
        } else {
            lines.push_back(
                commandText__("charliePulse set %d 0xFFFE %d %d %d", output, pulseDuration, period, percentage));
        }
    }
    return lines;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
