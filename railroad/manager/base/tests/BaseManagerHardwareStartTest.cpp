// The base manager's start: detection of the chain step by step, firmware
// updates in batches, and the bounds that keep a device from holding it up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hardware/brain/Brain.h"
#include "hardware/brain/firmwareVersion.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "simulation/chain/CSimulatedChain.h"
#include "template/Settings.h"
#include "tools/ClockSource.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;

// A base manager started from its first state on a chain that nobody has
// detected yet; the communication manager records what it sends.
class StartRig {
public:
    struct Sent {
        manager_type_t receiver;
        command_type_t type;
        Json::Value content;
    };

    explicit StartRig(const std::string& chainJson)
        : images(), image(writeImage(images)), board("brick_firmware_file = " + image + "\n", chainJson)
    {
        com.reset(new ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        com->onMessage = [this](const IMessage& message) {
            std::unique_ptr<ICommand> cmd(message.cmd());
            sent.push_back(Sent{static_cast<manager_type_t>(message.receiver().type()), cmd->type(), *cmd->content()});
        };
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        // The blink thread waits through the process's delay, which here
        // moves the process clock: it would run the start's time bounds out.
        board.brain()->stopBlink();
    }

    // Turns until the start is over; its log.
    std::string start()
    {
        std::string log = testsupport::capturedOutput([&] {
            for (long turn = 0; turn < 5000000 && starting(); ++turn) {
                manager->task();
                if (turn % 500 == 0) {
                    collect();
                }
            }
        });
        collect();
        return log;
    }

    bool starting() const
    {
        return access->state() == BaseManager::BASE_MANAGER_STATE_POR ||
               access->state() == BaseManager::BASE_MANAGER_STATE_INIT_HARDWARE;
    }

    // The texts of the notifications to the browsers but the update
    // progress, in their order.
    std::vector<std::string> notes() const
    {
        std::vector<std::string> texts;
        for (const Json::Value& note : notifications()) {
            if (note["type"].asInt() != NOTIFICATION_ID_INFO_HARDWARE_UPDATE_COUNTER) {
                texts.push_back(note["value"].asString());
            }
        }
        return texts;
    }

    // The progress of the updates, by batch.
    std::vector<std::vector<std::string>> progress() const
    {
        std::vector<std::vector<std::string>> batches;
        for (const Json::Value& note : notifications()) {
            if (note["value"].asString().compare(0, 3, "Es ") == 0) {
                batches.emplace_back();
            } else if (note["type"].asInt() == NOTIFICATION_ID_INFO_HARDWARE_UPDATE_COUNTER && !batches.empty()) {
                batches.back().push_back(note["value"].asString());
            }
        }
        return batches;
    }

    std::vector<Json::Value> notifications() const
    {
        std::vector<Json::Value> found;
        for (const Sent& message : sent) {
            if (message.receiver == MANAGER_TYPE_WEB && message.type == CMD_TYPE_NOTIFICATION) {
                found.push_back(message.content);
            }
        }
        return found;
    }

    int count(const std::string& note) const
    {
        int found = 0;
        for (const std::string& text : notes()) {
            found += text == note ? 1 : 0;
        }
        return found;
    }

    std::vector<long> brickAddresses()
    {
        std::vector<long> addresses;
        for (hardware::Brick* brick : board.brain()->bricks->elements) {
            addresses.push_back(brick->address()->i2c());
        }
        return addresses;
    }

    testsupport::TempFolder images;
    std::string image;
    ManagerBoard board;
    std::unique_ptr<ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    std::vector<Sent> sent;

private:
    static std::string writeImage(const testsupport::TempFolder& folder)
    {
        const std::string path = folder.path + "/brick.img";
        EXPECT_EQ(simulation::CFirmwareImageBuilder()
                      .flashData(simulation::CFirmwareImageBuilder::sampleApplication(1000, 7))
                      .firmwareVersion(BRICK_LAST_FW_VERSION)
                      .write(path),
                  0);
        return path;
    }

    void collect()
    {
        access->flush();
        int turns = 0;
        com->runUntil([&] { return ++turns > 20; });
    }
};

const char* const UPDATED = "BRICK-Update ist erfolgreich beendet. Bitte starten Sie RUVO neu.";
const char* const NO_BASE = "Warnung: Keine BASEs gefunden. Es wird nochmals versucht (bis zu 3x).";
const char* const FAILED =
    "Initiierung der Hardware ist fehlgeschlagen. Dadurch können die BRICKs nicht bedient werden.";

// A brick on port 3 of the second base is 17 * 1 + 1 + 3; one starting in
// its bootloader gets its address through the bootloader and is updated.
TEST(BaseManagerHardwareStartTest, DetectsTheChainAndUpdatesABrickFoundInItsBootloader)
{
    StartRig rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "subtype": 1}]},
                               {"bricks": [{"port": 3, "serial": "RB02000000000003", "subtype": 2},
                                           {"port": 5, "serial": "RB02000000000005", "bootloader": true}]}]})");
    rig.board.chain().bus().setRecording(true);
    rig.start();

    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    EXPECT_EQ(rig.brickAddresses(), (std::vector<long>{2, 21}));
    hardware::Brain* brain = rig.board.brain();
    EXPECT_EQ(brain->bricks->elements.at(1)->serial().getAsStr(), "RB02000000000003");
    EXPECT_EQ(static_cast<int>(brain->bricks->elements.at(0)->getSubtype()), 1);
    EXPECT_EQ(static_cast<int>(brain->bricks->elements.at(1)->getSubtype()), 2);
    std::shared_ptr<simulation::CChainBrick> waiting = rig.board.chain().base(1).brick(5);
    // Its bootloader took the address it was given and answered there.
    const std::vector<simulation::CSimulatedBus::transfer_t>& transfers = rig.board.chain().bus().transfers();
    EXPECT_TRUE(std::any_of(transfers.begin(), transfers.end(),
                            [](const simulation::CSimulatedBus::transfer_t& t) { return !t.write && t.address == 23; }));
    // Updated, it restarts into its new application.
    EXPECT_TRUE(waiting->bootloader().applicationValid());
    EXPECT_TRUE(waiting->bootloader().applicationRunning());
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{
                               "Es wird 1 von 1 BRICK aktualisiert. Bitte warten Sie. Es dauert ca. 1 - 3 Minuten.",
                               UPDATED}));
    ASSERT_EQ(rig.progress().size(), 1u);
    EXPECT_EQ(rig.progress()[0].back(), "BRICK-Update: 100 Prozent");
}

