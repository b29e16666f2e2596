/*
 * Flashes firmware images into a simulated bootloader over a simulated bus and compares the
 * device's flash with the expected contents. BusRig holds the image folder, clock, bus endpoint,
 * device and session. A test picks an identity, sets faults, calls `flash` and then reads the
 * model's statistics and memory. The device and the session work from one ManualClock, which the
 * session's callback moves forward, so long time-outs cost no real time. One test covers
 * successful updates, the other covers runs that must end in state 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "simulation/CSimulatedBus.h"
#include "simulation/bootloader/CBootloaderSession.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "simulation/bootloader/CSimulatedBootloader.h"
#include "simulation/bootloader/tests/DirectUpdateRig.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

using namespace norvane;
using simulation::CBootloaderModel;
using simulation::CFirmwareImageBuilder;
using simulation::FaultSwitch;
using testsupport::TempFolder;

namespace {

const int BOOTLOADER_ADDRESS = 127;
// Simulated time per turn of the update loop.
const uint64_t TURN_MICROSECONDS = 10000;

// The bootloader client and a bootloader device on the simulated bus,
// joined by the real bus endpoint and packet transport.
struct BusRig {
    // Members are initialised in declaration order: `folder` must exist before `imagePath`,
    // `clock` before `device` and `session`, and `bus` before `com`, which `session` needs in
    // turn. Reordering these lines would hand an unconstructed member to a later one.
    TempFolder folder;
    testsupport::InstantDelay instant;
    std::string imagePath = folder.file("firmware.bin");
    std::shared_ptr<testsupport::ManualClock> clock = std::make_shared<testsupport::ManualClock>();
    simulation::CSimulatedBus* bus = new simulation::CSimulatedBus();
    std::shared_ptr<simulation::CSimulatedBootloader> device;
    protocols::CCom com{bus, protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO)};
    // The callback captures `this`, so a copied or moved rig would go on advancing the clock
    // through the old object.
    simulation::CBootloaderSession session{com, BOOTLOADER_ADDRESS, *clock,
                                           [this] { clock->advanceMicroseconds(TURN_MICROSECONDS); }};

    explicit BusRig(const CBootloaderModel::identity_t& identity = CBootloaderModel::identity_t())
        : device(std::make_shared<simulation::CSimulatedBootloader>(BOOTLOADER_ADDRESS, clock, identity))
    {
        bus->attach(device);
        com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
    }

    // The file is written before the client runs because the client gets only its path. A new
    // client per call means no update state carries over; the tests expect 1 for a completed
    // update and 2 for an error.
    uint32_t flash(const CFirmwareImageBuilder& image)
    {
        image.write(imagePath);
        CRuvoBL client(imagePath, BOOTLOADER_ADDRESS);
        return session.run(client, 500000);
    }

    CBootloaderModel& model() { return device->model(); }

    std::vector<uint8_t> applicationArea()
    {
        // The application start is an absolute address while `flash()` is indexed from 0, hence
        // the subtraction: 0x00084400 - 0x00080000 gives offset 17408.
        uint32_t start = model().applicationStart() - model().identity().flashBase;
        return std::vector<uint8_t>(model().flash().begin() + start, model().flash().end());
    }
};

// 244736 bytes. The closing CRC takes the last four, so the largest image that fits has 244732
// bytes.
const uint32_t AREA = 262144 - 16384 - 1024;

} // namespace

TEST(FirmwareFlash, ImageLandsInTheDeviceFlashThroughTheBus)
{
    for (bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        BusRig rig;
        // Two stretches of code with an empty gap between them.
        std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(20000, 11);
        // Offsets 4096 to 12287 are 32 pages of 256 bytes. Erased flash already reads 0xFF, so the
        // client can leave them out.
        std::fill(data.begin() + 4096, data.begin() + 12288, 0xFF);

        ASSERT_EQ(1u, rig.flash(CFirmwareImageBuilder().flashData(data).enciphered(enciphered)));

        EXPECT_EQ(expectedArea(data, AREA), rig.applicationArea());
        EXPECT_TRUE(rig.model().applicationValid());
        EXPECT_TRUE(rig.model().applicationRunning());
        // Pages 1-16 and 49-79 hold code, the last page the closing CRC.
        EXPECT_EQ(16u + 31u + 1u, rig.model().statistics().pagesWritten);
        EXPECT_EQ(rig.model().statistics().pageWrites, rig.model().statistics().pagesWritten);
        EXPECT_EQ(0, rig.session.statistics().sendFailures);
        EXPECT_EQ(0, rig.session.statistics().otherMessages);
        EXPECT_LT(rig.clock->microseconds(), 60u * 1000000u) << "simulated time, not waited for";
    }
}

TEST(FirmwareFlash, FaultsEndInTheErrorStateWithNothingWritten)
{
    const std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(3000, 12);
    const uint8_t otherLow[4] = {0x30, 0x00, 0x00, 0x00};
    const uint8_t otherHigh[4] = {0x3F, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char* name;
        std::function<void(BusRig&)> fault;
        CFirmwareImageBuilder image;
        CBootloaderModel::identity_t identity;
        // Tells whether the run gets as far as the erase. If so, the application area must read
        // 0xFF throughout; if not, the whole flash must equal its earlier contents.
        bool erased;
    };
    CBootloaderModel::identity_t pageSizeZero;
    pageSizeZero.pageSize = 0;
    // The size case uses AREA - 3 bytes, one more than fits in front of the four CRC bytes.
    // Failing pages are the one case where the erase has already happened when the error shows.
    const std::vector<Case> cases = {
        {"silent bootloader", [](BusRig& rig) { rig.model().faults().silence.set(FaultSwitch::ALWAYS); },
         CFirmwareImageBuilder().flashData(data), {}, false},
        {"silent on the bus", [](BusRig& rig) { rig.device->faults().silence.set(FaultSwitch::ALWAYS); },
         CFirmwareImageBuilder().flashData(data), {}, false},
        {"page status not OK", [](BusRig& rig) { rig.model().faults().pageFails.set(FaultSwitch::ALWAYS); },
         CFirmwareImageBuilder().flashData(data), {}, true},
        {"incompatible hardware id", [](BusRig&) {},
         CFirmwareImageBuilder().flashData(data).hardwareRange(otherLow, otherHigh), {}, false},
        {"application too large", [](BusRig&) {},
         CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(AREA - 3, 1)), {}, false},
        {"identity with page size 0", [](BusRig&) {}, CFirmwareImageBuilder().flashData(data), pageSizeZero,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusRig rig(c.identity);
        c.fault(rig);
        // This has to be a copy taken before the run, since the model's own flash may change
        // during it.
        const std::vector<uint8_t> before = rig.model().flash();

        EXPECT_EQ(2u, rig.flash(c.image));

        EXPECT_EQ(0u, rig.model().statistics().pagesWritten);
        EXPECT_FALSE(rig.model().applicationRunning());
        std::vector<uint8_t> area = rig.applicationArea();
        if (c.erased) {
            EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0xFF; }));
        } else {
            EXPECT_EQ(before, rig.model().flash());
        }
    }
}
