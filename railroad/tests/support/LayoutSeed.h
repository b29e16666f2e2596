#ifndef NORVANE_RAILROAD_TESTS_SUPPORT_LAYOUTSEED_H
#define NORVANE_RAILROAD_TESTS_SUPPORT_LAYOUTSEED_H

#include <cstddef>
#include <vector>

namespace norvane {
namespace database {
class CDatabase;
} // namespace database

namespace railroadcontrol {
namespace testviews {

// The ids of the rows a seed wrote.
struct SeededLayout {
    std::vector<int> elements;
    std::vector<int> microElements;
    // One power feed per section, on a straight of that section.
    std::vector<int> feeds;
    // The plug of each feed, in the order of the feeds.
    std::vector<int> plugs;
    // The trains, in the order the layout names them.
    std::vector<int> trains;
    // The turnout items, in the order the layout names them.
    std::vector<int> turnouts;
    // The signal items, in the order the layout names them.
    std::vector<int> signals;

    size_t objects() const
    {
        return elements.size() + microElements.size() + feeds.size() + plugs.size() + trains.size() + turnouts.size() +
               signals.size();
    }
};

// Writes a layout of chosen size into a database through the views' own
// creating calls, as the database manager stores what a browser builds:
// `ovals` ovals of `width` columns, each joined to the next by a crossover
// and split by two isolators into two sections. Each section gets a power
// feed with a plug row of its own, the feed's "plugID" set to that plug, so
// that a base peer can report occupancy for every section. Throws the
// database layer's error text when a call fails.
class LayoutSeed {
public:
    static SeededLayout write(database::CDatabase& db, int ovals, int width);
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
