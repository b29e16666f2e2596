// The master data of plugs read from their EEPROMs through their bricks,
// one plug per brick at a time, and what hostile EEPROM traffic leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "railroad/manager/EepCommands.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "simulation/CSimulatedPlugEeprom.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using Bytes = std::vector<uint8_t>;
using protocols::RuvoAppMsg;
using simulation::CSimulatedPlugEeprom;
using testplugs::BaseManagerRig;
using testsupport::contains;
using trackplan::PlugView;

const char* const BOX = "BX01000000000001";
const Bytes MASTER_HEADER = {0x01, 0x00, 0x60, 0x00};

// The fixed part has 14 characters and the channel two, so 16 and the closing zero fill the
// buffer: channel 1 gives PL01000000000001. Channels must stay below 100, since snprintf would cut
// off a third digit and serial numbers would collide.
std::string serialAt(int channel)
{
    char serial[17];
    snprintf(serial, sizeof(serial), "PL010000000000%02d", channel);
    return serial;
}

// Returns the bare bytes of the table, so that a test can cut them into pieces or pair them with a
// header of its own.
Bytes record(const std::string& description)
{
    return CSimulatedPlugEeprom::masterTable(trackplan::ITEM_TYPE_BRIDGE, "DAV", description).content;
}

// The binary EEPROM messages the manager sent, as "command source".
std::vector<std::string> eepromSent(const std::string& log)
{
    // The first two numbers after the arrow are kept and the next two only have to be there: "<- 6
    // 1 0 0 " becomes "6 1". A change to this log format would leave the list empty.
    static const std::regex sent("<- (\\d+) (\\d+) \\d+ \\d+ ");
    std::vector<std::string> found;
    for (std::sregex_iterator it(log.begin(), log.end(), sent), end; it != end; ++it) {
        found.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    return found;
}

std::string description(PlugView* plug)
{
    return plug->getValueP("itemShortDescription")->asChar();
}

// Adds plugs without master data to the rig, so that the manager has to read the data from an
// EEPROM before it knows what they are.
class BaseManagerPlugDataTest : public BaseManagerRig {
protected:
    // A plug object without master data at a place of brick 1.
    PlugView* barePlug(int channel)
    {
        std::unique_ptr<PlugView> plug(new PlugView());
        plug->setParValue("id", 700 + channel);
        plug->setSerialNumber(hardware::Serial(serialAt(channel)));
        plug->setParValue("channel", channel);
        plug->acceptChange();
        plug->deployChange();
        // The manager's list gets the bare pointer while `plugs` owns the object. The call must
        // come before the move, after which `plug` is empty.
        access->objects().add(plug.get());
        plugs.push_back(std::move(plug));
        return plugs.back().get();
    }
};

// The messages are handed to the manager one by one, without simulated EEPROMs, so each case
// controls their order exactly. In the expected answers command 6 opens the reading of a plug, 7
// follows accepted parts of its table and 0 answers what is refused.
TEST_F(BaseManagerPlugDataTest, ABrickReadsOnePlugAtATimeAndAnswersOnlyPositionsItWasAskedFor)
{
    struct Event {
        // 0: set up the plug at `channel`; else a message of this command.
        int command;
        int channel;
        Bytes data;
        // The brick the message comes from, or for a set-up the brick the plug is on.
        int port;
    };
    // Marks an event of the test and is unrelated to the command 0 that appears among the expected
    // answers.
    const int SETUP = 0;
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> sent;
        // How many plugs the manager must still hold as unprocessed after the last event.
        size_t entries;
    };
    const Bytes fullRecord = record("Gleis 1");
    // Kept in a variable because begin() and end() must come from the same string; two calls of
    // serialAt() would give iterators into two temporaries.
    const std::string firstSerial = serialAt(1);
    // In the first case plug 2 sends nothing when it is set up. Set-up, id and serial of plug 1
    // give three times "6 1", the header and both pieces three times "7 1", and only then does "6
    // 2" go out. One entry remains, that of plug 2.
    const std::vector<Case> cases = {
        {"the second plug is read when the first has its master data",
         {{SETUP, 1, {}, 1},
          {SETUP, 2, {}, 1},
          {EEP_CMD_ID_INFO, 1, {}, 1},
          {EEP_CMD_SNR_INFO, 1, Bytes(firstSerial.begin(), firstSerial.end()), 1},
          {EEP_CMD_DBDATA_HEADER, 1, MASTER_HEADER, 1},
          {EEP_CMD_DBDATA_SEND, 1, Bytes(fullRecord.begin(), fullRecord.begin() + 40), 1},
          {EEP_CMD_DBDATA_COMPL, 1, Bytes(fullRecord.begin() + 40, fullRecord.end()), 1}},
         {"6 1", "6 1", "6 1", "7 1", "7 1", "7 1", "6 2"},
         1},
        {"a plug set up again while read starts its table afresh",
         {{SETUP, 1, {}, 1},
          {EEP_CMD_DBDATA_HEADER, 1, MASTER_HEADER, 1},
          {SETUP, 1, {}, 1},
          {EEP_CMD_DBDATA_COMPL, 1, fullRecord, 1}},
         {"6 1", "7 1", "0 1"},
         1},
        {"a position never asked for", {{EEP_CMD_DBDATA_HEADER, 5, MASTER_HEADER, 1}}, {"0 5"}, 0},
        {"the position of another brick", {{SETUP, 1, {}, 1}, {EEP_CMD_ID_INFO, 1, {}, 2}}, {"6 1", "0 1"}, 1},
        {"a cut serial", {{SETUP, 1, {}, 1}, {EEP_CMD_SNR_INFO, 1, {'P', 'L'}, 1}}, {"6 1", "0 1"}, 1},
        {"a command the manager does not take", {{SETUP, 1, {}, 1}, {EEP_CMD_STATUS_REQ, 1, {}, 1}}, {"6 1", "0 1"}, 1},
    };
    for (const Case& c : cases) {
        // Entries left over from one case would change the counts and answers of the next.
        freshManager();
        std::map<int, PlugView*> set;
        std::string log = testsupport::capturedOutput([&] {
            for (const Event& event : c.events) {
                if (event.command == SETUP) {
                    // A second set-up of the same channel reuses the plug object, so the manager
                    // sees one plug set up again and not two.
                    if (set.count(event.channel) == 0) {
                        set[event.channel] = barePlug(event.channel);
                        access->pnps()[hardware::Serial(serialAt(event.channel))] = brick(event.port);
                    }
                    access->initHardware(set[event.channel]);
                    continue;
                }
                protocols::CBinaryEepromMsg msg;
                msg.pRuvoEepromMsg.cmd = static_cast<uint8_t>(event.command);
                msg.pRuvoEepromMsg.source = static_cast<uint8_t>(event.channel);
                msg.pRuvoEepromMsg.table = EEP_TABLE_MASTER;
                msg.setData(event.data.data(), static_cast<uint16_t>(event.data.size()));
                access->processBinary(brick(event.port), &msg);
            }
        });
        EXPECT_EQ(eepromSent(log), c.sent) << c.what << "\n" << log;
        EXPECT_EQ(access->unprocessedPlugs(), c.entries) << c.what;
    }
}

// Here simulated EEPROMs answer by themselves and the whole route runs: box and plugs are
// announced, both tables are read in turn, and the results are reported.
TEST_F(BaseManagerPlugDataTest, APlugReadThroughItsBrickIsSetUpAndReportedInFull)
{
    // The box is known with its master data beforehand, so only the two plugs in it have to be
    // read.
    storedPlug(60, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    PlugView* first = barePlug(1);
    PlugView* second = barePlug(2);
    device(1).plugEeprom(CSimulatedPlugEeprom(1, serialAt(1), {{1, MASTER_HEADER, record("Gleis 1")}}, 20), 1);
    device(1).plugEeprom(
        CSimulatedPlugEeprom(2, serialAt(2),
                             {CSimulatedPlugEeprom::masterTable(trackplan::ITEM_TYPE_BRIDGE, "SAV", "Kontakt 2")}), 2);
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    device(1).plugIn(RuvoAppMsg::CA01, serialAt(1));
    device(1).plugIn(RuvoAppMsg::CA02, serialAt(2));
    std::string log = turns(20);
    EXPECT_EQ(description(first), "Gleis 1") << log;
    EXPECT_EQ(description(second), "Kontakt 2");
    EXPECT_EQ(second->getSubtype(), trackplan::PLUG_TYPE_SENSOR);
    EXPECT_EQ(first->getValueP("active")->asInt(), 1);
    EXPECT_EQ(access->unprocessedPlugs(), 0u);
    EXPECT_TRUE(access->requestedBricks().empty());
    EXPECT_TRUE(device(1).eeprom(1)->completed());
    // The request and the answers to the announcement and to the serial;
    // the second plug is asked for once the first one's table is taken.
    std::vector<std::string> sent = eepromSent(log);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "6 1"), 3) << log;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "6 2"), 3) << log;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "0 1") + std::count(sent.begin(), sent.end(), "0 2"), 0) << log;
    // base() of the reverse iterator points one past the last "7 1". If that stands at index 5,
    // the first "6 2" must stand at index 6, with nothing in between.
    const long afterLastOfFirst = std::find(sent.rbegin(), sent.rend(), "7 1").base() - sent.begin();
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "6 2") - sent.begin(), afterLastOfFirst) << log;
    // Both go on in full to the plan and database managers.
    int full = 0;
    for (const Json::Value& set : sentTo(MANAGER_TYPE_DATABASE, CMD_TYPE_SET)) {
        const std::string serial = set["parameter"]["serialNumber"]["value"].asString();
        // A SET counts only if it belongs to one of the two plugs and carries itemSubtype. Updates
        // without it, and those of the box, are passed over.
        full += (serial == serialAt(1) || serial == serialAt(2)) && set["parameter"].isMember("itemSubtype") ? 1 : 0;
    }
    EXPECT_EQ(full, 2);
}

// Each case puts a faulty plug beside a good one on the same brick. The faulty one must end
// without master data after its retries, and the good one must still be read, since a plug that
// blocked the brick would keep others waiting for good.
TEST_F(BaseManagerPlugDataTest, HostileEepromTrafficLeavesThePlugAsItWasAndTheBricksOtherPlugsAreRead)
{
    // The clock moves only by hand, so the waits between retries pass without real time.
    testsupport::InstalledClock clock(1000, 0);
    const CSimulatedPlugEeprom::table_t good =
        CSimulatedPlugEeprom::masterTable(trackplan::ITEM_TYPE_BRIDGE, "DAV", "Gleis");
    Bytes longer = good.content;
    // The table grows to 100 bytes while its header stays the same, so the last piece runs past
    // the 96 bytes expected: 64 are there and 36 more arrive.
    longer.resize(100);
    CSimulatedPlugEeprom::faults_t shortTable;
    // Six bytes fewer than the header promises, hence 90 of 96 in the expected log.
    shortTable.shortBy = 6;
    CSimulatedPlugEeprom::faults_t corrupt;
    corrupt.corruptAt = 53;
    CSimulatedPlugEeprom::faults_t silent;
    silent.silentAfter = 3;
    struct Case {
        const char* what;
        std::vector<CSimulatedPlugEeprom::table_t> tables;
        CSimulatedPlugEeprom::faults_t faults;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"short table", {good}, shortTable, "table masterData incomplete: 90 of 96 bytes"},
        {"corrupt table", {good}, corrupt, "master record names no known item"},
        {"silent brick", {good}, silent, "not read, retry 3 of 3"},
        {"header of three bytes", {{1, {0x01, 0x00, 0x60}, good.content}}, {}, "table header of 3 bytes refused"},
        {"piece beyond the table", {{1, MASTER_HEADER, longer}}, {}, "96 Byte für 100 Byte (64 data + 36 len)"},
    };
    storedPlug(60, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
    device(1).plugIn(RuvoAppMsg::BRICK, BOX);
    turns();
    // Every case takes two new channels, 1 and 2, then 3 and 4, up to 10, because the plugs of
    // earlier cases stay in place.
    int channel = 1;
    for (const Case& c : cases) {
        const int hostile = channel++;
        const int fine = channel++;
        PlugView* bad = barePlug(hostile);
        PlugView* other = barePlug(fine);
        device(1).plugEeprom(CSimulatedPlugEeprom(static_cast<uint8_t>(hostile), serialAt(hostile), c.tables, 64,
                                                  c.faults),
                             static_cast<uint8_t>(hostile));
        device(1).plugEeprom(CSimulatedPlugEeprom(static_cast<uint8_t>(fine), serialAt(fine),
                                                  {CSimulatedPlugEeprom::masterTable(
                                                      trackplan::ITEM_TYPE_BRIDGE, "DAV", "Gleis " + std::to_string(fine))}),
                             static_cast<uint8_t>(fine));
        // The faulty plug is announced first, so the good one has to wait for its turn.
        device(1).plugIn(hostile, serialAt(hostile));
        device(1).plugIn(fine, serialAt(fine));
        std::string log;
        // Turns and clock steps alternate, so that a timeout can be noticed and its retry carried
        // out before the next step. The turns after the loop handle what the last step set off.
        for (int round = 0; round < 5; ++round) {
            log += turns(10);
            clock.advance(3, 0);
        }
        log += turns(10);
        EXPECT_FALSE(bad->hasMasterData()) << c.what;
        EXPECT_EQ(description(other), "Gleis " + std::to_string(fine)) << c.what << "\n" << log;
        EXPECT_TRUE(contains(log, c.logged)) << c.what << "\n" << log;
        EXPECT_TRUE(contains(log, "not read after 3 retries; the plug stays without master data")) << c.what;
        // Giving up must also clear the books: an entry left behind would count as a reading still
        // under way on the brick.
        EXPECT_EQ(access->unprocessedPlugs(), 0u) << c.what;
        EXPECT_TRUE(access->requestedBricks().empty()) << c.what;
    }
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
