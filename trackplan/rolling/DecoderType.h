#ifndef NORVANE_TRACKPLAN_ROLLING_DECODERTYPE_H
#define NORVANE_TRACKPLAN_ROLLING_DECODERTYPE_H

namespace norvane {
namespace railroadcontrol {

// The decoder of a train or item. Types arrive as plain numbers from the
// train's parameters, so any int is a possible value.
enum decoder_type_t : int {
    DECODER_TYPE_UNKNOWN = 0,
    DECODER_TYPE_DCC_TRAIN = 1,
    DECODER_TYPE_MM1_TRAIN = 2,
    DECODER_TYPE_MM2_TRAIN = 3,
    DECODER_TYPE_DCC_ACCESSORY = 4,
    DECODER_TYPE_MM_ACCESSORY = 5,
    DECODER_TYPE_ANALOG_AC = 6,
    DECODER_TYPE_ANALOG_DC = 7,
    DECODER_TYPE_MM_FUNCTION = 8
};

// The digital train decoders: DCC, MM1 and MM2.
inline bool isDigitalTrainDecoder(decoder_type_t type)
{
    return type == DECODER_TYPE_DCC_TRAIN || type == DECODER_TYPE_MM1_TRAIN || type == DECODER_TYPE_MM2_TRAIN;
}

} // namespace railroadcontrol
} // namespace norvane

#endif
