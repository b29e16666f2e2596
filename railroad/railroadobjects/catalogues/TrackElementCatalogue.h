#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TRACKELEMENTCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TRACKELEMENTCATALOGUE_H

#include <memory>
#include <vector>

#include "railroad/railroadobjects/catalogues/RoCatalogue.h"
#include "railroad/railroadobjects/views/GeoModelView.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The geometric model of each track element subtype; one per process. The
// models stay valid for the catalogue's life, also when an entry is
// refilled: the trackplan's elements refer to them.
class TrackElementCatalogue : public RoCatalogue<int, GeoModelView>, public TSingleton<TrackElementCatalogue> {
public:
    TrackElementCatalogue();
    ~TrackElementCatalogue() override;

    // One row, one connection line: columns "type" (the subtype), "x1",
    // "y1", "z1", "x2", "y2", "z2" and "state".
    int readFromDataset(database::CDataset* dataSet) override;
    // The catalogue JSON with "states" (the lines) per subtype.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // Replaces every entry by the JSON's; elements without a "type" are skipped.
    int deruvoize(Json::Value& root) override;
    const char* name() override { return "TrackElementCatalogue"; }

private:
    // Takes over the entry's model when it is a new one.
    void keepModel__(GeoModelView* entry);

    std::vector<std::unique_ptr<trackplan::GeoModel>> models__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