// Twelve outdated bricks go in a batch of eight and one of four; the
// progress goes out only when it grows.
TEST(BaseManagerHardwareStartTest, TwelveOutdatedBricksAreUpdatedInTwoBatches)
{
    std::string bricks;
    for (int port = 1; port <= 12; ++port) {
        bricks += std::string(port > 1 ? ", " : "") + "{\"port\": " + std::to_string(port) +
                  ", \"serial\": \"RB0100000000001" + std::string(1, static_cast<char>('A' + port)) +
                  "\", \"firmware\": 4120}";
    }
    StartRig rig("{\"bases\": [{\"bricks\": [" + bricks + "]}]}");
    rig.start();

    EXPECT_EQ(rig.notes(), (std::vector<std::string>{
                               "Es werden 8 von 12 BRICKS aktualisiert. Bitte warten Sie. Es dauert ca. 8 - 24 Minuten.",
                               "8 BRICKs wurden aktualisiert. Es folgen weitere",
                               "Es werden 4 von 4 BRICKS aktualisiert. Bitte warten Sie. Es dauert ca. 4 - 12 Minuten.",
                               UPDATED}));
    std::vector<std::vector<std::string>> progress = rig.progress();
    ASSERT_EQ(progress.size(), 2u);
    for (const std::vector<std::string>& batch : progress) {
        ASSERT_FALSE(batch.empty());
        EXPECT_EQ(batch.back(), "BRICK-Update: 100 Prozent");
        for (size_t i = 1; i < batch.size(); ++i) {
            EXPECT_LT(std::stoi(batch[i - 1].substr(14)), std::stoi(batch[i].substr(14))) << batch[i];
        }
    }
    for (int port = 1; port <= 12; ++port) {
        EXPECT_EQ(rig.board.chain().base(0).brick(port)->firmware(), BRICK_LAST_FW_VERSION) << port;
    }
    EXPECT_EQ(rig.brickAddresses().size(), 12u);
}

