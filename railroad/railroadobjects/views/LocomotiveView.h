#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LOCOMOTIVEVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LOCOMOTIVEVIEW_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/rolling/Locomotive.h"

namespace norvane {
namespace railroadcontrol {

// A locomotive (OBJECT_TYPE_LOCOMOTIVE) as a holder of settings: decoder
// type and address, speeds and internal speed steps, analogue start, length,
// lights and 32 function keys. It drives no model; the web manager copies
// its values into the trains it belongs to.
//
// "address" holds one 16-bit form for every decoder: a DCC extended address
// a as 0xC000 + a, every other address unchanged.
class LocomotiveView : public RailroadObject, public ViewObject<trackplan::Locomotive> {
public:
    LocomotiveView();
    // The model, if any, is not deleted.
    ~LocomotiveView() override;

    // newLocomotive with name, track, length, top speed, the three internal
    // steps, kick start, subtype, the top speed again as limit and direction.
    NewObjectStatement buildNewObjectStatement() override;
    using RailroadObject::view;
    int view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    // Subtypes 4 and 5 are waggons kept as locomotives.
    bool isLoc();
    int initViewObjectModel() override;
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    // Function keys 1..32: names, icons and the masks "activeFunctions" and
    // "switchFunctions" (bit k-1 for key k) from the form's "funcs".
    int unviewFunctions(Json::Value& root);
    // Key k → (name, icon), for all 32 keys.
    std::map<int, std::pair<std::string, int>> getFunctionsNameAndIconList();

    // Key k → name of its name or icon parameter; the same tables for every locomotive.
    const std::map<int, std::string>& parameterFunctionNamesMap;
    const std::map<int, std::string>& parameterFunctionIconsMap;

protected:
    bool admitsBrowserNumber_(const std::string& name, double number) override;

private:
    int addressInt16__(int address, bool extended, bool* outOfRange);
    int viewFunctions__(Json::Value& root, parameter::view_type_t viewType);
    int unviewFunction__(int k, const Json::Value& jsonFunction, uint32_t& activeFunctions,
                         uint32_t& switchFunctions);
    void viewDecoder__(Json::Value& root);
    void unviewAddress__(const Json::Value& member);
    void unviewExtended__(const Json::Value& member);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
