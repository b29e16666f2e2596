// The outputs of signal aspects and the command lines of a signal plug.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using tools::LOG_LEVEL_BASIC;

namespace {

const bool ON = true;
const bool OFF = false;

// A set of lamps or outputs of one plug: bit n stands for number n.
typedef uint32_t lamps_t;

lamps_t lamps(std::initializer_list<int> numbers)
{
    lamps_t set = 0;
    for (int number : numbers) {
        set |= lamps_t(1) << number;
    }
    return set;
}

// What the analogue outputs show for some aspects on some signal types; no
// types: every type that has no row of its own for the aspect. An inverted
// plug exchanges lamps swapA and swapB (0: no exchange).
struct lamp_row_t {
    std::vector<int> aspects;
    std::vector<int> types;
    lamps_t on;
    lamps_t off;
    int swapA;
    int swapB;
};

// The one decoder instruction of some aspects on some types; no types: all.
struct decoder_row_t {
    std::vector<int> aspects;
    std::vector<int> types;
    int channel;
    bool output;
};

const std::vector<int> ALL = {};

// Semaphore signals: one drive coil pulsed per aspect.
const std::vector<lamp_row_t> SEMAPHORE_OUTPUTS = {
    {{1, 4, 14}, ALL, lamps({1}), 0, 1, 2},
    {{2, 5, 13}, ALL, lamps({2}), 0, 1, 2},
    {{3, 6}, ALL, lamps({3}), 0, 0, 0},
};

const std::vector<decoder_row_t> SEMAPHORE_DECODER = {
    {{1, 4, 14}, ALL, PlugView::DIGI_CHAN_0, OFF},
    {{2, 5, 13}, ALL, PlugView::DIGI_CHAN_0, ON},
    {{3, 6}, ALL, PlugView::DIGI_CHAN_1, ON},
};

const std::vector<lamp_row_t> LIGHT_OUTPUTS = {
    {{1}, ALL, lamps({2}), lamps({1}), 1, 2},
    {{1}, {6}, lamps({2, 4}), lamps({1, 3, 5}), 1, 2},
    {{1}, {7, 10, 52}, lamps({2}), lamps({1, 3}), 1, 2},
    {{1}, {12, 53}, lamps({2}), lamps({1, 3, 4}), 1, 2},
    {{1}, {50}, lamps({2, 3}), lamps({1}), 1, 2},
    {{1}, {54}, lamps({2}), lamps({1, 3, 4, 5}), 1, 2},
    {{2}, ALL, lamps({1}), lamps({2}), 1, 2},
    {{2}, {6, 54}, lamps({1}), lamps({2, 3, 4, 5}), 1, 2},
    {{2}, {7, 10, 52}, lamps({1}), lamps({2, 3}), 1, 2},
    {{2}, {12, 53}, lamps({1}), lamps({2, 3, 4}), 1, 2},
    {{2}, {50}, lamps({1, 3}), lamps({2}), 1, 2},
    {{3}, ALL, lamps({3}), lamps({1, 2}), 0, 0},
    {{3}, {6}, lamps({1, 3}), lamps({2, 4, 5}), 0, 0},
    {{3}, {10}, lamps({1, 3}), lamps({2}), 0, 0},
    {{3}, {12}, lamps({1, 3}), lamps({2, 4}), 0, 0},
    {{3}, {50}, lamps({1, 2}), lamps({3}), 0, 0},
    {{4}, ALL, lamps({2, 5}), lamps({1, 3}), 0, 0},
    {{4}, {14}, lamps({3, 4}), lamps({1, 2}), 0, 0},
    {{5}, {14}, lamps({1, 2}), lamps({3, 4}), 0, 0},
    {{6}, {14}, lamps({1, 4}), lamps({2, 3}), 0, 0},
    {{7}, ALL, 0, lamps({1, 2}), 0, 0},
    {{7}, {15, 16}, 0, lamps({1}), 0, 0},
    {{8}, {52}, lamps({1, 3}), lamps({2}), 0, 0},
    {{8}, {53}, lamps({1, 3}), lamps({2, 4}), 0, 0},
    {{8}, {54}, lamps({1, 5}), lamps({2, 3, 4}), 0, 0},
    {{9}, {53}, lamps({1, 4}), lamps({2, 3}), 0, 0},
    {{9}, {54}, lamps({1, 4}), lamps({2, 3, 5}), 0, 0},
    {{10, 11}, {54}, lamps({1, 4, 5}), lamps({2, 3}), 0, 0},
    {{12}, {54}, lamps({3, 5}), lamps({1, 2, 4}), 0, 0},
    {{13}, ALL, lamps({1}), lamps({2}), 1, 2},
    {{14}, ALL, lamps({2}), lamps({1}), 1, 2},
    {{15}, ALL, lamps({2, 5}), lamps({1, 3, 4}), 0, 0},
    {{16}, ALL, lamps({4}), lamps({1, 2, 3}), 0, 0},
    {{17}, ALL, lamps({1}), 0, 0, 0},
    {{31}, {80, 88}, lamps({1}), lamps({2}), 1, 2},
    {{31}, {81}, lamps({1}), lamps({2, 3}), 1, 2},
    {{31}, {82}, lamps({1}), lamps({2, 3, 4}), 0, 0},
    {{31}, {85, 86}, lamps({1}), lamps({2, 3, 4, 5}), 0, 0},
    {{31}, {89}, lamps({1}), lamps({3}), 1, 3},
    {{32}, {86}, lamps({1, 3, 5}), lamps({2, 4}), 0, 0},
    {{33}, {81}, lamps({1, 3}), lamps({2}), 0, 0},
    {{33}, {82}, lamps({1, 3}), lamps({2, 4}), 0, 0},
    {{33}, {85, 86}, lamps({1, 3}), lamps({2, 4, 5}), 0, 0},
    {{34}, {85}, lamps({1, 3, 5}), lamps({2, 4}), 0, 0},
    {{43}, {82}, lamps({4}), lamps({1, 2, 3}), 0, 0},
    {{43}, {85, 86}, lamps({4}), lamps({1, 2, 3, 5}), 0, 0},
    {{43}, {89}, lamps({3}), lamps({1}), 1, 3},
    {{47}, {80, 88}, lamps({2}), lamps({1}), 1, 2},
    {{47}, {81}, lamps({2}), lamps({1, 3}), 1, 2},
    {{47}, {82}, lamps({2}), lamps({1, 3, 4}), 0, 0},
    {{47}, {85, 86}, lamps({2}), lamps({1, 3, 4, 5}), 0, 0},
    {{50}, {59}, lamps({3, 4}), lamps({1, 2}), 0, 0},
    {{51}, {59}, lamps({1, 4}), lamps({2, 3}), 0, 0},
    {{52}, {59}, lamps({1, 3, 4}), lamps({2}), 0, 0},
    {{54}, {59}, lamps({1, 2}), lamps({3, 4}), 0, 0},
};

const std::vector<decoder_row_t> LIGHT_DECODER = {
    {{1, 4, 14, 47, 54}, ALL, PlugView::DIGI_CHAN_0, OFF},
    {{2, 5, 13, 31, 50, 53}, ALL, PlugView::DIGI_CHAN_0, ON},
    {{3, 6, 9, 52}, ALL, PlugView::DIGI_CHAN_1, ON},
    {{8, 15, 16, 51}, ALL, PlugView::DIGI_CHAN_1, OFF},
    {{10, 11}, ALL, PlugView::DIGI_CHAN_2, OFF},
    {{12}, ALL, PlugView::DIGI_CHAN_2, ON},
    {{32}, {86, 87}, PlugView::DIGI_CHAN_1, OFF},
    {{33}, {81, 82, 83, 84}, PlugView::DIGI_CHAN_1, OFF},
    {{33}, {85, 86, 87}, PlugView::DIGI_CHAN_1, ON},
    {{34}, {85, 87}, PlugView::DIGI_CHAN_2, OFF},
    {{43}, {82, 83, 84}, PlugView::DIGI_CHAN_3, ON},
    {{43}, {85, 86, 87}, PlugView::DIGI_CHAN_6, ON},
    {{43}, {89}, PlugView::DIGI_CHAN_0, OFF},
};

bool among(int value, const std::vector<int>& values)
{
    for (int candidate : values) {
        if (candidate == value) {
            return true;
        }
    }
    return false;
}

// The row of a table for every signal type and aspect, made once, so that a
// lookup reads one byte of one small table: the aspects of a type lie
// together, and the whole index stays within the nearest cache.
template <typename Row>
class AspectIndex {
public:
    explicit AspectIndex(const std::vector<Row>& table)
        : table__(table), forAll__(ASPECTS, NONE), types__(0), byType__()
    {
        std::vector<std::vector<uint8_t>> rows(ASPECTS);
        for (size_t place = 0; place < table.size(); ++place) {
            for (int aspect : table[place].aspects) {
                rows[static_cast<size_t>(aspect)].push_back(static_cast<uint8_t>(place));
            }
            for (int type : table[place].types) {
                types__ = std::max(types__, type + 1);
            }
        }
        byType__.assign(static_cast<size_t>(types__) * ASPECTS, NONE);
        for (size_t aspect = 0; aspect < ASPECTS; ++aspect) {
            // The last row for all types counts; a row naming the type wins,
            // the first of them.
            for (uint8_t place : rows[aspect]) {
                if (table[place].types.empty()) {
                    forAll__[aspect] = place;
                }
            }
            for (int type = 0; type < types__; ++type) {
                uint8_t chosen = forAll__[aspect];
                for (uint8_t place : rows[aspect]) {
                    if (among(type, table[place].types)) {
                        chosen = place;
                        break;
                    }
                }
                byType__[static_cast<size_t>(type) * ASPECTS + aspect] = chosen;
            }
        }
    }

    // The place in the table of the type's row for the aspect, else of the
    // aspect's row for all types; -1 when the aspect has neither.
    int placeFor(int aspect, int type) const
    {
        if (aspect < 0 || aspect >= static_cast<int>(ASPECTS)) {
            return -1;
        }
        uint8_t place = type < 0 || type >= types__
                            ? forAll__[static_cast<size_t>(aspect)]
                            : byType__[static_cast<size_t>(type) * ASPECTS + static_cast<size_t>(aspect)];
        return place == NONE ? -1 : place;
    }

    const Row* rowFor(int aspect, int type) const
    {
        int place = placeFor(aspect, type);
        return place < 0 ? nullptr : &table__[static_cast<size_t>(place)];
    }

private:
    static constexpr size_t ASPECTS = SIGNAL_STATE_BUMPER + 1;
    // No row; the tables have fewer rows.
    static constexpr uint8_t NONE = 255;

    const std::vector<Row>& table__;
    std::vector<uint8_t> forAll__;
    int types__;
    // The rows of type t at t * ASPECTS, by aspect.
    std::vector<uint8_t> byType__;
};

const AspectIndex<decoder_row_t> SEMAPHORE_DECODER_INDEX(SEMAPHORE_DECODER);
const AspectIndex<decoder_row_t> LIGHT_DECODER_INDEX(LIGHT_DECODER);

lamps_t exchanged(lamps_t set, int a, int b)
{
    lamps_t bitA = lamps_t(1) << a;
    lamps_t bitB = lamps_t(1) << b;
    lamps_t kept = set & ~(bitA | bitB);
    return kept | ((set & bitA) != 0 ? bitB : 0) | ((set & bitB) != 0 ? bitA : 0);
}

// The lamps 1 to 31 of the set, in rising order.
const lamps_t LAMPS = ~lamps_t(1);

// Writes the set's lamps from `entry` on and gives the place after them.
PlugView::acc_sig_to_params_set_chan_result_t* writeLamps(lamps_t set, bool onOff,
                                                          PlugView::acc_sig_to_params_set_chan_result_t* entry)
{
    for (lamps_t left = set & LAMPS; left != 0; left &= left - 1) {
        *entry++ = {onOff, __builtin_ctz(left)};
    }
    return entry;
}

typedef std::vector<PlugView::acc_sig_to_params_set_chan_result_t> entries_t;

// The instructions of the lamps: first those off, then those on.
entries_t entriesOf(lamps_t on, lamps_t off)
{
    PlugView::acc_sig_to_params_set_chan_result_t entries[2 * 31];
    return entries_t(entries, writeLamps(on, ON, writeLamps(off, OFF, entries)));
}

// Semaphores are driven by pulses on their coils.
bool pulsed(int type)
{
    return type >= SIGNAL_TYPE_SIGNAL_1 && type <= SIGNAL_TYPE_SIGNAL_4;
}

// The output instructions of every row of the lamp tables, for a plain and
// for an inverted plug, made once, and the place of the set of every signal
// type and aspect: a set is then one copy of a prepared one, found through
// one byte at a place reckoned from the type and the aspect alone. The sets
// and the places stay within the nearest cache.
class LampSets {
public:
    LampSets(const std::vector<lamp_row_t>& semaphores, const std::vector<lamp_row_t>& lights)
        : inverted__(0), sets__(), places__()
    {
        const std::vector<lamp_row_t>* tables[] = {&semaphores, &lights};
        for (const std::vector<lamp_row_t>* table : tables) {
            for (const lamp_row_t& row : *table) {
                sets__.push_back(entriesOf(row.on, row.off));
            }
        }
        inverted__ = sets__.size();
        for (const std::vector<lamp_row_t>* table : tables) {
            for (const lamp_row_t& row : *table) {
                sets__.push_back(row.swapA != 0 ? entriesOf(exchanged(row.on, row.swapA, row.swapB),
                                                            exchanged(row.off, row.swapA, row.swapB))
                                                : entriesOf(row.on, row.off));
            }
        }
        const AspectIndex<lamp_row_t> semaphoreIndex(semaphores);
        const AspectIndex<lamp_row_t> lightIndex(lights);
        for (size_t type = 0; type <= TYPES; ++type) {
            int asked = type < TYPES ? static_cast<int>(type) : -1;
            bool pulses = pulsed(asked);
            for (size_t aspect = 0; aspect < ASPECTS; ++aspect) {
                int place = (pulses ? semaphoreIndex : lightIndex).placeFor(static_cast<int>(aspect), asked);
                size_t first = pulses ? 0 : semaphores.size();
                places__[type * ASPECTS + aspect] = place < 0 ? NONE : static_cast<uint8_t>(first + place);
            }
        }
    }

