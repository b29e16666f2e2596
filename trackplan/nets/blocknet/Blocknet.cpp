/*
 * Groups the elements of a plan segment into blocks, sets the delimiters between them and later
 * steps the blocks that wait. While the net is being made, blocks are entered in blockMap and
 * merged by redirecting ids, so several ids can lead to one block. build() turns the ids into
 * block pointers, fills isolators__ and blocks__ and runs its phases in a fixed order: delimiters,
 * orientation, correction, polarity, combinations. Merging belongs before build(), since it
 * deletes a block without taking it out of blocks__. Afterwards waiting() collects blocks and
 * task() steps them until they are done.
 */
#include "trackplan/nets/blocknet/Blocknet.h"

#include <algorithm>
#include <iterator>

#include "template/Settings.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

const int MAX_TRACKS_TO_VISIT = 100;

bool contains(const Block::isolator_list_t& list, TrackPoint* tp)
{
    return std::find(list.begin(), list.end(), tp) != list.end();
}

} // namespace

bool Blocknet::BlockOrder::operator()(const Block* a, const Block* b) const
{
    // Blocks with equal local ids count as the same entry in a set with this order. A local id
    // must therefore not change while its block is in such a set, and null must not be looked up
    // in one, as both sides are dereferenced.
    return a->getLocalId() < b->getLocalId();
}

Blocknet::delim_conn_in_out_delim_result_t::delim_conn_in_out_delim_result_t()
    : endDelimiterFound(false), maxNumVTReached(false)
{
}

Blocknet::Blocknet() : blockMap(), isolators__(), blocks__(), waiting__(), manualLengthPresent__(false) {}

Blocknet::~Blocknet()
{
    // Going blocks may still begin to wait: none may tell the net.
    for (Block* block : blocks__) {
        block->steppedBy(nullptr);
    }
    waiting__.clear();
    // The delimiters outlive the net (a dropped or rebuilt one): they must
    // not keep the blocks build() gave them. A side that a newer net named
    // since is left alone.
    const std::set<const Block*> own(blocks__.begin(), blocks__.end());
    // own is ordered by address, unlike blocks__, so the lookup does not dereference the block a
    // delimiter names. That block may be null or belong to another net.
    for (Isolator* iso : isolators__) {
        for (const Block* block : {iso->getBlock(ISOLATOR_BLOCK_SELECT_1), iso->getBlock(ISOLATOR_BLOCK_SELECT_2)}) {
            if (own.count(block) > 0) {
                iso->forgetBlock(block);
            }
        }
    }
    // Several ids may name one block: delete each block once.
    while (!blockMap.empty()) {
        Block* block = blockMap.begin()->second;
        blockMap.erase(blockMap.begin());
        if (block == nullptr) {
            continue;
        }
        block->unplug();
        // Removes the other ids of this block before it is deleted. With 1 -> A, 2 -> B, 3 -> A,
        // the first turn takes out 1 and 3 and deletes A, the second takes out 2 and deletes B.
        for (auto it = blockMap.begin(); it != blockMap.end();) {
            it = it->second == block ? blockMap.erase(it) : std::next(it);
        }
        delete block;
    }
}

void Blocknet::addNewBlockToBlockMap(int id)
{
    Block* block = new Block();
    block->setLocalId(id);
    // A new id gets a null entry here, so old is null and nothing has to be deleted.
    Block*& entry = blockMap[id];
    // An id that named a block already names the new one; the old block is
    // deleted unless another id still names it.
    Block* old = entry;
    entry = block;
    if (old != nullptr && std::none_of(blockMap.begin(), blockMap.end(),
                                       [old](const std::pair<const int, Block*>& e) { return e.second == old; })) {
        old->unplug();
        delete old;
    }
}

Block* Blocknet::blockOf__(int id) const
{
    const auto found = blockMap.find(id);
    return found == blockMap.end() ? nullptr : found->second;
}

