/*
 * Drives trains from the web manager's place and turns what the plan manager tells into a text a
 * test can compare. Each drive function opens a ScriptedManager and gives it a handler, which
 * reads block and train updates into local maps and sends the next sets once an update shows them
 * due. The condition given to runUntil looks at the same local state. A drive that runs out of
 * time still returns its text, with fewer places in it.
 */
#include "railroad/tests/support/DrivingWeb.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

#include "railroad/manager/UserNotificationTypes.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/SimulatedOvalManagers.h"
#include "testsupport/ParsedJson.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

using parameter::CONTAINER_TYPE_NDEF;
using parameter::CONTAINER_TYPE_SINGLE;

namespace {

// What a block's "occupied" holds while a train is in it.
const int BLOCK_OCCUPIED = 2;
const long PATIENCE_MS = 60000;
// Two laps of the oval at 60 km/h take about 90 s.
const long LAPS_PATIENCE_MS = 180000;

// Sends a browser's set of `subject` with the content to the plan manager.
void setAtPlan(ScriptedManager& manager, int subject, const std::string& content)
{
    CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(subject), CONTAINER_TYPE_SINGLE);
    *command.content() = testsupport::parsedJson(content);
    manager.send(MANAGER_TYPE_PLAN, command);
}

// Sets `train` on the block `block` and gives it `speedKmh` forward.
void place(ScriptedManager& manager, long block, int train, int speedKmh)
{
    setAtPlan(manager, OBJECT_TYPE_BLOCK,
              "{\"id\": " + std::to_string(block) +
                  ", \"type\": 9, \"parameter\": {\"itemID\": {\"value\": " + std::to_string(train) + "}}}");
    setAtPlan(manager, OBJECT_TYPE_TRAIN,
              "{\"id\": " + std::to_string(train) +
                  ", \"type\": 11, \"parameter\": {\"direction\": {\"value\": 1}, \"speedTarget\": {\"value\": " +
                  std::to_string(speedKmh) + "}}}");
}

void stop(ScriptedManager& manager, int train)
{
    setAtPlan(manager, OBJECT_TYPE_TRAIN,
              "{\"id\": " + std::to_string(train) + ", \"type\": 11, \"parameter\": {\"speedTarget\": {\"value\": 0}}}");
}

// The block of a block update from the plan manager: notes its elements
// into `elementsOfBlock`; its id, or 0 for any other message.
long blockUpdate(const IMessage& message, std::map<long, std::set<int>>& elementsOfBlock, int& occupied)
{
    std::unique_ptr<ICommand> command(message.cmd());
    if (message.sender().type() != MANAGER_TYPE_PLAN || command->type() != CMD_TYPE_SET ||
        command->subject() != OBJECT_TYPE_BLOCK) {
        // `occupied` is left as it was, so callers start it at 0 and look at the id before they
        // use it.
        return 0;
    }
    const Json::Value& content = *command->content();
    const long id = content["id"].asInt();
    // Elements are added and never taken out, so an update without "items" loses nothing: a block
    // first named with elements 4 and 5, and later with its occupancy alone, is still found by
    // either.
    for (const Json::Value& element : content["parameter"]["items"]) {
        elementsOfBlock[id].insert(element.asInt());
    }
    // A missing value reads as 0, so an update that leaves the occupancy out counts as not
    // occupied.
    occupied = content["parameter"]["occupied"]["value"].asInt();
    return id;
}

} // namespace

