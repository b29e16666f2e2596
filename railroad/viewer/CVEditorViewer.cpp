/*
 * Serves the web page that reads and writes a decoder's address and its configuration variables
 * (CVs). Browser frames enter through unview, which updates the entries held here and turns button
 * presses into requests to the plan and base managers. The answers come back through the public
 * set and verify methods, which update the page. One decoder request may be outstanding, tracked
 * by isIdle__, workingElemetType__ and requestDeadline__; it ends in endRequest__ after an answer
 * or a timeout, or in reset__. The timeout takes effect only when expireRequest is called, so its
 * caller has to do so repeatedly. Entries are held once per viewer, not per browser.
 */
#include "railroad/viewer/CVEditorViewer.h"

#include <algorithm>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/WebManager.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// The position of a label is the value of the select: 0 is ready, 1 is what the browser sends for
// a press, and 2 is what pressRequest__ and setSelectToInUseOrReady__ show while the request runs.
const std::vector<const char*> READY_READ_BUSY = {"Bereit", "Lesen", "In Bearbeitung"};
const std::vector<const char*> READY_WRITE_BUSY = {"Bereit", "Schreiben", "In Bearbeitung"};

bool isText(const Json::Value& value, const char* text)
{
    // The type counts too: the JSON number 1 does not match the text "1". Checking isString first
    // keeps asString away from arrays and objects, which it cannot convert.
    return value.isString() && value.asString() == text;
}

std::string shown(const std::string& text)
{
    // The names logged with this come out of browser frames, so they pass through here before they
    // reach a log line.
    return tools::TextTools::escaped(text);
}

} // namespace

// Members are initialised in the order of their declaration, not of this list, so the limits must
// be declared before the fields that start from them, and addressValue__, cvNumber__ and cvValue__
// before their processed copies. ADDR_VAL_RANGE is 10239 / 256 + 1 = 40: 39 full ranges reach
// 9984, and the last one takes the rest up to 10239.
CVEditorViewer::CVEditorViewer(WebManager* webManager)
    : webManager__(webManager), PARAMETER("parameter"), VALUE("value"), VALUES("values"), CVALUE("value"),
      INDEX_ADDRESS_VALUE_RANGE(55), INDEX_ADDRESS_VALUE(56), INDEX_CV_NUMBER_RANGE(105), INDEX_CV_NUMBER(106),
      MAX_VAL_CV_PER_RANGE(256), MAX_VAL_ADDR_PER_RANGE(256), ADDR_VAL_RANGE(10239 / 256 + 1), MIN_CV_NUMBER(1),
      MAX_CV_NUMBER(1024), MIN_CV_VALUE(0), MAX_CV_VALUE(255), MAX_BASIC_ADDRESS(127), MAX_EXTENDED_ADDRESS(10239),
      digitalProtocol__(CVE_DCC), decoderType__(CVE_MULTIFUNCTION), selectedTrainID__(-1), isExtendedAddress__(false),
      addressValue__(1), addressMin__(1), addressMax__(MAX_BASIC_ADDRESS), cvNumber__(MIN_CV_NUMBER),
      cvNumberMin__(MIN_CV_NUMBER), cvNumberMax__(MAX_VAL_CV_PER_RANGE), cvValue__(MIN_CV_VALUE), trainList__(),
      isIdle__(true), workingElemetType__(CVEDITOR_UNKNOWN_TYPE), processedTrainID__(-1),
      processedAddressValue__(addressValue__), processedCvNumber__(cvNumber__), processedCvValue__(cvValue__),
      requestDeadline__(0),
      cvInputStringToEnum__({{"trainListRefresh", CVEDITOR_TRAIN_LIST_REFRESH},
                             {"trainList", CVEDITOR_TRAIN_LIST},
                             {"digitalProtocol", CVEDITOR_DIGITAL_PROTOCOL},
                             {"decoderType", CVEDITOR_DECODER_TYPE},
                             {"readDecoderAddress", CVEDITOR_READ_DECODER_ADDRESS},
                             {"extended", CVEDITOR_EXTENDED},
                             {"addressValueRange", CVEDITOR_ADDRESS_VALUE_RANGE},
                             {"addressValue", CVEDITOR_ADDRESS_VALUE},
                             {"writeDecoderAddress", CVEDITOR_WRITE_DECODER_ADDRESS},
                             {"cvNumberRange", CVEDITOR_CV_NUMBER_RANGE},
                             {"cvNumber", CVEDITOR_CV_NUMBER},
                             {"readCV", CVEDITOR_READ_CV},
                             {"cvValue", CVEDITOR_CV_VALUE},
                             {"cvValueBit", CVEDITOR_CV_VALUE_BIT},
                             {"writeCV", CVEDITOR_WRITE_CV}}),
      setElementTypesToInUse__({{CVEDITOR_READ_DECODER_ADDRESS, "readDecoderAddress"},
                                {CVEDITOR_WRITE_DECODER_ADDRESS, "writeDecoderAddress"},
                                {CVEDITOR_READ_CV, "readCV"},
                                {CVEDITOR_WRITE_CV, "writeCV"}})
{
}

