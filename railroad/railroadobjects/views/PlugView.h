#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLUGVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLUGVIEW_H

#include <cstdint>
#include <initializer_list>
#include <list>
#include <set>
#include <string>
#include <map>
#include <unordered_map>
#include <vector>

#include "comm/MasterData.h"
#include "comm/Serial.h"
#include "hardware/common/Hardware.h"
#include "parameter/ParameterHandle.h"
#include "railroad/railroadobjects/RailroadObject.h"
#include "railroad/railroadobjects/events/PlugViewEvent.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PowerSupplyParameters.h"
#include "template/event/TEventGenerator.h"
#include "template/observer/IObserver.h"
#include "tools/CLogger.h"
#include "trackplan/actions/SignalTypes.h"
#include "trackplan/elements/TrackplanElementType.h"

namespace norvane {
namespace hardware {
class BrickWMMux;
} // namespace hardware

namespace railroadcontrol {
namespace trackplan {

class Accessory;
class Acting;
class PowerSupply;
class Signal;
class ItemSetForm;
class Turnout;
enum accessory_type_t : int;
enum power_supply_consumption_t : int;

// One digital decoder address as the plug compares them.
struct digital_parameters_t {
    int32_t digitalProtocol;
    int32_t digitalAddress;
    int32_t digitalSlot;
};

// The brick working mode that a plug needs.
enum wm_modus_t {
    WM_MODUS_UNDEFINED = 0,
    WM_MODUS_CHARLIE = 1,
    WM_MODUS_CHARLIE_PULSE = 2,
    WM_MODUS_CHARLIE_SENSOR = 3,
    WM_MODUS_DCPWM = 4,
    WM_MODUS_COUNTER = 5
};

enum signal_control_type_t {
    SIGNAL_CONTROL_TYPE_UNKNOWN = 0,
    SIGNAL_CONTROL_TYPE_FORM = 1,
    SIGNAL_CONTROL_TYPE_LIGHT = 2
};

// One plug module in a slot of a brick, a box or a bridge module. Every
// manager that needs plugs keeps its own copy; the copies meet through the
// inter-manager form, which for a plug serving several items also carries
// the per-channel power-supply records or the digital item sets.
class PlugView : public RailroadObject, public IObserver, public TEventGenerator<PlugViewEvent, plug_view_event_t> {
public:
    // Outputs of a digital-bus plug.
    enum digi_channel_t {
        DIGI_CHAN_UNDEF = -1,
        DIGI_CHAN_0 = 0,
        DIGI_CHAN_1 = 1,
        DIGI_CHAN_2 = 2,
        DIGI_CHAN_3 = 3,
        DIGI_CHAN_4 = 4,
        DIGI_CHAN_5 = 5,
        DIGI_CHAN_6 = 6
    };

    // One output instruction: on or off, and the output counted from 1 from
    // the plug's first output, or in the digital form the decoder channel
    // counted from the item's own slot.
    struct acc_sig_to_params_set_chan_result_t {
        bool onOff;
        int channel;
    };

    // What a turnout, signal or accessory state asks of the outputs, in the
    // order the instructions are to be carried out; usePulseDuration: the
    // item is driven by timed pulses instead of steady levels.
    struct acc_sig_to_params_set_result_t {
        bool usePulseDuration = false;
        std::vector<acc_sig_to_params_set_chan_result_t> channelParameters;
    };

    // Digital item sets by item id, walked in id order; the plug owns them.
    typedef std::map<int, parameter::Parameterisable*> digital_items_t;

    // "cmd" of a digital item set: the item was just added, or is known.
    static constexpr int ITEM_CMD_ADDED = 3;
    static constexpr int ITEM_CMD_KNOWN = 2;

    PlugView();
    ~PlugView() override;

    PlugView(const PlugView&) = delete;
    PlugView& operator=(const PlugView&) = delete;

