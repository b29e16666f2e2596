#ifndef NORVANE_RAILROAD_TESTS_SUPPORT_SIMULATEDOVALMANAGERS_H
#define NORVANE_RAILROAD_TESTS_SUPPORT_SIMULATEDOVALMANAGERS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "testsupport/Child.h"

namespace norvane {
namespace database {
class CDatabase;
} // namespace database

namespace hardware {
class Brain;
} // namespace hardware

namespace simulation {
class CSimulatedBrain;
class LayoutFile;
} // namespace simulation

namespace railroadcontrol {
namespace testmanagers {

// The managers of the system on the simulated example oval, each in a
// process of its own on the real monotonic clock, as in the system.
// The monotonic clock in milliseconds, for the bounds of the process tests.
long nowMs();

class SimulatedOvalManagers {
public:
    // The example's chain of three bricks and its layout file.
    static const char* const CHAIN_FILE;
    static const char* const LAYOUT_FILE;
    // The plugs of the two train bricks, as the chain file names them.
    static const char* const BRIDGE_PLUGS[2];
    // The plug of the brick that reads the contacts.
    static const char* const CONTACT_PLUG;

    // What the test board put in place of the clocks and the waits for its
    // own process is taken back in a child.
    static void realClocks();

    // A manager of the system in a child, on the real clocks.
    static std::unique_ptr<testsupport::Child> managerChild(manager_type_t type, hardware::Brain* brain);

    using board_run_t = std::function<std::string(BaseManagerAccess&, simulation::CSimulatedBrain&)>;
    // The base manager on the board the program builds (the simulated board
    // in the layout the configuration names), in its run state; `run` then
    // turns it and gives the report. With `contacts` the third brick's plug,
    // the contacts' bridge, is plugged in too.
    static std::string onTheProgramsBoard(const board_run_t& run, bool contacts = false);
    // A plug the board run puts into a place of a brick (by its place on the
    // bus): the master data of a bridge of `bridgeSubtype` first unless 0.
    struct plug_in_t {
        size_t brick;
        int place;
        std::string plug;
        int bridgeSubtype;
    };
    // As above with the plugs put in `plugIns`, in that order.
    static std::string onTheProgramsBoard(const board_run_t& run, const std::vector<plug_in_t>& plugIns);
    // "late lines: " and the number of stamped lines the board's train
    // bricks got after their stamp had passed: 0 while every stamp held.
    static std::string lateLines(simulation::CSimulatedBrain& board);

    // Writes the example oval run purely digital to `path`: `trains` trains,
    // the first the world's, with the DCC decoder addresses 3, 4, ... 0, or
    // -1 when a file cannot be read or written.
    static int writeDigitalOval(const std::string& path, int trains);
    // Seeds the rows of such a file purely digital: both bridges and the
    // contacts' bridge on the plugs above. Throws as LayoutFileSeed::write.
    static testviews::SeededLayout seedDigital(database::CDatabase& db, const simulation::LayoutFile& file);
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