int Blocknet::connectBlocks(int actualBlockID, int oldBlockID)
{
    // Compares oldBlockID with the local id of the actual block first, since an earlier merge may
    // have given that id a block with a lower number. Example: connectBlocks(5, 2) keeps block 2
    // and lets id 5 name it. A following connectBlocks(5, 3) finds local id 2; 3 is not below 2
    // but is below 5, so block 2 stays and block 3 goes.
    Block* actual = blockOf__(actualBlockID);
    Block* old = blockOf__(oldBlockID);
    const int actualLocalId = actual != nullptr ? actual->getLocalId() : actualBlockID;
    Block* survivor = nullptr;
    Block* removed = nullptr;
    if (oldBlockID < actualLocalId) {
        survivor = old;
        removed = actual;
    } else if (oldBlockID < actualBlockID) {
        if (old != nullptr) {
            TRACKPLAN_LOG("%d", old->getLocalId());
        }
        survivor = actual;
        removed = old;
        TRACKPLAN_LOG("!!!");
        TRACKPLAN_LOG("trying to connect block %d with local id %d with block %d", actualBlockID, actualLocalId,
                     oldBlockID);
        TRACKPLAN_LOG("!!!");
    }
    // Also reached when oldBlockID is below neither number, as in connectBlocks(2, 5): the pair is
    // logged and left unmerged. Equal ids return 0 without a log line.
    if (survivor == nullptr || removed == nullptr) {
        if (actualBlockID != oldBlockID) {
            TRACKPLAN_LOG("<<<<<<<<<<<<<<<<<<<<<<<<<<<");
            TRACKPLAN_LOG("trying to connect block %d with local id %d with block %d", actualBlockID, actualLocalId,
                         oldBlockID);
            TRACKPLAN_LOG(">>>>>>>>>>>>>>>>>>>>>>>>>>>");
        }
        return 0;
    }
    // Happens when the ids were merged before: repeating connectBlocks(5, 2) finds block 2 under
    // both. Going on would delete the block that is to survive.
    if (survivor == removed) {
        TRACKPLAN_LOG("blocks are the same!");
        return 0;
    }
    // The power supply is the one thing handed over here; elements added to the removed block are
    // not. Merge first, then call add().
    PowerSupply* ps = removed->unplug();
    if (ps != nullptr) {
        survivor->plugIn(ps);
    }
    // Every id of the removed block is redirected, not just the one passed in, because earlier
    // merges may have left several. This must precede the delete, or the map would keep dangling
    // pointers.
    for (auto& entry : blockMap) {
        if (entry.second == removed) {
            entry.second = survivor;
        }
    }
    delete removed;
    return 1;
}

int Blocknet::add(Element* element, int blockId)
{
    const auto found = blockMap.find(blockId);
    if (found == blockMap.end()) {
        TRACKPLAN_LOG("BlockId doesn't exist!");
        return -1;
    }
    if (found->second == nullptr) {
        TRACKPLAN_LOG("Block == nullptr");
        return -1;
    }
    found->second->addElement(element);
    return 0;
}

bool Blocknet::add__(Isolator* iso)
{
    return isolators__.insert(iso).second;
}

bool Blocknet::add__(Block* block)
{
    // The set compares local ids, so a second block with a local id already present is refused and
    // is not told to report to this net.
    if (!blocks__.insert(block).second) {
        return false;
    }
    block->steppedBy(this);
    return true;
}