// Without a base the detection is tried three times, 100 turns of 30 ms
// each, and then given up; the manager goes on to ask for its objects.
TEST(BaseManagerHardwareStartTest, WithoutABaseTheStartFailsOnTheThirdPass)
{
    StartRig rig(R"({"bases": []})");
    rig.start();
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{NO_BASE, NO_BASE, NO_BASE, FAILED}));
}

// A device at 126 that acknowledges pings but never tells what it is.
TEST(BaseManagerHardwareStartTest, ADeviceThatOnlyAcknowledgesPingsEndsTheStart)
{
    Settings::getInstance()->setLanguage("de");
    StartRig rig(R"({"bases": []})");
    rig.board.chain().bus().attach(std::make_shared<simulation::CSimulatedBrick>(
        126, std::make_shared<testsupport::ManualClock>(),
        simulation::CSimulatedBrick::identity_t()));
    std::string log = rig.start();
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{
                               "Mindestens 1 BASE antwortet nicht korrekt. Bitte starten Sie RUVO neu.", FAILED}));
    EXPECT_EQ(rig.notifications().at(0)["type"].asInt(), NOTIFICATION_ID_ERROR_BASE_BRICK_WITHOUT_PING_ANSWER);
    EXPECT_NE(log.find("BASE antwortet nicht auf ping"), std::string::npos);
    Settings::getInstance()->setLanguage("");
}

// Two bases without bricks: every port is reset once, and as no brick
// answered, the password goes back to its default.
TEST(BaseManagerHardwareStartTest, BasesWithoutBricksResetEveryPortAndThePassword)
{
    StartRig rig(R"({"bases": [{}, {}]})");
    rig.board.chain().bus().setRecording(true);
    std::string log = rig.start();
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    // R: a port released from reset at a base; P: a ping to 127, which
    // the endpoint tries a few times as nobody acknowledges it.
    std::string writes;
    for (const simulation::CSimulatedBus::transfer_t& transfer : rig.board.chain().bus().transfers()) {
        const std::string bytes(transfer.bytes.begin(), transfer.bytes.end());
        if (transfer.write && transfer.address == 127) {
            writes += writes.empty() || writes.back() != 'P' ? "P" : "";
        } else if (transfer.write && bytes.find("rst ") != std::string::npos) {
            writes += "R";
        }
    }
    std::string expected;
    for (int port = 0; port < 32; ++port) {
        expected += "RP";
    }
    EXPECT_EQ(writes, expected);
    std::vector<Json::Value> actions;
    for (const StartRig::Sent& message : rig.sent) {
        if (message.type == CMD_TYPE_ACTION) {
            EXPECT_EQ(message.receiver, MANAGER_TYPE_WEB);
            actions.push_back(message.content);
        }
    }
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["actionID"].asInt(), 6);
    EXPECT_EQ(actions[0]["ids"][0].asInt(), 0);
    EXPECT_NE(log.find("das Passwort wird zurückgesetzt"), std::string::npos);
}

// A brick whose update fails every time is tried in three batches and then
// left as it is, with its address told to the user.
TEST(BaseManagerHardwareStartTest, ABrickWhoseUpdateKeepsFailingIsGivenUpAfterThreeBatches)
{
    StartRig rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "firmware": 4120}]}]})");
    rig.board.chain().base(0).brick(1)->bootloader().faults().pageFails.set(simulation::FaultSwitch::ALWAYS);
    rig.start();
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    const std::string batch = "Es wird 1 von 1 BRICK aktualisiert. Bitte warten Sie. Es dauert ca. 1 - 3 Minuten.";
    const std::string more = "8 BRICKs wurden aktualisiert. Es folgen weitere";
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{
                               batch, more, batch, more, batch,
                               "Folgende BRICKs laufen mit veralteter Firmware (I2C-Adresse): 2. Bitte starten Sie "
                               "RUVO neu."}));
}

