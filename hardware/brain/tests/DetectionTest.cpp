/*
 * Runs the board's device detection against simulated chains and checks the result codes, the
 * lists of bases and bricks, and the addresses the devices end up with. The first test hands
 * ready-made messages straight to processDetectMessage(); the others let the replies travel over
 * the simulated bus. Order matters throughout: a new base answers at 126 and a new brick at 127
 * until it gets an address of its own, so devices are taken in one after the other, and the bases
 * before the bricks on their ports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "hardware/brain/firmwareVersion.h"
#include "hardware/brain/tests/BrainRig.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::IApplicationMsg;
using protocols::RuvoAppMsg;
using testing::BrainRig;
using testing::TestBrain;

// The firmware travels as four nibbles, lowest first: 4121 is 0x1019 and fills bytes 4 to 7 with
// 9, 1, 0, 1. The caller owns the message.
RuvoAppMsg* initInfo(int hwType, int firmware)
{
    const uint8_t data[8] = {static_cast<uint8_t>(hwType),
                             2,
                             0,
                             0,
                             static_cast<uint8_t>(firmware & 0xF),
                             static_cast<uint8_t>((firmware >> 4) & 0xF),
                             static_cast<uint8_t>((firmware >> 8) & 0xF),
                             static_cast<uint8_t>((firmware >> 12) & 0xF)};
    RuvoAppMsg* msg = new RuvoAppMsg();
    msg->setContent(RuvoAppMsg::IT_INIT_INFO, RuvoAppMsg::BRICK, data, 8);
    return msg;
}

// Goes through deserialize(), as if the 32 bytes had come from the bus. The command stands in byte
// 1 and the parameters follow from byte 2, which puts the fourth one in byte 5; the other bytes
// stay 0. The caller owns the message.
protocols::CBinaryServiceMsg* bootloaderMessage(uint8_t command, uint8_t fourthParameter)
{
    std::vector<char> bytes(32, 0);
    bytes[1] = static_cast<char>(command);
    bytes[5] = static_cast<char>(fourthParameter);
    protocols::CBinaryServiceMsg* msg = new protocols::CBinaryServiceMsg();
    msg->deserialize(bytes.data(), static_cast<int>(bytes.size()));
    return msg;
}

TEST(DetectionTest, ClassifiesRepliesOfTheAwaitedDevice)
{
    struct Case {
        const char* what;
        IApplicationMsg* msg;
        int deviceID;
        int result;
    };
    // A status message from a brick that is not IT_INIT_INFO: the class of a message is not enough
    // to accept it, its information type counts too.
    RuvoAppMsg* otherType = new RuvoAppMsg();
    const uint8_t oneByte[1] = {1};
    otherType->setContent(RuvoAppMsg::IT_PNP_ID, RuvoAppMsg::BRICK, oneByte, 1);
    // The awaited device is 1 for a base and 3 for a brick. 0 means the expected firmware, 2 any
    // other one, newer ones included, 1 and 3 the two bootloader announcements, and a negative
    // code a reply that does not announce the awaited device. 4121 and 4 are BRICK_LAST_FW_VERSION
    // and BASE_LAST_FW_VERSION in decimal.
    const Case cases[] = {
        {"brick, expected firmware", initInfo(3, 4121), 3, 0},
        {"brick, newer firmware", initInfo(3, 4122), 3, 2},
        {"brick, older firmware", initInfo(3, 4120), 3, 2},
        {"brick while a base is awaited", initInfo(3, 4121), 1, -3},
        {"base, expected firmware", initInfo(1, 4), 1, 0},
        {"base, other firmware", initInfo(1, 5), 1, 2},
        {"third bootloader id", bootloaderMessage(0, 3), 3, 1},
        {"bootloader id", bootloaderMessage(0, 0), 3, 3},
        {"bootloader reply", bootloaderMessage(0x80, 0), 3, -2},
        {"status message of another type", otherType, 3, -2},
        {"ASCII reply", new protocols::CAsciiServiceMsg("pong"), 1, -4},
        {"nothing", nullptr, 3, -1},
    };
    BrainRig rig;
    TestBrain* brain = rig.build();
    for (const Case& c : cases) {
        EXPECT_EQ(brain->processDetectMessage(c.msg, c.deviceID), c.result) << c.what;
        // processDetectMessage() leaves the message with its caller. EXPECT_EQ does not end the
        // loop on a mismatch, so the later messages are freed as well, and deleting the null of
        // the last row does nothing.
        delete c.msg;
    }

    IApplicationMsg* brick = initInfo(3, 4121);
    ::testing::internal::CaptureStdout();
    brain->processDetectMessage(brick, 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("WRONG DEVICE REPLIED"), std::string::npos);
    // 2 is neither a base nor a brick. The exception comes with a null message too, so an unknown
    // device id is not mistaken for a missing reply, which would give -1.
    EXPECT_THROW(brain->processDetectMessage(brick, 2), const char*);
    EXPECT_THROW(brain->processDetectMessage(nullptr, 2), const char*);
    delete brick;
}

// Bases lie 17 addresses apart, one for the base itself and 16 for its ports, so the three get 1,
// 18 and 35. A call of processNewBase() has to finish with one base before the next can be met at
// 126.
TEST(DetectionTest, NewBasesTakeTheirPlaceInTheChain)
{
    BrainRig rig(R"({"bases": [{}, {}, {}]})");
    TestBrain* brain = rig.build();
    interfaces::CI2cAddress unaddressed(BASE_I2CHOST_STD_ADDRESS);

    // 1 says that a device answered at 126; the same ping gives 0 at the end, when all three have
    // moved away.
    EXPECT_EQ(brain->sendPing(&unaddressed), 1);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(brain->processNewBase(), 0) << b;
    }
    ASSERT_EQ(brain->bases->elements.size(), 3u);
    EXPECT_EQ(brain->bases->elements[2]->address()->i2c(), 35);
    EXPECT_EQ(rig.chain.base(2).address(), 35);
    EXPECT_EQ(brain->bases->elements[0]->serial().getAsStr(), "basebasebasebase");
    // Nobody is left at 126 to answer.
    EXPECT_EQ(brain->sendPing(&unaddressed), 0);
}

TEST(DetectionTest, BaseThatCannotPowerItsSuccessorStaysListed)
{
    BrainRig rig;
    // A device at 126 that takes every command but answers none and never moves.
    rig.chain.bus().attach(std::make_shared<simulation::CSimulatedBrick>(
        BASE_I2CHOST_STD_ADDRESS, rig.deviceClock, simulation::CSimulatedBrick::identity_t()));
    TestBrain* brain = rig.build();
    // The base is already in the list when the step that gives -3 fails, so a caller that sees
    // this code still finds the entry.
    EXPECT_EQ(brain->processNewBase(), -3);
    EXPECT_EQ(brain->bases->elements.size(), 1u);
}

// A message without a text form (a null c_str()) is logged as empty text.
TEST(DetectionTest, MessageWithoutTextIsLoggedAsEmptyText)
{
    BrainRig rig(R"({"bases": [{}]})");
    std::shared_ptr<simulation::CSimulatedBrick> device = std::make_shared<simulation::CSimulatedBrick>(
        BRICK_I2CHOST_STD_ADDRESS, rig.deviceClock, simulation::CSimulatedBrick::identity_t());
    rig.chain.bus().attach(device);
    TestBrain* brain = rig.build();
    EXPECT_EQ(brain->detectBases(), 0);
    protocols::BinaryProtocolMessage programming;
    ASSERT_EQ(programming.c_str(), nullptr);
    // Queued before detectBricks() starts, so that the message is waiting when the board listens
    // at 127.
    device->queueReply(programming);

    std::string log = testsupport::capturedOutput([&] { brain->detectBricks(); });
    EXPECT_NE(log.find("received from brick: type: 5, \n"), std::string::npos);
    // The C library's printf prints a null string as "(null)"; its absence shows that the null
    // text was replaced before it was formatted.
    EXPECT_EQ(log.find("(null)"), std::string::npos);
}

// An outdated base ends the walk at once when its announcement is the first
// reply; found through the ping it is taken in and the walk goes on.
TEST(DetectionTest, OutdatedBaseGivesMinusEleven)
{
    // The base reports firmware 3 where 4 is expected. Both runs end with -11, but only the second
    // leaves the base listed and moved from 126 to address 1.
    for (bool announcementRead : {false, true}) {
        BrainRig rig(R"({"bases": [{"firmware": 3}]})");
        TestBrain* brain = rig.build();
        if (announcementRead) {
            interfaces::CI2cAddress unaddressed(BASE_I2CHOST_STD_ADDRESS);
            // Takes the announcement off the bus, so that detectBases() has to find the base by
            // its ping. A received message belongs to the caller, hence the delete.
            delete brain->baseI2c()->receive(&unaddressed);
        }
        EXPECT_EQ(brain->detectBases(), -11) << announcementRead;
        EXPECT_EQ(brain->bases->elements.size(), announcementRead ? 1u : 0u);
        EXPECT_EQ(rig.chain.base(0).address(), announcementRead ? 1 : BASE_I2CHOST_STD_ADDRESS);
    }
}

// The start-up of the base manager over the example chain: bases one by
// one, then every port of every base; an outdated brick is updated at 127
// before it is given its address.
class ExampleChain : public ::testing::Test {
protected:
    ExampleChain()
    {
        EXPECT_EQ(rig.chain.load(CHAIN_EXAMPLE), 0);
        // Has to come before build(), because the board opens its bus while it is constructed.
        BoardBus::getInstance()->replace(&rig.chain.bus());
        brain = rig.build();
        image = rig.folder.path + "/brick.img";
        // The image carries the expected version, so a brick updated with it is classified as 0
        // the next time it announces itself.
        EXPECT_EQ(simulation::CFirmwareImageBuilder()
                      .flashData(simulation::CFirmwareImageBuilder::sampleApplication(1000, 7))
                      .firmwareVersion(BRICK_LAST_FW_VERSION)
                      .write(image),
                  0);
    }

    // The rig starts this clock at one second, so the first value is 1000. It moves only when the
    // protocol waits, which makes differences exact and independent of the machine's speed.
    long long clockMs() const
    {
        struct timespec now = rig.clock.now();
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    // Gives up after 100 polls and returns null, which is the normal outcome for an empty port.
    // The caller frees the message.
    IApplicationMsg* waitAt127()
    {
        interfaces::CI2cAddress unaddressed(BRICK_I2CHOST_STD_ADDRESS);
        for (int poll = 0; poll < 100; ++poll) {
            IApplicationMsg* rx = brain->baseI2c()->receive(&unaddressed);
            if (rx != nullptr) {
                return rx;
            }
        }
        return nullptr;
    }

    void startBricks()
    {
        for (size_t b = 0; b < brain->bases->elements.size(); ++b) {
            for (int port = 1; port <= 16; ++port) {
                // One port at a time: every brick starts at 127, so the one found here must have
                // its own address before the next port is switched on.
                brain->bases->elements[b]->resetBrick(port, false);
                IApplicationMsg* rx = waitAt127();
                // An empty port leaves rx null, which gives -1, and neither branch below is taken.
                int kind = brain->processDetectMessage(rx, Brain::DEVICE_ID_BRICK);
                delete rx;
                if (kind == 2) {
                    long long before = clockMs();
                    ::testing::internal::CaptureStdout();
                    EXPECT_EQ(brain->updateBase(image, BRICK_I2CHOST_STD_ADDRESS), 0);
                    std::string log = ::testing::internal::GetCapturedStdout();
                    // The update's duration is logged in milliseconds of the process clock.
                    EXPECT_NE(log.find("updateBase(): " + std::to_string(clockMs() - before) + "\n"),
                              std::string::npos);
                    ++updates;
                    // The updated brick announces itself again. Its new code replaces the 2, so
                    // the brick goes on to the same addressing step as one that was up to date
                    // from the start.
                    rx = waitAt127();
                    kind = brain->processDetectMessage(rx, Brain::DEVICE_ID_BRICK);
                    delete rx;
                }
                if (kind == 0) {
                    EXPECT_EQ(brain->processNewBrick(Brick::calculateBrickAddress(b, port)), 0);
                }
            }
        }
    }

    BrainRig rig;
    // Owned by the rig, whose destructor deletes the board; the tests must not delete it.
    TestBrain* brain;
    std::string image;
    int updates = 0;
};

TEST_F(ExampleChain, DetectionAddressesReadsAndUpdatesEveryDevice)
{
    EXPECT_EQ(brain->detectBases(), 0);
    ASSERT_EQ(brain->bases->elements.size(), 2u);
    EXPECT_EQ(brain->bases->elements[0]->address()->i2c(), 1);
    EXPECT_EQ(brain->bases->elements[1]->address()->i2c(), 18);

    startBricks();

    struct Expected {
        int address;
        const char* serial;
        brick_subtype_t subtype;
        const char* plug;
    };
    // Addresses follow from base and port: 2, 3 and 5 are ports 1, 2 and 4 of base 0, and 19 and
    // 21 are ports 1 and 3 of base 1, as 17 + 1 + 1 = 19. The rows stand in the order in which
    // startBricks() visits the ports. A null plug means that no plug message is expected.
    const Expected expected[] = {
        {2, "RB01000000000001", BRICK_SUBTYPE_M, "PL01000000000001"},
        {3, "RB01000000000002", BRICK_SUBTYPE_L, nullptr},
        {5, "RB01000000000004", BRICK_SUBTYPE_E, nullptr},
        {19, "RB02000000000001", BRICK_SUBTYPE_H, nullptr},
        {21, "RB02000000000003", BRICK_SUBTYPE_F, "PL02000000000003"},
    };
    ASSERT_EQ(brain->bricks->elements.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        Brick* brick = brain->bricks->elements[i];
        EXPECT_EQ(brick->address()->i2c(), expected[i].address) << i;
        EXPECT_EQ(brick->serial().getAsStr(), expected[i].serial) << i;
        EXPECT_EQ(brick->getSubtype(), expected[i].subtype) << i;
        // The plug's identification sent while the brick moved waits for the base manager.
        EXPECT_EQ(brick->receivedMsgsForLaterUse.size(), expected[i].plug != nullptr ? 1u : 0u) << i;
        for (IApplicationMsg* kept : brick->receivedMsgsForLaterUse) {
            RuvoAppMsg* plug = dynamic_cast<RuvoAppMsg*>(kept);
            ASSERT_NE(plug, nullptr);
            EXPECT_EQ(plug->informationType(), RuvoAppMsg::IT_PNP_ID);
            EXPECT_EQ(protocols::RuvoAppMsgPnpId::serialNumber(*plug).getAsStr(), expected[i].plug);
        }
        // Left in the list: deleting the board frees them with their bricks.
    }
    EXPECT_EQ(updates, 1);
    // Port 4 of base 0 is the brick listed at address 5; it now reports the version taken from the
    // image.
    EXPECT_EQ(rig.chain.base(0).brick(4)->firmware(), BRICK_LAST_FW_VERSION);
    // The lookup by serial gives the listed object itself, not a copy.
    EXPECT_EQ(brain->bricks->get(Serial("RB02000000000003")), brain->bricks->elements[4]);

    ::testing::internal::CaptureStdout();
    brain->reportBricks();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Detected Bricks: 5\n"), std::string::npos);
}

// detectBricks() does by itself what startBricks() does step by step above, and must reach the
// same addresses in the same order.
TEST_F(ExampleChain, DetectBricksWalksEveryPort)
{
    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_EQ(brain->detectBricks(), 0);
    std::vector<long> addresses;
    std::vector<std::string> serials;
    for (Brick* brick : brain->bricks->elements) {
        addresses.push_back(brick->address()->i2c());
        serials.push_back(brick->serial().getAsStr());
    }
    EXPECT_EQ(addresses, (std::vector<long>{2, 3, 5, 19, 21}));
    EXPECT_EQ(serials[3], "RB02000000000001");
}

// A brick without a runnable application announces its bootloader; it gets
// its address through the bootloader and stays there in bootloader mode.
TEST_F(ExampleChain, DetectBricksAddressesABrickStartingInItsBootloader)
{
    simulation::CChainBrick::description_t description;
    description.port = 5;
    description.serial = "RB02000000000005";
    description.bootloader = true;
    std::shared_ptr<simulation::CChainBrick> waiting =
        std::make_shared<simulation::CChainBrick>(description, rig.deviceClock);
    // The brick needs both calls before detection starts: one puts it on port 5 of the second
    // base, the other on the bus. Its address becomes 17 + 5 + 1 = 23.
    rig.chain.base(1).plug(5, waiting);
    rig.chain.bus().attachChainDevice(waiting);

    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_EQ(brain->detectBricks(), 0);
    std::vector<long> addresses;
    for (Brick* brick : brain->bricks->elements) {
        addresses.push_back(brick->address()->i2c());
    }
    EXPECT_EQ(addresses, (std::vector<long>{2, 3, 5, 19, 21, 23}));
    EXPECT_EQ(waiting->address(), 23);
    EXPECT_FALSE(waiting->bootloader().applicationRunning());
}

TEST_F(ExampleChain, UpdateReportsFailure)
{
    // An image that cannot be read gives the same -1 as a device that does not take it.
    EXPECT_EQ(brain->updateBase(rig.folder.path + "/missing.img", BRICK_I2CHOST_STD_ADDRESS), -1);

    // A bootloader that never takes a message.
    std::shared_ptr<simulation::CChainBrick> silent = rig.chain.base(0).brick(1);
    // Switched on directly, without detecting any base first, so the brick is at 127 when the
    // update starts.
    silent->powerOn();
    silent->faults().silence.set(simulation::FaultSwitch::ALWAYS);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(brain->updateBase(image, BRICK_I2CHOST_STD_ADDRESS), -1);
    std::string log = ::testing::internal::GetCapturedStdout();
    size_t count = 0;
    // Counts one line for each failed attempt. The closing "100 errors sending" is not counted, as
    // its "errors" does not match "error sending".
    for (size_t at = log.find("error sending"); at != std::string::npos; at = log.find("error sending", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 100u);
    EXPECT_NE(log.find("100 errors sending"), std::string::npos);
}

} // namespace
} // namespace hardware
} // namespace norvane