// The web manager is not deleted here: the viewer only borrows the pointer, and the manager has to
// live as long as messages go through it.
CVEditorViewer::~CVEditorViewer() {}

void CVEditorViewer::initJValueCVTargetId__(Json::Value& root)
{
    root["target"] = "system";
    root["id"] = "s11";
}

void CVEditorViewer::viewSetupTypeCV__(Json::Value& root, const std::string& name, const std::string& type, int live,
                                       int index, int group, int password)
{
    // The order of the arguments changes here: this class passes live, index, group, while the
    // call takes group, live, index. All of them are int, so the compiler would accept a mix-up.
    parameter::Parameterisable::viewSetupType(root, name, type, group, live, index, password);
}

void CVEditorViewer::viewRemoveFormParameterCV__(Json::Value& root, const std::string& name)
{
    parameter::Parameterisable::viewRemoveFormParameter(root, name);
}

void CVEditorViewer::setSliderParameter__(Json::Value& root, const std::string& name, int value, int min, int max,
                                          int step)
{
    // Naming a missing member creates it, so this adds to the entry viewSetupTypeCV__ made without
    // losing its attributes. The value is not checked against the limits here.
    Json::Value& element = root[PARAMETER][name];
    element[VALUE] = value;
    element["min"] = min;
    element["max"] = max;
    element["step"] = step;
}

void CVEditorViewer::addSelect__(Json::Value& root, const std::string& name, int index, const Json::Value& value,
                                 const std::vector<const char*>& labels)
{
    viewSetupTypeCV__(root, name, "select", 1, index, 1, -1);
    root[PARAMETER][name][VALUE] = value;
    for (size_t key = 0; key < labels.size(); ++key) {
        // The keys are texts, which makes the choices an object and not an array: {"Bereit",
        // "Lesen", "In Bearbeitung"} gets the keys "0", "1" and "2".
        root[PARAMETER][name][VALUES][std::to_string(key)] = labels[key];
    }
}

void CVEditorViewer::addSeparator__(Json::Value& root, const std::string& name, int index)
{
    // A separator is a select that is not live and has no value and no choices; its index alone
    // puts it between the other controls.
    viewSetupTypeCV__(root, name, "select", 0, index, 1, -1);
}

void CVEditorViewer::sendToWebSocket__(Json::Value& root)
{
    webManager__->sendToWebSocketViaWebM(root);
}

void CVEditorViewer::sendInitMsg(Json::Value& root)
{
    // Only fills `root`; sending is left to the caller. Apart from protocol and decoder type the
    // controls get fixed start values, which match the fields only after construction or reset__.
    initJValueCVTargetId__(root);
    root["type"] = "cvEditor";
    addSelect__(root, "digitalProtocol", 1, static_cast<int>(digitalProtocol__), {"DCC"});
    addSelect__(root, "decoderType", 5, static_cast<int>(decoderType__), {"Multifunktion"});
    addSelect__(root, "trainListRefresh", 10, 0, {"Bereit", "Zugliste erneuern"});
    // Has no choices yet; updateTrainListOnWeb__ supplies them when the plan manager has answered.
    viewSetupTypeCV__(root, "trainList", "select", 1, 15, 1, -1);
    addSeparator__(root, "separatorAddrLine", 40);
    addSeparator__(root, "separatorAddr1", 41);
    addSeparator__(root, "separatorAddr", 42);
    addSelect__(root, "readDecoderAddress", 45, 0, READY_READ_BUSY);
    addSelect__(root, "extended", 50, 0, {"Basis", "Erweitert"});
    // The page starts with basic addresses, so there is no addressValueRange here. Its index 55 is
    // kept free between "extended" (50) and this slider (56), and switchAddressKind__ fills the
    // gap.
    viewSetupTypeCV__(root, "addressValue", "slider", 1, INDEX_ADDRESS_VALUE, 1, -1);
    setSliderParameter__(root, "addressValue", 1, 1, MAX_BASIC_ADDRESS, 1);
    addSelect__(root, "writeDecoderAddress", 60, 0, READY_WRITE_BUSY);
    addSeparator__(root, "separatorCVLine", 100);
    addSeparator__(root, "separatorCV1", 101);
    addSeparator__(root, "separatorCV", 102);
    viewSetupTypeCV__(root, "cvNumberRange", "slider", 1, INDEX_CV_NUMBER_RANGE, 1, -1);
    // 1024 / 256 gives 4 ranges; the slider below picks a CV within the chosen one, at first
    // 1..256.
    setSliderParameter__(root, "cvNumberRange", 1, 1, MAX_CV_NUMBER / MAX_VAL_CV_PER_RANGE, 1);
    viewSetupTypeCV__(root, "cvNumber", "slider", 1, INDEX_CV_NUMBER, 1, -1);
    setSliderParameter__(root, "cvNumber", MIN_CV_NUMBER, 1, MAX_VAL_CV_PER_RANGE, 1);
    addSelect__(root, "readCV", 110, 0, READY_READ_BUSY);
    viewSetupTypeCV__(root, "cvValue", "slider", 1, 115, 1, -1);
    setSliderParameter__(root, "cvValue", MIN_CV_VALUE, MIN_CV_VALUE, MAX_CV_VALUE, 1);
    viewSetupTypeCV__(root, "cvValueBit", "bitmask", 1, 120, 1, -1);
    // The same value as the slider above, bit by bit; the two are kept in step in unviewElement__
    // and setCvValue.
    root[PARAMETER]["cvValueBit"][VALUE] = "00000000";
    addSelect__(root, "writeCV", 125, 0, READY_WRITE_BUSY);
}

