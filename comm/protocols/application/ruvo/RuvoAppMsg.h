#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSG_H

#include <cstdint>
#include <string>

#include "comm/protocols/application/CApplicationMsg.h"

namespace norvane {
namespace protocols {

// A device status message: what a base or brick observes or is, from which
// component assembly; occupancy states also carry a 16-bit time stamp.
class RuvoAppMsg : public CApplicationMsg {
public:
    // Fixed underlying types: any received byte stays a valid value.
    enum information_type_t : int {
        IT_PNP_ID = 0,
        IT_OCC_STATE = 1,
        IT_DECODER_ADDRESS = 2,
        IT_ACQUIRED_CV = 3,
        IT_KEY_PRESSED = 4,
        IT_RAW_DEBUG_VALUE = 5,
        IT_STATE_CHANGED = 6,
        IT_STATE = 7,
        IT_OCC_MEASUREMENT_STATE = 8,
        IT_SYNC_STATE = 9,
        IT_ACQUIRED_PROTOCOL = 10,
        IT_BOX_STATE = 11,
        IT_ERROR = 12,
        IT_BOX_TYPE = 13,
        IT_RUVO_MODE = 14,
        IT_DECODER_SLOT = 15,
        IT_TABLE_DATA = 16,
        IT_FIRMWARE_VERSION = 17,
        IT_INIT_INFO = 18,
        IT_OVERCURRENT = 19,
        IT_AC_CALIBRATION = 20,
        IT_BL_SERIALNUMBER = 21,
        IT_BL_HWID = 22,
        IT_BL_BOOTFW = 23,
        IT_MUX_ACTIVE_CHANNEL = 24,
        IT_CV_WRITTEN = 25,
        IT_MUX_RELAIS_TOGGLE = 26,
        IT_AC_DIRECTION_CHANGE = 27,
        IT_UNKNOWN = 28
    };

    enum component_assembly_t : int {
        BRICK = 0,
        CA01 = 1,
        CA02 = 2,
        CA03 = 3,
        CA04 = 4,
        CA05 = 5,
        CA06 = 6,
        CA07 = 7,
        CA08 = 8,
        CA09 = 9,
        CA10 = 10,
        CA11 = 11,
        CA12 = 12,
        CA_UNKNOWN = 13
    };

    RuvoAppMsg();
    RuvoAppMsg(const RuvoAppMsg& other);
    virtual ~RuvoAppMsg();
    RuvoAppMsg& operator=(const RuvoAppMsg& other);

    // A message shorter than its header (2 bytes, 4 with a time stamp) is
    // rejected with -1 and leaves an empty message.
    int deserialize(char* buf, int len) override;
    int serialize(char* buf, int len) override;
    long size() override;
    bool isValid() override;
    std::string print() override;
    const char* c_str() override;

    information_type_t informationType() const;
    component_assembly_t componentAssembly() const;
    int getTimeStamp() const;
    bool isTimeStampPresent() const;
    const uint8_t* data() const;
    int getDataSize() const;
    int getOffsetDataSize() const;

    // Fills the message for sending (device models and tests build replies this way).
    void setContent(information_type_t type, component_assembly_t assembly, const uint8_t* data, int len,
                    int timeStamp = -1);

protected:
    information_type_t iType_;
    component_assembly_t componentAssembly_;
    int timeStamp_;
    uint8_t* data_;
    int lengthUint8Data_;

    void setData_(const uint8_t* data, int len);

private:
    void setTimeStampPresentAndOffsetData__();
    void clear__();

    bool timeStampPresent__;
    int offsetData__;
    std::string printed__;
};

} // namespace protocols
} // namespace norvane

#endif
