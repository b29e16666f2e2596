/*
 * Checks bus lookup, adapter listing, device opening and address checks against a machine made of
 * files in a temporary folder. The fixture points the configured /proc and device locations into
 * that folder, and each test writes what it needs there before calling the code. Where a device
 * must answer or refuse, a MockDeviceCalls object supplies the results. Error texts are compared
 * through captured stderr, so changed wording breaks tests just as a changed return value does.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "system/i2cbusses/i2cbusses.h"
#include "testsupport/MockDeviceCalls.h"
#include "testsupport/TempFolder.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;
using norvane::testsupport::MockDeviceCalls;
using norvane::testsupport::TempFolder;

namespace {

// A machine laid out in a test folder: /proc/mounts, an optional
// /proc/bus/i2c, a sysfs tree and the bus device files.
class I2cBusLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path the keys below would name the machine's real /proc and /dev, so the
        // test stops first.
        ASSERT_FALSE(folder.path.empty());
        folder.configure("i2c_proc_bus = " + folder.path + "/proc/bus/i2c\n" +
                         "proc_mounts = " + folder.path + "/proc/mounts\n" +
                         "i2c_device_directory = " + folder.path + "/dev/i2c\n" +
                         "i2c_device_prefix = " + folder.path + "/dev/i2c-\n");
    }

    // Puts sysfs on the second line with its type spelled `SysFs`, so finding it takes a search
    // past the first entry and a comparison that ignores case.
    void mountSysfs()
    {
        folder.write("proc/mounts", "proc /proc proc rw 0 0\nsys " + folder.path + "/sys SysFs rw 0 0\n");
    }

    void adapter(const std::string& entry, const std::string& nameFile, const std::string& name)
    {
        folder.write("sys/class/i2c-dev/" + entry + "/" + nameFile, name + "\n");
    }

    // Appends the texts to `names`, `funcs` and `algos` without clearing them, so a second call in
    // one test would add to the first.
    std::vector<i2c_adap> gathered()
    {
        std::vector<i2c_adap> copy;
        i2c_adap* adapters = gather_i2c_busses();
        EXPECT_NE(adapters, nullptr);
        for (int i = 0; adapters != nullptr && adapters[i].name != nullptr; ++i) {
            copy.push_back(adapters[i]);
            names.push_back(adapters[i].name);
            funcs.push_back(adapters[i].funcs);
            algos.push_back(adapters[i].algo);
        }
        // The copied entries still point at texts released here, so callers may read only `nr`
        // from the result and take the texts from the fixture's vectors.
        free_adapters(adapters);
        return copy;
    }

    TempFolder folder;
    std::vector<std::string> names;
    std::vector<std::string> funcs;
    std::vector<std::string> algos;
};

// No adapter is laid out, so the results rest on the text alone. The prefix picks the base: 0x10
// is 16 and 017 is 8 + 7 = 15. The last number accepted is 1048575, or 2^20 - 1; one more, a
// negative number and one too large for 64 bits give -2.
TEST_F(I2cBusLookupTest, NumericTextsGiveTheirNumberUpToTheLimit)
{
    struct Case {
        const char* text;
        int bus;
        const char* message;
    } cases[] = {
        {"2", 2, ""},
        {"0x10", 16, ""},
        {"017", 15, ""},
        {"1048575", 1048575, ""},
        {"1048576", -2, "Error: I2C bus out of range!\n"},
        {"-1", -2, "Error: I2C bus out of range!\n"},
        {"99999999999999999999999", -2, "Error: I2C bus out of range!\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(lookup_i2c_bus(c.text), c.bus) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.text;
    }
}

TEST_F(I2cBusLookupTest, NamesAreFoundInEveryPlaceSysfsKeepsThem)
{
    mountSysfs();
    adapter("i2c-0", "name", "OMAP I2C adapter");
    adapter("i2c-1", "device/name", "Bus One");
    adapter("i2c-2", "device/i2c-2/name", "Bus Two");
    // This entry has a readable name but no bus number in its own name, so the lookup must pass
    // over it.
    adapter("notabus", "name", "Bus Three");
    EXPECT_EQ(lookup_i2c_bus("OMAP I2C adapter"), 0);
    EXPECT_EQ(lookup_i2c_bus("Bus One"), 1);
    EXPECT_EQ(lookup_i2c_bus("Bus Two"), 2);

    testing::internal::CaptureStderr();
    EXPECT_EQ(lookup_i2c_bus("Bus Three"), -1);
    EXPECT_EQ(lookup_i2c_bus(""), -1);
    EXPECT_EQ(lookup_i2c_bus(nullptr), -1);
    std::string message = "Error: I2C bus name doesn't match any bus present!\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message + message);
}

TEST_F(I2cBusLookupTest, AnUnreadableNameFileIsReportedAndItsBusSkipped)
{
    mountSysfs();
    // An empty name file yields no line and counts as a read error. The search for an empty name
    // must not match bus 5, and bus 6 must still be found after it.
    folder.write("sys/class/i2c-dev/i2c-5/name", "");
    adapter("i2c-6", "name", "readable");
    testing::internal::CaptureStderr();
    EXPECT_EQ(lookup_i2c_bus(""), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), folder.path + "/sys/class/i2c-dev/i2c-5/name: read error\n" +
                                                          "Error: I2C bus name doesn't match any bus present!\n");
    EXPECT_EQ(lookup_i2c_bus("readable"), 6);
}

TEST_F(I2cBusLookupTest, ADuplicateNameIsRefused)
{
    mountSysfs();
    adapter("i2c-3", "name", "twin");
    adapter("i2c-4", "name", "twin");
    testing::internal::CaptureStderr();
    // Buses 3 and 4 both match, and the lookup refuses instead of returning the first.
    EXPECT_EQ(lookup_i2c_bus_by_name("twin"), -4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: I2C bus name is not unique!\n");
}

TEST_F(I2cBusLookupTest, WithoutSysfsNoAdapterIsFound)
{
    folder.write("proc/mounts", "proc /proc proc rw 0 0\n");
    // No adapters still means a non-null array, which `gathered` expects; null is kept for lack of
    // memory.
    EXPECT_TRUE(gathered().empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(lookup_i2c_bus("anything"), -1);
    testing::internal::GetCapturedStderr();
}

TEST_F(I2cBusLookupTest, AdapterKindsComeFromTheFunctionalityOfEachBus)
{
    mountSysfs();
    adapter("i2c-0", "name", "plain");
    adapter("i2c-1", "name", "smbus only");
    adapter("i2c-2", "name", "nothing");
    adapter("i2c-3", "name", "refuses");
    adapter("i2c-4", "name", "ISA bridge");
    adapter("i2c-5", "name", "absent");

    MockDeviceCalls device;
    std::string dir = folder.path + "/dev/i2c/";
    // Indexed by descriptor minus 100. Descriptor 104 has no entry, so the ISA bridge must get its
    // kind without a functionality query. Bus 0 has both I2C and SMBus bits, and I2C wins.
    const unsigned long functions[] = {I2C_FUNC_I2C | I2C_FUNC_SMBUS_QUICK, I2C_FUNC_SMBUS_READ_BYTE, 0, 0};
    // Bus N gets descriptor 100 + N from the device folder. Bus 5 is refused there and under its
    // `i2c-5` name, so its kind stays unknown.
    EXPECT_CALL(device, open(_, O_RDWR)).WillRepeatedly(Invoke([dir](const char* path, int) {
        std::string name = path;
        if (name.compare(0, dir.size(), dir) == 0 && name != dir + "5") {
            return 100 + std::stoi(name.substr(dir.size()));
        }
        errno = EACCES;
        return -1;
    }));
    EXPECT_CALL(device, ioctl(_, I2C_FUNCS, _)).WillRepeatedly(Invoke([&](int fd, unsigned long, void* argument) {
        // Bus 3 opens but fails the query, which gives unknown; bus 2 answers with no bits set,
        // which gives dummy.
        if (fd == 103) {
            errno = EIO;
            return -1;
        }
        *static_cast<unsigned long*>(argument) = functions[fd - 100];
        return 0;
    }));
    // Buses 0 to 3 must each be closed again, bus 3 even after its failed query; bus 5 never
    // yields a descriptor.
    EXPECT_CALL(device, close(_)).Times(4);

    gathered();
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "smbus only", "nothing", "refuses", "ISA bridge", "absent"}));
    EXPECT_EQ(funcs, (std::vector<std::string>{"i2c", "smbus", "dummy", "unknown", "isa", "unknown"}));
    EXPECT_EQ(algos,
              (std::vector<std::string>{"I2C adapter", "SMBus adapter", "Dummy bus", "N/A", "ISA bus", "N/A"}));
}

TEST_F(I2cBusLookupTest, TheProcAdapterListIsPreferredAndBadLinesAreSkipped)
{
    mountSysfs();
    adapter("i2c-7", "name", "from sysfs");
    // The first line has padding and a carriage return that must be cut from the fields. The next
    // two lack tabs or a bus number, and neither may end the scan.
    std::string list = "i2c-0\ti2c       \tOMAP I2C adapter  \tI2C adapter\r\n"
                       "no tabs at all\n"
                       "i2c-x\ta\tb\tc\n";
    // These make 21 adapters in all, more than twice the 8 entries `more_adapters` adds at a time,
    // so earlier entries must survive growth.
    for (int bus = 1; bus <= 20; ++bus) {
        list += "i2c-" + std::to_string(bus) + "\tsmbus\tAdapter " + std::to_string(bus) + "\tSMBus adapter\n";
    }
    folder.write("proc/bus/i2c", list);

    testing::internal::CaptureStderr();
    std::vector<i2c_adap> adapters = gathered();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(adapters.size(), 21u);
    EXPECT_EQ(adapters[0].nr, 0);
    EXPECT_EQ(names[0], "OMAP I2C adapter");
    EXPECT_EQ(funcs[0], "i2c");
    EXPECT_EQ(algos[0], "I2C adapter");
    EXPECT_EQ(adapters[20].nr, 20);
    EXPECT_EQ(names[20], "Adapter 20");
    EXPECT_EQ(lookup_i2c_bus("Adapter 13"), 13);
    testing::internal::CaptureStderr();
    // With the /proc list present, sysfs is not consulted even for a name the list lacks.
    EXPECT_EQ(lookup_i2c_bus("from sysfs"), -1);
    testing::internal::GetCapturedStderr();
}

TEST_F(I2cBusLookupTest, TheDeviceFolderIsTriedBeforeTheNumberedDevice)
{
    char filename[256];
    folder.write("dev/i2c-1", "");
    int file = open_i2c_dev(1, filename, sizeof(filename), 0);
    EXPECT_GE(file, 0);
    EXPECT_EQ(std::string(filename), folder.path + "/dev/i2c-1");
    close(file);

    // Both names exist from here on, and the one in the folder wins.
    folder.write("dev/i2c/1", "");
    file = open_i2c_dev(1, filename, sizeof(filename), 0);
    EXPECT_GE(file, 0);
    EXPECT_EQ(std::string(filename), folder.path + "/dev/i2c/1");
    close(file);

    testing::internal::CaptureStderr();
    EXPECT_LT(open_i2c_dev(2, filename, sizeof(filename), 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Could not open file `" + folder.path +
                                                          "/dev/i2c-2' or `" + folder.path +
                                                          "/dev/i2c/2': No such file or directory\n");
    // The quiet flag drops the message but not the negative result.
    testing::internal::CaptureStderr();
    EXPECT_LT(open_i2c_dev(2, filename, sizeof(filename), 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(I2cBusLookupTest, ARefusedDeviceAsksForRootRights)
{
    MockDeviceCalls device;
    EXPECT_CALL(device, open(_, O_RDWR)).WillRepeatedly(Invoke([](const char*, int) {
        errno = EACCES;
        return -1;
    }));
    char filename[256];
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_i2c_dev(3, filename, sizeof(filename), 0), -1);
    // A refusal names only the device in the folder, while a missing device lists both names.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Could not open file `" + folder.path + "/dev/i2c/3': Permission denied\nRun as root?\n");
}

TEST_F(I2cBusLookupTest, SlaveAddressAndRangeChecks)
{
    MockDeviceCalls device;
    // The address travels as the pointer value itself; `force` picks the request, 0 for I2C_SLAVE
    // and 1 for I2C_SLAVE_FORCE.
    EXPECT_CALL(device, ioctl(5, I2C_SLAVE, reinterpret_cast<void*>(0x20))).WillOnce(Return(0));
    EXPECT_CALL(device, ioctl(5, I2C_SLAVE_FORCE, reinterpret_cast<void*>(0x21)))
        .WillOnce(Invoke([](int, unsigned long, void*) {
            errno = EBUSY;
            return -1;
        }));
    EXPECT_EQ(set_slave_addr(5, 0x20, 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_slave_addr(5, 0x21, 1), -EBUSY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Could not set address to 0x21: Device or resource busy\n");

    testing::internal::CaptureStderr();
    // Both ends belong to the range: 3 and 0x77 pass, 2 and 0x78 give -2.
    EXPECT_EQ(check_i2c_address_range(3), 0);
    EXPECT_EQ(check_i2c_address_range(0x77), 0);
    EXPECT_EQ(check_i2c_address_range(2), -2);
    EXPECT_EQ(check_i2c_address_range(0x78), -2);
    std::string message = "Error: Chip address out of range (0x03-0x77)!\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
}

} // namespace
