// Decoder address acquisition and CV programming on the track of a train
// brick. CV numbers on the brick's lines and in its reports count from 0.
#include <cstdint>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using protocols::RuvoAppMsg;
using railroadcontrol::InternalNotification;
using railroadcontrol::trackplan::PlugView;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const int CV1 = 0;
const int CV17 = 16;
const int CV18 = 17;
const int CV29 = 28;
// Bit 5 of CV29. A decoder that has it set answers to the address in CV17 and CV18 instead of the
// one in CV1, so the read and write paths below both branch on it.
const int CV29_EXTENDED_ADDRESSING = 0x20;
const int PROTOCOL_DCC = 1;
const int HIGHEST_SHORT_ADDRESS = 127;
// Extended addresses carry this offset everywhere in the operation, because CV17 holds the high
// byte with its two top bits set. Address 1000 is 0xC000 + 0x3E8 = 0xC3E8, which gives CV17 = 0xC3
// = 195 and CV18 = 0xE8 = 232.
const int FIRST_EXTENDED_ADDRESS = 0xC000;
const int HIGHEST_EXTENDED_ADDRESS = 10239;
const int HIGHEST_CV = 1024;
const int HIGHEST_CV_VALUE = 255;
const long ENTER_SERVICE_WAIT_MS = 200;
const long SERVICE_STEP_WAIT_MS = 300;
const long WRITE_WAIT_MS = 300;
const long ADDRESS_WAIT_MS = 35;
const long RECOVERY_WAIT_MS = 100;
const uint64_t US_PER_S = 1000000u;

uint64_t now()
{
    return tools::ClockSource::getInstance()->microseconds();
}

// Accepts addresses 1 to 127 and 49152 to 59391 (0xC000 + 10239); the gap between them is refused,
// so a plain 1000 without the offset does not pass. A field left at -1 fails whichever range the
// request needs.
bool valueAccepted(cvEditor_request_t request, const CvEditorRequestedValues& values)
{
    const bool cvNumber = values.cvNumber >= 1 && values.cvNumber <= HIGHEST_CV;
    switch (request) {
    case CVE_REQUEST_WRITE_ADDRESS:
        return (values.addrValue >= 1 && values.addrValue <= HIGHEST_SHORT_ADDRESS) ||
               (values.addrValue >= FIRST_EXTENDED_ADDRESS &&
                values.addrValue <= FIRST_EXTENDED_ADDRESS + HIGHEST_EXTENDED_ADDRESS);
    case CVE_REQUEST_ASK_CV:
        return cvNumber;
    case CVE_REQUEST_WRITE_CV:
        return cvNumber && values.cvValue >= 0 && values.cvValue <= HIGHEST_CV_VALUE;
    default:
        return false;
    }
}

brickwmtrain_state_t stateOf(cvEditor_request_t request)
{
    switch (request) {
    case CVE_REQUEST_WRITE_ADDRESS:
        return BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS;
    case CVE_REQUEST_ASK_CV:
        return BRICKWMTRAIN_STATE_CVE_ASK_CV_VALUE;
    default:
        return BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE;
    }
}

// Must be asked while the operation's state still stands, since READY maps to the undefined
// notification. Writing and verifying an address share one notification, so the requester gets the
// same kind of answer whichever phase the operation ends in.
railroadcontrol::internal_notification_id_t resultOf(brickwmtrain_state_t state)
{
    switch (state) {
    case BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS;
    case BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS;
    case BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS:
    case BRICKWMTRAIN_STATE_CVE_VERIFY_WRITE_DIGITAL_ADDRESS:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS;
    case BRICKWMTRAIN_STATE_CVE_ASK_CV_VALUE:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE;
    case BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_CV_VALUE;
    default:
        return railroadcontrol::INTERNAL_NOTIFICATION_ACTION_UNDEFINED;
    }
}

} // namespace

// Relies on the decoder states being the contiguous values 8 to 13 of the enum; a state inserted
// or moved there changes what counts as a running operation.
bool BrickWMTrain::isDecoderOperation__(brickwmtrain_state_t state)
{
    return state >= BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS && state <= BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE;
}