int Blocknet::build(const std::map<Isolator*, std::pair<int, int>>& isolatorsBlocks, Railnet* railnet)
{
    int result = 0;
    TRACKPLAN_LOG(">>");
    if (isolatorsBlocks.empty()) {
        // Without delimiters the plan must be one single block. Pointers are counted, not ids, so
        // a block that kept three ids after merges still counts as one. Otherwise the result is -1
        // and blocks__ gets nothing in this step.
        std::set<Block*> distinct;
        for (const auto& entry : blockMap) {
            if (entry.second != nullptr) {
                distinct.insert(entry.second);
            }
        }
        if (distinct.size() == 1) {
            add__(*distinct.begin());
        } else {
            TRACKPLAN_ERROR("%s", distinct.empty() ? "no isolators, no blocks"
                                                   : "more than one block, but no isolators");
            result = -1;
        }
    }

    TRACKPLAN_LOG("Start: Begrenzer, Blöcke zuweisen, im Blocknet speichern");
    for (const auto& entry : isolatorsBlocks) {
        Isolator* iso = entry.first;
        Block* b1 = blockOf__(entry.second.first);
        Block* b2 = blockOf__(entry.second.second);
        // Skips this delimiter but goes on with the others. A block named by skipped delimiters
        // alone does not get into blocks__ and is left out of the later phases.
        if (iso == nullptr || b1 == nullptr || b2 == nullptr) {
            TRACKPLAN_LOG("Block == nullptr !!!");
            result = -1;
            continue;
        }
        if (iso->getStrange()) {
            TRACKPLAN_LOG("seltsamer Isolator %d bei Block %d und %d", iso->getId(), b1->getLocalId(),
                         b2->getLocalId());
            TRACKPLAN_LOG("%s", iso->print().c_str());
            const bool doubleBegin = iso->getDoubleBegin();
            TRACKPLAN_LOG("%s", doubleBegin ? "ist jeweils ein Anfang (IN-Iso) beider Blöcke"
                                           : "ist jeweils ein Ende (OUT-Iso) beider Blöcke");
            // A strange delimiter is on the same side of both blocks, IN for both or OUT for both.
            // An ordinary one, in the other branch, is OUT for the first block and IN for the
            // second, as seen when running from the track's start to its end.
            b1->addIsolator(iso, doubleBegin);
            b2->addIsolator(iso, doubleBegin);
        } else {
            b1->addIsolator(iso, false);
            b2->addIsolator(iso, true);
        }
        iso->registerBlock(b1, ISOLATOR_BLOCK_SELECT_1);
        iso->registerBlock(b2, ISOLATOR_BLOCK_SELECT_2);
        add__(iso);
        add__(b1);
        add__(b2);
    }

    TRACKPLAN_LOG("Start: Richtungskonflikte finden und auflösen");
    for (Block* block : blocks__) {
        // The first walk orients every block it reaches; later ones find
        // their blocks visited.
        block->checkConflicts_2(nullptr, true);
    }

    TRACKPLAN_LOG("Start: Im Mischbetrieb IN-/OUT-Isolatoren überprüfen, evtl. korrigieren");
    // Runs before the combinations are made, because it can move delimiters between the IN and OUT
    // side of a block.
    if (railnet != nullptr && !Settings::getInstance()->isPureDigital()) {
        checkAllBlocksInOutDelimiterCombinationsAndCorrect__(railnet);
    }

    TRACKPLAN_LOG("Start: Richtung im Block mit Isolator aus PowerSupply zuweisen");
    for (Block* block : blocks__) {
        PowerSupply* ps = block->connector();
        if (ps == nullptr) {
            continue;
        }
        // The ids are looked up among the delimiters of this net; an id <= 0 gives null. The IN
        // delimiter takes precedence, and OUT is used if IN is not found. With neither, the block
        // keeps the direction it has from the phases above.
        Isolator* in = getIsolatorById(ps->getInIsolatorIdIfDirectionPositive());
        Isolator* out = getIsolatorById(ps->getOutIsolatorIdIfDirectionPositive());
        if (in != nullptr) {
            block->defineBlockDirectionWithAnInpoint(in);
        } else if (out != nullptr) {
            block->defineBlockDirectionWithAnOutpoint(out);
        }
    }

    TRACKPLAN_LOG("Start: Test");
    for (Block* block : blocks__) {
        block->hasConflicts();
    }

    TRACKPLAN_LOG("Start: Begrenzer-Kombinationen erstellen");
    for (Block* block : blocks__) {
        block->generateDelimiterCombinations();
    }
    TRACKPLAN_LOG("<<");
    return result;
}