// The bases' supply is switched on only after a start that succeeded; a
// device answering pings only, beside the base, makes the start fail.
TEST(BaseManagerHardwareStartTest, AfterAFailedStartTheBasesAreNotSwitchedOn)
{
    struct Case {
        const char* what;
        bool deviceThatOnlyPings;
        bool switchedOn;
    } const cases[] = {{"sound chain", false, true}, {"failed start", true, false}};
    for (const Case& c : cases) {
        StartRig rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
        if (c.deviceThatOnlyPings) {
            rig.board.chain().bus().attach(std::make_shared<simulation::CSimulatedBrick>(
                126, std::make_shared<testsupport::ManualClock>(), simulation::CSimulatedBrick::identity_t()));
        }
        rig.start();
        ASSERT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS) << c.what;
        EXPECT_EQ(!rig.notes().empty() && rig.notes().back() == FAILED, c.deviceThatOnlyPings) << c.what;
        const auto supplyLines = [&] {
            const std::vector<std::string>& all = rig.board.chain().base(0).commands();
            return std::count_if(all.begin(), all.end(),
                                 [](const std::string& line) { return line.compare(0, 4, "reg ") == 0; });
        };
        const long before = supplyLines();
        testsupport::capturedOutput([&] { rig.access->sendBaseVoltage(); });
        EXPECT_EQ(supplyLines() > before, c.switchedOn) << c.what;
    }
}

// A bootloader that sends its first identification and then nothing more
// is given ten seconds; its port is held in reset and the scan goes on.
TEST(BaseManagerHardwareStartTest, ABootloaderThatNeverBecomesReadyIsGivenUp)
{
    StartRig rig(R"({"bases": [{"bricks": [{"port": 2, "serial": "RB01000000000002", "bootloader": true},
                                           {"port": 3, "serial": "RB01000000000003"}]}]})");
    std::shared_ptr<simulation::CChainBrick> stuck = rig.board.chain().base(0).brick(2);
    std::string log = testsupport::capturedOutput([&] {
        bool announced = false;
        for (int turn = 0; turn < 100000 && (!announced || stuck->port().waiting() != 0); ++turn) {
            rig.manager->task();
            if (announced) {
                // The first identification has been read: the others never come.
                stuck->port().discardOutgoing();
            }
            announced = announced || stuck->port().waiting() != 0;
        }
    });
    const uint64_t waitFrom = tools::ClockSource::getInstance()->microseconds();
    log += rig.start();

    EXPECT_NE(log.find("Bootloader des BRICKs antwortet nicht rechtzeitig: BASE 0, Port 2, I2C 3"), std::string::npos);
    EXPECT_GE(tools::ClockSource::getInstance()->microseconds() - waitFrom, 10000000u);
    EXPECT_FALSE(stuck->powered());
    EXPECT_EQ(rig.brickAddresses(), (std::vector<long>{4}));
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{
                               "Folgende BRICKs laufen mit veralteter Firmware (I2C-Adresse): 3. Bitte starten Sie "
                               "RUVO neu."}));
}

// A bootloader that takes its address and then answers no ping there is
// given up after its pings; the scan goes on with the next port.
TEST(BaseManagerHardwareStartTest, ABrickSilentAtItsNewAddressIsGivenUp)
{
    StartRig rig(R"({"bases": [{"bricks": [{"port": 2, "serial": "RB01000000000002", "bootloader": true},
                                           {"port": 3, "serial": "RB01000000000003"}]}]})");
    std::shared_ptr<simulation::CChainBrick> silent = rig.board.chain().base(0).brick(2);
    std::string log = testsupport::capturedOutput([&] {
        for (int turn = 0; turn < 100000 && silent->address() != 3; ++turn) {
            rig.manager->task();
        }
    });
    silent->faults().silence.set(simulation::FaultSwitch::ALWAYS);
    log += rig.start();

    EXPECT_NE(log.find("BRICK antwortet nicht an seiner neuen Adresse: BASE 0, Port 2, I2C 3"), std::string::npos);
    EXPECT_FALSE(silent->powered());
    EXPECT_EQ(rig.brickAddresses(), (std::vector<long>{4}));
    EXPECT_EQ(rig.access->state(), BaseManager::BASE_MANAGER_STATE_ASK_FOR_OBJECTS);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
