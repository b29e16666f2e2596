#include "railroad/tests/support/LayoutSeed.h"

#include <map>
#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/tests/LayoutViews.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

namespace {

int created(database::CDatabase& db, IDatabaseObject& view)
{
    NewObjectStatement statement = view.buildNewObjectStatement();
    int id = db.call(statement.text().c_str(), statement.values());
    if (id < 1) {
        throw std::string("no id for a seeded row of ") + statement.procedureName() + "\n";
    }
    return id;
}

// A plug serial of 16 characters that no other seeded plug has.
std::string serialOf(int feed)
{
    std::string number = std::to_string(feed);
    return "SEED" + std::string(12 - number.size(), '0') + number;
}

} // namespace

SeededLayout LayoutSeed::write(database::CDatabase& db, int ovals, int width)
{
    std::unique_ptr<trackplan::testsupport::ReferenceLayout> layout =
        trackplan::testsupport::ReferenceLayout::ovalsJoinedByCrossovers(ovals, width);
    ATrackplan plan;
    LayoutViews views(*layout, plan);
    SeededLayout seeded;
    // Per row of cells: the leftmost and rightmost straight, with their rows' ids.
    std::map<long, std::pair<long, int>> leftmost;
    std::map<long, std::pair<long, int>> rightmost;
    for (size_t i = 0; i < views.elements.size(); ++i) {
        const int id = created(db, *views.elements[i]);
        seeded.elements.push_back(id);
        const trackplan::testsupport::ReferenceLayout::Placed& placed = layout->placed()[i];
        if (placed.type != TRACKPLAN_ELEMENT_TYPE_STRAIGHT) {
            continue;
        }
        const long row = placed.cell.y()->value();
        const long column = placed.cell.x()->value();
        if (leftmost.count(row) == 0 || column < leftmost[row].first) {
            leftmost[row] = std::make_pair(column, id);
        }
        if (rightmost.count(row) == 0 || column > rightmost[row].first) {
            rightmost[row] = std::make_pair(column, id);
        }
    }
    for (const std::unique_ptr<MicroElementView>& view : views.microElements) {
        seeded.microElements.push_back(created(db, *view));
    }
    // The isolators of an oval cut it behind the top row's first straight and
    // before the bottom row's last one: the top row's last straight lies in
    // one section, the bottom row's first in the other.
    for (int oval = 0; oval < ovals; ++oval) {
        for (int element : {rightmost[2 * oval].second, leftmost[2 * oval + 1].second}) {
            trackplan::PlugView plug;
            plug.setParValue("serialNumber", serialOf(static_cast<int>(seeded.feeds.size()) + 1).c_str());
            const int plugId = created(db, plug);
            PowerSupplyView feed;
            feed.setParValue("plugID", plugId);
            feed.setParValue("elementID", element);
            feed.setParValue("name", ("Einspeisung " + std::to_string(seeded.feeds.size() + 1)).c_str());
            seeded.feeds.push_back(created(db, feed));
            seeded.plugs.push_back(plugId);
        }
    }
    return seeded;
}

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane
