/*
 * Holds constant lookup tables that turn numbers and enum values into brick states, protocol types
 * and names, speed steps, PWM frequency indexes, current limits and box type texts. As const maps
 * they offer find and at but not operator[], so a reader must handle a key without an entry. They
 * are filled during static initialisation, so static initialisers in other source files cannot
 * rely on them being ready.
 */
#include "railroad/railroadobjects/BrickTables.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BRICK_SM_AC_PWM_SYNC;
using hardware::BRICK_SM_DC_PWM_HL;
using hardware::BRICK_SM_DIGITAL;

// Keys 4 and 5 have no entry, so a lookup must allow for a miss.
const std::map<int, hardware::brick_state_t> decoderTypeStateMap = {
    {0, BRICK_SM_DC_PWM_HL}, {1, BRICK_SM_DIGITAL},     {2, BRICK_SM_DIGITAL},
    {3, BRICK_SM_DIGITAL},   {6, BRICK_SM_AC_PWM_SYNC}, {7, BRICK_SM_DC_PWM_HL},
};

// MM1 and MM2 share one text, so the protocol cannot be derived back from it.
const std::map<int, std::string> digitalProtocolTypeDescriptionMap = {
    {PROTOCOL_TYPE_UNKNOWN, "Unbekannt"},
    {PROTOCOL_TYPE_DCC, "DCC"},
    {PROTOCOL_TYPE_MM1, "fx (Märklin Motorola)"},
    {PROTOCOL_TYPE_MM2, "fx (Märklin Motorola)"},
    {PROTOCOL_TYPE_MFX, "mfx"},
};

// No number leads to PROTOCOL_TYPE_MFX or PROTOCOL_TYPE_UNKNOWN.
const std::map<int, int> protocolTypeToIntTypeMap = {
    {1, PROTOCOL_TYPE_DCC},
    {2, PROTOCOL_TYPE_MM1},
    {3, PROTOCOL_TYPE_MM2},
};

const std::unordered_map<int, digi_speed_steps_t> speedStepsToIntVarForBrick = {
    {0, SPEED_STEPS_UNKNOWN},
    {14, SPEED_STEPS_14},
    {28, SPEED_STEPS_28},
    {128, SPEED_STEPS_128},
};

const std::unordered_map<dc_pwm_frequency_t, dc_pwm_freq_brick_idx_t> dcPwmFreqHzToIdxForBrick = {
    {DC_PWM_FREQ_20HZ, DC_PWM_FREQ_BRICK_IDX_20HZ},   {DC_PWM_FREQ_50HZ, DC_PWM_FREQ_BRICK_IDX_50HZ},
    {DC_PWM_FREQ_100HZ, DC_PWM_FREQ_BRICK_IDX_100HZ}, {DC_PWM_FREQ_1KHZ, DC_PWM_FREQ_BRICK_IDX_1KHZ},
    {DC_PWM_FREQ_5KHZ, DC_PWM_FREQ_BRICK_IDX_5KHZ},   {DC_PWM_FREQ_10KHZ, DC_PWM_FREQ_BRICK_IDX_10KHZ},
    {DC_PWM_FREQ_15KHZ, DC_PWM_FREQ_BRICK_IDX_15KHZ}, {DC_PWM_FREQ_20KHZ, DC_PWM_FREQ_BRICK_IDX_20KHZ},
    {DC_PWM_FREQ_25KHZ, DC_PWM_FREQ_BRICK_IDX_25KHZ},
};

// Each limit leads to its own DAC value, then to a second limit and the DAC value of that one. The
// second limit is twice the first for 250 and 500 mA; from 750 mA on it is the maximum, and the
// maximum row points to itself.
const std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t> ocurLimitsBrick_M = {
    {CUR_LIM_BRICK_M_250_MA, {CUR_LIM_BRICK_M_250_MA_DAC, CUR_LIM_BRICK_M_500_MA, CUR_LIM_BRICK_M_500_MA_DAC}},
    {CUR_LIM_BRICK_M_500_MA, {CUR_LIM_BRICK_M_500_MA_DAC, CUR_LIM_BRICK_M_1000_MA, CUR_LIM_BRICK_M_1000_MA_DAC}},
    {CUR_LIM_BRICK_M_750_MA, {CUR_LIM_BRICK_M_750_MA_DAC, CUR_LIM_BRICK_M_MAX_MA, CUR_LIM_BRICK_M_MAX_MA_DAC}},
    {CUR_LIM_BRICK_M_1000_MA, {CUR_LIM_BRICK_M_1000_MA_DAC, CUR_LIM_BRICK_M_MAX_MA, CUR_LIM_BRICK_M_MAX_MA_DAC}},
    {CUR_LIM_BRICK_M_MAX_MA, {CUR_LIM_BRICK_M_MAX_MA_DAC, CUR_LIM_BRICK_M_MAX_MA, CUR_LIM_BRICK_M_MAX_MA_DAC}},
};

// Same layout as ocurLimitsBrick_M: 1500 leads to 3000 and 2000 to 4000, and from 2500 on the
// maximum follows. Both tables share the key type, so the compiler does not notice a lookup in the
// wrong one.
const std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t> ocurLimitsBrick_H = {
    {CUR_LIM_BRICK_H_1500_MA, {CUR_LIM_BRICK_H_1500_MA_DAC, CUR_LIM_BRICK_H_3000_MA, CUR_LIM_BRICK_H_3000_MA_DAC}},
    {CUR_LIM_BRICK_H_2000_MA, {CUR_LIM_BRICK_H_2000_MA_DAC, CUR_LIM_BRICK_H_4000_MA, CUR_LIM_BRICK_H_4000_MA_DAC}},
    {CUR_LIM_BRICK_H_2500_MA, {CUR_LIM_BRICK_H_2500_MA_DAC, CUR_LIM_BRICK_H_MAX_MA, CUR_LIM_BRICK_H_MAX_MA_DAC}},
    {CUR_LIM_BRICK_H_3000_MA, {CUR_LIM_BRICK_H_3000_MA_DAC, CUR_LIM_BRICK_H_MAX_MA, CUR_LIM_BRICK_H_MAX_MA_DAC}},
    {CUR_LIM_BRICK_H_3500_MA, {CUR_LIM_BRICK_H_3500_MA_DAC, CUR_LIM_BRICK_H_MAX_MA, CUR_LIM_BRICK_H_MAX_MA_DAC}},
    {CUR_LIM_BRICK_H_4000_MA, {CUR_LIM_BRICK_H_4000_MA_DAC, CUR_LIM_BRICK_H_MAX_MA, CUR_LIM_BRICK_H_MAX_MA_DAC}},
    {CUR_LIM_BRICK_H_MAX_MA, {CUR_LIM_BRICK_H_MAX_MA_DAC, CUR_LIM_BRICK_H_MAX_MA, CUR_LIM_BRICK_H_MAX_MA_DAC}},
};

// Texts repeat, for example "6" for 0 and 4, so the map works in one direction only.
const std::unordered_map<int, std::string> intToBoxTypeMap = {
    {0, "6"},      {1, "4"},      {2, "12"},     {3, ""},  {4, "6"},   {5, "4"},  {6, "12"}, {7, ""},
    {8, "MUXBA"},  {9, "MUXTA"},  {10, "MUXWA"}, {11, "3"}, {12, ""},  {13, "54"}, {14, ""}, {15, "3"},
};

} // namespace railroadcontrol
} // namespace norvane