bool BrickWMTrain::admitDecoderOperation__(brickwmtrain_state_t state)
{
    if (wmstate__ == BRICKWMTRAIN_STATE_READY) {
        wmstate__ = state;
        decoderProgressUs__ = now();
        return true;
    }
    // The same operation may enter again: acquireAddress is called anew for the next protocol, and
    // a call that first had to switch the brick to digital can be repeated. The patience clock is
    // not restarted here, so repeating a request does not keep a silent operation alive.
    if (wmstate__ == state) {
        return true;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "request %d dropped: operation %d runs",
           static_cast<int>(state), static_cast<int>(wmstate__));
    return false;
}

// Brings the track into service mode in fixed steps without waiting for a report; the pauses add
// up to 200 + 300 + 300 = 800 ms per call. When it returns false the operation stays admitted, and
// either a repeated call carries it on or endOverdueDecoderOperation ends it.
bool BrickWMTrain::enterServiceMode__()
{
    if (brick_->getState() != BRICK_SM_DIGITAL) {
        processAsciiMessageToBrick("ruvo submode digi");
        return false;
    }
    tools::Delay* delay = tools::Delay::getInstance();
    delay->ms(ENTER_SERVICE_WAIT_MS);
    processAsciiMessageToBrick("digi mode service");
    delay->ms(SERVICE_STEP_WAIT_MS);
    processAsciiMessageToBrick("occ start 0");
    delay->ms(SERVICE_STEP_WAIT_MS);
    return true;
}

// Sends one query per call and uses the two asked flags to remember what has been tried. With both
// protocols enabled the first call reads CV29 for DCC; if the decoder reports an error,
// processDecoderError__ calls again and the MM address is requested. Once both flags are set, the
// next error ends the acquisition.
void BrickWMTrain::acquireAddress(brickwmtrain_state_t state)
{
    if (!admitDecoderOperation__(state) || !enterServiceMode__()) {
        return;
    }
    Settings* settings = Settings::getInstance();
    if (!askedDigitalProtocolDCC__) {
        const bool enabled = settings->isDigitalProtocolDcc();
        LOGGER(enabled ? "dcc protocol is enabled" : "dcc protocol is disabled", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        // A disabled protocol is marked as already asked, which makes the choice below pass over
        // it. With DCC disabled and MM enabled, the very first query is therefore the MM one.
        askedDigitalProtocolDCC__ = !enabled;
    }
    if (!askedDigitalProtocolMM__) {
        const bool enabled = settings->isDigitalProtocolMm2();
        LOGGER(enabled ? "mm protocol is enabled" : "mm protocol is disabled", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        askedDigitalProtocolMM__ = !enabled;
    }
    if (askedDigitalProtocolDCC__ && askedDigitalProtocolMM__) {
        LOGGER("beide protocolle abgeschaltet?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        processAsciiMessageToBrick("digi get cv %d", CV29);
        askedDigitalProtocolDCC__ = false;
        askedDigitalProtocolMM__ = false;
    } else if (askedDigitalProtocolDCC__) {
        processAsciiMessageToBrick("digi get addr mm");
        askedDigitalProtocolMM__ = true;
    } else {
        processAsciiMessageToBrick("digi get cv %d", CV29);
        askedDigitalProtocolDCC__ = true;
    }
}

// Checks run in a fixed order: a different running operation drops the request without an answer,
// then a bad value is answered with the failure result, and the brick is touched last. An address
// write starts by reading CV29; the reports that follow drive the rest.
void BrickWMTrain::processCveRequest(cvEditor_request_t request, const CvEditorRequestedValues& values)
{
    const brickwmtrain_state_t state = stateOf(request);
    if (wmstate__ != BRICKWMTRAIN_STATE_READY && wmstate__ != state) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "request %d dropped: operation %d runs",
               static_cast<int>(state), static_cast<int>(wmstate__));
        return;
    }
    if (!valueAccepted(request, values)) {
        // The decoder would take a wrong value, or none: nothing goes out.
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "CV editor request %d refused: address %d, CV %d, value %d",
                                        static_cast<int>(request), values.addrValue, values.cvNumber, values.cvValue);
        // queueDecoderResult__ picks the notification from wmstate__, so the refused request's
        // state is set just for that call. Restoring it leaves an operation of the same kind that
        // is already running undisturbed.
        const brickwmtrain_state_t before = wmstate__;
        wmstate__ = state;
        queueDecoderResult__(-1, -1);
        wmstate__ = before;
        return;
    }
    if (!admitDecoderOperation__(state) || !enterServiceMode__()) {
        return;
    }
    switch (request) {
    case CVE_REQUEST_ASK_CV:
        // The editor counts CVs from 1 and the brick from 0: CV 29 goes out as "digi get cv 28".
        processAsciiMessageToBrick("digi get cv %d", values.cvNumber - 1);
        break;
    case CVE_REQUEST_WRITE_CV:
        writeCv__(values.cvNumber - 1, values.cvValue);
        tools::Delay::getInstance()->ms(WRITE_WAIT_MS);
        break;
    case CVE_REQUEST_WRITE_ADDRESS:
        // Splits the address into the CVs to write, with -1 for a part that is not needed. Address
        // 3 gives CV1 = 3; 0xC3E8 gives CV17 = 195 and CV18 = 232. Nothing is written until the
        // CV29 report shows whether the addressing bit must change too.
        if (values.addrValue <= HIGHEST_SHORT_ADDRESS) {
            extendedAddressing__ = 0;
            cv1ToWrite__ = values.addrValue;
            cv17ToWrite__ = -1;
            cv18ToWrite__ = -1;
        } else {
            extendedAddressing__ = 1;
            cv1ToWrite__ = -1;
            cv17ToWrite__ = (values.addrValue >> 8) & 0xFF;
            cv18ToWrite__ = values.addrValue & 0xFF;
        }
        cv29ToWrite__ = -1;
        processAsciiMessageToBrick("digi get cv %d", CV29);
        break;
    }
}

