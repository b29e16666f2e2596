#ifndef NORVANE_RAILROAD_TESTS_SUPPORT_DRIVINGWEB_H
#define NORVANE_RAILROAD_TESTS_SUPPORT_DRIVINGWEB_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "testsupport/Child.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// Web peers in the place of the web manager that set trains on the layout
// and drive them as a browser's frames do, on the plan manager the process
// tests run beside them, and note what the plan manager tells them.
class DrivingWeb {
public:
    // A train to set on the block fed by the feed at that place of the
    // fed elements, once the plan manager marks that block occupied and the
    // train set before it was followed through `afterBlocks` blocks; the
    // turnouts are set to their states (turnout id to state) first. The
    // train is followed through `blocks` blocks.
    struct placement_t {
        int feed;
        int train;
        size_t afterBlocks;
        std::map<int, int> turnouts;
        size_t blocks;
    };

    // The place in `feeds` of the first element among `elements`, -1 for none.
    static int feedAmong(const std::vector<int>& feeds, const std::set<int>& elements);
    // The numbers, each followed by a space.
    static std::string sequence(const std::vector<int>& feeds);

    // Sets `train` on the block fed first once that block is occupied and
    // gives it 60 km/h; notes each block the plan manager marks occupied
    // from then on, as the place of its feed among `fedElements` (the rows'
    // ids of the elements under the feeds), until `count` were marked, and
    // then gives the train 0 km/h.
    static std::string drive(const std::vector<int>& fedElements, int train, size_t count);

    // Sets the signals to their `aspects` (signal id to aspect) once the plan
    // manager names a block; sets each train of `placements` on its block
    // when it is due, and gives it `speedKmh`; follows each train block by
    // block as its tracker moves it: the place of the feed of the block its
    // tracker last saw it enter, until each train was seen in its blocks or
    // `patienceMs` passed; then gives every train 0 km/h. Reports the
    // notifications of the plan manager but the analysis's, then
    // "train <id>: " and the places of the feeds of its blocks, one line a
    // train.
    static std::string driveAll(const std::vector<int>& fedElements, const std::vector<placement_t>& placements,
                                const std::map<int, int>& aspects, int speedKmh, long patienceMs);

    // The purely digital oval: sets `train` on the block holding the element
    // `placeElement` (a row's id) as soon as the plan manager names that
    // block, and gives it 60 km/h; notes each block the plan manager marks
    // occupied from then on, as the file's ids of its elements (`fileOfRow`:
    // row id to file id), until `count` were marked; then notes it to the
    // test and switches the emergency stop on once the test lets it go, and
    // off once the test lets it go again.
    static std::string driveDigital(int placeElement, const std::map<int, int>& fileOfRow, int train, size_t count,
                                    const testsupport::Child::Link& link);
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