    // The instructions for the aspect on the type; null when the aspect has
    // no row for it.
    const entries_t* setFor(int aspect, int type, bool invert) const
    {
        if (aspect < 0 || aspect >= static_cast<int>(ASPECTS)) {
            return nullptr;
        }
        size_t row = type < 0 || type >= static_cast<int>(TYPES) ? TYPES : static_cast<size_t>(type);
        uint8_t place = places__[row * ASPECTS + static_cast<size_t>(aspect)];
        return place == NONE ? nullptr : &sets__[place + (invert ? inverted__ : 0)];
    }

private:
    static constexpr size_t ASPECTS = SIGNAL_STATE_BUMPER + 1;
    // The types the tables name (none higher); every other type has the
    // rows for all types, kept at TYPES.
    static constexpr size_t TYPES = SIGNAL_TYPE_SIGNAL_89 + 1;
    // No row; there are fewer sets.
    static constexpr uint8_t NONE = 255;

    // Where the inverted plug's sets begin.
    size_t inverted__;
    // The plain plug's sets, semaphores first, then the inverted plug's.
    std::vector<entries_t> sets__;
    // The places of the sets of type t at t * ASPECTS, by aspect.
    std::array<uint8_t, (TYPES + 1) * ASPECTS> places__;
};

const LampSets OUTPUT_SETS(SEMAPHORE_OUTPUTS, LIGHT_OUTPUTS);

// Numbers joined by commas.
std::string listText(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(number);
    }
    return text;
}

