#ifndef NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERRIG_H
#define NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERRIG_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/TestManager.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/SettingsKept.h"

namespace norvane {
namespace railroadcontrol {
namespace testplugs {

// One base with three bricks in the run state of a base manager in the
// test's process; the communication manager records what the manager sends.
// The brick on port 3 is of subtype E, whose plugs are fixed.
class BaseManagerRig : public ::testing::Test {
protected:
    struct Sent {
        manager_type_t receiver;
        command_type_t type;
        Json::Value content;
    };

    explicit BaseManagerRig(const char* chain = CHAIN) : board("", chain)
    {
        EXPECT_EQ(board.brain()->detectBases(), 0);
        EXPECT_EQ(board.brain()->detectBricks(), 0);
        for (hardware::Brick* brick : board.brain()->bricks->elements) {
            brick->readSubtype();
        }
        com.reset(new testmanagers::ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        com->onMessage = [this](const IMessage& message) {
            std::unique_ptr<ICommand> cmd(message.cmd());
            sent.push_back(Sent{static_cast<manager_type_t>(message.receiver().type()), cmd->type(), *cmd->content()});
        };
        BaseManagerAccess::forgetAnnouncedBrickSizes();
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
        for (size_t port = 1; port <= board.brain()->bricks->elements.size(); ++port) {
            commandsBefore.push_back(device(static_cast<int>(port)).commands().size());
        }
    }

    ~BaseManagerRig() override
    {
        for (std::unique_ptr<trackplan::PlugView>& plug : plugs) {
            access->objects().remove(plug.get());
        }
        manager.reset();
    }

    simulation::CChainBrick& device(int port) { return *board.chain().base(0).brick(port); }
    hardware::Brick* brick(int port) { return board.brain()->bricks->elements.at(static_cast<size_t>(port - 1)); }

    // The lines a brick got since the test began; none of them for a
    // system mode the brick is not in.
    std::vector<std::string> received(int port)
    {
        EXPECT_EQ(device(port).linesOutOfMode(), 0) << "brick on port " << port;
        const std::vector<std::string>& all = device(port).commands();
        return std::vector<std::string>(all.begin() + static_cast<long>(commandsBefore[port - 1]), all.end());
    }

    // Turns of the manager, enough for the bricks to hand over what they
    // report; their log.
    std::string turns(int count = 5)
    {
        return testsupport::capturedOutput([&] {
            for (int i = 0; i < count; ++i) {
                manager->task();
            }
        });
    }

    // A command from another manager, written to the manager's inbox and
    // handled in the turns that follow.
    void deliver(manager_type_t sender, CCommand& command)
    {
        post(sender, command);
        testsupport::capturedOutput([&] {
            for (int i = 0; i < 3; ++i) {
                access->turn();
            }
        });
    }

    // A command from another manager, written to the manager's inbox only.
    static void post(manager_type_t sender, CCommand& command)
    {
        COutbox inbox("base");
        inbox.connect();
        CManagerMessage message(testmanagers::managerAddress(static_cast<uint8_t>(sender)),
                                testmanagers::managerAddress(MANAGER_TYPE_BASE), &command);
        EXPECT_EQ(inbox.send(&message), COutbox::SEND_RESULT_SENT);
    }

    // Delivers what the manager sent so far into `sent`.
    void collect()
    {
        access->flush();
        int turns = 0;
        com->runUntil([&] { return ++turns > 100; });
    }

    // The messages of one kind to one manager, in their order.
    std::vector<Json::Value> sentTo(manager_type_t receiver, command_type_t type)
    {
        collect();
        std::vector<Json::Value> found;
        for (const Sent& message : sent) {
            if (message.receiver == receiver && message.type == type) {
                found.push_back(message.content);
            }
        }
        return found;
    }

    // A plug object of the store, with its master data.
    trackplan::PlugView* storedPlug(int id, const std::string& serial, int subtype, int channel = 0, int itemType = 0)
    {
        std::unique_ptr<trackplan::PlugView> plug(new trackplan::PlugView());
        plug->setParValue("id", id);
        plug->setParValue("subtype", subtype);
        plug->setParValue("serialNumber", serial.c_str());
        plug->setParValue("channel", channel);
        plug->setParValue("itemType", itemType);
        plug->setParValue("itemShortDescription", "plug");
        plug->acceptChange();
        plug->deployChange();
        access->objects().add(plug.get());
        plugs.push_back(std::move(plug));
        return plugs.back().get();
    }

    // A new manager in the run state, with none of the test's plug objects.
    void freshManager()
    {
        for (std::unique_ptr<trackplan::PlugView>& plug : plugs) {
            access->objects().remove(plug.get());
        }
        plugs.clear();
        BaseManagerAccess::forgetAnnouncedBrickSizes();
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
    }

    static constexpr const char* CHAIN = R"({"bases": [{"bricks": [
        {"port": 1, "serial": "RB01000000000001"},
        {"port": 2, "serial": "RB01000000000002"},
        {"port": 3, "serial": "RB01000000000003", "subtype": 3}]}]})";

    testsupport::SettingsKept kept;
    testmanagers::ManagerBoard board;
    std::unique_ptr<testmanagers::ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    std::vector<size_t> commandsBefore;
    std::vector<Sent> sent;
    std::vector<std::unique_ptr<trackplan::PlugView>> plugs;
};

} // namespace testplugs
} // namespace railroadcontrol
} // namespace norvane

#endif
