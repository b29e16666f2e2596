/*
 * Holds the lookup tables of the railroad code against rows written out here by hand. Small tables
 * are compared as whole maps, so a missing, extra or changed row fails as surely as a wrong value.
 * The current-limit tables are first rebuilt through limits() and then also checked against
 * themselves, because their rows refer to one another. The last test asks for keys that have no
 * row and then counts the rows again, so a lookup that inserts would show up.
 */
#include <gtest/gtest.h>

#include "railroad/manager/EepTables.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/views/CalibrationView.h"

using namespace norvane::railroadcontrol;
using namespace norvane::hardware;

namespace {

// Has to be the very map type of ocurLimitsBrick_M and ocurLimitsBrick_H: they are compared with
// it and also pointed to through const LimitTable pointers.
typedef std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t> LimitTable;

// Builds a current-limit table from plain numbers: limit, its code, second limit, its code.
LimitTable limits(std::initializer_list<std::array<int, 4>> rows)
{
    LimitTable table;
    for (const auto& row : rows) {
        // The first number becomes the key and the other three fill the value in member order.
        // {250, 390, 500, 1144} is stored under 250 as code 390, second limit 500 and code 1144. A
        // first number given twice would overwrite the earlier row.
        table[cur_lim_brick_m_h_ma_t(row[0])] = {cur_lim_brick_m_h_dac_t(row[1]), cur_lim_brick_m_h_ma_t(row[2]),
                                                 cur_lim_brick_m_h_dac_t(row[3])};
    }
    return table;
}

} // namespace