    NewObjectStatement buildNewObjectStatement() override;
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    int deruvoize(Json::Value& root) override;
    // A plug has no web form of its own: its dialog renders it. -1.
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    // A plug has no model object of its own.
    int createViewObjectModel() override;
    void processUpdate(Observable* observable) override;
    bool undeployed() override;
    void deployChange() override;
    void acceptChange() override;
    bool requested() override;
    // Also watches the item sets and the channel records.
    void watchChanges(parameter::ChangeWatch* watch) override;

    // A digital item set, or on a two-channel power-supply module a channel
    // record, has a requested change.
    bool itemsRequested();
    // Accepts and deploys the pulse, pole and inversion settings of a
    // turnout or signal plug at once. 0.
    int acceptAndDeploySpecialSettings();

    // Infers the plug type from the module, then adds the parameters of a
    // type the plug did not have yet. 0.
    int initPlugType();
    plug_type_t getSubtype();
    item_subtype_t getItemSubtype();
    bool isBridgePEV();
    // Whether the plug serves several items at once.
    bool multiItem();
    static bool isMultiComponent(IManagerObject* obj);
    static bool isObjPureDigitalPowerSupplyPV(IManagerObject* obj);
    bool pluggedInBrickE();
    // The plug types its module takes, as the plug's dialog offers them
    // (without "Nicht definiert").
    std::set<plug_type_t> allowedTypes();
    wm_modus_t produceWMModus();
    signal_control_type_t getControlTypeFromType(int signalType) const;

    parameter::IProp* notification();
    void setNotification(bool waiting);
    bool getNotification();

    // The record of channel 0 or 1; any other channel is logged and gives an
    // empty record that belongs to no channel.
    power_supply_parameters_t& getPowerSupplyParameters(int channel);
    digital_items_t* getDigitalItemList();

    PlugView* getConnectedPlug() const;
    // Links both plugs to each other; a former partner of either is
    // unlinked. With updateParameterForDB, "connectedPlug" follows.
    void setConnectedPlug(PlugView* plug, bool updateParameterForDB);
    hardware::BrickWMMux* getMuxAcBwmMux() const;
    void setMuxAcBwmMux(hardware::BrickWMMux* mux);

    // Output sets of items; each logs its inputs and changes nothing.
    static acc_sig_to_params_set_result_t produceSignalParametersSet(signal_type_t type, signal_state_t state,
                                                                     int invert, bool digital);
    static acc_sig_to_params_set_result_t produceTurnoutParametersSet(trackplan_element_type_t turnoutType, int state,
                                                                      int oldstate, int invert, bool digital);
    static acc_sig_to_params_set_result_t produceAccessoryParametersSet(accessory_type_t type, int state);

    // The device command lines for the plug's pending state, output numbers
    // counted from startChannel. Each accepts the plug's pending changes
    // once its checks have passed, so a state goes out once; a plug without
    // a serial keeps them for later.
    std::list<std::string> produceSignalOrders(int startChannel);
    std::list<std::string> produceTurnoutOrders(int startChannel);
    std::list<std::string> produceAccessoryOrders(int startChannel);
    // The decoder command lines for the pending state of one digital item
    // set (with alwaysSend, for its current state); takes that state.
    std::list<std::string> produceDigitalBusOrders(parameter::Parameterisable* item, bool alwaysSend) const;
    // Whether an item set of the plug uses that decoder address and protocol.
    bool checkDigitalParametersUsed(const digital_parameters_t& digiPar) const;

    // Binding to the model objects of the items the plug serves (turnouts,
    // signals, accessories, power supplies, sensor switches). A multi-item
    // plug observes each as an item; otherwise the one object is the plug's
    // single model. The plug owns none of them and leaves their observers
    // when it goes.
    bool hasViewObjectModel() override;
    // 0; -1 for null, for another single model while one is attached, and
    // for a single model the plug cannot take over (nothing is kept then).
    int setViewObjectModel(Observable* obs);
    // 0; -1 (or -2 for an item without its digital set) when the object was
    // not the plug's to detach, yet an item is always detached.
    int clearViewObjectModel(Observable* obs);
    void registerItem(Observable* item, int channel);
    void unregisterItem(Observable* item);
    void clearAllDigitalItems();
    // In the order they were attached.
    const std::vector<Observable*>& items() const;
    // Whether the object is attached, as the single model or as an item.
    bool holdsModel(const Observable* obs) const;
    // Pushes "pressed" and "active" into every sensor-switch item.
    void applyPressedStateToSensors();
    void applyActiveStateToSensors();
    // The single model's settings into the plug, then observes it. 0; -1
    // without a model or when it does not fit the plug type.
    int initViewObjectModel() override;
    // Requested plug parameters into the models. 0 when a single model was
    // handled, -1 otherwise.
    int updateViewObjectModel() override;
    // "polarity" XOR "invert" of the plug, or of channel record 0 or 1; any
    // other channel gives 0 with a log line.
    int extractDirection(int channel, bool parallelOutput);
    // A power supply while the layout is pure digital.
    static bool isObsPureDigitalPowerSupply(Observable* obs);

    // The serial; SERIAL_NULL, which then replaces a text of a wrong length.
    hardware::Serial serialNumber();
    bool setSerialNumber(const hardware::Serial& sn);
    // The article number coded in the serial.
    int getItemNumber();
    MasterData masterData() const;
    // Takes the module's master record from its EEPROM bytes; false, with
    // the plug left as it was, when they hold no whole record.
    bool setMasterData(char* bytes, int length);
    bool setMasterDataDirect(const masterData_t& record);
    bool hasMasterData();

protected:
    // A type its dialog does not offer is refused.
    bool admitsBrowserNumber_(const std::string& name, double number) override;

private:
    // Tests reach the item sets the way the plan manager's binding does.
    friend class PlugViewItemAccess;

    // Creates the item set of a newly connected item, or refreshes its pulse
    // duration and state. 0; -1 for null or an item of another class.
    int applyDigiPars__(Acting* obj);
    // Drops the item set of a disconnected item and switches the item on.
    // 0; -1 for null; -2 when the item has no set.
    int removeDigiItem__(Acting* obj);
    // An item set with all its parameters at their defaults.
    static parameter::Parameterisable* newItemSet__();
    // The form of item sets as newItemSet__ makes them.
    static const ItemSetForm& fullItemSetForm__();

    // One command line, cut to the brick's text buffer.
    static std::string commandText__(const char* format, ...) NORVANE_PRINTF(1, 2);
    // The item type a "subSubtype" text names; 0 when it names none.
    int subSubtype__();
    // A "value" of an item set as a number, also when it holds a decimal text; 0 without it.
    static int itemInt__(parameter::Parameterisable* item, const char* name);
    double doubleValue__(const char* name);
    // Products of values from outside are held at the ends of the int range.
    static int saturated__(long long value);
    // Whether the plug has all of the named parameters; logs "Assertion would fail" otherwise.
    bool hasRequired__(std::initializer_list<const char*> names);
    void addAccessoryItemOrders__(int startChannel, std::list<std::string>& lines);
    void addAccessoryOrders__(int startChannel, std::list<std::string>& lines);

    void checkSubtype__();
    static bool multiItemFor__(int subtype, int itemSubtype);
    // An int parameter as it will be once its pending request is accepted; 0 without it.
    int settledInt__(const char* name);
    bool setMasterParams__();
    // Drops null entries of the item sets and asks the rest until one answers true.
    template <typename Question>
    bool anyItem__(Question question);
    // Reads one "states" or "occupied" value of the browser; false when it is no number.
    static bool browserInt__(const Json::Value& value, int& out);
    void requestOccupied__(const Json::Value& value);
    void writeItemSets__(Json::Value& root, ruvoize_type_t type);
    // A set just added is announced in one form only: its "cmd" becomes known.
    static void announcedOnce__(parameter::IPar& cmd);
    void readItemSets__(Json::Value& root);