void CVEditorViewer::unview(const Json::Value& msg)
{
    // Looking up a member by name in a number, a text or an array is an error in jsoncpp, so other
    // frames are dropped first.
    if (!msg.isObject()) {
        return;
    }
    // One reply for the whole frame: each send repeats what the frame's
    // earlier sends carried.
    Json::Value reply;
    initJValueCVTargetId__(reply);
    const Json::Value& parameters = msg[PARAMETER];
    if (parameters.isObject()) {
        // Unknown members are counted into one line, however many a frame holds.
        size_t unknown = 0;
        std::string firstUnknown;
        // The names come sorted, not in the order the browser wrote them. In one frame "cvValue"
        // is therefore taken before "writeCV", which sends the new value, while "readCV" is
        // handled before "trainList" and still uses the earlier selection.
        for (const std::string& name : parameters.getMemberNames()) {
            // The count rises for each unknown name, but the comparison with 0 holds only for the
            // first, so just that name is kept for the log.
            if (!unviewElement__(reply, name, parameters[name]) && unknown++ == 0) {
                firstUnknown = name;
            }
        }
        if (unknown > 0) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                   "%zu Strings der CV Editor Variablen nicht gefunden, der erste: \"%s\"", unknown,
                   shown(firstUnknown).c_str());
        }
    }
    // Handled after the parameters, so whatever entries the same frame brought are reset as well.
    // The new form goes out in a value of its own, without what `reply` has gathered.
    if (isText(msg["action"], "save")) {
        LOGGER("Action save für CV Editor erhalten", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        reset__();
        Json::Value form;
        sendInitMsg(form);
        sendToWebSocket__(form);
    }
}

void CVEditorViewer::reset__()
{
    // Also gives up an outstanding request. Protocol, decoder type and train list are kept, and
    // requestDeadline__ may stay as it is, because expireRequest looks at isIdle__ first.
    isIdle__ = true;
    workingElemetType__ = CVEDITOR_UNKNOWN_TYPE;
    // In the processed fields -1 stands for no write under way.
    processedTrainID__ = -1;
    processedAddressValue__ = -1;
    processedCvNumber__ = -1;
    processedCvValue__ = -1;
    selectedTrainID__ = -1;
    isExtendedAddress__ = false;
    addressValue__ = 1;
    addressMin__ = 1;
    addressMax__ = MAX_BASIC_ADDRESS;
    cvNumber__ = MIN_CV_NUMBER;
    cvNumberMin__ = MIN_CV_NUMBER;
    cvNumberMax__ = MAX_VAL_CV_PER_RANGE;
    cvValue__ = MIN_CV_VALUE;
}