bool BrickWMTrain::endOverdueDecoderOperation()
{
    if (!isDecoderOperation__(wmstate__) ||
        now() - decoderProgressUs__ < static_cast<uint64_t>(DECODER_PATIENCE_S) * US_PER_S) {
        return false;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "%s: no decoder report within %d s, operation %d ended",
                                  brick_->getPnpSerial().getAsStr().c_str(), DECODER_PATIENCE_S,
                                  static_cast<int>(wmstate__));
    // The failure value differs by operation: plain address acquisition reports 0, the CV editor
    // operations report -1. processDecoderError__ uses the same values.
    const int failed = wmstate__ == BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS ? 0 : -1;
    // Cleared so that the next acquisition starts again with the first enabled protocol.
    askedDigitalProtocolDCC__ = false;
    askedDigitalProtocolMM__ = false;
    endDecoderOperation__(failed, failed, true);
    return true;
}

// Routes a brick report to the step that waits for it. Only CV, address and write reports that
// pass the length check renew the patience clock; a short report is skipped, and one of another
// type is handled as a decoder error without renewing it.
void BrickWMTrain::processDecoderReport__(RuvoAppMsg* msg)
{
    if (!isDecoderOperation__(wmstate__)) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "decoder report %d while no decoder operation runs: ignored",
                                        static_cast<int>(msg->informationType()));
        return;
    }
    switch (msg->informationType()) {
    case RuvoAppMsg::IT_ACQUIRED_CV:
        if (hasDataBytes_(*msg, 3)) {
            decoderProgressUs__ = now();
            processAcquiredCv__(msg);
        }
        break;
    case RuvoAppMsg::IT_DECODER_ADDRESS:
        if (hasDataBytes_(*msg, 2)) {
            decoderProgressUs__ = now();
            processDecoderAddress__(msg);
        }
        break;
    case RuvoAppMsg::IT_CV_WRITTEN:
        if (hasDataBytes_(*msg, 1)) {
            decoderProgressUs__ = now();
            processCvWritten__();
        }
        break;
    default:
        processDecoderError__();
        break;
    }
}

void BrickWMTrain::processAcquiredCv__(RuvoAppMsg* msg)
{
    const uint8_t* data = msg->data();
    // The CV number comes high byte first and counts from 0: bytes 0 and 28 mean CV29. It is
    // passed on to the plug view in that form, so a result for CV 29 carries 28.
    const int number = data[0] * 256 + data[1];
    const int value = data[2];
    switch (wmstate__) {
    case BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS:
        processAddressWriteCv__(value);
        break;
    case BRICKWMTRAIN_STATE_CVE_ASK_CV_VALUE:
        endDecoderOperation__(number, value, false, "ASK_CV_VALUE: no IBaseObject in _blocks found!!!");
        break;
    case BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE:
        // This is the read-back that processCvWritten__ requested, so the result holds the value
        // the decoder reports after the write.
        endDecoderOperation__(number, value, false);
        break;
    default:
        // Both address queries and the verification after an address write land here, which is how
        // a finished write reports the address read back from the decoder.
        processAddressCv__(number, value);
        break;
    }
}

