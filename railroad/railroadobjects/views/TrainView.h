#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TRAINVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TRAINVIEW_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "physics/si/Time.h"
#include "physics/timing/TimeStepper.h"
#include "railroad/railroadobjects/RailroadObject.h"
#include "railroad/railroadobjects/events/TrainViewEvent.h"
#include "template/event/TEventGenerator.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {

// A train (OBJECT_TYPE_TRAIN): its members, drive state, speed ramp, PWM
// calibration and the tracking state that survives a restart, all held as
// parameters. In the plan manager it owns the train's model, pushes requests
// into it and turns the model's events into parameter changes; the base
// manager reads the drive values from it; the web manager shows it as the
// train form with the function keys of its locomotive.
class TrainView : public RailroadObject,
                  public ViewObject<trackplan::Train>,
                  public TEventGenerator<TrainViewEvent, train_view_event_t> {
public:
    enum direction_t { BACKWARD = -1, UNKNOWN = 0, FORWARD = 1 };

    TrainView();
    // Deletes the model, if one is attached.
    ~TrainView() override;

    // newTrain with name, subtype, both accelerations (truncated) and members.
    NewObjectStatement buildNewObjectStatement() override;

    // Members: object ids of locomotives and waggons, kept in "trainMembers"
    // as decimal numbers separated by single spaces.
    std::list<int> getTrainMembers();
    void setTrainMembers(const std::list<int>& members);
    int numMembers();

    // Drive values for the base manager. PWM is a duty value 0..1000.
    static int calculatePWM(int minPWM, int maxPWM, double speed, double maxSpeed);
    int getSpeedPWM();
    bool isDigital();
    int getDirForBrick();
    bool hasToSendChangeSpeedCommand();
    // Writes the marker "Send new command!" when a speed command is due, cut
    // to the buffer's size; returns the length of the text in the buffer.
    int buildBrickCommand(char* buffer, std::size_t size);
    // The interface's form, for a buffer of at least BRICK_COMMAND_SIZE bytes.
    int buildBrickCommand(char* buffer) override;
    bool hasToChangeDirOnBrickOnly() const;
    void resetChangeDirOnBrickOnly();

    // Model binding (plan manager).
    int initViewObjectModel() override;
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;
    // The throttle of position updates to the database: at most one a second,
    // or at once after the model asked for one.
    void resetSendPositionTimer();
    bool timeToSendPosition();

    // Web form.
    using RailroadObject::view;
    int view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    void unviewFunctions(Json::Value& root);
    void setValueStatusTrainCalibrated(Json::Value& root);
    // Function keys taken over from the locomotive; 1 when something changed.
    int setEnabledFunctions(long long mask);
    int setSwitchFunctions(long long mask);
    int setTrainFunctionNameAndIcon(int function, const std::string& name, int icon);

    // Size of the marker text with its terminating zero.
    static const std::size_t BRICK_COMMAND_SIZE = 18;

    // Speed in km/h last sent to the web manager; kept by the plan manager.
    double lastSentSpeedKmhToWebM;

protected:
    // The speed ramp from "speed" to the requested target under the limit.
    void setParamsForDirPwmChange__();
    // Lets the named parameters go out with the next update form although
    // their values did not change. 0.
    int setParametersPropValueUndeployed__(const std::list<const char*>& names);
    bool admitsBrowserNumber_(const std::string& name, double number) override;

private:
    void notifiyWebCheckTrainCalibrated__();
    void setPositionFromModel__(const trackplan::Train& model);
    void setDistanceToCoverFromModel__(const trackplan::Train& model);
    void viewFunctionKeys__(Json::Value& root, parameter::view_type_t viewType);
    void unviewSpeed__(const Json::Value& speed);
    void unviewDirection__(Json::Value& root);
    void unviewOther__(const std::string& name, Json::Value& root);

    uint32_t functionsSwitch__;
    uint32_t functionsEnabled__;
    std::map<int, std::pair<std::string, int>> functionNameIconMap__;
    physics::TimeStepper sendTrainPositionTimer__;
    const physics::Time sendTrainPositionTime__;
    bool updateTrainPosDistToCoverInAnyCase__;
    bool changeDirOnBrickOnly__;

    static const char* const DIGI_FNC_IDENT__;
    static const std::size_t DIGI_FNC_IDENT_SIZE__;
    static const char* const FNC_DISPLACE_IDENT__;
    static const char* const FNC_SHUNT_IDENT__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
