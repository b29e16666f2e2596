/*
 * Drives the bootloader client directly against the device model and checks requests, timing,
 * progress, debug texts and the resulting flash. A test usually writes an image, sets the model's
 * identity or faults, and calls `run`, which returns 1 for a completed update and 2 for an error;
 * it then inspects what the rig recorded. Identity changes must come before the rig is built,
 * faults before the run. Most tests use a 32 KiB flash to keep the page lists short. Error cases
 * also check how far the client got: no message, no erase, or an erase without a written page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "simulation/bootloader/tests/DirectUpdateRig.h"

using norvane::simulation::CBootloaderModel;
using norvane::simulation::CFirmwareImageBuilder;
using norvane::simulation::FaultSwitch;

namespace {

const uint32_t FLASH_BASE = 0x00080000;
const uint32_t BOOTLOADER_AREA = 16384 + 1024;
// 0x00080000 + 17408 gives 0x00084400, the same start address as in the hand-worked block below.
const uint32_t APP_START = FLASH_BASE + BOOTLOADER_AREA;
const uint32_t PAGE = 256;

// A 32 KiB flash: an application area of 15360 bytes, 60 pages.
CBootloaderModel::identity_t smallFlash()
{
    // Fields not set here keep the model's defaults, among them the flash base and page size that
    // the constants above have to match.
    CBootloaderModel::identity_t identity;
    identity.flashSize = 32768;
    identity.lockRegions = 2;
    return identity;
}
const uint32_t SMALL_AREA = 32768 - BOOTLOADER_AREA;

// Collects the target addresses in the order sent, repeats included, so comparing the list with an
// expected one also catches a page written twice or out of order. The address sits behind the
// command byte, at bytes 2 to 5, most significant byte first.
std::vector<uint32_t> pageAddresses(const DirectUpdateRig& rig)
{
    std::vector<uint32_t> addresses;
    for (const DirectUpdateRig::request_t& r : rig.requests) {
        if (r.code() == RUVO_BOOT_CMD_WRITE_PAGE) {
            addresses.push_back(CRuvoBL::getDWordValue(r.bytes.data() + 2, false));
        }
    }
    return addresses;
}

bool bootloaderAreaUntouched(const DirectUpdateRig& rig)
{
    // The model fills the bootloader area with a known byte, so a stray write into the first 17408
    // bytes shows up as a different value.
    const std::vector<uint8_t>& flash = rig.model.flash();
    return std::all_of(flash.begin(), flash.begin() + BOOTLOADER_AREA,
                       [](uint8_t b) { return b == CBootloaderModel::BOOTLOADER_FILL; });
}

void expectNothingChanged(const DirectUpdateRig& rig)
{
    EXPECT_EQ(0u, rig.model.statistics().erases);
    EXPECT_EQ(0u, rig.model.statistics().pageWrites);
    // A fresh model with the same identity supplies the untouched flash. This works for altered
    // identities too, and it catches changes the two counters would miss.
    EXPECT_EQ(CBootloaderModel(rig.model.identity()).flash(), rig.model.flash());
}

// An enciphered image worked out by hand rather than by the client's own
// helpers. Its BOOTFILE block: firmware 0x1019, hardware 0x20000000 to
// 0x2FFFFFFF, 20 bytes of flash data at file offset 128 for flash address
// 0x00084400, stored CRC-32 0xABAD401D, enciphered (id 1); info CRC 0x5B60.
const std::vector<uint8_t> HAND_WORKED_BLOCK = {
    0xCA, 0xFF, 0xEF, 0xEE, 0x00, 0x01, 0x10, 0x19, 0x20, 0x00, 0x00, 0x00, 0x2F, 0xFF, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x14, 0xAB, 0xAD, 0x40, 0x1D, 0x00, 0x08, 0x44, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5B, 0x60, 0xAB, 0xAD, 0xDE, 0xAF,
};
// The key seed: the CRC-32 of the block's data with its stored CRC-32 zeroed.
const uint8_t HAND_WORKED_SEED[4] = {0xA4, 0xA8, 0xAA, 0xF8};
// CRC-32 of the seed, of those four bytes, and so on, eight times.
const std::vector<uint8_t> HAND_WORKED_KEY = {
    0xD3, 0xA8, 0x73, 0xDB, 0xD7, 0xDD, 0xE4, 0xDA, 0x43, 0x82, 0xF5, 0x7D, 0x0D, 0x2B, 0xFF, 0x58,
    0x11, 0xA2, 0x8A, 0x74, 0x85, 0x19, 0xA3, 0x0C, 0x64, 0xA8, 0xA2, 0xEB, 0xE9, 0x82, 0x56, 0x0B,
};
// "HAND-WORKED DATA" and its CRC-32 0x5C20DE85, each byte plus the key byte.
const std::vector<uint8_t> HAND_WORKED_FLASH = {
    0x1B, 0xE9, 0xC1, 0x1F, 0x04, 0x34, 0x33, 0x2C, 0x8E, 0xC7, 0x39, 0x9D, 0x51, 0x6C, 0x53, 0x99,
    0x6D, 0xC2, 0x68, 0xF9,
};
// Sixteen characters, which with the four CRC bytes make the 20 stored bytes. Enciphering adds the
// key byte modulo 256: 'H' is 0x48, plus 0xD3 gives 0x11B, stored as 0x1B. The CRC follows most
// significant byte first: 0x5C plus key byte 0x11 gives 0x6D.
const std::string HAND_WORKED_PLAIN = "HAND-WORKED DATA";

} // namespace

TEST(RuvoBLUpdate, HandWorkedImageIsReadDecipheredAndFlashed)
{
    DirectUpdateRig rig(smallFlash());
    std::vector<uint8_t> image = HAND_WORKED_BLOCK;
    // The block is 128 bytes long, so the flash data appended here begins at offset 128, as its
    // offset field (0x80) says.
    image.insert(image.end(), HAND_WORKED_FLASH.begin(), HAND_WORKED_FLASH.end());
    rig.writeImage(image);

    // The info block is found, its CRC accepted, and the writer makes the same bytes.
    CBinFile file(rig.imagePath.c_str(), 0, 0);
    ASSERT_EQ(0, file.loadFileData());
    ASSERT_EQ(1, file.getInfoBlockListElementCount());
    EXPECT_EQ(RUVO_BL_INFO_BLOCK_ID_BOOTFILE, file.getInfoBlockID(0));
    EXPECT_EQ(1, file.getInfoBlockVersion(0));
    EXPECT_EQ(0, file.checkInfoBlockCRC(0));
    std::vector<uint8_t> written(RUVO_BOOTLOADER_INFO_BLOCK_SIZE, 0);
    // The data starts behind the four marker bytes, the id and the version. The last two arguments
    // are that id 0 and version 1; the writer has to add the marker, the CRC and the closing bytes
    // itself for the comparison to hold.
    ASSERT_EQ(0, file.createInfoBlockInBuffer(written.data(), static_cast<uint32_t>(written.size()),
                                              HAND_WORKED_BLOCK.data() + 6, RUVO_INFO_BLOCK_DATA_SIZE, 0, 1));
    EXPECT_EQ(HAND_WORKED_BLOCK, written);

    // The client's CRC-32 and key expansion give the worked numbers.
    std::vector<uint8_t> seedData(HAND_WORKED_BLOCK.begin() + 6, HAND_WORKED_BLOCK.begin() + 122);
    // The block's data begins at byte 6, so positions 18 to 21 here are block bytes 24 to 27, the
    // stored CRC-32 0xABAD401D. The seed is defined with that field zeroed; leaving it in would
    // give another key.
    std::fill(seedData.begin() + 18, seedData.begin() + 22, 0);
    EXPECT_EQ(0xA4A8AAF8u, rig.client.calcCRC32(seedData.data(), static_cast<uint32_t>(seedData.size()), nullptr));
    std::vector<uint8_t> key(32, 0);
    // Eight rounds of a four-byte CRC fill the 32 key bytes. The seed itself is not part of the
    // key, which starts with the CRC of the seed.
    ASSERT_TRUE(rig.client.cryptExpandKey(HAND_WORKED_SEED, 4, key.data(), static_cast<uint32_t>(key.size())));
    EXPECT_EQ(HAND_WORKED_KEY, key);

    // The device ends up holding the plain data.
    ASSERT_EQ(1u, rig.run());
    // The expected area is built from the 16 plain bytes alone: the inner CRC that travels with
    // the enciphered data must not end up in flash.
    EXPECT_EQ(expectedArea(std::vector<uint8_t>(HAND_WORKED_PLAIN.begin(), HAND_WORKED_PLAIN.end()), SMALL_AREA),
              rig.applicationArea());
}

TEST(RuvoBLUpdate, FlashesExactlyTheApplicationAreaOfTheImage)
{
    struct Case {
        const char* name;
        bool enciphered;
        bool startsInApplication;
    };
    const Case cases[] = {
        {"plain image", false, false},
        {"enciphered image", true, false},
        {"device runs its application first", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectUpdateRig rig(smallFlash());
        const std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(5000, 7);
        rig.writeImage(CFirmwareImageBuilder().flashData(data).enciphered(c.enciphered));
        // Set before the run, so that in the third case the client first has to get the device out
        // of its application.
        rig.model.setApplicationRunning(c.startsInApplication);
        EXPECT_EQ(-1, rig.client.getProgressStatePC());

        // An ASSERT leaves the whole test, not just this round of the loop, so a failed update
        // also skips the remaining cases.
        ASSERT_EQ(1u, rig.run());

        EXPECT_EQ(expectedArea(data, SMALL_AREA), rig.applicationArea());
        EXPECT_TRUE(bootloaderAreaUntouched(rig));
        EXPECT_TRUE(rig.model.applicationValid()) << "the device's own CRC check agrees";
        EXPECT_TRUE(rig.model.applicationRunning()) << "reset into the new application";
        // 5000 bytes fill pages 1 to 20; the last page holds the closing CRC.
        std::vector<uint32_t> expectedPages;
        // 5000 / 256 is 19.5, hence 20 pages, the last of them partly filled.
        for (uint32_t page = 0; page < 20; ++page) {
            expectedPages.push_back(APP_START + page * PAGE);
        }
        // Page index 59 starts at 0x00084400 + 0x3B00 = 0x00087F00. The pages between are all 0xFF
        // and must not be sent.
        expectedPages.push_back(APP_START + 59 * PAGE);
        EXPECT_EQ(expectedPages, pageAddresses(rig));
        EXPECT_EQ(1u, rig.model.statistics().erases);
        EXPECT_EQ(1u, rig.model.statistics().appChecks);

        // -1 before the start, 1 through the checks, rising over the pages, 100 at the end.
        ASSERT_GE(rig.progress.size(), 4u);
        EXPECT_EQ(1, rig.progress.front());
        EXPECT_EQ(100, rig.progress.back());
        EXPECT_TRUE(std::is_sorted(rig.progress.begin(), rig.progress.end()));
        EXPECT_TRUE(std::any_of(rig.progress.begin(), rig.progress.end(), [](int p) { return p > 1 && p < 100; }));
    }
}

TEST(RuvoBLUpdate, FileWithoutFirmwareInfoOnlyWarns)
{
    DirectUpdateRig rig(smallFlash());
    rig.writeImage(
        CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(300, 1)).applicationBlocks(0));
    // The missing application block costs a warning text but does not stop the update, unlike two
    // such blocks in the next test.
    EXPECT_EQ(1u, rig.run());
    EXPECT_TRUE(rig.hasText("BL-File: Warning! No FW-Info found!"));
}

TEST(RuvoBLUpdate, FaultyImagesNeverReachTheDevice)
{
    const std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(1000, 3);
    // Returns a new builder at each call, so a setting made for one case cannot leak into another.
    auto plain = [&] { return CFirmwareImageBuilder().flashData(data); };
    // An enciphered image whose inner CRC no longer fits its deciphered data,
    // while the CRC over the stored bytes and the block CRC are right again.
    auto innerCrcBroken = [&] {
        std::vector<uint8_t> image = plain().enciphered(true).build();
        // The flash data follows two info blocks, BOOTFILE and application, so it starts at offset
        // 256.
        const uint32_t offset = 2 * RUVO_BOOTLOADER_INFO_BLOCK_SIZE;
        // Changing one stored byte changes one deciphered byte, which no longer fits the CRC
        // enciphered along with the data.
        image[offset + 10] ^= 0x01;
        CRuvoBL crc("", 0);
        uint32_t stored = crc.calcCRC32(image.data() + offset, static_cast<uint32_t>(image.size() - offset), nullptr);
        // The order matters: the block CRC covers this field, so the CRC-32 must be in place
        // before the CRC-16 is taken. The key stays the same, since its seed is computed with this
        // field zeroed.
        CRuvoBL::setDWordValue(stored, image.data() + 6 + RUVO_BL_FILE_INFO_DATA_FLASH_CRC32, false);
        CBinFile blockCrc(nullptr, 0, 0);
        // Covers bytes 4 to 121, that is id, version and 116 data bytes, and goes into bytes 122
        // and 123.
        CRuvoBL::setWordValue(blockCrc.calcCRC16(image.data() + 4, 118, nullptr), image.data() + 122, false);
        return image;
    };
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> image;
        const char* text;
    };
    // Each text is specific to one check, or to a few related ones, so a case cannot pass because
    // the image was refused for an unrelated reason. The numbers in the load errors are part of
    // the expected text.
    const std::vector<Case> cases = {
        {"two BOOTFILE blocks", [&] { return plain().bootFileBlocks(2).build(); },
         "BL-File: Error! Multiple BL-Infos found!"},
        {"BOOTFILE block of version 2", [&] { return plain().bootFileVersion(2).build(); },
         "BL-File: Unsupported BL-Info version 02h"},
        {"two APPLIKATION blocks", [&] { return plain().applicationBlocks(2).build(); },
         "BL-File: Error! Multiple FW-Infos found!"},
        {"block CRC wrong",
         [&] {
             std::vector<uint8_t> image = plain().build();
             // Byte 40 of the second block. Blocks are counted from 0, hence "InfoBlock 1" in the
             // expected text.
             image[RUVO_BOOTLOADER_INFO_BLOCK_SIZE + 40] ^= 0x01;
             return image;
         },
         "BL-File: InfoBlock 1 - ID 2 - VER 1 - CRC Error"},
        {"no info block", [&] { return data; }, "BL-File: Error loading Info (0)!"},
        {"empty file", [&] { return std::vector<uint8_t>(); }, "BL-File: Error loading Info (-4)!"},
        {"unknown encryption id", [&] { return plain().encryptionId(2).build(); },
         "BL-File: Error! Invalid/Unknown Crypto-ID!"},
        {"flash data changed",
         [&] {
             std::vector<uint8_t> image = plain().build();
             image.back() ^= 0x80;
             return image;
         },
         "BL-File: Flash-data CRC-Error!"},
        {"flash data cut short",
         [&] {
             std::vector<uint8_t> image = plain().build();
             image.pop_back();
             return image;
         },
         "BL-File: Flash-data CRC-Error!"},
        {"inner CRC of enciphered data wrong", innerCrcBroken, "BL-File: Flash-data CRC-Error (2)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectUpdateRig rig(smallFlash());
        rig.writeImage(c.image());
        EXPECT_EQ(2u, rig.run());
        EXPECT_TRUE(rig.hasText(c.text));
        // The file is checked in full before the first request leaves, so a bad image cannot
        // disturb the device.
        EXPECT_EQ(0u, rig.model.statistics().messages);
    }

    // No image was written into this rig's folder, so the file does not exist. That gives -9, as
    // opposed to -4 for the empty file above.
    DirectUpdateRig missing(smallFlash());
    EXPECT_EQ(2u, missing.run());
    EXPECT_TRUE(missing.hasText("Error Loading File (-9)"));
}

TEST(RuvoBLUpdate, SilentDeviceGetsThreeIdAndTwentyFourModeRequests)
{
    DirectUpdateRig rig(smallFlash());
    rig.writeImage(CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(1000, 5)));
    rig.model.faults().silence.set(FaultSwitch::ALWAYS);

    EXPECT_EQ(2u, rig.run());

    // Three identity requests go unanswered, then 24 mode requests, before the client gives up.
    // The count is asserted first because the checks below index into the list.
    ASSERT_EQ(27u, rig.requests.size());
    for (size_t i = 0; i < rig.requests.size(); ++i) {
        EXPECT_EQ(i < 3 ? RUVO_BOOT_CMD_ID_REQ : RUVO_BOOT_CMD_SET_BL_MODE, rig.requests[i].code()) << i;
        if (i > 0) {
            // The next request leaves within two turns after the time-out.
            uint64_t gap = rig.requests[i].atMs - rig.requests[i - 1].atMs;
            EXPECT_GE(gap, 3000u) << i;
            // With 10 ms steps the upper limit is 3020 ms.
            EXPECT_LE(gap, 3000u + 2 * rig.stepMs) << i;
        }
    }
    EXPECT_EQ(0, rig.requests.back().bytes[2]) << "asks to stay in the bootloader";
    expectNothingChanged(rig);
    // Only the file texts pass the fixed debug mask.
    EXPECT_TRUE(rig.hasText("BL-File: Loading bootFile..."));
    EXPECT_FALSE(rig.hasText("BL-Mode: Timeout!"));
}

TEST(RuvoBLUpdate, ApplicationThatNeverHandsOverKeepsItCyclingUntilAborted)
{
    DirectUpdateRig rig(smallFlash());
    rig.writeImage(CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(1000, 5)));
    rig.model.setApplicationRunning(true);
    // The device stays in its application whatever the client asks. `run` would keep turning up to
    // its limit here, so the test turns the rig itself for a fixed 500 simulated seconds.
    rig.model.faults().applicationStays = true;
    EXPECT_FALSE(rig.client.abortBootloading()) << "nothing runs yet";

    rig.client.startBootloading();
    for (int i = 0; i < 50000; ++i) {
        rig.turn();
    }
    EXPECT_EQ(0u, rig.client.isInEndedState());
    // 24 is where the client gave up on the silent device in the test above. More than that
    // without an ended state shows a new round instead of an error.
    EXPECT_GT(rig.countRequests(RUVO_BOOT_CMD_SET_BL_MODE), 24) << "the mode requests start over";

    EXPECT_TRUE(rig.client.abortBootloading());
    // The abort is a request that a further turn carries out; the state is checked after it.
    // Progress then reads 100 although the result is an error, so 100 means ended, not succeeded.
    rig.turn();
    EXPECT_EQ(2u, rig.client.isInEndedState());
    EXPECT_EQ(100, rig.client.getProgressStatePC());
    EXPECT_FALSE(rig.client.abortBootloading());
    expectNothingChanged(rig);
}

TEST(RuvoBLUpdate, PageStatusNotOkEndsWithoutWritingThePageAgain)
{
    DirectUpdateRig rig(smallFlash());
    rig.writeImage(CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(1000, 5)));
    rig.model.faults().pageFails.set(FaultSwitch::ALWAYS);

    EXPECT_EQ(2u, rig.run());

    // 1000 bytes need four pages plus the one with the CRC. A single write request shows that the
    // client neither repeats the failed page nor goes on to the next.
    EXPECT_EQ(1, rig.countRequests(RUVO_BOOT_CMD_WRITE_PAGE));
    EXPECT_EQ(0u, rig.model.statistics().pagesWritten);
    std::vector<uint8_t> area = rig.applicationArea();
    EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0xFF; })) << "erased only";
    EXPECT_TRUE(bootloaderAreaUntouched(rig));
    // Without a complete application the client must not reset the device into it.
    EXPECT_EQ(0, rig.countRequests(RUVO_BOOT_CMD_RESET_REQUEST));
}

TEST(RuvoBLUpdate, CompatibilityLimits)
{
    // The model's default hardware id, as the case with both limits equal shows. The two ids below
    // differ from it by one in the first byte, in either direction.
    const uint8_t deviceId[4] = {0x21, 0x02, 0x03, 0x00};
    const uint8_t aboveId[4] = {0x22, 0x02, 0x03, 0x00};
    const uint8_t belowId[4] = {0x20, 0x02, 0x03, 0x00};
    const uint8_t wide[4] = {0x00, 0x00, 0x00, 0x00};
    const uint8_t wideHigh[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t start;
        const uint8_t* low;
        const uint8_t* high;
        uint32_t ended;
    };
    // The area has 15360 bytes, four of them for the CRC: 15356 bytes of data fit, 15357 do not.
    // The id limits are inclusive. `aboveId` as lower limit puts the device below the range, and
    // `belowId` as upper limit puts it above.
    const Case cases[] = {
        {"data fills the area up to its CRC", SMALL_AREA - 4, APP_START, wide, wideHigh, 1},
        {"one byte more than fits", SMALL_AREA - 3, APP_START, wide, wideHigh, 2},
        {"start one below the lowest address", 1000, APP_START - 1, wide, wideHigh, 2},
        {"hardware id equal to both limits", 1000, APP_START, deviceId, deviceId, 1},
        {"hardware id below the range", 1000, APP_START, aboveId, wideHigh, 2},
        {"hardware id above the range", 1000, APP_START, wide, belowId, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectUpdateRig rig(smallFlash());
        const std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(c.size, 9);
        rig.writeImage(CFirmwareImageBuilder().flashData(data).startAddress(c.start).hardwareRange(c.low, c.high));
        EXPECT_EQ(c.ended, rig.run());
        // The first answer only shows the bootloader listens; the data is asked for again.
        EXPECT_EQ(2u, rig.model.statistics().idRequests);
        if (c.ended == 1) {
            EXPECT_EQ(expectedArea(data, SMALL_AREA), rig.applicationArea());
        } else {
            // The compatibility checks come before the erase, so a refused image leaves the old
            // flash contents whole.
            expectNothingChanged(rig);
        }
    }
}

TEST(RuvoBLUpdate, BadIdentityDataEndsBeforeAnyErase)
{
    struct Case {
        const char* name;
        std::function<void(CBootloaderModel::identity_t&)> change;
    };
    // The changes act on the 32 KiB identity. A payload of 132 bytes is one too few. A flash of
    // BOOTLOADER_AREA + 2 leaves two bytes for the application, fewer than its closing CRC needs.
    // Page size 0 must be refused before page counts are worked out from it.
    const std::vector<Case> cases = {
        {"unknown identity layout", [](CBootloaderModel::identity_t& id) { id.infoVersion = 2; }},
        {"unknown controller layout", [](CBootloaderModel::identity_t& id) { id.controllerInfoVersion = 0; }},
        {"identity payload one byte short", [](CBootloaderModel::identity_t& id) { id.payloadSize = 132; }},
        {"two flash planes", [](CBootloaderModel::identity_t& id) { id.planes = 2; }},
        {"page size 0", [](CBootloaderModel::identity_t& id) { id.pageSize = 0; }},
        {"flash no larger than the bootloader area",
         [](CBootloaderModel::identity_t& id) { id.flashSize = BOOTLOADER_AREA + 2; }},
        {"lock region larger than the flash",
         [](CBootloaderModel::identity_t& id) { id.lockRegionSize = 65536; }},
        {"flash larger than any chip has", [](CBootloaderModel::identity_t& id) { id.flashSize = 4194304; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBootloaderModel::identity_t identity = smallFlash();
        // The model takes its identity at construction, so the change has to be made before the
        // rig exists.
        c.change(identity);
        DirectUpdateRig rig(identity);
        rig.writeImage(CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(100, 2)));
        EXPECT_EQ(2u, rig.run());
        EXPECT_EQ(2u, rig.model.statistics().idRequests);
        expectNothingChanged(rig);
    }
}

TEST(RuvoBLUpdate, EmptyPagesAreSkipped)
{
    // 512-byte pages and an application area of 1024 bytes.
    CBootloaderModel::identity_t identity;
    // 17408 + 1024 bytes leave room for exactly two pages of 512 bytes, so the second is also the
    // last and carries the CRC.
    identity.flashSize = BOOTLOADER_AREA + 1024;
    identity.lockRegions = 1;
    identity.pageSize = 512;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<uint32_t> pages;
    };
    // In the first case the data ends with page one, yet page two is sent for its CRC. In the
    // second the data equals erased flash, so its page is left out and the CRC page alone is
    // written.
    const Case cases[] = {
        {"second page empty but for the CRC", CFirmwareImageBuilder::sampleApplication(512, 4),
         {APP_START, APP_START + 512}},
        {"first page all 0xFF", std::vector<uint8_t>(512, 0xFF), {APP_START + 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectUpdateRig rig(identity);
        rig.writeImage(CFirmwareImageBuilder().flashData(c.data));
        EXPECT_EQ(1u, rig.run());
        EXPECT_EQ(c.pages, pageAddresses(rig));
        EXPECT_EQ(expectedArea(c.data, 1024), rig.applicationArea());
    }
}

TEST(RuvoBLUpdate, BusyBootloaderIsAskedFiveTimesAtMost)
{
    // With four busy replies the fifth request gets a usable answer and the update completes. With
    // five, the last permitted request is still answered busy and the run fails.
    for (uint32_t busy : {4u, 5u}) {
        SCOPED_TRACE(busy);
        DirectUpdateRig rig(smallFlash());
        // 3000 ms is 30 whole turns of 100 ms, which allows the exact comparison of gaps below.
        rig.stepMs = 100;
        rig.writeImage(CFirmwareImageBuilder().flashData(CFirmwareImageBuilder::sampleApplication(300, 6)));
        rig.model.faults().busyReplies = busy;
        EXPECT_EQ(busy == 4 ? 1u : 2u, rig.run());
        // The status requests after the first command, 3000 ms apart.
        std::vector<uint64_t> times;
        for (const DirectUpdateRig::request_t& r : rig.requests) {
            // The limit is one above the number of busy replies. For 4 it stops at five, before
            // the status requests of later commands; for 5 it would admit a sixth, so a count of
            // five shows that none was sent.
            if (r.code() == RUVO_BOOT_CMD_STATUS_REQ && times.size() < busy + 1) {
                times.push_back(r.atMs);
            }
        }
        ASSERT_EQ(5u, times.size());
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_EQ(3000u, times[i] - times[i - 1]);
        }
        if (busy == 5) {
            EXPECT_EQ(5, rig.countRequests(RUVO_BOOT_CMD_STATUS_REQ));
            // The busy replies hit the first command, which comes before the erase, so giving up
            // there leaves the flash alone.
            EXPECT_EQ(0u, rig.model.statistics().erases);
        }
    }
}

TEST(RuvoBLUpdate, StartsAgainOnlyAfterTheEnd)
{
    DirectUpdateRig rig(smallFlash());
    const std::vector<uint8_t> data = CFirmwareImageBuilder::sampleApplication(700, 8);
    rig.writeImage(CFirmwareImageBuilder().flashData(data));
    EXPECT_TRUE(rig.client.startBootloading());
    rig.turn();
    // While an update runs the client refuses a second start as well as a new file, a new address
    // or a return to idle, any of which would pull the ground from under it.
    EXPECT_FALSE(rig.client.startBootloading());
    EXPECT_FALSE(rig.client.setFileName(std::string("other.bin")));
    EXPECT_FALSE(rig.client.setI2cAddress(10));
    EXPECT_FALSE(rig.client.resetEndedStateToIdle());
    EXPECT_EQ(1, rig.client.getProgressStatePC());
    while (rig.client.getProgressStatePC() != 100) {
        rig.turn();
    }
    EXPECT_EQ(1u, rig.client.isInEndedState());

    // After DONE it starts again from START; the device is flashed a second time.
    EXPECT_EQ(1u, rig.run());
    // The model keeps counting across runs, so two erases stand for two complete updates.
    EXPECT_EQ(2u, rig.model.statistics().erases);
    EXPECT_EQ(expectedArea(data, SMALL_AREA), rig.applicationArea());

    // Accepted now because the update has ended; the same call was refused during the run above.
    // Idle also brings the progress back to -1.
    EXPECT_TRUE(rig.client.resetEndedStateToIdle());
    EXPECT_TRUE(rig.client.isInIdleState());
    EXPECT_EQ(-1, rig.client.getProgressStatePC());
    // 0 and 128 lie just outside the accepted addresses, whose upper end, 127, is the one the rig
    // uses. A refused address must leave the client usable for the valid one that follows.
    EXPECT_FALSE(rig.client.setI2cAddress(0));
    EXPECT_FALSE(rig.client.setI2cAddress(128));
    EXPECT_TRUE(rig.client.setI2cAddress(17));
    EXPECT_EQ(17, rig.client.getI2cAddress());
}

TEST(RuvoBLIdle, ReadsAnnouncementsAndKeepsAtMost201Texts)
{
    DirectUpdateRig rig(smallFlash());
    std::vector<uint8_t> announcement = rig.model.announcement();
    // The client has not been started. It must take in the announcement without leaving idle and
    // without answering it.
    ASSERT_TRUE(rig.client.dataInput(announcement.data(), static_cast<uint32_t>(announcement.size())));
    rig.client.processTask();
    EXPECT_TRUE(rig.client.isInIdleState());
    EXPECT_EQ(nullptr, rig.client.getOutputDataMsg());

    std::vector<uint8_t> other(32, 0);
    // Byte 1 carries the command, which the debug text prints in hexadecimal as "cmd=85".
    other[1] = 0x85;
    for (int i = 0; i < 250; ++i) {
        rig.client.dataInput(other.data(), 32);
        // Processing after each message keeps the input from piling up, so the limit seen below is
        // that of the text queue.
        rig.client.processTask();
    }
    // 250 messages would give more texts than this, so the queue has to stop growing at 201 even
    // when nobody reads it.
    EXPECT_EQ(201u, rig.client.getDebugQueueFillCount());
    std::string oldest;
    ASSERT_TRUE(rig.client.getDebugString(oldest));
    EXPECT_EQ("IDLE: Msg received! (cmd=85)", oldest);
}
