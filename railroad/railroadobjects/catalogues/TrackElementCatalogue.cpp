/*
 * Fills one GeoModelView per track element subtype from dataset rows or catalogue JSON and owns
 * the models these views hold. After each fill keepModel__ has to run on the entry, because it
 * hands the model to models__. deruvoize clears the entries but not that vector, so models of
 * earlier fills survive a refill.
 */
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::FIND_CRITERIA_NAME;
using parameter::IProp;

TrackElementCatalogue::TrackElementCatalogue() : RoCatalogue(CATALOGUE_TYPE_TRACKPLANELEMENTTYPES), models__() {}

TrackElementCatalogue::~TrackElementCatalogue() = default;

int TrackElementCatalogue::readFromDataset(database::CDataset* dataSet)
{
    IProp* type = dataSet != nullptr ? dataSet->find("type", FIND_CRITERIA_NAME) : nullptr;
    if (type == nullptr) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "%s: row without \"type\" skipped", name());
        return 0;
    }
    GeoModelView* entry = entry_(type->asInt());
    entry->readFromDataset(dataSet);
    keepModel__(entry);
    return 0;
}

int TrackElementCatalogue::ruvoize(Json::Value& root, ruvoize_type_t type)
{
    ruvoizeElements_(root, [type](Json::Value& element, GeoModelView& entry) {
        Json::Value& states = element["states"];
        entry.ruvoize(states, type);
    });
    return 0;
}

int TrackElementCatalogue::deruvoize(Json::Value& root)
{
    clear_();
    Json::Value elements = elementsOf_(root);
    for (Json::Value& element : elements) {
        int key = keyOf_(element, -1);
        // -1 stands for a missing "type", so negative keys are dropped along with it.
        if (key < 0) {
            continue;
        }
        GeoModelView* entry = entry_(key);
        entry->deruvoize(element["states"]);
        keepModel__(entry);
    }
    deruvoizeId_(root);
    return 0;
}

void TrackElementCatalogue::keepModel__(GeoModelView* entry)
{
    trackplan::GeoModel* model = entry->viewObjectModel();
    if (model == nullptr) {
        return;
    }
    // Several rows can fill one entry, which may then return a model that is already kept. A
    // second unique_ptr on it would delete it twice.
    for (const std::unique_ptr<trackplan::GeoModel>& kept : models__) {
        if (kept.get() == model) {
            return;
        }
    }
    models__.emplace_back(model);
}

} // namespace railroadcontrol
} // namespace norvane
