#ifndef NORVANE_RAILROAD_VIEWER_CVEDITORVIEWER_H
#define NORVANE_RAILROAD_VIEWER_CVEDITORVIEWER_H

#include <json/json.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvane {
namespace railroadcontrol {

class WebManager;

// The elements of the page; the values are part of the browser protocol.
enum cvEditor_element_types_t {
    CVEDITOR_UNKNOWN_TYPE = 0,
    CVEDITOR_TRAIN_LIST_REFRESH = 1,
    CVEDITOR_TRAIN_LIST = 2,
    CVEDITOR_DIGITAL_PROTOCOL = 3,
    CVEDITOR_DECODER_TYPE = 4,
    CVEDITOR_READ_DECODER_ADDRESS = 5,
    CVEDITOR_EXTENDED = 6,
    CVEDITOR_ADDRESS_VALUE_RANGE = 7,
    CVEDITOR_ADDRESS_VALUE = 8,
    CVEDITOR_WRITE_DECODER_ADDRESS = 9,
    CVEDITOR_CV_NUMBER_RANGE = 10,
    CVEDITOR_CV_NUMBER = 11,
    CVEDITOR_READ_CV = 12,
    CVEDITOR_CV_VALUE = 13,
    CVEDITOR_CV_VALUE_BIT = 14,
    CVEDITOR_WRITE_CV = 15
};

enum cvEditor_digital_protocol_t { CVE_PROTO_UNKNOWN = -1, CVE_DCC = 0, CVE_MM2 = 1 };

enum cvEditor_decoder_type_t { CVE_MULTIFUNCTION = 0, CVE_ACCESSORY = 1, CVE_TURNOUT_SIGNAL = 2 };

// The browser page "s11" on which a user programs the decoder of a digital
// train: protocol and decoder kind, the decoder address (basic or extended,
// the extended one picked by range) and single CVs with a number slider, a
// value slider and a bit mask. One page is shared by every browser: all it
// sends goes to all of them through the web manager, which owns it.
//
// Numbers are taken only as JSON integers and within the bounds of their
// slider; a value beyond the bounds is taken as the nearest bound, and the
// page shows the browsers what it took.
class CVEditorViewer {
public:
    explicit CVEditorViewer(WebManager* webManager);
    ~CVEditorViewer();

    CVEditorViewer(const CVEditorViewer&) = delete;
    CVEditorViewer& operator=(const CVEditorViewer&) = delete;

    // Writes the page's full form, always in its default layout but for
    // the chosen protocol and decoder kind; sends nothing.
    void sendInitMsg(Json::Value& root);
    // Applies one browser frame of the page, its elements in the order of
    // their names; each reaction goes to every browser.
    void unview(const Json::Value& msg);

    // The replies to the page's requests. A member a reply lacks, or holds
    // as no integer, counts as -1, a failure.
    void setTrainList(const std::vector<int>& ids);
    void setAddress(const Json::Value& content);
    void verityWriteDecoderAddress(const Json::Value& content);
    void setCvValue(const Json::Value& content);
    void verifyWriteCV(const Json::Value& content);
    // A decoder request unanswered for REQUEST_TIMEOUT_US on the process
    // clock ends as a failed one, so that a lost reply cannot keep the page
    // busy for ever. Called every run turn.
    void expireRequest();

    static const uint64_t REQUEST_TIMEOUT_US = 15000000;

private:
    void initJValueCVTargetId__(Json::Value& root);
    void viewSetupTypeCV__(Json::Value& root, const std::string& name, const std::string& type, int live, int index,
                           int group, int password);
    void viewRemoveFormParameterCV__(Json::Value& root, const std::string& name);
    void setSliderParameter__(Json::Value& root, const std::string& name, int value, int min, int max, int step);
    void addSelect__(Json::Value& root, const std::string& name, int index, const Json::Value& value,
                     const std::vector<const char*>& labels);
    void addSeparator__(Json::Value& root, const std::string& name, int index);
    void sendToWebSocket__(Json::Value& root);
    static std::string cvIntToBitString__(int value);
    static int cvBitStringToInt__(const std::string& bits);

    // Reacts to one element of a frame; false for a name the editor does not know.
    bool unviewElement__(Json::Value& reply, const std::string& name, const Json::Value& value);
    // The value as an integer; false, with a log line, when it is none.
    bool integerOf__(const std::string& name, const Json::Value& value, int& number) const;
    // The number within min..max; a number beyond them is logged, and
    // the reply shows the bound taken.
    int bounded__(Json::Value& reply, const std::string& name, int number, int min, int max) const;
    void switchAddressKind__(Json::Value& reply, const Json::Value& value);
    // The address slider's bounds in a range of extended addresses.
    void addressRangeBounds__(int range, int& min, int& max) const;
    void pickAddressRange__(Json::Value& reply, int range);
    void pickCvRange__(Json::Value& reply, int range);
    void takeNumber__(Json::Value& reply, const std::string& name, const Json::Value& value, int min, int max,
                      int& target);
    void reset__();

    // Request buttons.
    void pressRefresh__(Json::Value& reply, const Json::Value& value);
    void pressRequest__(Json::Value& reply, const std::string& name, cvEditor_element_types_t type,
                        const Json::Value& value);
    void sendRequest__(cvEditor_element_types_t type);
    void updateTrainListOnWeb__();
    void setSelectToInUseOrReady__(cvEditor_element_types_t type);
    void notiNoTrainSelected__(const std::string& name, const std::string& value);
    // The page is idle again, all request buttons ready.
    void endRequest__();
    void failedWriteCv__(int cvNumber);
    static int replyMember__(const Json::Value& content, const char* name);

    WebManager* webManager__;

    const std::string PARAMETER;
    const std::string VALUE;
    const std::string VALUES;
    const char* const CVALUE;
    const int INDEX_ADDRESS_VALUE_RANGE;
    const int INDEX_ADDRESS_VALUE;
    const int INDEX_CV_NUMBER_RANGE;
    const int INDEX_CV_NUMBER;
    const int MAX_VAL_CV_PER_RANGE;
    const int MAX_VAL_ADDR_PER_RANGE;
    const int ADDR_VAL_RANGE;
    const int MIN_CV_NUMBER;
    const int MAX_CV_NUMBER;
    const int MIN_CV_VALUE;
    const int MAX_CV_VALUE;
    // The highest basic address and the highest extended one.
    const int MAX_BASIC_ADDRESS;
    const int MAX_EXTENDED_ADDRESS;
    // An extended address travels as this plus its number: CV 17 and 18 as
    // one 16-bit word.
    static const int EXTENDED_ADDRESS_OFFSET = 0xC000;

    cvEditor_digital_protocol_t digitalProtocol__;
    cvEditor_decoder_type_t decoderType__;
    int selectedTrainID__;
    bool isExtendedAddress__;
    int addressValue__;
    // The bounds of the address and CV number sliders as the browsers
    // show them now.
    int addressMin__;
    int addressMax__;
    int cvNumber__;
    int cvNumberMin__;
    int cvNumberMax__;
    int cvValue__;
    std::vector<int> trainList__;
    bool isIdle__;
    cvEditor_element_types_t workingElemetType__;
    int processedTrainID__;
    int processedAddressValue__;
    int processedCvNumber__;
    int processedCvValue__;
    // Microseconds of the process clock at which the outstanding request
    // is given up.
    uint64_t requestDeadline__;
    const std::unordered_map<std::string, cvEditor_element_types_t> cvInputStringToEnum__;
    const std::unordered_map<cvEditor_element_types_t, std::string> setElementTypesToInUse__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