// Follows the address through the CVs, one report per step. With the bit set in CV29 it reads
// CV17, then CV18, and ends the operation; with the bit clear it asks for the address itself, and
// the answer arrives in processDecoderAddress__.
void BrickWMTrain::processAddressCv__(int number, int value)
{
    if (number == CV29) {
        if ((value & CV29_EXTENDED_ADDRESSING) != 0) {
            // Must be zero before CV17 and CV18 are merged in with OR, or bits of an earlier
            // address would remain. CV17 = 195 and CV18 = 232 give 49920 | 232 = 50152, that is
            // 0xC3E8: the result keeps the 0xC000 offset.
            decoderAddr__ = 0;
            processAsciiMessageToBrick("digi get cv %d", CV17);
        } else {
            processAsciiMessageToBrick("digi get addr");
        }
        return;
    }
    if (number == CV17) {
        decoderAddr__ |= value * 256;
        processAsciiMessageToBrick("digi get cv %d", CV18);
        return;
    }
    decoderAddr__ |= value;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "DCC-Decoder extended address received: %d",
           decoderAddr__);
    tools::Delay::getInstance()->ms(ADDRESS_WAIT_MS);
    askedDigitalProtocolDCC__ = false;
    endDecoderOperation__(decoderAddr__, PROTOCOL_DCC, false,
                          "ASKING_FOR_DIGITAL_ADDRESS: no IBaseObject in _blocks found!!!");
}

// Runs on the CV29 report that opens an address write. It works out whether CV29 must change, then
// writes the first address CV; the remaining writes are sent from processCvWritten__ as the brick
// confirms them.
void BrickWMTrain::processAddressWriteCv__(int value)
{
    if (cv1ToWrite__ < 1 && cv17ToWrite__ < 0) {
        // The first address write went out on an earlier report of CV29.
        LOGGER("CV29 report repeated during the address write: ignored", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return;
    }
    const int extended = (value & CV29_EXTENDED_ADDRESSING) != 0 ? 1 : 0;
    // Flips just the addressing bit and keeps the other settings in CV29. For an extended address,
    // 0x06 becomes 0x26, while a decoder already at 0x26 gets -1 and its CV29 is not written.
    cv29ToWrite__ = extended != extendedAddressing__ ? (value ^ CV29_EXTENDED_ADDRESSING) : -1;
    if (cv1ToWrite__ >= 1) {
        writeCv__(CV1, cv1ToWrite__);
        cv1ToWrite__ = -1;
    } else {
        writeCv__(CV17, cv17ToWrite__);
        cv17ToWrite__ = -1;
    }
    tools::Delay::getInstance()->ms(WRITE_WAIT_MS);
}

void BrickWMTrain::processDecoderAddress__(RuvoAppMsg* msg)
{
    const int address = msg->data()[0];
    const int protocol = msg->data()[1];
    switch (wmstate__) {
    case BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS:
        // An address report does not advance an address write, which moves on by CV29 and write
        // reports.
        break;
    case BRICKWMTRAIN_STATE_CVE_ASK_CV_VALUE:
    case BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE:
        // Uses the number and value order of the CV results, with 0 as the number.
        endDecoderOperation__(0, address, false);
        break;
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Decoder address %d and protocol type %d received",
               address, protocol);
        tools::Delay::getInstance()->ms(ADDRESS_WAIT_MS);
        askedDigitalProtocolDCC__ = false;
        askedDigitalProtocolMM__ = false;
        endDecoderOperation__(address, protocol, false);
        break;
    }
}