// Goes by the order of `feeds`, not of the elements: feeds 9, 5 and elements 5, 9 give 0, the
// place of 9. A block with two feeds is named by the earlier one.
int DrivingWeb::feedAmong(const std::vector<int>& feeds, const std::set<int>& elements)
{
    for (size_t i = 0; i < feeds.size(); ++i) {
        if (elements.count(feeds[i]) != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string DrivingWeb::sequence(const std::vector<int>& feeds)
{
    std::string text;
    for (int feed : feeds) {
        text += std::to_string(feed) + " ";
    }
    return text;
}

std::string DrivingWeb::drive(const std::vector<int>& fedElements, int train, size_t count)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    std::map<long, std::set<int>> elementsOfBlock;
    std::vector<int> occupied;
    bool placed = false;
    manager.onMessage = [&](const IMessage& message) {
        int state = 0;
        const long id = blockUpdate(message, elementsOfBlock, state);
        if (id == 0 || state != BLOCK_OCCUPIED) {
            return;
        }
        const int feed = feedAmong(fedElements, elementsOfBlock[id]);
        // The first occupied block under feed 0 gets the train, once. The same update goes on to
        // the note below, so the list starts with 0 and the starting block is one of the `count`.
        if (!placed && feed == 0) {
            placed = true;
            place(manager, id, train, 60);
        }
        // Updates for the same block may repeat: 0 0 1 1 0 is noted as 0 1 0. A block under none
        // of the feeds is noted as -1.
        if (placed && (occupied.empty() || occupied.back() != feed)) {
            occupied.push_back(feed);
        }
    };
    const long start = nowMs();
    std::string failures =
        manager.runUntil([&] { return occupied.size() >= count || nowMs() - start > LAPS_PATIENCE_MS; });
    // The stop goes out between two runs: the second has a condition that is true at once, and its
    // report joins the first run's text.
    stop(manager, train);
    failures += manager.runUntil([] { return true; });
    return failures + "tracked: " + sequence(occupied);
}

// Works as a chain of events: a block update may make a train due, and a train update may lengthen
// that train's list, which can make the next one due. Both therefore call placeDue.
std::string DrivingWeb::driveAll(const std::vector<int>& fedElements, const std::vector<placement_t>& placements,
                                 const std::map<int, int>& aspects, int speedKmh, long patienceMs)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    std::map<long, std::set<int>> elementsOfBlock;
    std::set<int> placed;
    std::set<int> signalsSet;
    // The block of each feed once it was seen occupied.
    std::map<int, long> occupiedBlockOf;
    std::map<int, int> segmentOf;
    std::map<int, std::vector<int>> followed;
    std::string errors;
    // In their order: a train set later finds the reservations of those set
    // before it.
    auto placeDue = [&] {
        for (size_t i = 0; i < placements.size(); ++i) {
            const placement_t& placement = placements[i];
            if (placed.count(placement.train) != 0) {
                continue;
            }
            const auto occupied = occupiedBlockOf.find(placement.feed);
            // Returns at the first train that isn't due, so no later one overtakes it. With
            // `afterBlocks` 2 the second train waits until the first one's list holds two places;
            // with 0 both can go in one pass. The first train's own `afterBlocks` is not looked
            // at.
            if (occupied == occupiedBlockOf.end() ||
                (i > 0 && followed[placements[i - 1].train].size() < placement.afterBlocks)) {
                return;
            }
            for (const auto& turnout : placement.turnouts) {
                setAtPlan(manager, OBJECT_TYPE_TURNOUT,
                          "{\"id\": " + std::to_string(turnout.first) +
                              ", \"type\": 1, \"parameter\": {\"state\": {\"value\": " +
                              std::to_string(turnout.second) + "}}}");
            }
            placed.insert(placement.train);
            place(manager, occupied->second, placement.train, speedKmh);
        }
    };
    manager.onMessage = [&](const IMessage& message) {
        int state = 0;
        const long block = blockUpdate(message, elementsOfBlock, state);
        if (block != 0) {
            // The plan is built: the signals are set first.
            for (const auto& aspect : aspects) {
                // insert() tells whether the id is new, so each signal is set at the first block
                // update and left alone at those that follow.
                if (signalsSet.insert(aspect.first).second) {
                    setAtPlan(manager, OBJECT_TYPE_SIGNAL,
                              "{\"id\": " + std::to_string(aspect.first) +
                                  ", \"type\": 3, \"parameter\": {\"state\": {\"value\": " +
                                  std::to_string(aspect.second) + "}}}");
                }
            }
            if (state == BLOCK_OCCUPIED) {
                // Keeps the block last seen occupied for each feed, also once it is free again.
                // Blocks under none of the feeds share the key -1.
                occupiedBlockOf[feedAmong(fedElements, elementsOfBlock[block])] = block;
            }
            placeDue();
            return;
        }
        std::unique_ptr<ICommand> command(message.cmd());
        if (message.sender().type() != MANAGER_TYPE_PLAN) {
            return;
        }
        const Json::Value& content = *command->content();
        if (command->type() == CMD_TYPE_NOTIFICATION && content["type"].asInt() != NOTIFICATION_ID_INFO_INITIALIZATION) {
            errors += std::to_string(content["type"].asInt()) + " " + content["value"].asString() + "\n";
        }
        if (command->type() != CMD_TYPE_SET || command->subject() != OBJECT_TYPE_TRAIN) {
            return;
        }
        const int train = content["id"].asInt();
        const Json::Value& parameters = content["parameter"];
        int& segment = segmentOf[train];
        // Read before the check below, so a segment named before the train was set is remembered
        // for later updates that leave it out.
        segment = parameters.isMember("segmentID") ? parameters["segmentID"]["value"].asInt() : segment;
        if (placed.count(train) == 0 || !parameters.isMember("lastBlockLocalID")) {
            return;
        }
        // The block the train's tracker last saw its head enter.
        const long last = BlockView().calcParameterId(segment, parameters["lastBlockLocalID"]["value"].asInt());
        // A block not yet named in a block update has no elements here, which gives -1 and leaves
        // the train's list as it is.
        const int feed = feedAmong(fedElements, elementsOfBlock[last]);
        std::vector<int>& blocks = followed[train];
        if (feed >= 0 && (blocks.empty() || blocks.back() != feed)) {
            blocks.push_back(feed);
            placeDue();
        }
    };
    auto followedAll = [&] {
        for (const placement_t& placement : placements) {
            if (followed[placement.train].size() < placement.blocks) {
                return false;
            }
        }
        return true;
    };
    const long start = nowMs();
    std::string failures = manager.runUntil([&] { return followedAll() || nowMs() - start > patienceMs; });
    for (const placement_t& placement : placements) {
        stop(manager, placement.train);
    }
    failures += manager.runUntil([] { return true; });
    for (const placement_t& placement : placements) {
        std::vector<int>& blocks = followed[placement.train];
        // Cuts what a train did beyond its `blocks`: 0 1 2 0 with `blocks` 3 gives 0 1 2. The
        // min() keeps resize() from filling a short list with zeros, which would read as feed 0.
        blocks.resize(std::min(blocks.size(), placement.blocks));
        failures += "train " + std::to_string(placement.train) + ": " + sequence(blocks) + "\n";
    }
    return errors + failures;
}

std::string DrivingWeb::driveDigital(int placeElement, const std::map<int, int>& fileOfRow, int train, size_t count,
                                     const testsupport::Child::Link& link)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    std::map<long, std::set<int>> elementsOfBlock;
    std::vector<std::string> occupied;
    bool placed = false;
    auto emergency = [&](int on) {
        CCommand command(CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF);
        const std::string action = "{\"actionID\": 3, \"ids\": [" + std::to_string(on) + "]}";
        *command.content() = testsupport::parsedJson(action);
        manager.send(MANAGER_TYPE_BASE, command);
    };
    manager.onMessage = [&](const IMessage& message) {
        int state = 0;
        const long id = blockUpdate(message, elementsOfBlock, state);
        if (id == 0) {
            return;
        }
        if (!placed && elementsOfBlock[id].count(placeElement) != 0) {
            placed = true;
            place(manager, id, train, 60);
        }
        // Notes start with the train being set, and the update that set it counts too if it shows
        // the block occupied.
        if (!placed || state != BLOCK_OCCUPIED) {
            return;
        }
        std::set<int> fileIds;
        // The set drops doubles and sorts, so a block reads the same whatever order its rows came
        // in: file ids 4, 3, 3 give [3 4]. A row that `fileOfRow` doesn't know counts as 0.
        for (int row : elementsOfBlock[id]) {
            const auto found = fileOfRow.find(row);
            fileIds.insert(found == fileOfRow.end() ? 0 : found->second);
        }
        std::string block = "[";
        for (int fileId : fileIds) {
            block += (block.size() > 1 ? " " : "") + std::to_string(fileId);
        }
        block += "]";
        if (occupied.empty() || occupied.back() != block) {
            occupied.push_back(block);
        }
    };
    const long start = nowMs();
    std::string failures =
        manager.runUntil([&] { return occupied.size() >= count || nowMs() - start > LAPS_PATIENCE_MS; });
    // The test hears that the notes have ended, by count or by patience, before the first go is
    // awaited. That go is awaited outside the manager's run, the second one inside it.
    link.note();
    link.awaitGo();
    emergency(1);
    const long stopped = nowMs();
    // If the second go stays out, the stop is lifted after PATIENCE_MS all the same.
    failures += manager.runUntil([&] { return link.goGiven() || nowMs() - stopped > PATIENCE_MS; });
    emergency(0);
    failures += manager.runUntil([] { return true; });
    std::string tracked;
    for (const std::string& block : occupied) {
        tracked += block + " ";
    }
    return failures + "tracked: " + tracked;
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane
