#ifndef NORVANE_TRACKPLAN_NETS_BLOCKNET_BLOCKNET_H
#define NORVANE_TRACKPLAN_NETS_BLOCKNET_BLOCKNET_H

#include <map>
#include <set>
#include <utility>

#include "trackplan/abstractelements/Block.h"
#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;
class Isolator;
class Railnet;
class TrackPoint;

// The blocks of one plan segment and the delimiters between them. The net
// builder creates and merges blocks while it walks, adds the elements and
// calls build() once; afterwards the net steps its blocks every turn. It owns
// its blocks, not its delimiters; these must outlive it, as it makes them
// forget its blocks when it goes.
class Blocknet {
public:
    // Blocks in the order of their local ids, so that walks are repeatable.
    struct BlockOrder {
        bool operator()(const Block* a, const Block* b) const;
    };
    typedef std::set<Block*, BlockOrder> block_set_t;

    // The answer of the delimiter search.
    struct delim_conn_in_out_delim_result_t {
        delim_conn_in_out_delim_result_t();
        // A delimiter of the wanted set was reached, or the search could not
        // decide and counts it as reached.
        bool endDelimiterFound;
        // The search gave up: out of tracks, or no rail net.
        bool maxNumVTReached;
    };

    // The round of the delimiter correction.
    enum inOutCombinations { IN_OUT = 0, OUT_IN = 1 };

    Blocknet();
    virtual ~Blocknet();

    Blocknet(const Blocknet&) = delete;
    Blocknet& operator=(const Blocknet&) = delete;

    // A new block with local id `id`, stored under `id`.
    void addNewBlockToBlockMap(int id);
    // Makes the two ids name one block, the one with the lower id: 1 when
    // merged, 0 otherwise.
    int connectBlocks(int actualBlockID, int oldBlockID);
    // 0, or -1 when the id names no block.
    int add(Element* element, int blockId);
    // Assigns the delimiters (each mapped to the block ids towards the start
    // and the end of its track), orients the blocks, corrects the delimiters
    // of blocks in mixed operation, fixes remembered polarities and makes
    // the delimiter combinations: 0, or -1 when a block was missing. Texts
    // thrown by the blocks pass on.
    int build(const std::map<Isolator*, std::pair<int, int>>& isolatorsBlocks, Railnet* railnet);
    // Steps the blocks that wait out a debouncing time, the others have
    // nothing to step.
    void task();
    // A block of the net began to wait: task() steps it until it is done.
    void waiting(Block* block);

    block_set_t blocks() const;
    bool find(Block* block) const;
    // Null for an id <= 0 or when no delimiter of the net has it.
    Isolator* getIsolatorById(int id) const;
    // The delimiters of a that lead into b.
    std::set<Isolator*> getIsolatorsBetween(Block* a, Block* b) const;
    void registerBlocksAtSignals() const;
    void setManualLengthPresent(bool present);
    bool isManualLengthPresent() const;

    // Block id -> block; after merges several ids name one block.
    std::map<int, Block*> blockMap;

private:
    bool add__(Isolator* iso);
    bool add__(Block* block);
    Block* blockOf__(int id) const;
    void checkAllBlocksInOutDelimiterCombinationsAndCorrect__(Railnet* railnet) const;
    delim_conn_in_out_delim_result_t delimiterIsConnectableToDelimiterSetInBlock__(
        TrackPoint* start, const TrackplanDirection& dir, const Block::isolator_list_t& endSet, Railnet* railnet,
        int maxTracksToVisit) const;

    std::set<Isolator*> isolators__;
    block_set_t blocks__;
    // The blocks that wait, in the order of blocks__: a block that begins to
    // wait during task() is stepped in the same walk if it comes later.
    block_set_t waiting__;
    bool manualLengthPresent__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
