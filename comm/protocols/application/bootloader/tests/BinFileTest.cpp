/*
 * Exercises CBinFile on small images built in memory: makeBlock has the class frame an info block,
 * withBlockAt sets it into filler at a chosen offset, and loaded writes the bytes to a temporary
 * folder and reads them back, so that the load's scan fills the block list the tests query by
 * index. Calls answer with EC_ codes, and size and count queries return EC_NO_DATA in place of a
 * number while no data is held. An object holds one buffer at a time; dropData releases it and the
 * block list with it. The later tests fill a buffer directly, store it as binary or Intel HEX text
 * and compare the result.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "comm/protocols/application/bootloader/BinFile.h"
#include "testsupport/TempFolder.h"

using norvane::testsupport::TempFolder;

namespace {

// A complete info block with the given id and version whose data bytes
// count up from `seed`.
std::vector<uint8_t> makeBlock(uint8_t id, uint8_t version, uint8_t seed = 0)
{
    std::vector<uint8_t> data(RUVO_INFO_BLOCK_DATA_SIZE);
    // The cast keeps the low byte. With seed 0x10, data position 3 becomes 0x13 and the last
    // position, 115, becomes 0x83.
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(seed + i);
    }
    std::vector<uint8_t> block(BINFILE_INFO_BLOCK_SIZE_BYTE, 0);
    // No name or loaded data is needed, because the block is built in the caller's buffer. The
    // object supplies the magic numbers, so a default object makes blocks that other default
    // objects can find.
    CBinFile maker(nullptr, 0, 0);
    EXPECT_EQ(CBinFile::EC_OK, maker.createInfoBlockInBuffer(block.data(), static_cast<uint32_t>(block.size()),
                                                             data.data(), static_cast<uint32_t>(data.size()), id,
                                                             version));
    return block;
}

// The filler 0x5A occurs in neither default magic number, so the filler cannot complete a frame.
// The caller must keep offset plus block size within size, since the copy has no bounds check of
// its own.
std::vector<uint8_t> withBlockAt(size_t size, size_t offset, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> bytes(size, 0x5A);
    std::copy(block.begin(), block.end(), bytes.begin() + static_cast<long>(offset));
    return bytes;
}

// EXPECT is used because gtest's ASSERT macros need a function returning void; a failed load is
// recorded and the object is still returned. If the return is not elided it goes through the copy
// constructor, which has to give the result a buffer and block list of its own.
CBinFile loaded(TempFolder& folder, const std::vector<uint8_t>& bytes)
{
    std::string path = folder.writeBytes("image.bin", bytes);
    CBinFile file(path.c_str(), 0, 0);
    EXPECT_EQ(CBinFile::EC_OK, file.loadFileData());
    return file;
}

} // namespace

// An empty file is a successful load, yet afterwards the object looks the same as one that was
// never loaded: no size, no list and a null buffer pointer.
TEST(BinFileLoad, EmptyFileLoadsWithoutContent)
{
    TempFolder folder;
    CBinFile file = loaded(folder, {});
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.getBinFileSize());
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.getInfoBlockListElementCount());
    EXPECT_EQ(nullptr, file.getDirectBufferAccess());
}

TEST(BinFileLoad, RefusalsAndReload)
{
    TempFolder folder;
    CBinFile unnamed(nullptr, 0, 0);
    EXPECT_EQ(CBinFile::EC_NO_FILENAME, unnamed.loadFileData());

    std::string missing = folder.file("missing.bin");
    CBinFile absent(missing.c_str(), 0, 0);
    EXPECT_EQ(CBinFile::EC_FILE_ERROR, absent.loadFileData());

    std::string path = folder.writeBytes("image.bin", {1, 2, 3});
    CBinFile file(path.c_str(), 0, 0);
    ASSERT_EQ(CBinFile::EC_OK, file.loadFileData());
    // A second load is refused while the first one's bytes are held. After dropData the same
    // object reads the file again under the name it kept, while a second drop finds nothing to
    // release.
    EXPECT_EQ(CBinFile::EC_BUSY, file.loadFileData());
    EXPECT_EQ(CBinFile::EC_OK, file.dropData());
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.dropData());
    EXPECT_EQ(CBinFile::EC_OK, file.loadFileData());
    EXPECT_EQ(3, file.getBinFileSize());
}

TEST(BinFileLoad, ImageThatCannotBeWrittenStillLoads)
{
    // A running program cannot be opened for writing, not even by root.
    char self[PATH_MAX] = {};
    // readlink adds no terminating null. The zeroed array and the size reduced by one guarantee
    // that one follows the path.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    // Probes the condition the test rests on. If the open succeeds, the file is writable and
    // loading it would prove nothing, so the test is skipped.
    int fd = open(self, O_RDWR);
    if (fd >= 0) {
        close(fd);
        GTEST_SKIP() << "this kernel lets a running program be opened for writing";
    }
    CBinFile file(self, 0, 0);
    EXPECT_EQ(CBinFile::EC_OK, file.loadFileData());
    EXPECT_GT(file.getBinFileSize(), 0);
}

// The scan must accept a block just where the start magic is followed, 124 bytes after its first
// byte, by the stop magic. Each row breaks or stretches one part of that condition.
TEST(BinFileInfoBlocks, FoundWhereBothMagicNumbersFrameThem)
{
    const std::vector<uint8_t> block = makeBlock(RUVO_BL_INFO_BLOCK_ID_BOOTFILE, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int expectedCount;
    };
    std::vector<uint8_t> endMissing = withBlockAt(300, 10, block);
    // The stop magic begins at 10 + 124 = 134. Flipping its first byte turns 0xAB into 0x54 and
    // leaves a start magic without its partner.
    endMissing[10 + 124] ^= 0xFF;
    // The four start bytes stand in the right order at 5, 7, 9 and 11 with zeros between them, and
    // the stop magic sits at 129 = 5 + 124. A matcher that skipped wrong bytes instead of starting
    // over would report a block at 5.
    std::vector<uint8_t> scattered(300, 0);
    scattered[5] = 0xCA;
    scattered[7] = 0xFF;
    scattered[9] = 0xEF;
    scattered[11] = 0xEE;
    std::copy(block.end() - 4, block.end(), scattered.begin() + 129);
    // The block fills 172 to 299. Dropping the last byte cuts off the end of the stop magic, so
    // the scan must also stay within the 299 bytes that remain.
    std::vector<uint8_t> oneShort = withBlockAt(300, 300 - 128, block);
    oneShort.pop_back();
    const std::vector<Case> cases = {
        {"magic end in the last four bytes", withBlockAt(300, 300 - 128, block), 1},
        {"one byte missing at the end", oneShort, 0},
        {"magic start without magic end", endMissing, 0},
        {"magic start bytes not adjacent", scattered, 0},
        {"two blocks", [&] {
             // The blocks occupy 0 to 127 and 200 to 327, which covers a block at the very start
             // of the image and a scan that goes on after a match.
             std::vector<uint8_t> two = withBlockAt(400, 0, block);
             std::copy(block.begin(), block.end(), two.begin() + 200);
             return two;
         }(),
         2},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CBinFile file = loaded(folder, c.bytes);
        EXPECT_EQ(c.expectedCount, file.getInfoBlockListElementCount()) << c.name;
    }
}

// After a match at 50 the scan must go on inside that block. Jumping ahead by 128 would continue
// at 178 and miss the start magic at 100. The list keeps the order of the offsets.
TEST(BinFileInfoBlocks, BlockStartingInsideAnotherBlockIsFoundToo)
{
    const std::vector<uint8_t> block = makeBlock(RUVO_BL_INFO_BLOCK_ID_APPLIKATION, 1);
    std::vector<uint8_t> nested(600, 0);
    std::copy(block.begin(), block.end(), nested.begin() + 100);
    // A second frame from 50 to 177 around the start of the first block.
    std::copy(block.begin(), block.begin() + 4, nested.begin() + 50);
    // This stop magic lands on 174 to 177, inside the data bytes of the block at 100. That block's
    // CRC no longer fits, but listing depends on the two magic numbers alone.
    std::copy(block.end() - 4, block.end(), nested.begin() + 50 + 124);
    TempFolder folder;
    CBinFile file = loaded(folder, nested);
    ASSERT_EQ(2, file.getInfoBlockListElementCount());
    EXPECT_EQ(50, file.getInfoBlockOffset(0));
    EXPECT_EQ(100, file.getInfoBlockOffset(1));
}

TEST(BinFileInfoBlocks, ContentAndCrc)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = withBlockAt(200, 30, makeBlock(RUVO_BL_INFO_BLOCK_ID_APPLIKATION, 1, 0x10));
    // The block starts at 30 and its data at 36, so this is data position 3. It held 0x13 and
    // becomes 0x12.
    bytes[30 + 6 + 3] ^= 0x01; // a data byte changed after the CRC was made
    CBinFile file = loaded(folder, bytes);
    ASSERT_EQ(1, file.getInfoBlockListElementCount());
    EXPECT_EQ(RUVO_BL_INFO_BLOCK_ID_APPLIKATION, file.getInfoBlockID(0));
    EXPECT_EQ(1, file.getInfoBlockVersion(0));
    EXPECT_EQ(30, file.getInfoBlockOffset(0));
    EXPECT_EQ(RUVO_INFO_BLOCK_DATA_SIZE, file.getInfoBlockDataSize(0));
    EXPECT_EQ(CBinFile::EC_ERROR, file.checkInfoBlockCRC(0)) << "listed, but its CRC is wrong";

    uint8_t byte = 0;
    // Positions count from the first data byte, not from the block start, so position 3 here is
    // file offset 39.
    EXPECT_EQ(CBinFile::EC_OK, file.getInfoBlockDataByte(0, 3, &byte));
    EXPECT_EQ(0x12, byte);
    // Putting 0x13 back makes the stored CRC fit again without recalculation.
    EXPECT_EQ(CBinFile::EC_OK, file.setInfoBlockDataByte(0, 3, 0x13));
    EXPECT_EQ(CBinFile::EC_OK, file.checkInfoBlockCRC(0)) << "changes go into the buffer";
    // Position 115 is the last of the 116 data bytes. Setting a byte does not update the CRC, so
    // calcAndSetInfoBlockCRC has to follow a change before the block checks out.
    EXPECT_EQ(CBinFile::EC_OK, file.setInfoBlockDataByte(0, 115, 0x99));
    EXPECT_EQ(CBinFile::EC_ERROR, file.checkInfoBlockCRC(0));
    EXPECT_EQ(CBinFile::EC_OK, file.calcAndSetInfoBlockCRC(0));
    EXPECT_EQ(CBinFile::EC_OK, file.checkInfoBlockCRC(0));
    EXPECT_EQ(0x99, file[30 + 6 + 115]);

    std::vector<uint8_t> data(RUVO_INFO_BLOCK_DATA_SIZE);
    // Reading needs room for the full 116 bytes: 115 is refused outright, not answered with a
    // shortened copy. Writing likewise refuses 117.
    EXPECT_EQ(CBinFile::EC_NO_SPACE, file.getInfoBlockData(0, data.data(), 115));
    EXPECT_EQ(CBinFile::EC_OK, file.getInfoBlockData(0, data.data(), RUVO_INFO_BLOCK_DATA_SIZE));
    EXPECT_EQ(0x10, data[0]);
    EXPECT_EQ(CBinFile::EC_NO_SPACE, file.setInfoBlockData(0, data.data(), RUVO_INFO_BLOCK_DATA_SIZE + 1));

    // Refusals: index, position, null pointers.
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getInfoBlockID(1));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getInfoBlockDataByte(0, RUVO_INFO_BLOCK_DATA_SIZE, &byte));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getInfoBlockDataByte(0, 0, nullptr));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.setInfoBlockDataByte(0, RUVO_INFO_BLOCK_DATA_SIZE, 0));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getInfoBlockData(0, nullptr, 200));
    // Index 0 was valid until now. Without data the answer is EC_NO_DATA, which sets it apart from
    // the EC_EPARAM given for a bad index while data is held.
    file.dropData();
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.getInfoBlockID(0));
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.checkInfoBlockCRC(0));
}

TEST(BinFileInfoBlocks, CreateInBufferLimits)
{
    CBinFile file(nullptr, 0, 0);
    std::vector<uint8_t> data(RUVO_INFO_BLOCK_DATA_SIZE + 1, 0x11);
    std::vector<uint8_t> buf(BINFILE_INFO_BLOCK_SIZE_BYTE, 0xEE);
    EXPECT_EQ(CBinFile::EC_OK, file.createInfoBlockInBuffer(buf.data(), 128, data.data(), 116, 2, 1));
    // The two limits have different codes: a data part above 116 bytes is a bad parameter, while a
    // target below 128 bytes is a lack of space.
    EXPECT_EQ(CBinFile::EC_EPARAM, file.createInfoBlockInBuffer(buf.data(), 128, data.data(), 117, 2, 1));
    EXPECT_EQ(CBinFile::EC_NO_SPACE, file.createInfoBlockInBuffer(buf.data(), 127, data.data(), 116, 2, 1));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.createInfoBlockInBuffer(buf.data(), 128, nullptr, 116, 2, 1));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.createInfoBlockInBuffer(buf.data(), 128, data.data(), 0, 2, 1));

    // A short data part leaves the rest of the data bytes as they were.
    std::vector<uint8_t> partial(BINFILE_INFO_BLOCK_SIZE_BYTE, 0xEE);
    // Ten data bytes fill block positions 6 to 15. Position 16 onwards keeps the caller's 0xEE, so
    // a caller who wants defined padding must clear the buffer first.
    ASSERT_EQ(CBinFile::EC_OK, file.createInfoBlockInBuffer(partial.data(), 128, data.data(), 10, 0, 1));
    const std::vector<uint8_t> head = {0xCA, 0xFF, 0xEF, 0xEE, 0x00, 0x01, 0x11};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), partial.begin()));
    EXPECT_EQ(0x11, partial[15]);
    EXPECT_EQ(0xEE, partial[16]);
    const std::vector<uint8_t> tail = {0xAB, 0xAD, 0xDE, 0xAF};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), partial.begin() + 124));
    // The CRC covers id, version and all 116 data bytes, 1 + 1 + 116 = 118 from position 4,
    // including the leftover 0xEE bytes. Neither magic number is part of it. It is stored at 122,
    // most significant byte first.
    uint16_t crc = file.calcCRC16(partial.data() + 4, 118, nullptr);
    EXPECT_EQ(crc, CBinFile::getWordValue(partial.data() + 122, false));
}

// The block list is found with the magic numbers in force at load time, so changing them later
// would leave list and numbers at odds. This image holds no block at all, which shows that the
// held buffer alone is enough for the refusal.
TEST(BinFileInfoBlocks, MagicNumbersFixedWhileDataIsHeld)
{
    TempFolder folder;
    CBinFile file = loaded(folder, {1, 2, 3});
    EXPECT_EQ(CBinFile::EC_BUSY, file.setInfoBlockMagicStart(0x11223344));
    EXPECT_EQ(CBinFile::EC_BUSY, file.setInfoBlockMagicStop(0x11223344));
    EXPECT_EQ(DATA_INFO_BLOCK_MAGIC_START, file.getInfoBlockMagicStart());
    EXPECT_EQ(DATA_INFO_BLOCK_MAGIC_STOP, file.getInfoBlockMagicStop());
}

TEST(BinFileInfoBlocks, CopyUsesTheOriginalsMagicNumbers)
{
    CBinFile file(nullptr, 0x100, 0x200);
    // The numbers can be set here because no data is held yet. Both createInfoBlockInBuffer and
    // the later load use them, so the block is found although a default object would not recognise
    // it.
    ASSERT_EQ(CBinFile::EC_OK, file.setInfoBlockMagicStart(0x01020304));
    ASSERT_EQ(CBinFile::EC_OK, file.setInfoBlockMagicStop(0x05060708));
    std::vector<uint8_t> block(BINFILE_INFO_BLOCK_SIZE_BYTE);
    std::vector<uint8_t> data(RUVO_INFO_BLOCK_DATA_SIZE, 0x42);
    ASSERT_EQ(CBinFile::EC_OK, file.createInfoBlockInBuffer(block.data(), 128, data.data(), 116, 1, 1));
    TempFolder folder;
    std::string path = folder.writeBytes("custom.bin", withBlockAt(256, 64, block));
    ASSERT_EQ(CBinFile::EC_OK, file.setFileName(path));
    ASSERT_EQ(CBinFile::EC_OK, file.loadFileData());
    ASSERT_EQ(1, file.getInfoBlockListElementCount());

    // A copy that searched its bytes with the default magic numbers would list no block. The count
    // of 1 therefore needs the original's numbers or its list to be carried over.
    CBinFile copy(file);
    EXPECT_EQ(256, copy.getBinFileSize());
    EXPECT_EQ(1, copy.getInfoBlockListElementCount());
    EXPECT_EQ(64, copy.getInfoBlockOffset(0));
    EXPECT_EQ(0x100u, copy.getBinFileAddressOffset());
    EXPECT_EQ(0x200u, copy.getHexFileBaseAddress());
    // Indexing returns a writable reference into the buffer. The original still reads 0x5A there,
    // as its block starts only at 64.
    copy[0] = 0x77;
    EXPECT_EQ(0x5A, file[0]) << "the copy has a buffer of its own";

    CBinFile empty(nullptr, 0, 0);
    CBinFile emptyCopy(empty);
    EXPECT_EQ(CBinFile::EC_NO_DATA, emptyCopy.getBinFileSize());
}

TEST(BinFileBuffer, BoundsAreChecked)
{
    CBinFile file(nullptr, 0, 0);
    uint8_t bytes[4] = {1, 2, 3, 4};
    // Without a buffer, writing reports missing space and reading reports missing data.
    EXPECT_EQ(CBinFile::EC_NO_SPACE, file.putData(0, bytes, 4));
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.getData(0, bytes, 4));
    // The size is one above the largest signed 32-bit value. The refusal leaves the object empty,
    // or the next createData would answer EC_BUSY.
    EXPECT_EQ(CBinFile::EC_EPARAM, file.createData(0x80000000u, 0));
    ASSERT_EQ(CBinFile::EC_OK, file.createData(8, 0xFF));
    EXPECT_EQ(CBinFile::EC_BUSY, file.createData(8, 0xFF));

    // The last byte written may be the last of the buffer: 4 + 4 = 8 fits, 5 + 4 = 9 does not.
    EXPECT_EQ(CBinFile::EC_OK, file.putData(4, bytes, 4));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.putData(5, bytes, 4));
    // Taken as a signed 32-bit number this offset would be -16 and could slip under a plain upper
    // limit.
    EXPECT_EQ(CBinFile::EC_EPARAM, file.putData(0xFFFFFFF0u, bytes, 4));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.putData(0, nullptr, 4));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.putData(0, bytes, 0));
    uint8_t out[4] = {};
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getData(6, out, 4));
    EXPECT_EQ(CBinFile::EC_OK, file.getData(4, out, 4));
    EXPECT_EQ(0, std::memcmp(bytes, out, 4));
    EXPECT_EQ(0xFF, file[3]);

    // Beyond the end the dummy byte stands in and the buffer stays untouched.
    EXPECT_EQ(0, file[8]);
    // The write through position 100 is read back at 9, so both share one dummy byte and a stray
    // write stays visible to later stray reads. Position 7 still has the 4 put there by putData.
    file[100] = 0x33;
    EXPECT_EQ(0x33, file[9]);
    EXPECT_EQ(4, file[7]);
    EXPECT_EQ(0, file.getInfoBlockListElementCount()) << "createData looks for no blocks";
}

TEST(BinFileBuffer, FileNameCopy)
{
    CBinFile file("abc", 0, 0);
    // For this three-character name a size of 5 is accepted and 4 is refused, so the call asks for
    // two bytes beyond the name's length.
    char buf[5];
    EXPECT_EQ(CBinFile::EC_OK, file.getFileName(buf, sizeof(buf)));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(CBinFile::EC_NO_SPACE, file.getFileName(buf, 4));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.getFileName(nullptr, 4));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.setFileName(static_cast<const char*>(nullptr)));
    CBinFile unnamed(nullptr, 0, 0);
    EXPECT_EQ(CBinFile::EC_NO_DATA, unnamed.getFileName(buf, sizeof(buf)));
}

TEST(BinFileStore, BinaryRoundTrip)
{
    TempFolder folder;
    std::string path = folder.file("out.bin");
    CBinFile file(path.c_str(), 0, 0);
    EXPECT_EQ(CBinFile::EC_NO_DATA, file.storeFileData(CBinFile::FILE_FMT_BIN));
    std::vector<uint8_t> image = withBlockAt(300, 20, makeBlock(0, 1));
    ASSERT_EQ(CBinFile::EC_OK, file.createData(300, 0));
    ASSERT_EQ(CBinFile::EC_OK, file.putData(0, image.data(), 300));
    EXPECT_EQ(CBinFile::EC_EPARAM, file.storeFileData(7));
    ASSERT_EQ(CBinFile::EC_OK, file.storeFileData(CBinFile::FILE_FMT_BIN));

    // A second object reads the file, so the comparison goes through the disk. It also finds the
    // block, which the writing object never listed because its buffer came from createData.
    CBinFile back(path.c_str(), 0, 0);
    ASSERT_EQ(CBinFile::EC_OK, back.loadFileData());
    ASSERT_EQ(300, back.getBinFileSize());
    EXPECT_EQ(0, std::memcmp(image.data(), back.getDirectBufferAccess(), 300));
    EXPECT_EQ(1, back.getInfoBlockListElementCount());
    EXPECT_EQ(CBinFile::EC_OK, back.checkInfoBlockCRC(0));

    // The path string is a temporary that ends with this declaration, so the stores below rely on
    // the object having its own copy of the name. The same unreachable path gives a different code
    // for each format.
    CBinFile nowhere(folder.file("no/such/folder.bin").c_str(), 0, 0);
    nowhere.createData(4, 0);
    EXPECT_EQ(CBinFile::EC_FILE_ERROR, nowhere.storeFileData(CBinFile::FILE_FMT_BIN));
    EXPECT_EQ(CBinFile::EC_ERROR, nowhere.storeFileData(CBinFile::FILE_FMT_HEX));
}

// Forty bytes from 0x1FFF0 split into 16 up to the boundary, then 21 and 3 after it. The upper
// address half changes from 1 to 2 in an extended address record, and the record address restarts
// at 0.
TEST(BinFileStore, IntelHexMatchesGoldenText)
{
    struct Case {
        uint32_t base;
        std::vector<uint8_t> bytes;
        std::string golden;
    };
    std::vector<uint8_t> forty(40);
    for (size_t i = 0; i < forty.size(); ++i) {
        forty[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    // Exactly one full record (0x15 bytes): the end record must follow at once, without an empty
    // data record between.
    std::vector<uint8_t> twentyOne(21);
    for (size_t i = 0; i < twentyOne.size(); ++i) {
        twentyOne[i] = static_cast<uint8_t>(0xA0 + i);
    }
    const std::vector<Case> cases = {
        // Crossing a 64 KiB boundary: no record spans it.
        {0x0001FFF0, forty,
         ":020000040001F9\n"
         ":10FFF000030A11181F262D343B424950575E656C89\n"
         ":020000040002F8\n"
         ":15000000737A81888F969DA4ABB2B9C0C7CED5DCE3EAF1F8FFBE\n"
         ":03001500060D14C1\n"
         ":00000001FF\n"},
        // Below 64 KiB no extended address record; a record holds 21 bytes.
        {0, twentyOne,
         ":15000000A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4F9\n"
         ":00000001FF\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string path = folder.file("out.hex");
        // The third argument is the base address of the HEX records; it does not shift positions
        // in the buffer.
        CBinFile file(path.c_str(), 0, c.base);
        ASSERT_EQ(CBinFile::EC_OK, file.createData(static_cast<uint32_t>(c.bytes.size()), 0));
        ASSERT_EQ(CBinFile::EC_OK, file.putData(0, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
        ASSERT_EQ(CBinFile::EC_OK, file.storeFileData(CBinFile::FILE_FMT_HEX));
        EXPECT_EQ(c.golden, folder.read("out.hex")) << std::hex << c.base;
    }
    const uint8_t segment[2] = {0x12, 0x34};
    // The checksum makes the record's bytes sum to zero modulo 256: 0x02 + 0x02 + 0x12 + 0x34 =
    // 0x4A, and 0x100 - 0x4A = 0xB6.
    EXPECT_EQ(":020000021234B6\n", CBinFile::generateHexLine(CBinFile::HEX_FILE_REC_TYPE_EXT_SEG, 0, segment, 2));
}

TEST(BinFileHelpers, HexDigitsAndWords)
{
    // The first and last character of each accepted range, where an off-by-one in a comparison
    // would show.
    const char* digits = "09AFaf";
    const uint8_t values[] = {0, 9, 10, 15, 10, 15};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i], CBinFile::ASCIItoHEX(static_cast<uint8_t>(digits[i])));
    }
    // An invalid character gives the same 0 as the digit '0', so callers cannot detect bad input
    // from the result.
    EXPECT_EQ(0, CBinFile::ASCIItoHEX('G'));
    uint8_t buf[4];
    // The flag true means least significant byte first. Written with false and read with true, the
    // number comes back with its bytes reversed.
    CBinFile::setDWordValue(0x11223344, buf, false);
    EXPECT_EQ(0x11, buf[0]);
    EXPECT_EQ(0x44332211u, CBinFile::getDWordValue(buf, true));
    EXPECT_EQ(0x1122, CBinFile::getWordValue(buf, false));
}
