#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ROCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ROCATALOGUE_H

#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/catalogues/IRefillable.h"
#include "template/catalogue/Catalogue.h"

namespace norvane {
namespace railroadcontrol {

// A catalogue that lives in the object stores beside the objects: "type"
// holds its catalogue type, "id" the same number once it is loaded or
// received. Catalogues are read-only to the browser and have no model, so
// every view, edit and model request is refused.
template <typename KEY, typename VALUE>
class RoCatalogue : public CCommonObject, public Catalogue<KEY, VALUE>, public IRefillable {
public:
    explicit RoCatalogue(catalogue_types_t type) : CCommonObject(parameter::CONTAINER_TYPE_CATALOGUE)
    {
        setParValue("type", static_cast<int>(type));
    }

    ~RoCatalogue() override {}

    int ruvoize(Json::Value&, ruvoize_type_t) override { return -1; }
    int deruvoize(Json::Value&) override { return -1; }
    int unview(Json::Value&) override { return -1; }
    int view(Json::Value&, parameter::view_type_t, IWebObject*) override { return -1; }
    int view(Json::Value&, parameter::IPar*, parameter::view_type_t) override { return -1; }
    int createViewObjectModel() override { return -1; }
    int updateViewObjectModel() override { return -1; }
    int initViewObjectModel() override { return -1; }
    bool managerTask() override { return false; }
    bool managerInterpreter() override { return false; }
    bool trackplanManagerTask() override { return false; }
    void activate() override {}
    void inactivate() override {}
    int buildBrickCommand(char*) override { return 0; }

    void clear() override { this->clear_(); }

protected:
    // The catalogue JSON {"id", "elements": [{"type": key, <payload>}]}, in
    // key order; `payload` writes one entry's member into its element.
    template <typename F>
    void ruvoizeElements_(Json::Value& root, F payload)
    {
        root["id"] = getID();
        for (this->iterator_ = this->elements_.begin(); this->iterator_ != this->elements_.end(); ++this->iterator_) {
            Json::Value element;
            element["type"] = this->iterator_->first;
            payload(element, this->iterator_->second);
            root["elements"].append(element);
        }
    }

    // The entry of the key, added empty when there is none.
    VALUE* entry_(KEY key)
    {
        VALUE* entry = this->get(key);
        return entry != nullptr ? entry : this->add(key, VALUE());
    }

    // The array "elements" of a catalogue JSON; empty when missing or no array.
    static Json::Value elementsOf_(const Json::Value& root)
    {
        if (root.isObject() && root["elements"].isArray()) {
            return root["elements"];
        }
        return Json::Value(Json::arrayValue);
    }

    // The key of one element: its int "type", or `missing` when the element
    // has none.
    static int keyOf_(const Json::Value& element, int missing)
    {
        return element.isObject() && element["type"].isInt() ? element["type"].asInt() : missing;
    }

    // Takes the catalogue's id from the JSON's "id"; 0 when missing.
    void deruvoizeId_(const Json::Value& root)
    {
        const Json::Value& idMember = root.isObject() ? root["id"] : Json::Value::nullSingleton();
        setParValue("id", idMember.isInt() ? idMember.asInt() : 0);
    }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