// Each confirmation triggers the next step. A short address goes CV1, then CV29 if it changes; an
// extended one goes CV17, CV18, then CV29 if it changes. Every pending value is set to -1 once
// sent, so the next confirmation falls through to the following step and finally to verification.
void BrickWMTrain::processCvWritten__()
{
    if (wmstate__ == BRICKWMTRAIN_STATE_CVE_WRITE_CV_VALUE) {
        // Read back what the decoder now holds.
        processAsciiMessageToBrick("digi get cv %d", cvWritten__);
        return;
    }
    if (wmstate__ != BRICKWMTRAIN_STATE_CVE_WRITE_DIGITAL_ADDRESS) {
        return;
    }
    if (cv18ToWrite__ >= 0) {
        writeCv__(CV18, cv18ToWrite__);
        cv18ToWrite__ = -1;
        tools::Delay::getInstance()->ms(WRITE_WAIT_MS);
    } else if (cv29ToWrite__ >= 0) {
        writeCv__(CV29, cv29ToWrite__);
        cv29ToWrite__ = -1;
        tools::Delay::getInstance()->ms(WRITE_WAIT_MS);
    } else {
        // The state has to change before CV29 is read again: its report then takes the address
        // reading path instead of being treated as the opening report of a write.
        wmstate__ = BRICKWMTRAIN_STATE_CVE_VERIFY_WRITE_DIGITAL_ADDRESS;
        processAsciiMessageToBrick("digi get cv %d", CV29);
    }
}

void BrickWMTrain::processDecoderError__()
{
    switch (wmstate__) {
    case BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS:
        // A protocol is still untried, so the error does not end the acquisition; the next query
        // goes through service mode entry again.
        if (!askedDigitalProtocolDCC__ || !askedDigitalProtocolMM__) {
            LOGGER("einige Protokolle sind nicht durch", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            acquireAddress(BRICKWMTRAIN_STATE_ASKING_FOR_DIGITAL_ADDRESS);
            return;
        }
        askedDigitalProtocolDCC__ = false;
        askedDigitalProtocolMM__ = false;
        endDecoderOperation__(0, 0, true);
        break;
    case BRICKWMTRAIN_STATE_CVE_ASK_DIGITAL_ADDRESS:
        askedDigitalProtocolDCC__ = false;
        askedDigitalProtocolMM__ = false;
        endDecoderOperation__(-1, -1, true);
        break;
    case BRICKWMTRAIN_STATE_CVE_VERIFY_WRITE_DIGITAL_ADDRESS:
        // The operation stays open after an error during verification. Errors do not renew the
        // patience clock, so without a further report endOverdueDecoderOperation ends it with -1.
        break;
    default:
        endDecoderOperation__(-1, -1, true);
        break;
    }
}

// Takes the CV number counted from 0 and remembers it for the read-back after a confirmed write. A
// refused value sends nothing, so no confirmation follows from it.
void BrickWMTrain::writeCv__(int number, int value)
{
    if (value < 0 || value > 255) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "CV %d: value %d is no byte and is not written", number + 1, value);
        return;
    }
    cvWritten__ = number;
    processAsciiMessageToBrick("digi wrByte %d %d", number, value);
}

void BrickWMTrain::endDecoderOperation__(int first, int second, bool afterError, const char* noPlugLog)
{
    processAsciiMessageToBrick("digi mode stop");
    // With the brick marked static, the next operation has to go through the switch to digital
    // before enterServiceMode__ lets it continue.
    brick_->setState(BRICK_SM_STATIC);
    if (!queueDecoderResult__(first, second, noPlugLog)) {
        // Nobody takes the result: the track goes back to driving.
        if (!afterError) {
            tools::Delay::getInstance()->ms(RECOVERY_WAIT_MS);
            processAsciiMessageToBrick("digi mode drive");
            tools::Delay::getInstance()->ms(RECOVERY_WAIT_MS);
        }
        processAsciiMessageToBrick("digi time start -1");
    }
    // Set last, because queueDecoderResult__ derives the notification from the operation's state
    // and because READY admits the next request.
    wmstate__ = BRICKWMTRAIN_STATE_READY;
}

bool BrickWMTrain::queueDecoderResult__(int first, int second, const char* noPlugLog)
{
    auto channel = blocks_.find(0);
    // The cast also yields null when channel 0 holds an object that is not a plug view; this
    // counts as having no receiver.
    PlugView* plug = channel == blocks_.end() ? nullptr : dynamic_cast<PlugView*>(channel->second);
    if (plug == nullptr) {
        CLogger::getInstance()->error(noPlugLog, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return false;
    }
    InternalNotification result(resultOf(wmstate__), plug->getID());
    // The order is part of the result: address then protocol for an acquired address, CV number
    // then value for a CV, and the failure value twice after an error.
    result.addId(first);
    result.addId(second);
    plug->putNextAction(result);
    return true;
}

} // namespace hardware
} // namespace norvane
