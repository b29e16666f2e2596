/*
 * Keeps one calibration table as parameters and carries it between the database statement, the
 * bound ACCalibration model and callers. The eleven values run in the order of the name array, and
 * the index in that array is the index in the model. Values go to the model through pushToModel__
 * and come back through takeModelValues__, either after a push that changed something or when the
 * model notifies the view. pushing__ keeps these two directions apart.
 */
#include "railroad/railroadobjects/views/CalibrationView.h"

namespace norvane {
namespace railroadcontrol {

using parameter::NORVANE_PAR_ID;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_TEXT;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;

// The position is the model's index, so reordering the names would move values to other places in
// the table and in the database statement.
const char* const calibrationViewAcLutParameterNames[NUM_CALIBRATION_VALUES] = {
    "acLUT0", "acLUT1", "acLUT2", "acLUT3", "acLUT4", "acLUT5", "acLUT6", "acLUT7", "acLUT8", "acLUT9", "acLUT10",
};

CalibrationView::CalibrationView() : RailroadObject(OBJECT_TYPE_CALIBRATION), pushing__(false)
{
    addPar("plugID", NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("brickSerial", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("voltage", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    for (const char* name : calibrationViewAcLutParameterNames) {
        addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    }
}

NewObjectStatement CalibrationView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_CALIBRATION);
    // The arguments go in by position: first the three key parts, then values 0 to 10.
    statement.add(intValue_("plugID")).add(getValueP("brickSerial")->asChar()).add(intValue_("voltage"));
    for (const char* name : calibrationViewAcLutParameterNames) {
        statement.add(intValue_(name));
    }
    return statement;
}

int CalibrationView::view(Json::Value&, parameter::view_type_t, IWebObject*)
{
    return 0;
}

int CalibrationView::unview(Json::Value&)
{
    return 0;
}

int CalibrationView::initViewObjectModel()
{
    if (viewObjectModel() == nullptr) {
        return 0;
    }
    // The first push comes before observing starts, so the model is filled from the parameters and
    // not the other way round.
    pushToModel__();
    observeViewObjectModel_();
    return 0;
}

int CalibrationView::updateViewObjectModel()
{
    // Notifications are ignored during the push, so the model's values are read back here once all
    // eleven are written.
    if (pushToModel__()) {
        takeModelValues__();
    }
    return 0;
}

void CalibrationView::processUpdate(Observable* observable)
{
    // While the view pushes, the model's notifications would copy its older
    // values over those still to be pushed.
    if (pushing__ || observable == nullptr || observable != viewObjectModel()) {
        return;
    }
    takeModelValues__();
}

std::tuple<int, std::string, int> CalibrationView::getKeys()
{
    // The serial is copied into a string, so the key does not depend on the parameter's own text
    // buffer.
    return std::make_tuple(intValue_("plugID"), std::string(getValueP("brickSerial")->asChar()),
                           intValue_("voltage"));
}

hardware::ACCalibration CalibrationView::getCalibration()
{
    hardware::ACCalibration calibration;
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        calibration.setValue(i, static_cast<unsigned int>(intValue_(calibrationViewAcLutParameterNames[i])));
    }
    return calibration;
}

int CalibrationView::fill(int plugID, const std::string& brickSerial, int voltage,
                          const hardware::ACCalibration* calibration)
{
    // Tested before the first setParValue, so a failed call leaves the old key and values whole.
    if (calibration == nullptr) {
        LOGGER("no calibration to fill from", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    setParValue("plugID", plugID);
    setParValue("brickSerial", brickSerial.c_str());
    setParValue("voltage", voltage);
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        setParValue(calibrationViewAcLutParameterNames[i], static_cast<int>(calibration->getValue(i)));
    }
    return 0;
}

bool CalibrationView::pushToModel__()
{
    hardware::ACCalibration* model = viewObjectModel();
    if (model == nullptr) {
        return false;
    }
    bool changed = false;
    pushing__ = true;
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        unsigned int value = static_cast<unsigned int>(intValue_(calibrationViewAcLutParameterNames[i]));
        // The comparison must come before setValue, or it would see the value just written. Once
        // changed is true only the comparison is skipped; setValue still runs for each index.
        changed = changed || model->getValue(i) != value;
        model->setValue(i, value);
    }
    pushing__ = false;
    return changed;
}

// Needs a bound model and does not test for one. Both callers ensure it: pushToModel__ returns
// true only with a model, and processUpdate has matched a non-null observable against it.
void CalibrationView::takeModelValues__()
{
    const hardware::ACCalibration* model = viewObjectModel();
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        setParValue(calibrationViewAcLutParameterNames[i], static_cast<int>(model->getValue(i)));
    }
}

} // namespace railroadcontrol
} // namespace norvane
