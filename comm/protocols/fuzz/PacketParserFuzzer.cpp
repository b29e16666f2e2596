// Feeds arbitrary device bytes to the packet parser, to the parser of
// every application protocol and to the master record of a plug's EEPROM,
// and uses what they made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/MasterData.h"
#include "comm/protocols/application/CApplicationMsgFactory.h"
#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgInitInfo.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "comm/protocols/raw/CRawMessage.h"
#include "comm/protocols/transport/RuvoTrans/CPackage.h"
#include "comm/protocols/transport/RuvoTrans/CSegment.h"
#include "comm/protocols/transport/RuvoTrans/CStopSegment.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::protocols;

namespace {

// Keeps results alive so the work is not optimised away.
volatile size_t sink;

// Parses the input as one received packet and, if it is valid, reads its data and writes it out
// again.
void usePacket(const uint8_t* data, size_t size)
{
    // deserialize takes a writable pointer, so the const input is copied first. Empty input is
    // refused there, and the packet is then built from a raw message without a block.
    std::vector<char> block(data, data + size);
    CRawMessage raw;
    raw.deserialize(block.data(), static_cast<int>(block.size()));
    CPackage packet(&raw);
    if (!packet.isValid()) {
        return;
    }
    sink = sink + packet.dataLength() + packet.queueLength() + CStopSegment::crc(packet);
    // A header alone can be valid and announce a data length, so the length does not prove that
    // data is there; the pointer is checked as well.
    if (packet.data() != nullptr) {
        std::vector<char> copy(packet.dataLength());
        packet.getData(copy.data(), static_cast<int>(copy.size()));
        // An id is read from exactly four bytes. With fewer data bytes the length passed is 0,
        // which keeps the call from being told of bytes that are not there.
        sink = sink + CSegment::extractSegmentId(packet.data(), packet.dataLength() >= 4 ? 4 : 0);
    }
    // The buffer has exactly the size the packet reports, so a serialize that wrote more would
    // leave its bounds.
    std::vector<char> again(static_cast<size_t>(packet.size()));
    packet.serialize(again.data(), static_cast<int>(again.size()));
}

// The data part of a stop segment: its two CRC bytes and their own CRC.
void useStopSegment(const uint8_t* data, size_t size)
{
    std::vector<char> block(data, data + size);
    CStopSegment stop(0, 1, CONTROLFLAG_ERROR_V1_0_NONE, nullptr);
    sink = sink + stop.deserialize(block.data(), static_cast<int>(block.size())) + stop.crc();
}

// A plug's master record arrives as the data of a binary EEPROM message.
void useMasterRecord(const uint8_t* data, size_t size)
{
    norvane::railroadcontrol::trackplan::MasterData record;
    // The fields are read only after set() has returned 0, that is, after the record was accepted.
    if (record.set(reinterpret_cast<const char*>(data), size) == 0) {
        sink = sink + record.get().size() + record.itemDescription.size() + record.symbolID.size();
    }
}

// What the readers of the binary protocols take from a message beyond its
// print form.
void useBinaryParts(IApplicationMsg* msg)
{
    // Each cast picks out one message type and gives null for others, so a message of another type
    // passes through here untouched.
    BinaryProtocolMessage* eepromPgm = dynamic_cast<BinaryProtocolMessage*>(msg);
    if (eepromPgm != nullptr) {
        sink = sink + std::string(eepromPgm->getStatus()).size() + eepromPgm->ruvoBrickloaderMsg.payloadLen;
    }
    CBinaryAsciiServiceMsg* hexText = dynamic_cast<CBinaryAsciiServiceMsg*>(msg);
    if (hexText != nullptr) {
        CBinaryServiceMsg binary;
        // The hex text is converted into a separate binary message, whose print form is then used.
        // The return skips the EEPROM cast below.
        hexText->fillIn(&binary);
        sink = sink + binary.print().size();
        return;
    }
    CBinaryEepromMsg* eeprom = dynamic_cast<CBinaryEepromMsg*>(msg);
    if (eeprom != nullptr) {
        // The record gets the data pointer and length held by the parsed message, so it must be
        // used while `msg` is alive.
        useMasterRecord(eeprom->pRuvoEepromMsg.data, eeprom->pRuvoEepromMsg.dataLen);
    }
}

// Takes one protocol's message through its life: create, parse, print, serialize, and then the
// readers that depend on its type. A message that refuses the input goes no further.
void useMessage(application_protocol_type_t protocol, const uint8_t* data, size_t size)
{
    std::unique_ptr<IApplicationMsg> msg(CApplicationMsgFactory::getInstance(protocol));
    if (!msg) {
        return;
    }
    std::vector<char> body(data, data + size);
    if (msg->deserialize(body.data(), static_cast<int>(body.size())) < 0) {
        return;
    }
    std::string text = msg->print();
    const char* c = msg->c_str();
    // c_str() may give null, and building a std::string from null is undefined, hence the check.
    sink = sink + text.size() + (c != nullptr ? std::string(c).size() : 0) + msg->isValid();
    long length = msg->size();
    // A negative length would become a huge size_t in the vector below. The upper bound keeps the
    // buffer to at most 1048575 bytes.
    if (length >= 0 && length < (1 << 20)) {
        std::vector<char> out(static_cast<size_t>(length));
        msg->serialize(out.data(), static_cast<int>(length));
    }
    RuvoAppMsg* status = dynamic_cast<RuvoAppMsg*>(msg.get());
    if (status != nullptr) {
        RuvoAppMsgInitInfo info(status);
        sink = sink + info.hwType() + info.hwSubtype() + info.resetCause() + info.firmwareVersion() +
               info.hwRevision() + info.hwReserved() + RuvoAppMsgOccState::state(*status) +
               RuvoAppMsgPnpId::pnpId(*status) + RuvoAppMsgPnpId::serialNumber(*status).getAsStr().size();
        // Default construction followed by assignment runs the assignment operator; initialising
        // `copy` from `*status` would run the copy constructor instead.
        RuvoAppMsg copy;
        copy = *status;
    }
    useBinaryParts(msg.get());
}

} // namespace

// Every parser gets the whole input from its first byte. No byte selects a target, so one input
// exercises them all in turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    usePacket(data, size);
    useStopSegment(data, size);
    useMasterRecord(data, size);
    // The loop counts through the enum as integers with both ends included, so a protocol numbered
    // outside this range is not reached.
    for (int protocol = APP_PROT_TYPE_ASCII_SERVICE; protocol <= APP_PROT_TYPE_BINARY_EEPROM_SERVICE; ++protocol) {
        useMessage(static_cast<application_protocol_type_t>(protocol), data, size);
    }
    return 0;
}
