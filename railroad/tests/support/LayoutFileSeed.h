#ifndef NORVANE_RAILROAD_TESTS_SUPPORT_LAYOUTFILESEED_H
#define NORVANE_RAILROAD_TESTS_SUPPORT_LAYOUTFILESEED_H

#include <cstddef>
#include <map>
#include <string>

#include "railroad/tests/support/LayoutSeed.h"

namespace norvane {
namespace database {
class CDatabase;
} // namespace database

namespace simulation {
class LayoutFile;
} // namespace simulation

namespace railroadcontrol {
namespace testviews {

// Writes the rows of a simulated layout's file into a database, so that the
// managers see the layout the simulated board lies in: its elements and
// micro elements, and for every feed a power supply on the feed's micro
// element and the element under it, connected to channel 1 or 2 of the plug
// of the train brick that feeds it. Each such plug is one two-channel bridge
// plug (power-supply plug, item subtype 14) with the serial the chain file
// gives the brick's plug, written once however many channels it feeds. Each
// physical train becomes an analogue DC train, calibrated as it runs in the
// world, not yet set on the layout.
// Purely digital (`pureDigital`), the setting "pureDigital" is on, each
// train with a decoder address in the file is a DCC train of that address
// with 128 speed steps, and the contacts of a brick in `plugOfBrick` become
// contact sensors on its plug, a twelve-contact bridge (sensor plug, item
// subtype 16), each on its input's channel and connected to its micro
// element.
// Each turnout of the file named in `turnoutSlots` becomes a turnout item
// of the element's kind on a turnout plug in that slot of the box in its
// brick (a box plug with the serial `plugOfBrick` gives the brick), and the
// element's item; each signal named in `signalSlots` (by its micro element)
// a signal item of the micro element's type on a signal plug in that slot
// of the box in its brick, and the micro element's item.
// A feed of a multiplexer brick named in `muxSlots` (brick serial to the
// track plug in each slot) powers its block through the single-channel
// track plug in the slot of its channel; the brick's plug in `plugOfBrick`
// is the multiplexer's plug.
// Throws the database layer's error text when a call fails, and a text
// naming the misfit when a feed's, a turnout's or a signal's brick has no plug in
// `plugOfBrick` or no element lies under a feed's micro element.
class LayoutFileSeed {
public:
    // A plug in a slot of a box.
    struct slot_t {
        int place;
        std::string plug;
    };

    // `plugOfBrick`: the serial of the plug in each brick feeding the layout
    // or holding its turnouts' box, brick serial to plug serial;
    // `turnoutSlots`: the file's element id of each turnout to its slot;
    // `signalSlots`: the file's micro element id of each signal to its slot.
    static SeededLayout write(database::CDatabase& db, const simulation::LayoutFile& file,
                              const std::map<std::string, std::string>& plugOfBrick, bool pureDigital = false,
                              const std::map<int, slot_t>& turnoutSlots = {},
                              const std::map<std::string, std::map<int, std::string>>& muxSlots = {},
                              const std::map<int, slot_t>& signalSlots = {});
    // The place among the file's elements of the one the micro element lies
    // on (its rows' id is the seed's element at that place); the number of
    // elements when there is none.
    static size_t elementUnder(const simulation::LayoutFile& file, int microElement);
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
