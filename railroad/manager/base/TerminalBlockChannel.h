#ifndef NORVANE_RAILROAD_MANAGER_BASE_TERMINALBLOCKCHANNEL_H
#define NORVANE_RAILROAD_MANAGER_BASE_TERMINALBLOCKCHANNEL_H

namespace norvane {
namespace railroadcontrol {

// The brick channel wired to a terminal block of a PAV module, whose four
// blocks skip channels 2 and 5; -1 for a block it does not have.
inline int pavTerminalBlockChannel(int block)
{
    switch (block) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 6;
    default:
        return -1;
    }
}

} // namespace railroadcontrol
} // namespace norvane

#endif
