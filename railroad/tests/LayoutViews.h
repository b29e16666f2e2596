#ifndef NORVANE_RAILROAD_TESTS_LAYOUTVIEWS_H
#define NORVANE_RAILROAD_TESTS_LAYOUTVIEWS_H

#include <json/json.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/trackplan/ATrackplan.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/tests/TestRows.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/StandardElementTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

// The track element catalogue as the seed rows of the database fill it: one
// row per line of the standard element types.
inline void fillWithStandardRows(TrackElementCatalogue& catalogue)
{
    using testrows::integer;
    for (const trackplan::testsupport::StandardLine& line : trackplan::testsupport::standardElementLines()) {
        catalogue.readFromDataset(testrows::row({integer("type", line.type),
                                                 integer("x1", static_cast<int>(line.p1.x()->value())),
                                                 integer("y1", static_cast<int>(line.p1.y()->value())),
                                                 integer("z1", static_cast<int>(line.p1.z()->value())),
                                                 integer("x2", static_cast<int>(line.p2.x()->value())),
                                                 integer("y2", static_cast<int>(line.p2.y()->value())),
                                                 integer("z2", static_cast<int>(line.p2.z()->value())),
                                                 integer("state", line.state)})
                                      .get());
    }
}

// Block views made by a plan, which the test owns; they go before their blocks.
struct OwnedBlockViews {
    ~OwnedBlockViews() { drop(); }

    void build(ATrackplan& plan) { made = plan.buildBlockViews(objects, toSend); }

    void drop()
    {
        for (BlockView* view : made) {
            objects.remove(view);
            delete view;
        }
        made.clear();
        toSend.clear();
    }

    // Block id -> element ids, from the full inter-manager forms.
    std::map<int, std::set<int>> shape() const
    {
        std::map<int, std::set<int>> result;
        for (BlockView* view : made) {
            Json::Value form;
            view->ruvoize(form, RUVOIZE_FULL);
            std::set<int>& ids = result[view->getID()];
            for (const Json::Value& id : form["parameter"]["items"]) {
                ids.insert(id.asInt());
            }
        }
        return result;
    }

    ATrackplan::object_container_t objects;
    std::vector<ITrackplanObject*> toSend;
    std::set<BlockView*> made;
};

// The track and micro element views of a reference layout, placed as a
// browser places them, and the plan the plan manager builds from them. The
// layout's groups and micro elements get the ids of their views, so that the
// layout built directly analyses the same way.
class LayoutViews {
public:
    LayoutViews(trackplan::testsupport::ReferenceLayout& layout, ATrackplan& plan) : plan_(plan)
    {
        int id = 1;
        for (const trackplan::testsupport::ReferenceLayout::Placed& placed : layout.placed()) {
            std::unique_ptr<ElementView> view(new ElementView());
            const int layer = static_cast<int>(placed.cell.z()->value());
            view->setParValue("id", id);
            view->setParValue("subtype", static_cast<int>(placed.type));
            view->setParValue("x1", static_cast<int>(placed.cell.x()->value()));
            view->setParValue("y1", static_cast<int>(placed.cell.y()->value()));
            view->setParValue("layer", layer);
            view->setParValue("rotation", static_cast<int>(placed.rotation));
            if (placed.type == TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION) {
                view->setParValue("itemID", layer + placed.layerDifference);
            }
            placed.group->setId(id++);
            elements.push_back(std::move(view));
        }
        for (trackplan::MicroElement* microElement : layout.microElements()) {
            std::unique_ptr<MicroElementView> view(new MicroElementView());
            const trackplan::TrackplanPosition cell = microElement->position();
            const trackplan::TrackplanMicroPosition point = microElement->microPosition();
            view->setParValue("id", id);
            view->setParValue("subtype", static_cast<int>(microElement->type()));
            view->setParValue("x1", static_cast<int>(cell.x()->value()));
            view->setParValue("y1", static_cast<int>(cell.y()->value()));
            view->setParValue("layer", static_cast<int>(cell.z()->value()));
            view->getValueP("x2")->set(placeInCell(point.x()->value()));
            view->getValueP("y2")->set(placeInCell(point.y()->value()));
            microElement->setId(id++);
            microElements.push_back(std::move(view));
        }
    }

    ~LayoutViews()
    {
        blockViews.drop();
        unbind();
        plan_.clear();
    }

    LayoutViews(const LayoutViews&) = delete;
    LayoutViews& operator=(const LayoutViews&) = delete;

    // A rebuild as the plan manager runs it: block views dropped, views
    // unbound, plan cleared, views added, plan analysed, block views made.
    // The result of save().
    int build()
    {
        blockViews.drop();
        unbind();
        plan_.clear();
        for (const auto& view : elements) {
            plan_.add(view.get());
        }
        for (const auto& view : microElements) {
            plan_.add(view.get());
        }
        const int saved = plan_.save();
        blockViews.build(plan_);
        return saved;
    }

    void unbind()
    {
        for (const auto& view : elements) {
            view->clearViewObjectModel();
        }
        for (const auto& view : microElements) {
            view->clearViewObjectModel();
        }
    }

    // The view's place inside the cell (0.0 to 1.0) that truncates back to
    // the micro grid coordinate.
    static double placeInCell(long coordinate)
    {
        const double nudge = coordinate > 0 ? 0.5 : coordinate < 0 ? -0.5 : 0.0;
        return 0.5 + (static_cast<double>(coordinate) + nudge) / 240.0;
    }

    std::vector<std::unique_ptr<ElementView>> elements;
    std::vector<std::unique_ptr<MicroElementView>> microElements;
    OwnedBlockViews blockViews;

private:
    ATrackplan& plan_;
};

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane

#endif
