/*
 * Represents one brick on the bus: it asks the device for its serial and subtype, passes messages
 * to and from it, and keeps its state and the serial of its plug. Both questions run through
 * askBrick__(), which sends a text request, polls for the awaited type of answer and hands it to a
 * take method that stores the value. Other messages that arrive meanwhile are put into
 * receivedMsgsForLaterUse, so nothing the brick reports during a question is lost.
 */
#include "hardware/brick/Brick.h"

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using tools::CLogger;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;

// Starts at the address where a new brick listens until it is given its own. The communicator may
// be null for a brick known only by its serial.
Brick::Brick(protocols::CCom* communicator)
    : I2cHost(communicator, BRICK_I2CHOST_STD_ADDRESS),
      pnpSerial__(SERIAL_NULL),
      state__(BRICK_SM_UNKNOWN),
      subtype__(BRICK_SUBTYPE_UNKNOWN)
{
}

// The list owns its messages: code that takes one out and frees it must also remove the entry, or
// it would be deleted twice.
Brick::~Brick()
{
    for (protocols::IApplicationMsg* kept : receivedMsgsForLaterUse) {
        delete kept;
    }
}

// The result is 0 even when no answer came; serial_ then keeps its earlier value.
int Brick::readSerial()
{
    static const InfoRequest serialRequest = {"blInfo ser", RuvoAppMsg::IT_BL_SERIALNUMBER,
                                              "BRICK-Serial: aAppMsg stored for later use",
                                              "BRICK-Serial: Msg stored for later use",
                                              "BRICK-Serial: No message received from BRICK"};
    askBrick__(serialRequest, &Brick::takeSerial__);
    return 0;
}

int Brick::readSubtype()
{
    static const InfoRequest subtypeRequest = {"blInfo hwID", RuvoAppMsg::IT_BL_HWID,
                                               "BRICK-Subtype: aAppMsg stored for later use",
                                               "BRICK-Subtype: Msg stored for later use",
                                               "BRICK-Subtype: No message received from BRICK"};
    askBrick__(subtypeRequest, &Brick::takeSubtype__);
    return 0;
}

// Needs a communicator. The answer is passed to `take` and deleted right afterwards, so `take`
// must copy what it wants to keep.
void Brick::askBrick__(const InfoRequest& info, void (Brick::*take)(IApplicationMsg*))
{
    protocols::CAsciiServiceMsg* request = new protocols::CAsciiServiceMsg(info.request);
    communicator_->deliver(request, address());
    bool sent = communicator_->send(1) == protocols::COM_STATE_OK;
    // The request stays alive until send() has returned and is freed here whether or not sending
    // worked.
    delete request;
    if (!sent) {
        CLogger::getInstance()->error("Error getting COM_STATE_OK", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __FUNCTION__);
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    // Ten polls in all, and an empty poll or a message put aside uses one up too. If a plug's
    // IT_PNP_ID comes first while the serial is awaited, it is kept and nine polls remain.
    for (int poll = 0; poll < 10; ++poll) {
        IApplicationMsg* reply = communicator_->receive(address());
        if (reply == nullptr) {
            continue;
        }
        RuvoAppMsg* appMsg = dynamic_cast<RuvoAppMsg*>(reply);
        if (appMsg != nullptr && appMsg->informationType() == info.awaitedType) {
            (this->*take)(reply);
            delete reply;
            return;
        }
        if (appMsg != nullptr) {
            CLogger::getInstance()->warning(info.storedAppMsgText, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            CLogger::getInstance()->warning(appMsg->print(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            receivedMsgsForLaterUse.push_back(reply);
            Delay::getInstance()->ms(20);
            continue;
        }
        CLogger::getInstance()->warning(info.storedMsgText, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER(reply->print(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        receivedMsgsForLaterUse.push_back(reply);
    }
    CLogger::getInstance()->error(info.missingText, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// The cast relies on askBrick__(), which has checked both the class and the information type
// before calling.
void Brick::takeSerial__(IApplicationMsg* reply)
{
    serial_ = protocols::RuvoAppMsgPnpId::serialNumber(*static_cast<RuvoAppMsg*>(reply));
    LOGGER(serial_.getAsStr(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// The range check relies on BRICK_SUBTYPE_H being the lowest and BRICK_SUBTYPE_F the highest known
// variant; a variant added outside them needs a new bound.
void Brick::takeSubtype__(IApplicationMsg* reply)
{
    protocols::RuvoAppMsgInitInfo info(static_cast<RuvoAppMsg*>(reply));
    int subtype = info.hwSubtype();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Brick Subtype: %d", subtype);
    // The byte comes from the device: a variant this controller does not know stays unknown.
    subtype__ = (subtype >= BRICK_SUBTYPE_H && subtype <= BRICK_SUBTYPE_F) ? static_cast<brick_subtype_t>(subtype)
                                                                         : BRICK_SUBTYPE_UNKNOWN;
}

brick_subtype_t Brick::getSubtype() const
{
    return subtype__;
}

// Null means no message or no communicator. The caller frees the result. Messages put aside by
// askBrick__() do not come back through here.
IApplicationMsg* Brick::poll()
{
    return communicator_ != nullptr ? communicator_->receive(address()) : nullptr;
}

int Brick::queueLength()
{
    return communicator_ != nullptr ? communicator_->queueLength() : 0;
}

// `base` counts from 0 and `port` from 1 to 16, so each base spans 17 addresses with its own at
// the start: base 1, port 3 gives 17 + 3 + 1 = 21. Base 7, port 5 gives 125, the last address
// below those where new devices listen.
uint8_t Brick::calculateBrickAddress(uint8_t base, uint8_t port)
{
    return static_cast<uint8_t>(17 * base + port + 1);
}

// Returns once the message is sent, without waiting for an answer. The message is not freed here,
// whatever the result.
int Brick::sendMsgToBrick(IApplicationMsg* msg)
{
    // A brick known only by its serial (no bus endpoint) cannot be reached.
    if (communicator_ == nullptr) {
        return -1;
    }
    communicator_->deliver(msg, address());
    return communicator_->send(1) == protocols::COM_STATE_OK ? 0 : -1;
}

void Brick::setState(brick_state_t state)
{
    state__ = state;
}

brick_state_t Brick::getState() const
{
    return state__;
}

int Brick::getStateAsInt() const
{
    return static_cast<int>(state__);
}

Serial Brick::getPnpSerial() const
{
    return pnpSerial__;
}

int Brick::setPnpSerial(const Serial& serial)
{
    pnpSerial__ = serial;
    return 0;
}

// SERIAL_NULL stands for "no plug", so setting that value has the same effect as
// removePnpSerial().
bool Brick::hasPnpSerial() const
{
    return pnpSerial__ != SERIAL_NULL;
}

void Brick::removePnpSerial()
{
    pnpSerial__ = Serial(SERIAL_NULL);
}

// Only the bricks' own serials count; address, state and plug may differ.
bool Brick::operator!=(Brick& other)
{
    return serial() != other.serial();
}

} // namespace hardware
} // namespace norvane