bool CVEditorViewer::unviewElement__(Json::Value& reply, const std::string& name, const Json::Value& element)
{
    std::unordered_map<std::string, cvEditor_element_types_t>::const_iterator known = cvInputStringToEnum__.find(name);
    if (known == cvInputStringToEnum__.end()) {
        // False is kept for names missing from the map, which unview counts. A known name with a
        // missing or unusable value is logged and still gives true.
        return false;
    }
    cvEditor_element_types_t type = known->second;
    bool valued = element.isObject() && element.isMember(CVALUE);
    if (!valued) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV-Editor: \"%s\" ohne Wert", shown(name).c_str());
        return true;
    }
    const Json::Value& value = valued ? element[CVALUE] : Json::Value::nullSingleton();
    int number = 0;
    switch (type) {
    case CVEDITOR_TRAIN_LIST_REFRESH:
        pressRefresh__(reply, value);
        break;
    case CVEDITOR_READ_DECODER_ADDRESS:
    case CVEDITOR_WRITE_DECODER_ADDRESS:
    case CVEDITOR_READ_CV:
    case CVEDITOR_WRITE_CV:
        pressRequest__(reply, name, type, value);
        break;
    case CVEDITOR_TRAIN_LIST:
        if (integerOf__(name, value, number)) {
            // Any whole number is taken here; pressRequest__ refuses ids of 0 and below when a
            // button is pressed.
            selectedTrainID__ = number;
        }
        break;
    case CVEDITOR_DIGITAL_PROTOCOL:
        // Selects send their key as text. Any value other than "0" counts as the other protocol,
        // and the reply shows the browser what was taken.
        digitalProtocol__ = isText(value, "0") ? CVE_DCC : CVE_MM2;
        reply[PARAMETER][name][VALUE] = static_cast<int>(digitalProtocol__);
        sendToWebSocket__(reply);
        break;
    case CVEDITOR_DECODER_TYPE:
        decoderType__ = isText(value, "0")   ? CVE_MULTIFUNCTION
                        : isText(value, "1") ? CVE_ACCESSORY
                                             : CVE_TURNOUT_SIGNAL;
        reply[PARAMETER][name][VALUE] = static_cast<int>(decoderType__);
        sendToWebSocket__(reply);
        break;
    case CVEDITOR_EXTENDED:
        switchAddressKind__(reply, value);
        break;
    case CVEDITOR_ADDRESS_VALUE_RANGE:
        if (integerOf__(name, value, number)) {
            // Bounded before use, because addressRangeBounds__ works out its limits from the range
            // without checking it.
            pickAddressRange__(reply, bounded__(reply, name, number, 1, ADDR_VAL_RANGE));
        }
        break;
    case CVEDITOR_ADDRESS_VALUE:
        // The limits are those of the address slider built last, so they follow the address kind
        // and the range.
        takeNumber__(reply, name, value, addressMin__, addressMax__, addressValue__);
        break;
    case CVEDITOR_CV_NUMBER_RANGE:
        if (integerOf__(name, value, number)) {
            pickCvRange__(reply, bounded__(reply, name, number, 1, MAX_CV_NUMBER / MAX_VAL_CV_PER_RANGE));
        }
        break;
    case CVEDITOR_CV_NUMBER:
        takeNumber__(reply, name, value, cvNumberMin__, cvNumberMax__, cvNumber__);
        break;
    case CVEDITOR_CV_VALUE:
        if (integerOf__(name, value, number)) {
            // A value of 300 is taken as 255: bounded__ puts the 255 into the reply and the bit
            // field becomes "11111111". The reply is sent in any case, since the bit field has to
            // follow the slider.
            cvValue__ = bounded__(reply, name, number, MIN_CV_VALUE, MAX_CV_VALUE);
            reply[PARAMETER]["cvValueBit"][VALUE] = cvIntToBitString__(cvValue__);
            sendToWebSocket__(reply);
        }
        break;
    case CVEDITOR_CV_VALUE_BIT:
        if (!value.isString()) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV-Editor: \"%s\" ist kein Text",
                   shown(name).c_str());
            break;
        }
        // The opposite direction: the bits set the number, and the slider is told. No bounding is
        // needed, as eight bits give 0..255.
        cvValue__ = cvBitStringToInt__(value.asString());
        reply[PARAMETER]["cvValue"][VALUE] = std::to_string(cvValue__);
        sendToWebSocket__(reply);
        break;
    default:
        // The names in cvInputStringToEnum__ all have a case above, so this is for a name added to
        // the map without one.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "CV-Editor: Keine Reaktion auf Variable \"%s\" implementiert!", shown(name).c_str());
        break;
    }
    return true;
}

bool CVEditorViewer::integerOf__(const std::string& name, const Json::Value& value, int& number) const
{
    // Holds for numbers without a fraction that fit an int, also when written as 5.0; the text "5"
    // is refused. On false `number` keeps its value, so callers must test the result.
    if (!value.isInt()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV-Editor: \"%s\" ist keine ganze Zahl, ignoriert",
               shown(name).c_str());
        return false;
    }
    number = value.asInt();
    return true;
}

int CVEditorViewer::bounded__(Json::Value& reply, const std::string& name, int number, int min, int max) const
{
    // With the limits 1..127, 200 becomes 127 and 0 becomes 1. `min` must not exceed `max`.
    int taken = std::min(std::max(number, min), max);
    if (taken != number) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV-Editor: \"%s\" %d ausserhalb %d..%d, %d genommen",
               shown(name).c_str(), number, min, max, taken);
        // The correction is only placed in the reply; the caller has to send it.
        reply[PARAMETER][name][VALUE] = taken;
    }
    return taken;
}

// A slider value that the page keeps without an answer; only a value it
// had to bound is shown back.
void CVEditorViewer::takeNumber__(Json::Value& reply, const std::string& name, const Json::Value& value, int min,
                                  int max, int& target)
{
    int number = 0;
    if (!integerOf__(name, value, number)) {
        return;
    }
    // `target` is the field itself, while the limits came in as copies. A value that is no integer
    // returns above and leaves the field as it was.
    target = bounded__(reply, name, number, min, max);
    if (target != number) {
        sendToWebSocket__(reply);
    }
}

