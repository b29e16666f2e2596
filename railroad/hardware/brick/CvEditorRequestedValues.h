#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_CVEDITORREQUESTEDVALUES_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_CVEDITORREQUESTEDVALUES_H

namespace norvane {
namespace hardware {

// What the browser's decoder CV editor asks a train brick to do.
enum cvEditor_request_t { CVE_REQUEST_WRITE_ADDRESS = 0, CVE_REQUEST_ASK_CV = 1, CVE_REQUEST_WRITE_CV = 2 };

// The values of one CV editor request; -1 where the request gave none. An
// extended address comes as 0xC000 + address, CV numbers count from 1.
struct CvEditorRequestedValues {
    int addrValue = -1;
    int cvNumber = -1;
    int cvValue = -1;
};

} // namespace hardware
} // namespace norvane

#endif