    bool itemAttachment__(Observable* obs);
    // Copies the single model into the plug; throws what does not fit.
    void takeOverModel__();
    int applyPowerSupplyPars__(PowerSupply* ps);
    // The single model, or null; kept as a power supply too when it is one.
    void setModel__(Observable* model);
    // An attached model or item as a power supply, or null: cast once when it
    // was attached, not on every one of its events.
    PowerSupply* supplyOf__(Observable* obs);
    // Model values into the plug, shared by taking over a model and by its events.
    void takeAccessorySettings__(Accessory& accessory);
    void takeTurnoutSettings__(Turnout& turnout);
    void takeSignalStates__(Signal& signal);
    void takeSignalSettings__(Signal& signal);
    void processPowerSupplyUpdate__(Observable* obj);
    void processPowerSupplyEvent__(PowerSupply* ps, bool channelRecord);
    void processAccessoryUpdate__();
    void processTurnoutUpdate__(Observable* obj);
    void processSignalUpdate__(Observable* obj);
    void processDigitalBusUpdate__(Observable* obj);
    // An item's settings, or its state, into its digital item set. 0; -1
    // when the item has no set.
    int processDigitalBusParameterUpdate__(Acting* obj);
    int processDigitalBusStateUpdate__(Acting* obj);
    int updatePowerSupplyModel__();
    void updateMultiItems__();
    // Switches the single model of the given class on or off when "active"
    // is requested; 0 then, else -1.
    template <typename Model>
    int updateActive__(const char* notModel, bool valueRequested);
    // Sets a plug parameter that exists; a plug lacks those of other types.
    void setIfPresent__(const char* name, int value);
    void setIfPresent__(parameter::ParameterHandle& handle, int value);
    static void setIfPresent__(parameter::Parameterisable* set, const char* name, int value);
    // The index of a power supply's channel record: channels count from 1.
    static int channelIndex__(int channel);
    // The consumption of channel 1 or 2 in a two-channel plug's "occupied".
    static power_supply_consumption_t consumptionOfChannel__(int occupied, int channel);

    // The parameters that the plug's events and forms pass each time.
    struct handles_t {
        parameter::ParameterHandle subtype{"subtype"};
        parameter::ParameterHandle itemSubtype{"itemSubtype"};
        parameter::ParameterHandle active{"active"};
        parameter::ParameterHandle pressed{"pressed"};
        parameter::ParameterHandle occupied{"occupied"};
        parameter::ParameterHandle timeStamp{"timeStamp"};
        parameter::ParameterHandle tiStaPresent{"tiStaPresent"};
        parameter::ParameterHandle trainID{"trainID"};
        parameter::ParameterHandle polarity{"polarity"};
        parameter::ParameterHandle invert{"invert"};
        parameter::ParameterHandle voltage{"voltage"};
        parameter::ParameterHandle digitalFormat{"digitalFormat"};
        parameter::ParameterHandle putOnBlock{"putOnBlock"};
        parameter::ParameterHandle acquiredDigitalProtocol{"acquiredDigitalProtocol"};
        parameter::ParameterHandle acquiredDigitalAddress{"acquiredDigitalAddress"};
        parameter::ParameterHandle startCalibration{"startCalibration"};
        parameter::ParameterHandle muxDeactivated{"muxDeactivated"};
    };

    handles_t handles__;
    digital_items_t moreItems__;
    plug_type_t plugType__;
    MasterData mData__;
    PlugView* connectedPlug__;
    hardware::BrickWMMux* muxAcBwmMux__;
    power_supply_parameters_t ps__[2];
    // Handed out for a channel other than 0 and 1.
    power_supply_parameters_t noChannel__;
    Observable* viewObjectModel__;
    PowerSupply* modelSupply__;
    std::vector<Observable*> items__;
    // Each of the items as a power supply, or null.
    std::vector<PowerSupply*> itemSupplies__;
    // Told of the changes of the plug and of each of its item sets.
    parameter::ChangeWatch* watch__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
