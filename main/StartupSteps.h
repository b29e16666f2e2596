#ifndef NORVANE_MAIN_STARTUPSTEPS_H
#define NORVANE_MAIN_STARTUPSTEPS_H

namespace norvane {
namespace brain {

// What the program prepares before it builds the board: each step touches
// only what belongs to the system and runs no shell.
class StartupSteps {
public:
    // Removes the message queues of the system's managers, left by an
    // earlier run, so that each inbox is created afresh; other queues of the
    // machine stay.
    static void removeOwnQueues();
    // Writes the configured pass phrase into its file, owner-only, through a
    // new file and a rename. Without a configured pass phrase the file stays
    // as it is.
    static void writePassPhrase();
    // Removes the restore, backup and update marker files; a missing one is normal.
    static void removeMarkerFiles();
};

} // namespace brain
} // namespace norvane

#endif
