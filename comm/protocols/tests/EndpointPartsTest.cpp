/*
 * Checks the parts beneath a bus endpoint one at a time: the raw byte block, the transport
 * message, the transporter factory and the calls that move blocks over a bus. The first three need
 * no bus. The last runs on the fixture's simulated bus, where an injected fault or an address
 * without a device makes a transfer fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "comm/protocols/CInterfaceController.h"
#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/raw/CRawMessage.h"
#include "comm/protocols/tests/BusFixture.h"
#include "comm/protocols/transport/CTransportMsg.h"
#include "comm/protocols/transport/CTransporterFactory.h"
#include "simulation/DeviceFaults.h"
#include "system/interfaces/CInterface.h"

using namespace norvane::protocols;
using norvane::interfaces::CI2cAddress;

TEST(CRawMessageTest, SerializeNeedsRoomForTheBlock)
{
    CRawMessage raw;
    char block[4] = {1, 2, 3, 4};
    EXPECT_EQ(-1, raw.deserialize(block, 0));
    EXPECT_EQ(-1, raw.deserialize(nullptr, 4));
    ASSERT_EQ(0, raw.deserialize(block, 4));
    // Changing the source after deserialize shows that the block was copied: the comparison below
    // still expects 1 in front.
    block[0] = 9;
    char small[3];
    EXPECT_EQ(-1, raw.serialize(small, 3));
    char big[6] = {};
    EXPECT_EQ(4, raw.serialize(big, 6));
    EXPECT_EQ(0, memcmp(big, "\x01\x02\x03\x04", 4));
    EXPECT_EQ(4, raw.size());
}

TEST(CTransportMsgTest, ProtocolByteLeadsTheMessage)
{
    CTransportMsg msg;
    EXPECT_EQ(-1, msg.size());
    EXPECT_THROW(msg.setData(nullptr), const char*);
    msg.setData(new CAsciiServicePing());
    // One protocol byte and the five characters of "ping\n" make 6.
    ASSERT_EQ(6, msg.size());
    char buf[6];
    EXPECT_EQ(0, msg.serialize(buf, 6));
    EXPECT_EQ(0, memcmp(buf, "\x01ping\n", 6));
    // The test deletes the application message itself, so the transport message must not free it
    // as well.
    delete msg.getData();

    // Received bytes become the message of the protocol set beforehand.
    CTransportMsg unknown;
    // No protocol was set on this message, so the bytes are refused and no application message is
    // made.
    char body[2] = {'o', 'k'};
    EXPECT_EQ(-1, unknown.deserialize(body, 2));
    EXPECT_EQ(nullptr, unknown.getData());
}

TEST(CTransporterFactoryTest, UnknownNumberGivesNothing)
{
    EXPECT_EQ(nullptr, CTransporterFactory::getInstance(static_cast<transport_protocol_t>(3)));
    std::unique_ptr<ITransporter> ruvo(CTransporterFactory::getInstance(TRANS_PROT_RUVO));
    EXPECT_NE(nullptr, dynamic_cast<CRuvoTrans*>(ruvo.get()));
}

class CInterfaceControllerTest : public norvane::testing::BusFixture {};

TEST_F(CInterfaceControllerTest, ShortOrFailedTransfersGiveNothing)
{
    std::unique_ptr<IRawMsg> header(CInterfaceController::receive(6, &address, bus));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(6, header->size());

    // The fault is armed for one transfer; the failures after it come from the address, as the
    // fixture's only brick sits at 18.
    brick->faults().shortRead.set(1);
    EXPECT_EQ(nullptr, CInterfaceController::receive(6, &address, bus));
    CI2cAddress nobody(77);
    EXPECT_EQ(nullptr, CInterfaceController::receive(6, &nobody, bus));
    EXPECT_EQ(nullptr, CInterfaceController::receive(6, nullptr, bus));

    CRawMessage raw;
    char block[3] = {1, 2, 3};
    raw.deserialize(block, 3);
    // The block only points to its address, so rebinding it is enough to send the same bytes
    // elsewhere.
    raw.address(&nobody);
    EXPECT_EQ(-1, CInterfaceController::send(&raw, bus));
    raw.address(&address);
    EXPECT_EQ(0, CInterfaceController::send(&raw, bus));
    EXPECT_EQ(-1, CInterfaceController::send(nullptr, bus));
}
