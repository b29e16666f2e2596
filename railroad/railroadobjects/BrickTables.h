#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_BRICKTABLES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_BRICKTABLES_H

#include <map>
#include <string>
#include <unordered_map>

#include "hardware/brick/Brick.h"

// Translations between the system's settings and object values and the
// numbers that the bricks' firmware expects. Settings reach these tables as
// unchecked integers, so the enumerations can hold any int.

namespace norvane {
namespace railroadcontrol {

// Digital protocols, also the numbers bricks take in "digi protocolType".
enum : int {
    PROTOCOL_TYPE_UNKNOWN = 0,
    PROTOCOL_TYPE_DCC = 1,
    PROTOCOL_TYPE_MM1 = 2,
    PROTOCOL_TYPE_MM2 = 3,
    PROTOCOL_TYPE_MFX = 4
};

enum digi_speed_steps_t : int {
    SPEED_STEPS_UNKNOWN = 0,
    SPEED_STEPS_14 = 1,
    SPEED_STEPS_28 = 2,
    SPEED_STEPS_128 = 3
};

enum dc_pwm_frequency_t : int {
    DC_PWM_FREQ_20HZ = 20,
    DC_PWM_FREQ_50HZ = 50,
    DC_PWM_FREQ_100HZ = 100,
    DC_PWM_FREQ_1KHZ = 1000,
    DC_PWM_FREQ_5KHZ = 5000,
    DC_PWM_FREQ_10KHZ = 10000,
    DC_PWM_FREQ_15KHZ = 15000,
    DC_PWM_FREQ_20KHZ = 20000,
    DC_PWM_FREQ_25KHZ = 25000
};

enum dc_pwm_freq_brick_idx_t : int {
    DC_PWM_FREQ_BRICK_IDX_INVALID = 0,
    DC_PWM_FREQ_BRICK_IDX_20HZ = 1,
    DC_PWM_FREQ_BRICK_IDX_50HZ = 2,
    DC_PWM_FREQ_BRICK_IDX_100HZ = 3,
    DC_PWM_FREQ_BRICK_IDX_1KHZ = 4,
    DC_PWM_FREQ_BRICK_IDX_5KHZ = 5,
    DC_PWM_FREQ_BRICK_IDX_10KHZ = 6,
    DC_PWM_FREQ_BRICK_IDX_15KHZ = 7,
    DC_PWM_FREQ_BRICK_IDX_20KHZ = 8,
    DC_PWM_FREQ_BRICK_IDX_25KHZ = 9
};

// Over-current limits of the M and H bricks in milliamperes.
enum cur_lim_brick_m_h_ma_t : int {
    CUR_LIM_BRICK_M_250_MA = 250,
    CUR_LIM_BRICK_M_500_MA = 500,
    CUR_LIM_BRICK_M_750_MA = 750,
    CUR_LIM_BRICK_M_1000_MA = 1000,
    CUR_LIM_BRICK_M_MAX_MA = 1200,
    CUR_LIM_BRICK_H_1500_MA = 1500,
    CUR_LIM_BRICK_H_2000_MA = 2000,
    CUR_LIM_BRICK_H_2500_MA = 2500,
    CUR_LIM_BRICK_H_3000_MA = 3000,
    CUR_LIM_BRICK_H_3500_MA = 3500,
    CUR_LIM_BRICK_H_4000_MA = 4000,
    CUR_LIM_BRICK_H_MAX_MA = 5200
};

// The brick's converter code for each of those limits.
enum cur_lim_brick_m_h_dac_t : int {
    CUR_LIM_BRICK_M_250_MA_DAC = 390,
    CUR_LIM_BRICK_M_500_MA_DAC = 1144,
    CUR_LIM_BRICK_M_750_MA_DAC = 1720,
    CUR_LIM_BRICK_M_1000_MA_DAC = 2650,
    CUR_LIM_BRICK_M_MAX_MA_DAC = 3252,
    CUR_LIM_BRICK_H_1500_MA_DAC = 385,
    CUR_LIM_BRICK_H_2000_MA_DAC = 1000,
    CUR_LIM_BRICK_H_2500_MA_DAC = 1250,
    CUR_LIM_BRICK_H_3000_MA_DAC = 1530,
    CUR_LIM_BRICK_H_3500_MA_DAC = 1800,
    CUR_LIM_BRICK_H_4000_MA_DAC = 2010,
    CUR_LIM_BRICK_H_MAX_MA_DAC = 2672
};

// What a brick gets for one limit: the limit's own code, and a second,
// higher limit with its code.
struct ocur_limit_values_t {
    cur_lim_brick_m_h_dac_t ocurLimit_DAC;
    cur_lim_brick_m_h_ma_t ocurLimit_mA_2x;
    cur_lim_brick_m_h_dac_t ocurLimit_DAC_2x;

    bool operator==(const ocur_limit_values_t& other) const
    {
        return ocurLimit_DAC == other.ocurLimit_DAC && ocurLimit_mA_2x == other.ocurLimit_mA_2x &&
               ocurLimit_DAC_2x == other.ocurLimit_DAC_2x;
    }
};

// Working state of a track output's brick by the train's decoder type
// (decoder_type_t number); accessory and function decoders have none.
extern const std::map<int, hardware::brick_state_t> decoderTypeStateMap;
extern const std::map<int, std::string> digitalProtocolTypeDescriptionMap;
// Protocol number by digital train decoder type.
extern const std::map<int, int> protocolTypeToIntTypeMap;
// Index by a train's number of speed steps.
extern const std::unordered_map<int, digi_speed_steps_t> speedStepsToIntVarForBrick;
extern const std::unordered_map<dc_pwm_frequency_t, dc_pwm_freq_brick_idx_t> dcPwmFreqHzToIdxForBrick;
// Keyed by the limit in milliamperes (ocurLimit_mA).
extern const std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t> ocurLimitsBrick_M;
extern const std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t> ocurLimitsBrick_H;
// Sub-subtype text of a box by the 4-bit box-type code it reports.
extern const std::unordered_map<int, std::string> intToBoxTypeMap;

} // namespace railroadcontrol
} // namespace norvane

#endif