// The address slider is rebuilt for the other kind: the browser drops the
// old control, then builds the new one.
void CVEditorViewer::switchAddressKind__(Json::Value& reply, const Json::Value& value)
{
    if (isText(value, "0")) {
        isExtendedAddress__ = false;
        reply[PARAMETER]["extended"][VALUE] = 0;
        // Both sliders go, since the range slider exists only for extended addresses; basic ones
        // fit into a single slider of 1..127.
        viewRemoveFormParameterCV__(reply, "addressValueRange");
        viewRemoveFormParameterCV__(reply, "addressValue");
        sendToWebSocket__(reply);
        viewSetupTypeCV__(reply, "addressValue", "slider", 1, INDEX_ADDRESS_VALUE, 1, -1);
        setSliderParameter__(reply, "addressValue", 1, 1, MAX_BASIC_ADDRESS, 1);
        sendToWebSocket__(reply);
        // The fields repeat what the new slider shows. Otherwise the next addressValue would be
        // bounded by the limits of the old kind.
        addressValue__ = 1;
        addressMin__ = 1;
        addressMax__ = MAX_BASIC_ADDRESS;
        return;
    }
    isExtendedAddress__ = true;
    reply[PARAMETER]["extended"][VALUE] = 1;
    viewRemoveFormParameterCV__(reply, "addressValue");
    sendToWebSocket__(reply);
    viewSetupTypeCV__(reply, "addressValueRange", "slider", 1, INDEX_ADDRESS_VALUE_RANGE, 1, -1);
    setSliderParameter__(reply, "addressValueRange", 1, 1, ADDR_VAL_RANGE, 1);
    viewSetupTypeCV__(reply, "addressValue", "slider", 1, INDEX_ADDRESS_VALUE, 1, -1);
    // The limits of range 1 as addressRangeBounds__ gives them, matching the range slider, which
    // starts at 1.
    setSliderParameter__(reply, "addressValue", 0, 0, MAX_VAL_ADDR_PER_RANGE, 1);
    sendToWebSocket__(reply);
    addressValue__ = 0;
    addressMin__ = 0;
    addressMax__ = MAX_VAL_ADDR_PER_RANGE;
}

void CVEditorViewer::addressRangeBounds__(int range, int& min, int& max) const
{
    // Range 1 is 0..256 and so one value longer, as extended addresses begin at 0. Range 2 is
    // 257..512, and range 40 is 9985..10239, cut off at the highest address. Neighbouring ranges
    // neither overlap nor leave a gap.
    min = range == 1 ? 0 : MAX_VAL_ADDR_PER_RANGE * (range - 1) + 1;
    max = range == ADDR_VAL_RANGE ? MAX_EXTENDED_ADDRESS : MAX_VAL_ADDR_PER_RANGE * range;
}

void CVEditorViewer::pickAddressRange__(Json::Value& reply, int range)
{
    int min = 0;
    int max = 0;
    addressRangeBounds__(range, min, max);
    // The slider is removed in one message and built in the next, as in switchAddressKind__.
    viewRemoveFormParameterCV__(reply, "addressValue");
    sendToWebSocket__(reply);
    viewSetupTypeCV__(reply, "addressValue", "slider", 1, INDEX_ADDRESS_VALUE, 1, -1);
    setSliderParameter__(reply, "addressValue", min, min, max, 1);
    sendToWebSocket__(reply);
    // The choice moves to the start of the range: picking range 2 selects address 257, even if the
    // user does not touch the slider.
    addressValue__ = min;
    addressMin__ = min;
    addressMax__ = max;
}

void CVEditorViewer::pickCvRange__(Json::Value& reply, int range)
{
    // CVs count from 1, so no range needs a special case: range 1 is 1..256, range 4 is 769..1024.
    // `range` has to be within 1..4, which the caller ensures.
    int min = MAX_VAL_CV_PER_RANGE * (range - 1) + 1;
    int max = MAX_VAL_CV_PER_RANGE * range;
    viewRemoveFormParameterCV__(reply, "cvNumber");
    sendToWebSocket__(reply);
    viewSetupTypeCV__(reply, "cvNumber", "slider", 1, INDEX_CV_NUMBER, 1, -1);
    setSliderParameter__(reply, "cvNumber", min, min, max, 1);
    sendToWebSocket__(reply);
    // As with the addresses, the lowest CV of the range is now selected, and later cvNumber values
    // are bounded by these limits.
    cvNumber__ = min;
    cvNumberMin__ = min;
    cvNumberMax__ = max;
}

