/*
 * Runs a brick as a digital bus for accessory decoders and feeds it commands at a pace it can
 * take. updateWorker sets up mode and voltage, and state reports then either start the bus or ask
 * for the digital mode again. updatePlug sends the commands of the plug's items directly; those
 * the brick has no room for come back in decoder slot reports, are rebuilt as text and wait in one
 * queue for DCC and one for MM. An array-empty report from the brick releases the next few from
 * the matching queue.
 */
#include "railroad/hardware/brick/BrickWMDigitalBus.h"

#include <cstdio>
#include <iterator>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/Delay.h"

namespace norvane {
namespace hardware {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// Data bytes a report needs: the reason, and for the array-full reports the
// returned command.
const int REASON_BYTES = 1;
const int DCC_RETURN_BYTES = 3;
const int MM_RETURN_BYTES = 5;
const int SET_UP_CURRENT_MA = 5200;
const long WAIT_AFTER_COMMAND_MS = 20;
const long WAIT_BETWEEN_COMMANDS_MS = 60;

// A missing property counts as 0, which makes updatePlug skip the item. The item itself must not
// be null.
int itemValue(parameter::Parameterisable* item, const char* name)
{
    parameter::IProp* value = item->getValueP(name);
    return value == nullptr ? 0 : value->asInt();
}

} // namespace

BrickWMDigitalBus::BrickWMDigitalBus(Brick* brick, int channels)
    : BrickWM(brick, BRICK_WORKING_MODE_DIGITALBUS), plug__(nullptr)
{
    (void)channels;
}

BrickWMDigitalBus::~BrickWMDigitalBus() {}

std::list<railroadcontrol::IBaseObject*> BrickWMDigitalBus::getObjects() const
{
    return {};
}

// An object that is no plug is ignored and leaves the earlier plug in place, still with 0 as the
// result.
int BrickWMDigitalBus::addObject(railroadcontrol::IBaseObject* object, int channel)
{
    (void)channel;
    PlugView* plug = dynamic_cast<PlugView*>(object);
    if (plug != nullptr) {
        plug__ = plug;
    }
    return 0;
}

void BrickWMDigitalBus::updateWorker()
{
    processAsciiMessageToBrick("sysmode digi");
    processAsciiMessageToBrick("reg set %d %d on", Settings::getInstance()->getVoltage() * 1000, SET_UP_CURRENT_MA);
    processAsciiMessageToBrick("digi polarityInv false");
}

int BrickWMDigitalBus::processMessageFromBrick(IApplicationMsg* msg)
{
    RuvoAppMsg* report = dynamic_cast<RuvoAppMsg*>(msg);
    if (report == nullptr) {
        return -1;
    }
    switch (report->informationType()) {
    case RuvoAppMsg::IT_PNP_ID:
        LOGGER("brick reset happened", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The whole set-up is sent again, because a reset brick no longer has the mode, voltage
        // and polarity given before.
        updateWorker();
        break;
    case RuvoAppMsg::IT_STATE_CHANGED:
    case RuvoAppMsg::IT_STATE:
        if (report->getDataSize() < 1) {
            CLogger::getInstance()->warning("state report without state dropped", LOG_LEVEL_BASIC, __FILE__,
                                            __LINE__, __FUNCTION__);
        } else if (report->data()[0] == BRICK_SM_DIGITAL) {
            // The bus is started only after the brick has reported the digital mode; any other
            // state leads to a new request for that mode, whose report comes back through this
            // same case.
            processAsciiMessageToBrick("digi time start -1");
        } else {
            processAsciiMessageToBrick("sysmode digi");
        }
        break;
    case RuvoAppMsg::IT_DECODER_SLOT:
        processDecoderSlotReport_(report);
        break;
    default:
        break;
    }
    return 0;
}

// Each length is checked before the bytes are read: one byte for the reason, three for a returned
// DCC command and five for an MM one. Reports that are too short are dropped with a warning and
// leave the queues alone.
void BrickWMDigitalBus::processDecoderSlotReport_(RuvoAppMsg* msg)
{
    const int size = msg->getDataSize();
    const uint8_t* d = msg->data();
    if (size < REASON_BYTES) {
        CLogger::getInstance()->warning("decoder slot report without reason dropped", LOG_LEVEL_BASIC, __FILE__,
                                        __LINE__, __FUNCTION__);
        return;
    }
    const int reason = d[0];
    char line[BrickWM::MAX_LINE_LENGTH + 1] = {};
    switch (reason) {
    case BRICK_RET_DEC_REASON_ACC_ARRAY_NO_SPACE_DCC:
        if (size < DCC_RETURN_BYTES) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "returned DCC command of %d bytes dropped", size);
            return;
        }
        // Unpacks the command into the text form in which it is sent again. The first number has
        // nine bits, the low eight from d[1] and the top one from bit 0 of d[2]. With d[1] = 0x2C
        // and d[2] = 0x2B the line is "digi accDCC 300 1 1 2".
        snprintf(line, sizeof(line), "digi accDCC %d %d %d %d", d[1] | ((d[2] & 0x01) << 8), (d[2] >> 1) & 0x03,
                 (d[2] >> 3) & 0x01, (d[2] >> 4) & 0x07);
        keepReturned__(commandsSendToBrickDCC__, line);
        break;
    case BRICK_RET_DEC_REASON_ACC_ARRAY_EMPTY_DCC:
        LOGGER("Weitere DCC-Befehle können gesendet werden!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendQueued__(commandsSendToBrickDCC__, "digi sArrEmptyDCC false", "Keine weiteren DCC-Befehle vorhanden");
        break;
    case BRICK_RET_DEC_REASON_ACC_ARRAY_NO_SPACE_MM:
        if (size < MM_RETURN_BYTES) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "returned MM command of %d bytes dropped", size);
            return;
        }
        // The last number has 14 bits, the low eight from d[3] and six from d[4]. The bytes 5,
        // 0x06, 0x34 and 0x01 after the reason give "digi accMM 5 2 1 308".
        snprintf(line, sizeof(line), "digi accMM %d %d %d %d", d[1], d[2] & 0x03, (d[2] >> 2) & 0x01,
                 d[3] | ((d[4] & 0x3F) << 8));
        keepReturned__(commandsSendToBrickMM__, line);
        break;
    case BRICK_RET_DEC_REASON_ACC_ARRAY_EMPTY_MM:
        LOGGER("Weitere MM-Befehle können gesendet werden!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendQueued__(commandsSendToBrickMM__, "digi sArrEmptyMM false", "Keine weiteren MM-Befehle vorhanden");
        break;
    default:
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "brick_return_decoder_reason_t %d hier nicht zur Bearbeitung vorgesehen",
                                        reason);
        break;
    }
}

