/*
 * Tests the UART channel without hardware, over a pseudo-terminal whose slave path is written to
 * the configuration as the device. Bytes the test writes to the master are what the UART receives,
 * and bytes the UART sends are read back there. Since receive() never waits, arrive() first makes
 * sure that the bytes have got through; farEnd() does the waiting in the other direction. Both
 * give up after a time limit.
 */
#include "system/interfaces/uart/CUart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/TempFolder.h"

using namespace norvane::interfaces;
using norvane::testsupport::TempFolder;

namespace {

// A pseudo-terminal pair: the UART opens the slave side, the test plays the
// far end on the master side. A second descriptor on the slave lets the test
// see when sent bytes have reached the UART's input queue.
class CUartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        std::string slave = ptsname(master);
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        watcher = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(watcher, 0);
        folder.configure("uart_device = " + slave + "\n");
    }

    void TearDown() override
    {
        ::close(watcher);
        ::close(master);
    }

    // Sends bytes from the far end and waits until all of them wait at the UART.
    void arrive(const std::string& bytes)
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        int waiting = 0;
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        // FIONREAD counts everything unread on the slave side, so the count fits only if earlier
        // bytes have been received before arrive() is called.
        while (ioctl(watcher, FIONREAD, &waiting) == 0 && waiting < static_cast<int>(bytes.size())) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "only " << waiting << " of " << bytes.size() << " sent bytes reached the UART";
            // The wait is cut into steps of 100 ms so that the deadline is looked at again even
            // when nothing comes.
            struct pollfd event = {watcher, POLLIN, 0};
            poll(&event, 1, POLL_MS);
        }
    }

    // Reads `count` bytes at the far end; fails, saying what came, when they
    // do not come within the wait limit.
    std::string farEnd(size_t count)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (bytes.size() < count) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "the far end got " << bytes.size() << " of " << count << " bytes: \"" << bytes
                              << "\"";
                break;
            }
            struct pollfd event = {master, POLLIN, 0};
            if (poll(&event, 1, POLL_MS) <= 0) {
                continue;
            }
            char buffer[64];
            // Never takes more than is still missing, so bytes beyond the count stay in the
            // terminal for a later call.
            ssize_t got = ::read(master, buffer, std::min(sizeof(buffer), count - bytes.size()));
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

    static constexpr std::chrono::seconds WAIT_LIMIT{10};
    static const int POLL_MS = 100;

    TempFolder folder;
    int master = -1;
    int watcher = -1;
};

// The settings belong to the terminal and not to a descriptor, so the watcher sees what open() has
// set through the UART's own descriptor.
TEST_F(CUartTest, OpensThePortWith115200Baud8N1)
{
    CUart uart;
    EXPECT_EQ(uart.type(), INTERFACE_TYPE_UART);
    ASSERT_EQ(uart.open(INTERFACE_SUBTYPE_SERVER), 0);
    struct termios settings;
    ASSERT_EQ(tcgetattr(watcher, &settings), 0);
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // All three bits clear means no parity, one stop bit and no hardware flow control; the next
    // check rules out XON/XOFF, which would take bytes out of the data.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(uart.connect(nullptr), 0);
    EXPECT_EQ(uart.disconnect(), 0);
    EXPECT_EQ(uart.broadcast("x", 1), 0);
    EXPECT_EQ(uart.close(), 0);
}

TEST_F(CUartTest, ReceiveReturnsOnlyWhatHasArrived)
{
    CUart uart;
    ASSERT_EQ(uart.open(INTERFACE_SUBTYPE_SERVER), 0);
    char buffer[8192];
    // The filler shows whether receive() touches the buffer beyond the bytes it reports.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(uart.receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(buffer[0], '#');

    // Five bytes: the literal is split because \x02 would otherwise take the following FF0 into
    // its hex escape.
    arrive("\x02" "FF0\x03");
    ASSERT_EQ(uart.receive(buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "\x02" "FF0\x03");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(uart.receive(buffer, sizeof(buffer)), 0);
}

TEST_F(CUartTest, BytesBeyondTheBufferStayForTheNextCall)
{
    CUart uart;
    ASSERT_EQ(uart.open(INTERFACE_SUBTYPE_SERVER), 0);
    arrive("0123456789");
    // Four of the ten bytes fit, so the second call must deliver the remaining six, in order and
    // without loss.
    char small[4];
    ASSERT_EQ(uart.receive(small, sizeof(small)), 4);
    EXPECT_EQ(std::string(small, 4), "0123");
    char rest[16];
    ASSERT_EQ(uart.receive(rest, sizeof(rest)), 6);
    EXPECT_EQ(std::string(rest, 6), "456789");
}

TEST_F(CUartTest, SendReachesTheFarEndUnchanged)
{
    CUart uart;
    ASSERT_EQ(uart.open(INTERFACE_SUBTYPE_SERVER), 0);
    // The 12 bytes are 1 + 2 + 2 + 2 + 2 + 2 + 1, and the next line adds a zero byte and 0xff,
    // making 14. Line ends, zero and high bytes are what a terminal in text mode or a string
    // function would alter or cut off.
    std::string frame("\x02" "11" "00" "01" "ab\r\n\x03", 12);
    frame += std::string(1, '\0') + "\xff";
    EXPECT_EQ(uart.send(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(farEnd(frame.size()), frame);
}

TEST_F(CUartTest, AMissingDeviceIsReportedAndNothingIsTransferred)
{
    // Replaces the device set in SetUp() by a path in the temporary folder where no file has been
    // made.
    folder.configure("uart_device = " + folder.path + "/ttyO4\n");
    CUart uart;
    testing::internal::CaptureStdout();
    EXPECT_EQ(uart.open(INTERFACE_SUBTYPE_SERVER), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: Could not open serial port."), std::string::npos);
    char buffer[8];
    // Without an open port, receive() answers 0 just as when nothing has arrived; only open() and
    // send() report the failure.
    EXPECT_EQ(uart.receive(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(uart.send("abc", 3), -1);
    EXPECT_EQ(uart.close(), 0);
}

} // namespace
