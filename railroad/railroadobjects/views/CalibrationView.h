#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_CALIBRATIONVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_CALIBRATIONVIEW_H

#include <string>
#include <tuple>

#include "hardware/common/ACCalibration.h"
#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"

namespace norvane {
namespace railroadcontrol {

// The names of the parameters that hold the calibration values 0 to 10.
extern const char* const calibrationViewAcLutParameterNames[NUM_CALIBRATION_VALUES];

// The AC calibration table a train brick measured for one plug at one track
// voltage (object type 20), kept in the database and handed back to the
// brick. Its key is (plugID, brickSerial, voltage). It has no browser form.
class CalibrationView : public RailroadObject, public ViewObject<hardware::ACCalibration> {
public:
    CalibrationView();

    // newCalibration with plugID, brickSerial, voltage and the eleven values.
    NewObjectStatement buildNewObjectStatement() override;
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    // Push the values into the model, all of them before the model's changes
    // are taken back; init also starts observing the model.
    int initViewObjectModel() override;
    int updateViewObjectModel() override;
    // Takes the bound model's values.
    void processUpdate(Observable* observable) override;

    std::tuple<int, std::string, int> getKeys();
    hardware::ACCalibration getCalibration();
    // Sets key and values without marking them as changes; 0, or -1 with a
    // log line and nothing changed when `calibration` is null.
    int fill(int plugID, const std::string& brickSerial, int voltage, const hardware::ACCalibration* calibration);

private:
    // True when a model value changed.
    bool pushToModel__();
    void takeModelValues__();

    bool pushing__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