// At 256 waiting commands the front one goes before the new one is added, so the queue stays at
// 256 and keeps the newest. Both queues share the flag that limits the log line, and sendQueued__
// clears it when either runs empty.
void BrickWMDigitalBus::keepReturned__(std::deque<std::string>& queue, const char* line)
{
    if (queue.size() >= MAX_RETURNED_COMMANDS) {
        if (!returnedDropLogged__) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "%zu returned commands waiting: the oldest are dropped", queue.size());
            returnedDropLogged__ = true;
        }
        queue.pop_front();
    }
    queue.push_back(line);
}

// Sends at most eight commands for each report. With 20 waiting, three reports send 8, 8 and 4,
// and the third also sends emptyLine; with exactly 8, the commands and emptyLine go out together.
// An empty queue sends emptyLine alone.
void BrickWMDigitalBus::sendQueued__(std::deque<std::string>& queue, const char* emptyLine, const char* noneLeftLog)
{
    for (size_t sent = 0; sent < COMMANDS_PER_EMPTY_REPORT && !queue.empty(); ++sent) {
        // Passed through "%s" so that the stored text is never read as a format.
        processAsciiMessageToBrick("%s", queue.front().c_str());
        queue.pop_front();
    }
    if (queue.empty()) {
        returnedDropLogged__ = false;
        processAsciiMessageToBrick("%s", emptyLine);
        LOGGER(noneLeftLog, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

int BrickWMDigitalBus::updatePlug(bool always)
{
    if (plug__ == nullptr) {
        return 0;
    }
    LOGGER("<<", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    PlugView::digital_items_t* items = plug__->getDigitalItemList();
    if (items != nullptr) {
        for (const auto& entry : *items) {
            parameter::Parameterisable* item = entry.second;
            // The null check must come first, as itemValue dereferences the item. Items without a
            // protocol or with an address of 0 or below have no decoder to reach.
            if (item == nullptr || itemValue(item, "digitalProtocol") == 0 || itemValue(item, "digitalAddress") <= 0) {
                continue;
            }
            std::list<std::string> orders = plug__->produceDigitalBusOrders(item, always);
            for (auto order = orders.begin(); order != orders.end(); ++order) {
                processAsciiMessageToBrick("%s", order->c_str());
                // With always, 20 ms follow each command, and 60 ms more separate two commands of
                // the same item. Three commands thus take 180 ms of waiting, against 120 ms
                // without always. The caller is held up for that time.
                if (always) {
                    tools::Delay::getInstance()->ms(WAIT_AFTER_COMMAND_MS);
                }
                if (std::next(order) != orders.end()) {
                    tools::Delay::getInstance()->ms(WAIT_BETWEEN_COMMANDS_MS);
                }
            }
        }
    }
    LOGGER(">>", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

} // namespace hardware
} // namespace norvane