typedef PlugView::acc_sig_to_params_set_result_t result_t;

// The lookup of a set keeps to registers that need no saving; what calls
// other functions (the copy, the decoder's set, the log line) is made out of
// line.
__attribute__((noinline)) result_t copied(bool pulses, const entries_t& set)
{
    return {pulses, set};
}

__attribute__((noinline)) result_t decoderSet(bool pulses, signal_state_t state, signal_type_t type)
{
    const decoder_row_t* row =
        (pulses ? SEMAPHORE_DECODER_INDEX : LIGHT_DECODER_INDEX).rowFor(static_cast<int>(state), type);
    if (row == nullptr) {
        return {pulses, {}};
    }
    return {pulses, {{row->output, row->channel}}};
}

// The set of the aspect on the type: a copy of the prepared one.
inline result_t producedSet(signal_type_t type, signal_state_t state, int invert, bool digital)
{
    bool pulses = pulsed(type);
    if (digital) {
        return decoderSet(pulses, state, type);
    }
    const entries_t* set = OUTPUT_SETS.setFor(static_cast<int>(state), type, invert != 0);
    if (set == nullptr) {
        return {pulses, {}};
    }
    return copied(pulses, *set);
}

__attribute__((noinline, cold)) result_t loggedSetFor(signal_type_t type, signal_state_t state, int invert,
                                                      bool digital)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, "produceSignalParametersSet",
           "Typ: %d, State: %d, inv: %s, digi: %s", static_cast<int>(type), static_cast<int>(state),
           invert != 0 ? "true" : "false", digital ? "true" : "false");
    return producedSet(type, state, invert, digital);
}

} // namespace