void Blocknet::checkAllBlocksInOutDelimiterCombinationsAndCorrect__(Railnet* railnet) const
{
    TRACKPLAN_LOG("<<");
    if (railnet == nullptr) {
        TRACKPLAN_LOG("Kein Railnet vorhanden");
        return;
    }
    bool aborted = false;
    for (Block* block : blocks__) {
        for (int round = IN_OUT; round <= OUT_IN && !aborted; ++round) {
            const bool inOut = round == IN_OUT;
            // Both lists are copies read anew in each round, so the second round starts from what
            // the first one moved.
            const Block::isolator_list_t startSet = inOut ? block->inIsolators() : block->outIsolators();
            const Block::isolator_list_t endSet = inOut ? block->outIsolators() : block->inIsolators();
            // A delimiter that is alone on its side is not tested and so not moved, and without an
            // opposite side there is nothing to reach.
            if (startSet.size() < 2 || endSet.empty()) {
                continue;
            }
            Block::isolator_list_t unreachable;
            for (Isolator* start : startSet) {
                const TrackplanDirection dir = railnet->getTpDirFromDelimiterIntoBlock(start, block);
                const delim_conn_in_out_delim_result_t found =
                    delimiterIsConnectableToDelimiterSetInBlock__(start, dir, endSet, railnet, MAX_TRACKS_TO_VISIT);
                // Giving up ends the whole correction, not just this block. Delimiters already
                // found unreachable in this round are still moved below; then no further round or
                // block follows.
                if (found.maxNumVTReached) {
                    TRACKPLAN_WARNING("Abbruch bei Block: %d, S-Begrenzer: %d, tpDir: %s", block->getLocalId(),
                                     start->getId(), dir.print().c_str());
                    aborted = true;
                    break;
                }
                if (!found.endDelimiterFound) {
                    unreachable.push_back(start);
                }
            }
            // A start delimiter that reaches no delimiter of the other side
            // lies on the other side itself.
            for (Isolator* iso : unreachable) {
                TRACKPLAN_LOG(inOut ? "Begrenzer %d wird als OUT-Begrenzer bei Block %d hinzugefügt"
                                   : "Begrenzer %d wird als IN-Begrenzer bei Block %d hinzugefügt",
                             iso->getId(), block->getLocalId());
                // The flag names the new side: false for OUT, true for IN. With IN {A, B} and OUT
                // {C}, where A reaches C and B does not, the first round leaves IN {A} and OUT {C,
                // B}.
                block->removeAddDelimiter(iso, !inOut);
            }
        }
        if (aborted) {
            break;
        }
    }
    TRACKPLAN_LOG(">>");
}