TEST(BrickTablesTest, DecoderAndProtocolTablesHoldExactlyTheirRows)
{
    // Numbers 4 and 5 have no row between 3 and 6, and the whole-map comparison keeps that gap
    // closed to additions.
    EXPECT_EQ(decoderTypeStateMap, (std::map<int, brick_state_t>{{0, BRICK_SM_DC_PWM_HL},
                                                                 {1, BRICK_SM_DIGITAL},
                                                                 {2, BRICK_SM_DIGITAL},
                                                                 {3, BRICK_SM_DIGITAL},
                                                                 {6, BRICK_SM_AC_PWM_SYNC},
                                                                 {7, BRICK_SM_DC_PWM_HL}}));
    // The umlaut is spelled as its two UTF-8 bytes, so the expected text does not depend on the
    // encoding of the source. The r that follows is no hex digit and therefore ends the escape.
    EXPECT_EQ(digitalProtocolTypeDescriptionMap, (std::map<int, std::string>{{0, "Unbekannt"},
                                                                             {1, "DCC"},
                                                                             {2, "fx (M\xc3\xa4rklin Motorola)"},
                                                                             {3, "fx (M\xc3\xa4rklin Motorola)"},
                                                                             {4, "mfx"}}));
    EXPECT_EQ(protocolTypeToIntTypeMap, (std::map<int, int>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(speedStepsToIntVarForBrick,
              (std::unordered_map<int, digi_speed_steps_t>{{0, SPEED_STEPS_UNKNOWN}, {14, SPEED_STEPS_14},
                                                           {28, SPEED_STEPS_28}, {128, SPEED_STEPS_128}}));
    std::unordered_map<dc_pwm_frequency_t, dc_pwm_freq_brick_idx_t> frequencies;
    const int hertz[] = {20, 50, 100, 1000, 5000, 10000, 15000, 20000, 25000};
    // The expected index is the one-based place in the ascending list: 20 maps to 1, 100 to 3 and
    // 25000 to 9. A frequency put in the middle would shift the indexes after it.
    for (int i = 0; i < 9; ++i) {
        frequencies[dc_pwm_frequency_t(hertz[i])] = dc_pwm_freq_brick_idx_t(i + 1);
    }
    EXPECT_EQ(dcPwmFreqHzToIdxForBrick, frequencies);
}

TEST(BrickTablesTest, CurrentLimitsCarryTheirCodesAndSecondLimits)
{
    // The second limit doubles the first as long as the table reaches that far: 250 gives 500 and
    // 500 gives 1000. From 750 on it stays at the top row, 1200, which names itself.
    EXPECT_EQ(ocurLimitsBrick_M, limits({{250, 390, 500, 1144},
                                         {500, 1144, 1000, 2650},
                                         {750, 1720, 1200, 3252},
                                         {1000, 2650, 1200, 3252},
                                         {1200, 3252, 1200, 3252}}));
    // Doubling works for 1500 and 2000; 2500 goes to 5200, as there is no row for 5000, and the
    // larger limits stay at 5200 too.
    EXPECT_EQ(ocurLimitsBrick_H, limits({{1500, 385, 3000, 1530},
                                         {2000, 1000, 4000, 2010},
                                         {2500, 1250, 5200, 2672},
                                         {3000, 1530, 5200, 2672},
                                         {3500, 1800, 5200, 2672},
                                         {4000, 2010, 5200, 2672},
                                         {5200, 2672, 5200, 2672}}));
    // The second limit of each row is itself a row of the same brick, with the same code.
    for (const LimitTable* table : {&ocurLimitsBrick_M, &ocurLimitsBrick_H}) {
        for (const auto& row : *table) {
            // at() throws when a second limit has no row, which also fails the test. For 250 the
            // second limit is 500 with code 1144, and row 500 must carry 1144 as its own code.
            EXPECT_EQ(table->at(row.second.ocurLimit_mA_2x).ocurLimit_DAC, row.second.ocurLimit_DAC_2x) << row.first;
        }
    }
}

TEST(BrickTablesTest, BoxCalibrationAndEepromNames)
{
    // The position in the array is the code. Codes 3, 7, 12 and 14 do have rows, but with an empty
    // text, so at() must find them as well.
    const char* const boxTexts[16] = {"6", "4", "12", "", "6", "4", "12", "", "MUXBA", "MUXTA", "MUXWA", "3", "", "54", "", "3"};
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(intToBoxTypeMap.at(code), boxTexts[code]) << code;
    }
    // The loop has shown that codes 0 to 15 exist; the size rules out further ones.
    EXPECT_EQ(intToBoxTypeMap.size(), 16u);
    for (int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        EXPECT_EQ(calibrationViewAcLutParameterNames[i], "acLUT" + std::to_string(i));
    }
    EXPECT_EQ(norvane::eepTablesStringsMap, (std::map<norvane::eepTables_t, std::string>{
                                                {norvane::EEP_TABLE_NONE, ""},
                                                {norvane::EEP_TABLE_MASTER, "masterData"},
                                                {norvane::EEP_TABLE_CONDITION, "plugStates"},
                                                {norvane::EEP_TABLE_PLUGS, "plugs"},
                                            }));
    for (const auto& row : norvane::eepTablesStringsMap) {
        // Guards names added later: a text may have at most 15 characters, and the longest here
        // have 10.
        EXPECT_LE(row.second.size(), 15u);
    }
}

TEST(BrickTablesTest, KeysWithoutRowFindNothingAndAddNothing)
{
    for (int decoder : {4, 5, 8}) {
        EXPECT_EQ(decoderTypeStateMap.count(decoder), 0u) << decoder;
    }
    EXPECT_EQ(speedStepsToIntVarForBrick.count(127), 0u);
    EXPECT_EQ(speedStepsToIntVarForBrick.count(126), 0u);
    EXPECT_EQ(dcPwmFreqHzToIdxForBrick.count(dc_pwm_frequency_t(0)), 0u);
    EXPECT_EQ(dcPwmFreqHzToIdxForBrick.count(dc_pwm_frequency_t(60)), 0u);
    // Both bricks share one key type, so a limit of one can be looked up in the table of the
    // other. Here 1000 mA has a row for M, while H begins at 1500.
    EXPECT_EQ(ocurLimitsBrick_H.count(CUR_LIM_BRICK_M_1000_MA), 0u);
    EXPECT_EQ(ocurLimitsBrick_M.count(cur_lim_brick_m_h_ma_t(0)), 0u);
    // For a key without a row lookupOrEmpty() gives the empty value of the mapped type: an empty
    // text here, 0 for the int table.
    EXPECT_EQ(lookupOrEmpty(digitalProtocolTypeDescriptionMap, 5), "");
    EXPECT_EQ(lookupOrEmpty(protocolTypeToIntTypeMap, 7), 0);
    // The sizes are taken after the failed lookups on purpose: operator[] on a missing key would
    // have added a row, and these counts would be too high.
    EXPECT_EQ(decoderTypeStateMap.size(), 6u);
    EXPECT_EQ(digitalProtocolTypeDescriptionMap.size(), 5u);
    EXPECT_EQ(speedStepsToIntVarForBrick.size(), 4u);
    EXPECT_EQ(dcPwmFreqHzToIdxForBrick.size(), 9u);
    EXPECT_EQ(ocurLimitsBrick_M.size(), 5u);
    EXPECT_EQ(ocurLimitsBrick_H.size(), 7u);
}