// The list may be refreshed at any time, also while a decoder request is
// outstanding: the plan manager answers it, not a decoder.
void CVEditorViewer::pressRefresh__(Json::Value& reply, const Json::Value& value)
{
    if (!isText(value, "1")) {
        return;
    }
    LOGGER("Button trainListRefresh gedrückt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The button stays at 1 and the list is emptied until updateTrainListOnWeb__ sends the new ids
    // and sets the button back to 0.
    reply[PARAMETER]["trainListRefresh"][VALUE] = 1;
    reply[PARAMETER]["trainList"][VALUES] = Json::Value();
    sendToWebSocket__(reply);
    Json::Value content;
    // Protocol and decoder type go along with the request. The answer is not awaited here and has
    // no deadline; it arrives through setTrainList.
    content["protocol"] = static_cast<int>(digitalProtocol__);
    content["type"] = static_cast<int>(decoderType__);
    webManager__->sendActionCmdContentViaWebM(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST,
                                              content);
}

// One decoder request at a time: a button pressed while another request is
// outstanding is shown back and reset, and nothing goes to the managers.
void CVEditorViewer::pressRequest__(Json::Value& reply, const std::string& name, cvEditor_element_types_t type,
                                    const Json::Value& value)
{
    // Only writes the log line for the button; the request itself is sent further down, after the
    // checks.
    switch (type) {
    case CVEDITOR_READ_DECODER_ADDRESS:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Button readDecoderAddress gedrückt für trainID %d",
               selectedTrainID__);
        break;
    case CVEDITOR_WRITE_DECODER_ADDRESS:
        LOGGER("Aufforderung zum Schreiben der Decoder-Adresse erhalten.", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        break;
    case CVEDITOR_READ_CV:
        LOGGER("Aufforderung zum Lesen einer CV erhalten.", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    default:
        LOGGER("Aufforderung zum Schreiben einer CV erhalten.", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        break;
    }
    // The browser's value goes back to every browser only as the button's
    // own value, never as whatever JSON it sent.
    const bool pressed = isText(value, "1");
    // Checked before the busy state, so without a selected train the user gets the notification
    // even while another request runs. The train list starts at -1, which counts as none.
    if (selectedTrainID__ <= 0) {
        notiNoTrainSelected__(name, pressed ? "1" : "0");
        return;
    }
    if (!isIdle__) {
        reply[PARAMETER][name][VALUE] = pressed ? 1 : 0;
        sendToWebSocket__(reply);
        // Sets the buttons by the request under way: its own goes to 2, the others back to 0,
        // including the one just pressed.
        setSelectToInUseOrReady__(workingElemetType__);
        return;
    }
    if (!pressed) {
        return;
    }
    // The busy state and the deadline are set before the request leaves, so an answer meets a
    // viewer that is waiting for it.
    isIdle__ = false;
    workingElemetType__ = type;
    // A point in time in microseconds, not a duration; expireRequest compares it with the same
    // clock.
    requestDeadline__ = tools::ClockSource::getInstance()->microseconds() + REQUEST_TIMEOUT_US;
    sendRequest__(type);
    reply[PARAMETER][name][VALUE] = 2;
    sendToWebSocket__(reply);
}

void CVEditorViewer::sendRequest__(cvEditor_element_types_t type)
{
    Json::Value content;
    switch (type) {
    case CVEDITOR_READ_DECODER_ADDRESS:
        // Needs nothing but the train's id, and nothing is saved to compare with: setAddress takes
        // the address from the answer.
        webManager__->sendActionViaWebM(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS,
                                        selectedTrainID__);
        break;
    case CVEDITOR_WRITE_DECODER_ADDRESS:
        processedTrainID__ = selectedTrainID__;
        // The offset marks an address as extended for the receiver. It is saved with the offset,
        // because verityWriteDecoderAddress compares the answer with this number, and setAddress
        // takes the offset off again for the page.
        processedAddressValue__ = isExtendedAddress__ ? addressValue__ + EXTENDED_ADDRESS_OFFSET : addressValue__;
        content["trainID"] = processedTrainID__;
        content["addrValue"] = processedAddressValue__;
        webManager__->sendActionCmdContentViaWebM(MANAGER_TYPE_BASE,
                                                  INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_DIGITAL_ADDRESS, content);
        break;
    case CVEDITOR_READ_CV:
        content["trainID"] = selectedTrainID__;
        content["cvNumber"] = cvNumber__;
        webManager__->sendActionCmdContentViaWebM(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE,
                                                  content);
        break;
    default:
        // The values sent are copied, because the user may move the sliders while the answer is on
        // its way; verifyWriteCV must compare with what was sent.
        processedTrainID__ = selectedTrainID__;
        processedCvNumber__ = cvNumber__;
        processedCvValue__ = cvValue__;
        content["trainID"] = processedTrainID__;
        content["cvNumber"] = processedCvNumber__;
        content["cvValue"] = processedCvValue__;
        webManager__->sendActionCmdContentViaWebM(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_CV_VALUE,
                                                  content);
        break;
    }
}

void CVEditorViewer::setSelectToInUseOrReady__(cvEditor_element_types_t type)
{
    Json::Value root;
    initJValueCVTargetId__(root);
    // At most one button shows 2. CVEDITOR_UNKNOWN_TYPE is not among the buttons, so with it they
    // all go to 0, which is how endRequest__ frees them.
    for (const auto& button : setElementTypesToInUse__) {
        root[PARAMETER][button.second][VALUE] = button.first == type ? 2 : 0;
    }
    sendToWebSocket__(root);
}

void CVEditorViewer::notiNoTrainSelected__(const std::string& name, const std::string& value)
{
    LOGGER("Kein Zug aus Zugauswahlliste ausgewählt.", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_NO_TRAIN_SELECTED, WEB_NOTIFICATION_TYPE_INFO,
                                          false);
    Json::Value root;
    initJValueCVTargetId__(root);
    root[PARAMETER][name][VALUE] = value;
    sendToWebSocket__(root);
    // Puts the pressed button back to 0, but leaves a running request's button at 2.
    setSelectToInUseOrReady__(workingElemetType__);
}

void CVEditorViewer::setTrainList(const std::vector<int>& ids)
{
    trainList__ = ids;
    updateTrainListOnWeb__();
}

void CVEditorViewer::updateTrainListOnWeb__()
{
    Json::Value root;
    initJValueCVTargetId__(root);
    // With an empty list no "values" member is made, and the message only resets the refresh
    // button; pressRefresh__ has already emptied the page's list.
    for (int id : trainList__) {
        root[PARAMETER]["trainList"][VALUES].append(id);
    }
    root[PARAMETER]["trainListRefresh"][VALUE] = 0;
    sendToWebSocket__(root);
}

int CVEditorViewer::replyMember__(const Json::Value& content, const char* name)
{
    // A reply that is no object, lacks the member or holds something else than an integer gives
    // -1, which the callers take as a failed answer or, after adding 1, as CV number 0.
    if (!content.isObject() || !content[name].isInt()) {
        return -1;
    }
    return content[name].asInt();
}

void CVEditorViewer::endRequest__()
{
    isIdle__ = true;
    workingElemetType__ = CVEDITOR_UNKNOWN_TYPE;
    // Sent after the state is cleared. From here on pressRequest__ accepts a new request.
    setSelectToInUseOrReady__(CVEDITOR_UNKNOWN_TYPE);
}

void CVEditorViewer::setAddress(const Json::Value& content)
{
    const int type = replyMember__(content, "type");
    const int address = replyMember__(content, "addr");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV Editor: Empfangene Adresse ist: %d", address);
    // Covers a negative address as well as a reply without one. A reply with an address but a type
    // other than 1 changes nothing on the page, yet still ends the request below.
    if (address < 0) {
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_READ_ADDRESS,
                                              WEB_NOTIFICATION_TYPE_INFO, false);
    } else if (type == 1) {
        // The counterpart of sendRequest__: numbers from the offset upwards are extended
        // addresses, those below it basic ones.
        const bool extended = address >= EXTENDED_ADDRESS_OFFSET;
        Json::Value root;
        initJValueCVTargetId__(root);
        isExtendedAddress__ = extended;
        root[PARAMETER]["extended"][VALUE] = extended ? 1 : 0;
        // Both sliders are removed whatever the page shows, since the address read may be of the
        // other kind; the second message builds the ones that fit.
        viewRemoveFormParameterCV__(root, "addressValueRange");
        viewRemoveFormParameterCV__(root, "addressValue");
        sendToWebSocket__(root);
        int number = address;
        int min = 1;
        int max = MAX_BASIC_ADDRESS;
        if (extended) {
            // An extended address the decoder holds beyond the page's
            // sliders is shown at the highest one the page can write.
            number = std::min(address - EXTENDED_ADDRESS_OFFSET, MAX_EXTENDED_ADDRESS);
            // Finds the range that addressRangeBounds__ gives for this number: 256 / 256 = 1
            // without remainder stays in range 1, 257 goes up to 2, 10239 gives 39 and goes up to
            // 40. 0 would give range 0 and is raised to 1.
            int range = number / MAX_VAL_ADDR_PER_RANGE;
            if (number % MAX_VAL_ADDR_PER_RANGE != 0 || number == 0) {
                ++range;
            }
            addressRangeBounds__(range, min, max);
            viewSetupTypeCV__(root, "addressValueRange", "slider", 1, INDEX_ADDRESS_VALUE_RANGE, 1, -1);
            setSliderParameter__(root, "addressValueRange", range, 1, ADDR_VAL_RANGE, 1);
        }
        viewSetupTypeCV__(root, "addressValue", "slider", 1, INDEX_ADDRESS_VALUE, 1, -1);
        setSliderParameter__(root, "addressValue", number, min, max, 1);
        sendToWebSocket__(root);
        // Entries and limits follow the sliders, so a later write sends the address just read
        // unless the user changes it.
        addressValue__ = number;
        addressMin__ = min;
        addressMax__ = max;
        if (extended) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "           erweiterte Adresse: %d", number);
        }
    }
    // Reached in each case, failed answers included; otherwise the buttons would stay locked until
    // the timeout.
    endRequest__();
}

void CVEditorViewer::verityWriteDecoderAddress(const Json::Value& content)
{
    // The answer has to carry the address with the offset, as it was sent. A match brings no
    // notification; the user only sees the buttons become ready.
    if (replyMember__(content, "addr") != processedAddressValue__) {
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_ADDRESS,
                                              WEB_NOTIFICATION_TYPE_INFO, false);
    }
    processedTrainID__ = -1;
    processedAddressValue__ = -1;
    endRequest__();
}

void CVEditorViewer::setCvValue(const Json::Value& content)
{
    // Replies count CVs from 0, the page from 1: 28 in the reply is CV 29. A missing number
    // becomes -1 + 1 = 0 and fails the check below.
    const int cvNumber = replyMember__(content, "cvNumber") + 1;
    const int value = replyMember__(content, "cvValue");
    // A CV holds one byte; any other value is a malformed reply.
    if (cvNumber > 0 && value >= MIN_CV_VALUE && value <= MAX_CV_VALUE) {
        Json::Value root;
        initJValueCVTargetId__(root);
        // Two messages go out: this one repeats the value held so far, the second carries the
        // value read. cvValue__ changes between them, so the order of these lines matters.
        root[PARAMETER]["cvValue"][VALUE] = cvValue__;
        root[PARAMETER]["cvValueBit"][VALUE] = cvIntToBitString__(cvValue__);
        sendToWebSocket__(root);
        cvValue__ = value;
        root[PARAMETER]["cvValue"][VALUE] = cvValue__;
        root[PARAMETER]["cvValueBit"][VALUE] = cvIntToBitString__(cvValue__);
        sendToWebSocket__(root);
    } else {
        // A failed read leaves cvValue__ and the page's value untouched.
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_READ_CV, WEB_NOTIFICATION_TYPE_INFO,
                                              false);
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV Editor: Empfangene CV ist: %d, Wert: %d", cvNumber,
           cvValue__);
    endRequest__();
}

void CVEditorViewer::verifyWriteCV(const Json::Value& content)
{
    const int cvNumber = replyMember__(content, "cvNumber") + 1;
    const int value = replyMember__(content, "cvValue");
    // For these two CVs the answer is not compared at all: the user is told that they are
    // read-only, whatever the decoder replied. For others number and value must both match;
    // writing 6 to CV 29 is confirmed by cvNumber 28 and cvValue 6.
    if (processedCvNumber__ == 7 || processedCvNumber__ == 8) {
        webManager__->sendNotificationToWebFormattedViaWebM(NOTIFICATION_ID_INFO_CVE_READ_ONLY_CV,
                                                            std::to_string(processedCvNumber__),
                                                            WEB_NOTIFICATION_TYPE_INFO);
    } else if (processedCvNumber__ != cvNumber || processedCvValue__ != value) {
        failedWriteCv__(processedCvNumber__);
    }
    // Cleared only after the notifications above, which still need the CV number.
    processedTrainID__ = -1;
    processedCvNumber__ = -1;
    processedCvValue__ = -1;
    endRequest__();
}

void CVEditorViewer::failedWriteCv__(int cvNumber)
{
    webManager__->sendNotificationToWebFormattedViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_CV,
                                                        std::to_string(cvNumber), WEB_NOTIFICATION_TYPE_INFO);
}

void CVEditorViewer::expireRequest()
{
    // Does nothing while no request runs or its time is not up; the deadline itself already counts
    // as expired.
    if (isIdle__ || tools::ClockSource::getInstance()->microseconds() < requestDeadline__) {
        return;
    }
    // at() throws for a type without an entry, so a new kind of decoder request needs one in
    // setElementTypesToInUse__ as well as a case below.
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "CV Editor: keine Antwort auf \"%s\", abgebrochen",
           setElementTypesToInUse__.at(workingElemetType__).c_str());
    // The user gets the same notification as for a failed answer to that request.
    switch (workingElemetType__) {
    case CVEDITOR_READ_DECODER_ADDRESS:
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_READ_ADDRESS,
                                              WEB_NOTIFICATION_TYPE_INFO, false);
        break;
    case CVEDITOR_WRITE_DECODER_ADDRESS:
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_ADDRESS,
                                              WEB_NOTIFICATION_TYPE_INFO, false);
        break;
    case CVEDITOR_READ_CV:
        webManager__->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_READ_CV, WEB_NOTIFICATION_TYPE_INFO,
                                              false);
        break;
    default:
        // Uses the CV number saved on sending, not the slider's present one, and so has to come
        // before the fields are cleared.
        failedWriteCv__(processedCvNumber__);
        break;
    }
    processedTrainID__ = -1;
    processedAddressValue__ = -1;
    processedCvNumber__ = -1;
    processedCvValue__ = -1;
    endRequest__();
}

std::string CVEditorViewer::cvIntToBitString__(int value)
{
    std::string bits;
    // Starts with the highest bit, so the text reads like a binary number: 5 gives "00000101".
    // Bits above the eighth are left out.
    for (int bit = 7; bit >= 0; --bit) {
        bits += (value >> bit) & 1 ? '1' : '0';
    }
    return bits;
}

int CVEditorViewer::cvBitStringToInt__(const std::string& bits)
{
    int value = 0;
    // The first character is bit 7: "00000101" gives 4 + 1 = 5. A shorter text counts as if filled
    // up with zeros on the right, so "1" gives 128; characters after the eighth are ignored, and
    // any character other than '1' counts as 0.
    for (size_t position = 0; position < 8 && position < bits.size(); ++position) {
        if (bits[position] == '1') {
            value += 1 << (7 - position);
        }
    }
    return value;
}

} // namespace railroadcontrol
} // namespace norvane