Blocknet::delim_conn_in_out_delim_result_t Blocknet::delimiterIsConnectableToDelimiterSetInBlock__(
    TrackPoint* start, const TrackplanDirection& dir, const Block::isolator_list_t& endSet, Railnet* railnet,
    int maxTracksToVisit) const
{
    delim_conn_in_out_delim_result_t result;
    if (railnet == nullptr) {
        TRACKPLAN_ERROR("Kein Railnet! Begrenzer trotzdem gefunden.");
        // Reported as giving up, not as unreachable, so that the caller stops and moves no
        // delimiter on the strength of this answer.
        result.maxNumVTReached = true;
        return result;
    }
    Track* track = railnet->getTrackOf(start);
    if (track == nullptr || endSet.empty()) {
        TRACKPLAN_ERROR("Track des Start-TrackPoints nicht gefunden");
        // Undecided counts as reached, which leaves the start delimiter on its side.
        result.endDelimiterFound = true;
        return result;
    }
    // Asks for the kind of track point that the first wanted delimiter has, so the set is expected
    // to hold one kind.
    TrackPoint* next = track->getNext(endSet.front()->trackPointType(),
                                      railnet->getRailnetPosition(start, dir).trackPosition(), dir, nullptr);
    if (dynamic_cast<Isolator*>(next) != nullptr) {
        // The first delimiter met ends this path, wanted or not, since the block does not continue
        // behind it.
        result.endDelimiterFound = contains(endSet, next);
        return result;
    }
    // Tested after the current track was searched, so a delimiter on the last track allowed is
    // still found.
    if (maxTracksToVisit == 0) {
        TRACKPLAN_WARNING("Maximale Anzahl an Tracks durchsucht, keinen Begrenzer gefunden.");
        result.maxNumVTReached = true;
        return result;
    }
    int budget = maxTracksToVisit;
    for (const Railnet::get_next_tracks_result_t& entry : railnet->getNextTracksAtEndOfTrack(track, dir)) {
        --budget;
        if (entry.track == nullptr || entry.iSectAtStartOfTrack == nullptr) {
            // A dead end rules out this branch alone; the loop goes on with the next track.
            result.endDelimiterFound = false;
            TRACKPLAN_LOG("Prellbock: neuen Track oder Intersection nicht gefunden. Weitersuchen");
        } else if (entry.tplDirOnTrack.get() == TRACKPLAN_DIRECTION_UNDEFINED) {
            result.endDelimiterFound = true;
            TRACKPLAN_WARNING("TrackplanDirection auf neuem Track nicht bestimmbar");
        } else {
            // Continues from the point where the next track is entered, in the direction that
            // applies there, as it may differ from dir.
            result = delimiterIsConnectableToDelimiterSetInBlock__(entry.iSectAtStartOfTrack, entry.tplDirOnTrack,
                                                                   endSet, railnet, budget);
        }
        // One branch that reaches the set is enough. If none does, the answer of the last branch
        // stands, with both flags false; the same comes out when no track follows.
        if (result.endDelimiterFound || result.maxNumVTReached) {
            break;
        }
    }
    return result;
}

void Blocknet::task()
{
    for (block_set_t::iterator next = waiting__.begin(); next != waiting__.end();) {
        Block* block = *next;
        block->task();
        // The successor is taken after block->task(), so a block inserted behind this one during
        // the step is still visited. Inserting into a std::set leaves next valid, and erase()
        // returns the following entry.
        next = block->waits() ? std::next(next) : waiting__.erase(next);
    }
}

void Blocknet::waiting(Block* block)
{
    // A block that reports again while it still waits changes nothing, as the set holds it once.
    waiting__.insert(block);
}

Blocknet::block_set_t Blocknet::blocks() const
{
    return blocks__;
}

bool Blocknet::find(Block* block) const
{
    // Searches by address. The set's own find() would accept a different block with the same local
    // id and would dereference a null argument.
    return std::find(blocks__.begin(), blocks__.end(), block) != blocks__.end();
}

Isolator* Blocknet::getIsolatorById(int id) const
{
    if (id <= 0) {
        return nullptr;
    }
    for (Isolator* iso : isolators__) {
        if (iso->getId() == id) {
            return iso;
        }
    }
    return nullptr;
}

std::set<Isolator*> Blocknet::getIsolatorsBetween(Block* a, Block* b) const
{
    std::set<Isolator*> between;
    if (a == nullptr) {
        return between;
    }
    for (Isolator* iso : a->isolators()) {
        // b is not checked: null selects the delimiters for which getOppositeBlock(a) gives null.
        if (iso->getOppositeBlock(a) == b) {
            between.insert(iso);
        }
    }
    return between;
}

void Blocknet::registerBlocksAtSignals() const
{
    LOGGER(std::string(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Walks blocks__, which build() fills; before that no block is registered.
    for (Block* block : blocks__) {
        block->registerAtSignals();
    }
}

void Blocknet::setManualLengthPresent(bool present)
{
    // Kept for callers to read back; no step of the net itself depends on it.
    manualLengthPresent__ = present;
}

bool Blocknet::isManualLengthPresent() const
{
    return manualLengthPresent__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