PlugView::acc_sig_to_params_set_result_t PlugView::produceSignalParametersSet(signal_type_t type,
                                                                              signal_state_t state, int invert,
                                                                              bool digital)
{
    // Asked for every aspect change: the line is not even formatted where
    // the level hides it. A logger not yet made logs at its first level.
    const tools::CLogger* logger = tools::CLogger::existing();
    if (logger == nullptr || logger->getLogLevel() >= LOG_LEVEL_BASIC) {
        return loggedSetFor(type, state, invert, digital);
    }
    return producedSet(type, state, invert, digital);
}

std::list<std::string> PlugView::produceSignalOrders(int startChannel)
{
    hardware::Serial serial = serialNumber();
    std::list<std::string> lines;
    if (!hasRequired__({"current", "state", "pulseDuration", "invert"})) {
        return lines;
    }
    if (serial == SERIAL_NULL) {
        LOGGER("Serialnumber is 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return lines;
    }
    int aspect = getValueP("state")->ReqAsInt();
    acceptChange();
    int current = intValue_("current");
    int brightness = saturated__(10LL * intValue_("brightness"));
    bool invert = getValueP("invert")->asBool();
    int pulseDuration = intValue_("pulseDuration");
    int type = subSubtype__();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "ID %d: start %d, Typ: %d, State: %d, current: %d, brightness: %d, pulse: %d", getID(), startChannel,
           type, aspect, current, brightness, pulseDuration);
    acc_sig_to_params_set_result_t result = produceSignalParametersSet(
        static_cast<signal_type_t>(type), static_cast<signal_state_t>(aspect), invert ? 1 : 0, false);
    bool fading = Settings::getInstance()->isSignalFadeEnabled();
    std::vector<int> all;
    std::vector<int> lit;
    for (const acc_sig_to_params_set_chan_result_t& entry : result.channelParameters) {
        int output = entry.channel + startChannel;
        if (result.usePulseDuration) {
            lines.push_back(commandText__("charliePulse set %d 0xFFFF %d", output, pulseDuration));
            break;
        }
        if (fading) {
            all.push_back(output);
            if (entry.onOff) {
                lit.push_back(output);
            }
        } else if (entry.onOff) {
            lines.push_back(commandText__("charlie pwm %d %d %d", output, brightness, current));
        } else {
            lines.push_back(commandText__("charlie pwm %d 0 %d", output, current));
        }
    }
    if (!fading) {
        return lines;
    }
    if (all.empty() || lit.empty()) {
        LOGGER("Liste der ein- oder auszuschaltenden Leuchten enthält keine Werte", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __FUNCTION__);
        return lines;
    }
    Settings* settings = Settings::getInstance();
    lines.push_back(commandText__("charlie fade 0 %s 0 %d false %d %s %d %d %d", listText(all).c_str(),
                                  settings->getSignalFadeOutAsInt(), settings->getSignalFadeWaitAsInt(),
                                  listText(lit).c_str(), brightness, settings->getSignalFadeInAsInt(), current));
    return lines;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
