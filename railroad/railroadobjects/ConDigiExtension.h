#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CONDIGIEXTENSION_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CONDIGIEXTENSION_H

#include <map>
#include <string>

#include "comm/InternalNotification.h"
#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

class StateCatalogue;

// Group address and output slot of an accessory decoder output.
struct get_digi_addr_slot_result_t {
    int digiAddr;
    int digiSlot;
};

// The railroad object of items wired through a plug or an accessory decoder.
// Turnout, signal and accessory views show and check their decoder address
// ("digitalProtocol", "digitalAddress", "digitalSlot"); track and micro
// element views hold the choices of the connection menu while the user
// fills it in. A decoder group has four outputs: single address =
// (group - 1) * 4 + slot + 1. Failed checks log a warning and queue an
// internal notification for the web manager.
class ConDigiExtension : public RailroadObject {
public:
    // Decoder protocols: decoder_type_t numbers of the accessory decoders.
    static const int PROTOCOL_DCC = 4;
    static const int PROTOCOL_MM = 5;

    explicit ConDigiExtension(object_types_t type);
    ~ConDigiExtension() override;

    // Checks the digital parameters before they become requests.
    int unview(Json::Value& root) override;
    // A view's own handling of one browser member, before the digital check.
    virtual void unviewSpecificParameterForView_(const Json::Value& root, const char* parameterName,
                                                 const Json::Value& jValueOfParameterName);

    // Address arithmetic. Results that do not fit an int are cut to its range.
    int getSingleAddress__(int grpAddr, int slot) const;
    get_digi_addr_slot_result_t getDigitalAddressAndSlot__(int singleAddress) const;
    bool isDigitalGrpAddrInValidRange__(int digitalProtocol, int digitalAddress) const;
    bool isDigitalSingleAddrInValidRange__(int digitalProtocol, int singleAddress) const;
    // The "value" of a browser member as an int: integers as they are, texts
    // only when they are a whole decimal int.
    int getParameterValueAsInt__(const Json::Value& root, const char* paramterName,
                                 const Json::Value& jValueOfParameterName, int defaultIfNoString,
                                 int defaultIfNoIntAndNoString) const;

    // Checks of the connection menu's choices.
    bool isConParamPlugIDSelected();
    bool isConParamSensorSlotSelected(int numberConnectors);
    bool isConDigitalProtocolSelected__();
    bool areAllParamSetForConnectPowerSupply();
    bool areAllParamSetForConnectDigital();
    // No item connected any more; the menu back at its start.
    void disconnectTpElVOrTpMElV();

    int tempPlugID;
    int tempDigitalProtocol;
    int tempDigitalAddress;
    int tempDigitalSlot;
    bool tempGrpAddrUsed;
    int tempSensorSlot;

protected:
    void viewConnectionMenuTpElTpMEl_(Json::Value& root) const;
    // True when the member is a field of the connection menu (and was taken).
    bool unviewConnectionMenuTpElTpMEl_(const Json::Value& root, const char* parameterName,
                                        const Json::Value& jValueOfParameterName);
    int viewDigitalParameterForView_(Json::Value& root, parameter::view_type_t viewtype);
    // An item's numbers from a browser: its kind one of `kinds`, its state
    // one of the states `states` gives its kind.
    bool admitsItemNumber_(StateCatalogue& states, const std::map<int, std::string>& kinds, const std::string& name,
                           double number);

private:
    // False when the member was handled here and must not become a plain request.
    bool unviewCheckDigitalParameterForView__(const Json::Value& root, const char* parameterName,
                                              const Json::Value& jValueOfParameterName);
    // The protocol that a browser message sets for the object, or the stored
    // one: addresses in the same message are checked against it.
    int protocolInMessage__(const Json::Value& root, int storedProtocol) const;
    void putNextActionAndSetTpElOrTpMElRequested__(internal_notification_id_t id);
    // Makes the managers send a track or micro element again, so the browser
    // shows its stored state.
    void setTpElOrTpMElRequested__();
    // Makes the managers send the stored group address again and queues the
    // notification with the object's id.
    void resendDigitalAddress__(internal_notification_id_t id);
    void requestValue__(const char* name, int value);
    bool isInRange__(int digitalProtocol, int address, int min, int maxDcc, int maxMm, const char* warning) const;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
