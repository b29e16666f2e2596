/*
 * Applies one settings row to the process-wide Settings record and exchanges it with the browser
 * as JSON. The number in "parameterType" picks the slot that holds the value, "controlType" picks
 * the form control, and "settingSubtype" picks the Settings setter, the fixed choices and the
 * conditions for hiding the control. On the way out, view() writes the page id and then the value;
 * a full view adds the form, and a file selection also gets its directory listing. On the way in,
 * offers() tests an edit against the same choices the form shows, and unview() requests the new
 * value on the slot. managerInterpreter() then carries the row into Settings, which later views
 * read back for values, source folders and visibility.
 */
#include "railroad/railroadobjects/views/SettingsView.h"

#include <dirent.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "parameter/JsonConverter.h"
#include "parameter/ParameterFactory.h"
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/SettingsFile.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "tools/CLogger.h"
#include "tools/Utf8Tools.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IPar;
using parameter::IProp;
using parameter::JsonConverter;
using parameter::NORVANE_PAR_DECIMAL;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_TEXT;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::ValueConversion;
using parameter::view_type_t;
using parameter::VIEW_TYPE_FULL;
using parameter::VIEW_TYPE_UPDATE;
using tools::LOG_LEVEL_BASIC;
using tools::LOG_LEVEL_OFF;

namespace {

// These are the "controlType" numbers of the rows. The first three get their form from viewForm__;
// the file selection is set up by getFileList instead.
const int CONTROL_TEXT = 1;
const int CONTROL_SLIDER = 2;
const int CONTROL_SELECT = 6;
const int CONTROL_FILE_SELECT = 9;

// Both getFileList and acceptsFileName__ use this prefix, so the names listed for a restore or an
// update and the names accepted for them follow one rule. Change them together.
const char* const FILE_PREFIX = "RUVO";
// The key of the list entry that stands for no file; the browser sees it labelled "-".
// acceptsFileName__ lets it pass without the prefix.
const char* const NO_FILE = "none";

// The property type that holds a value of the parameter kind `kind`.
parameter::norvane_prop_t propTypeOfKind(int kind)
{
    // The kind is a plain number from the row, so it is range-checked before the cast to the enum.
    // A kind outside the range has no property type, and valueSlot__ then finds no slot.
    if (kind < parameter::NORVANE_PAR_VELOCITY || kind > parameter::NORVANE_PAR_PWM) {
        return parameter::NORVANE_PROP_TYPE_UNKNOWN;
    }
    return parameter::ParameterFactory::getProperty(static_cast<parameter::norvane_par_t>(kind));
}

// Builds the "values" object of a selection: the key is what the browser sends back, the text is
// what it shows. JsonCpp sorts members by key, so the order of the entries in the call is not kept
// in the output.
Json::Value namedValues(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Json::Value values(Json::objectValue);
    for (const auto& entry : entries) {
        values[entry.first] = entry.second;
    }
    return values;
}

// offers() reads "min" and "max" back as the accepted bounds, so a range written here limits the
// edits as well as the slider.
void writeRange(Json::Value& entry, const Json::Value& min, const Json::Value& max, const Json::Value& step)
{
    entry["min"] = min;
    entry["max"] = max;
    entry["step"] = step;
}

} // namespace

// Declares the columns of the row and gives them their starting values. A "controlType" of -1
// matches none of the control constants, so a row that has not been filled yet gets no form and no
// file list.
SettingsView::SettingsView() : RailroadObject(OBJECT_TYPE_SETTINGS)
{
    addPar("name", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("intValue", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("doubleValue", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("stringValue", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("arrayValue", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("parameterType", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("controlType", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("settingTypes", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("settingSubtype", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("protected", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("live", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("isPassword", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("orderIndex", NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);

    setPar("name", "");
    setPar("intValue", -1);
    setPar("doubleValue", -1.0);
    setPar("parameterType", -1);
    setPar("controlType", -1);
    setPar("settingTypes", -1);
    setPar("settingSubtype", -1);
    setPar("protected", 0);
    setPar("live", 0);
    setPar("isPassword", 0);
    setPar("orderIndex", 0);
    setPar("stringValue", "");
    setPar("arrayValue", "");
}

// Reads the row's value once in its integer, flag, text and decimal forms, and lets the subtype
// decide which form its setter gets. A missing property counts as empty text or 0.0. Cases that
// use neither helper below write the record without queueing a notification.
bool SettingsView::managerInterpreter()
{
    Settings* settings = Settings::getInstance();
    int value = intValue_("intValue");
    bool flag = value != 0;
    IProp* textValue = getValueP("stringValue");
    std::string text = textValue != nullptr ? textValue->asChar() : "";
    IProp* realValue = getValueP("doubleValue");
    double real = realValue != nullptr ? realValue->asDouble() : 0.0;

    // Where the managers act on a change, the record is compared before it
    // is written; a refused value still counts as a change.
    auto applyChanged = [this](bool differs, const std::function<void()>& write) {
        if (differs) {
            write();
            queueSettingChanged__();
        }
    };
    // For settings that are not compared first: the notification is queued on each call, even when
    // the value is the one already in the record.
    auto applyAlways = [this](const std::function<void()>& write) {
        write();
        queueSettingChanged__();
    };

    switch (intValue_("settingSubtype")) {
    case SETTING_SUBTYPE_TRACKTYPE:
        settings->setTrackType(static_cast<track_type_t>(value));
        break;
    case SETTING_SUBTYPE_NOTURNOUTS:
        settings->setNoTurnouts(flag);
        break;
    case SETTING_SUBTYPE_DEMOENABLED:
        settings->setDemoEnabled(flag);
        break;
    case SETTING_SUBTYPE_LOGLEVEL:
        // Any level above off means the basic level.
        tools::CLogger::getInstance()->setLogLevel(flag ? LOG_LEVEL_BASIC : LOG_LEVEL_OFF);
        // Written after the level is set, so this line is already subject to the new level.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "testloglevel");
        break;
    case SETTING_SUBTYPE_LANGUAGE:
        settings->setLanguage(text);
        break;
    case SETTING_SUBTYPE_VOLTAGE:
        applyAlways([&] { settings->setVoltage(value); });
        break;
    case SETTING_SUBTYPE_SIGNAL_SYSTEM:
        applyChanged(settings->getSignalSystem() != value, [&] { settings->setSignalSystem(value); });
        break;
    case SETTING_SUBTYPE_DIGITAL_PROTOCOL_DCC:
        settings->setDigitalProtocolDcc(flag);
        break;
    case SETTING_SUBTYPE_DIGITAL_PROTOCOL_MM1:
        settings->setDigitalProtocolMm1(flag);
        break;
    case SETTING_SUBTYPE_DIGITAL_PROTOCOL_MM2:
        settings->setDigitalProtocolMm2(flag);
        break;
    case SETTING_SUBTYPE_BACKUP_TARGET:
        settings->setBackupSource(value);
        break;
    case SETTING_SUBTYPE_BACKUP_FILENAME:
        settings->setBackupFileName(text);
        break;
    case SETTING_SUBTYPE_RESTORE_SOURCE:
        settings->setRestoreSource(value);
        break;
    case SETTING_SUBTYPE_RESTORE_FILENAME:
        settings->setRestoreFileName(text);
        break;
    case SETTING_SUBTYPE_UPDATE_FILENAME:
        settings->setUpdateFileName(text);
        break;
    case SETTING_SUBTYPE_MINPWM:
        applyChanged(settings->getMinPwm() != value, [&] { settings->setMinPwm(value); });
        break;
    case SETTING_SUBTYPE_PURE_DIGITAL:
        applyChanged(static_cast<int>(settings->isPureDigital()) != value, [&] { settings->setPureDigital(flag); });
        break;
    case SETTING_SUBTYPE_UPDATE_SOURCE:
        settings->setUpdateSource(value);
        break;
    case SETTING_SUBTYPE_MIDDLE_RAIL:
        applyChanged(settings->isMiddleRail() != flag, [&] { settings->setMiddleRail(flag); });
        break;
    case SETTING_SUBTYPE_ACCESSORY_VOLTAGE:
        applyAlways([&] { settings->setAccessoryVoltage(value); });
        break;
    case SETTING_SUBTYPE_AUTO_ACQUIRE_DIGITAL_ADDRESS:
        settings->setAutoAcquireDigitalAddress(flag);
        break;
    case SETTING_SUBTYPE_AUTO_SET_TRAIN:
        settings->setAutoSetTrain(flag);
        break;
    case SETTING_SUBTYPE_OCC_DC_TH_STOP:
        applyChanged(settings->getOccDcThStop() != value, [&] { settings->setOccDcThStop(value); });
        break;
    case SETTING_SUBTYPE_OCC_DIGI_TH:
        applyChanged(settings->getOccDigiTh() != value, [&] { settings->setOccDigiTh(value); });
        break;
    case SETTING_SUBTYPE_SHOW_PLUGS:
        settings->setShowPlugs(value);
        break;
    case SETTING_SUBTYPE_OCC_AC_TH_OFFSET:
        applyChanged(settings->getOccAcThOffset() != value, [&] { settings->setOccAcThOffset(value); });
        break;
    case SETTING_SUBTYPE_OCC_AC_TH_MULTIPLICATOR:
        // The row holds hundredths.
        applyChanged(settings->getOccAcThMultiplicator() != value / 100.0,
                     [&] { settings->setOccAcThMultiplicator(value); });
        break;
    case SETTING_SUBTYPE_AUTO_CORRECT_TURNOUTS:
        settings->setAutoCorrectTurnouts(flag);
        break;
    case SETTING_SUBTYPE_SIGNAL_FADE_ENABLED:
        settings->setSignalFadeEnabled(flag);
        break;
    case SETTING_SUBTYPE_SIGNAL_FADE_IN:
        settings->setSignalFadeIn(real);
        break;
    case SETTING_SUBTYPE_SIGNAL_FADE_OUT:
        settings->setSignalFadeOut(real);
        break;
    case SETTING_SUBTYPE_SIGNAL_FADE_WAIT:
        settings->setSignalFadeWait(real);
        break;
    case SETTING_SUBTYPE_SIGNAL_BLOCK_STATE_NOTIFICATION_ENABLED:
        applyChanged(settings->isSignalBlockStateNotificationEnabled() != flag,
                     [&] { settings->setSignalBlockStateNotification(flag); });
        break;
    case SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT:
        applyAlways([&] { settings->setOffsetMMAddrDetect(value); });
        break;
    case SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE:
        settings->setCurrentLimitingSettingsVisible(flag);
        break;
    case SETTING_SUBTYPE_DC_PWM_FREQUENCY:
        applyAlways([&] { settings->setDcPwmFrequency_Hz(value); });
        break;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M:
        applyAlways([&] { settings->setOcurLimitBrickM_mA(value); });
        break;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H:
        applyAlways([&] { settings->setOcurLimitBrickH_mA(value); });
        break;
    case SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT:
        applyAlways([&] { settings->setOcurDelayLimit_s(value); });
        break;
    case SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE:
        applyAlways([&] { settings->setOcurDelayStopHBrigde_s(value); });
        break;
    default:
        // The web manager alone acts on the others (Wi-Fi, commands), or
        // nobody does.
        break;
    }
    return true;
}

bool SettingsView::trackplanManagerTask()
{
    return false;
}

int SettingsView::createViewObjectModel()
{
    return 0;
}

// Writes the page first, then the value, then the controls. The order matters in a full view: the
// form and the file list work on the entry that viewValue__ may already have filled, and can
// replace its "value".
int SettingsView::view(Json::Value& root, view_type_t type, IWebObject* catalogue)
{
    root["target"] = "system";
    if (type == VIEW_TYPE_FULL) {
        root["active"] = true;
    }
    int page = intValue_("settingTypes");
    // The range check guards the two map lookups below, since at() throws for a key the map lacks.
    // A row with a page number outside the range is written without an id and type.
    if (page > SETTING_TYPE_UNKNOWN && page <= SETTING_TYPE_CV_EDITOR) {
        root["id"] = settingTypeRootIdMap.at(static_cast<setting_types_t>(page));
        IPar* pagePar = getPar("settingTypes");
        // An update repeats the page type only while "settingTypes" has a change that is not yet
        // deployed; the id is written either way.
        if (type == VIEW_TYPE_FULL || (pagePar != nullptr && pagePar->undeployed())) {
            root["type"] = settingTypeRootTypeMap.at(static_cast<setting_types_t>(page));
        }
    }
    viewValue__(root, type);
    // The file list is rebuilt for updates as well as full views, because the folder's content can
    // change without the row changing. The folder follows the source held in Settings at this
    // moment; a subtype other than the three file names lists the root folder.
    if (intValue_("controlType") == CONTROL_FILE_SELECT) {
        std::string folder = "/";
        switch (intValue_("settingSubtype")) {
        case SETTING_SUBTYPE_RESTORE_FILENAME:
            folder = settingsFileSourceFolder(Settings::getInstance()->getRestoreSource());
            break;
        case SETTING_SUBTYPE_UPDATE_FILENAME:
            folder = settingsFileSourceFolder(Settings::getInstance()->getUpdateSource());
            break;
        case SETTING_SUBTYPE_BACKUP_FILENAME:
            folder = settingsFileSourceFolder(Settings::getInstance()->getBackupSource());
            break;
        default:
            break;
        }
        getFileList(folder, root, name(), this);
    }
    if (type == VIEW_TYPE_FULL) {
        viewForm__(root, catalogue);
    }
    return 0;
}

// Writes the slot's current value under the setting's name. The early returns come before
// root["parameter"] is touched, because indexing a JsonCpp value creates the member and would
// leave an empty entry behind.
void SettingsView::viewValue__(Json::Value& root, view_type_t type)
{
    IPar* slot = valueSlot__();
    // A password goes to the browser in no form: the field stays empty and
    // only takes a new value in.
    if (slot == nullptr || intValue_("isPassword") != 0) {
        return;
    }
    // An update carries only a value whose change is not yet deployed; a full view carries it in
    // any case.
    if (type == VIEW_TYPE_UPDATE && !slot->undeployed()) {
        return;
    }
    IProp* value = slot->getP("value");
    Json::Value& entry = root["parameter"][name()];
    switch (value->propType()) {
    case parameter::NORVANE_PROP_TYPE_STRING:
        entry["value"] = value->asChar();
        break;
    case parameter::NORVANE_PROP_TYPE_DOUBLE:
        entry["value"] = value->asDouble();
        break;
    default:
        if (intValue_("controlType") == CONTROL_SELECT) {
            // A selection's choices are keyed by strings, so the number goes out as text to match
            // one of them: 5000 becomes "5000". Other controls get a real number.
            entry["value"] = std::to_string(value->asInt());
        } else {
            entry["value"] = value->asInt();
        }
        break;
    }
}

// Adds setup and choices to the entry for text, slider and selection controls. Other control types
// leave the entry as it is, including the file selection, which view() handles.
void SettingsView::viewForm__(Json::Value& root, IWebObject* catalogue)
{
    int controlType = intValue_("controlType");
    if (controlType != CONTROL_TEXT && controlType != CONTROL_SLIDER && controlType != CONTROL_SELECT) {
        return;
    }
    const std::string key = name();
    if (controlType == CONTROL_SELECT) {
        // The password flag is left out for a selection and passed for text and slider controls.
        viewSetup__(root, key, "select", false);
    } else {
        viewSetup__(root, key, controlType == CONTROL_TEXT ? "text" : "slider", true);
    }
    // This is the same entry viewValue__ wrote to. For subtypes with a fixed control,
    // viewChoices__ replaces its "value" with the one in the Settings record, so the form shows
    // the value in force and not the row's.
    Json::Value& entry = root["parameter"][key];
    viewChoices__(entry, controlType, catalogue);
    // Comes last, once the entry is complete, so that nothing written afterwards brings a hidden
    // control back.
    if (hiddenInForm__(controlType)) {
        viewRemoveFormParameter(root, key);
    }
}

// Fixed controls take precedence. Any other slider runs from 0 to 100 in steps of 1, and any other
// selection uses the catalogue's list or, without one, yes and no. offers() calls this too, so a
// change here alters which edits pass.
void SettingsView::viewChoices__(Json::Value& entry, int controlType, IWebObject* catalogue)
{
    if (!viewFixedControl__(entry, controlType)) {
        if (controlType == CONTROL_SLIDER) {
            writeRange(entry, 0, 100, 1);
        } else if (controlType == CONTROL_SELECT && !viewCatalogueValues__(entry, catalogue)) {
            entry["values"] = namedValues({{"1", "sel_yes"}, {"0", "sel_no"}});
        }
    }
}

// Builds the choices again just as the form does and looks the answer up in them. A fade slider
// offers 0 to 2.5: 2.5 passes, 3 does not, and 0.07 passes because the step is not checked.
bool SettingsView::offers(const Json::Value& root, IWebObject* catalogue)
{
    int controlType = intValue_("controlType");
    int subtype = intValue_("settingSubtype");
    // File names are checked against their folders when they are taken.
    if ((controlType != CONTROL_SELECT && controlType != CONTROL_SLIDER) ||
        subtype == SETTING_SUBTYPE_BACKUP_FILENAME || subtype == SETTING_SUBTYPE_RESTORE_FILENAME ||
        subtype == SETTING_SUBTYPE_UPDATE_FILENAME) {
        return true;
    }
    const Json::Value* given = JsonConverter::member(root, "value");
    // A missing value is never an offered choice here, whereas unview() reads it as empty text or
    // zero.
    if (given == nullptr) {
        return false;
    }
    // A scratch entry that is dropped on return. viewChoices__ may put a "value" into it as well,
    // but only the choices and the range are read.
    Json::Value entry;
    viewChoices__(entry, controlType, catalogue);
    // The keys of "values" are strings, so a whole number is turned into text before the lookup:
    // both "5000" and 5000 find the 5 kHz entry of the PWM frequency, while 3000 finds nothing.
    if (controlType == CONTROL_SELECT) {
        std::string choice;
        if (given->isString()) {
            choice = given->asString();
        } else if (given->isIntegral()) {
            choice = std::to_string(given->asLargestInt());
        } else {
            return false;
        }
        return entry["values"].isObject() && entry["values"].isMember(choice);
    }
    double number = 0.0;
    if (given->isString()) {
        number = ValueConversion::leadingDouble(given->asCString());
    } else if (given->isNumeric()) {
        number = given->asDouble();
    } else {
        return false;
    }
    // Both bounds are inclusive. A NaN or an infinite number is refused before the comparison.
    return std::isfinite(number) && number >= entry["min"].asDouble() && number <= entry["max"].asDouble();
}

// Returns true when the subtype's choices are complete, and false to let viewChoices__ fall back
// to the general ones. A new subtype needs its case under the right control type, and its
// visibility rule in hiddenInForm__.
bool SettingsView::viewFixedControl__(Json::Value& entry, int controlType)
{
    const Settings* settings = Settings::getInstance();
    int subtype = intValue_("settingSubtype");
    if (controlType == CONTROL_SLIDER) {
        // The three fade cases leave the switch and share the range written below it. The others
        // write their own range and return, so a case added with a plain break would get the fade
        // range.
        switch (subtype) {
        case SETTING_SUBTYPE_SIGNAL_FADE_IN:
            entry["value"] = settings->getSignalFadeIn();
            break;
        case SETTING_SUBTYPE_SIGNAL_FADE_OUT:
            entry["value"] = settings->getSignalFadeOut();
            break;
        case SETTING_SUBTYPE_SIGNAL_FADE_WAIT:
            entry["value"] = settings->getSignalFadeWait();
            break;
        case SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT:
            entry["value"] = settings->getOffsetMMAddrDetect();
            writeRange(entry, 1, 40, 1);
            return true;
        case SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT:
            entry["value"] = settings->getOcurDelayLimit_s();
            writeRange(entry, 1, 20, 1);
            return true;
        case SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE:
            entry["value"] = settings->getOcurDelayStopHBrigde_s();
            writeRange(entry, 1, 20, 1);
            return true;
        default:
            return false;
        }
        // The three fade sliders, in seconds.
        writeRange(entry, 0, 2.5, 0.05);
        return true;
    }
    if (controlType != CONTROL_SELECT) {
        return false;
    }
    switch (subtype) {
    case SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE:
        entry["values"] = namedValues({{"0", "sel_no"}, {"1", "sel_yes"}});
        entry["value"] = settings->isCurrentLimitingSettingsVisible();
        return true;
    case SETTING_SUBTYPE_DC_PWM_FREQUENCY:
        // The keys are the frequencies in hertz that come back as the setting's value; the labels
        // are only for display.
        entry["values"] = namedValues({{"25000", "25 kHz"},
                                       {"10000", "10 kHz"},
                                       {"5000", "5 kHz"},
                                       {"1000", "1 kHz"},
                                       {"100", "100 Hz"},
                                       {"50", "50 Hz"},
                                       {"20", "20 Hz"}});
        entry["value"] = settings->getDcPwmFrequency_Hz();
        return true;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M:
        // The keys are milliamperes and the labels the same limit divided by 1000, with a decimal
        // comma: "250" shows as "0,25". The highest limit is labelled "Max" instead of its number.
        entry["values"] =
            namedValues({{"250", "0,25"}, {"500", "0,5"}, {"750", "0,75"}, {"1000", "1"}, {"1200", "Max"}});
        entry["value"] = settings->getOcurLimitBrickM_mA();
        return true;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H:
        entry["values"] = namedValues({{"1500", "1,5"},
                                       {"2000", "2"},
                                       {"2500", "2,5"},
                                       {"3000", "3"},
                                       {"3500", "3,5"},
                                       {"4000", "4"},
                                       {"5200", "Max"}});
        entry["value"] = settings->getOcurLimitBrickH_mA();
        return true;
    default:
        return false;
    }
}

// The cast gives null both for a missing catalogue and for one of another class, and either way
// the caller falls back to yes and no. A result of 0 from viewValues means the list was written.
bool SettingsView::viewCatalogueValues__(Json::Value& entry, IWebObject* catalogue)
{
    SettingsCatalogue* settingsCatalogue = dynamic_cast<SettingsCatalogue*>(catalogue);
    return settingsCatalogue != nullptr &&
           settingsCatalogue->viewValues(entry, getPar("settingSubtype"), propTypeOfKind(intValue_("parameterType"))) == 0;
}

// Visibility depends on other settings in the record, not on the row itself. Switching the fade or
// the current-limiting settings on or off therefore changes which controls the next full view
// contains.
bool SettingsView::hiddenInForm__(int controlType)
{
    const Settings* settings = Settings::getInstance();
    bool limitsShown = settings->isCurrentLimitingSettingsVisible();
    int subtype = intValue_("settingSubtype");
    if (controlType == CONTROL_SLIDER) {
        switch (subtype) {
        case SETTING_SUBTYPE_SIGNAL_FADE_IN:
        case SETTING_SUBTYPE_SIGNAL_FADE_OUT:
        case SETTING_SUBTYPE_SIGNAL_FADE_WAIT:
            // The fade times are of use only while the fade is enabled, so the three sliders come
            // and go together.
            return !settings->isSignalFadeEnabled();
        case SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT:
            return !settings->isDigitalProtocolMm2();
        case SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT:
        case SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE:
            return !limitsShown;
        default:
            return false;
        }
    }
    if (controlType != CONTROL_SELECT) {
        return false;
    }
    switch (subtype) {
    case SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE:
        // The switch that reveals the limiting settings is hidden only with a middle rail outside
        // pure digital operation. Pure digital operation shows it whatever the rail setting is.
        return !settings->isPureDigital() && settings->isMiddleRail();
    case SETTING_SUBTYPE_DC_PWM_FREQUENCY:
        return settings->isPureDigital() || !limitsShown;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M:
        // Two conditions must hold for a brick's limit to appear: the limiting settings are shown
        // and the matching hardware has been detected.
        return !limitsShown || !settings->isDetectedMuxOrPsAndBrickM();
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H:
        return !limitsShown || !settings->isDetectedMuxOrPsAndBrickH();
    default:
        return false;
    }
}

// Converts the browser's answer to the type of the slot and requests it there; Settings is not
// touched until managerInterpreter() runs. A value of the wrong JSON type, such as an object,
// leaves the slot alone and still gives 0. Whether the value is among the offered choices is the
// business of offers(), not of this method.
int SettingsView::unview(Json::Value& root)
{
    IPar* slot = valueSlot__();
    if (slot == nullptr) {
        return -1;
    }
    IProp* target = slot->getP("value");
    const Json::Value* given = JsonConverter::member(root, "value");
    // The page sends a password field blank: no answer keeps the password,
    // a new one replaces it.
    if (intValue_("isPassword") != 0 && (given == nullptr || (given->isString() && given->asString().empty()))) {
        return 0;
    }
    switch (target->propType()) {
    case parameter::NORVANE_PROP_TYPE_STRING: {
        // Without a "value" member the text stays empty, which clears a text setting. The password
        // case has already returned above, so a missing answer does not clear a password.
        std::string text;
        if (given != nullptr) {
            if (!given->isString()) {
                return 0;
            }
            text = given->asString();
        }
        // A text that does not fit the column is dropped whole and not cut; the slot keeps its old
        // value and the result is 0, not the file name refusal.
        if (!BrowserInput::fitsColumn(slot->name(), text)) {
            return 0;
        }
        if (!acceptsFileName__(text)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "file name refused for setting %s", name());
            // No backup may start later under a name the user did not give.
            if (intValue_("settingSubtype") == SETTING_SUBTYPE_BACKUP_FILENAME) {
                // Restore and update names keep their previous value when a new one is refused;
                // only the backup name is emptied.
                target->request("");
            }
            return FILE_NAME_REFUSED;
        }
        target->request(text.c_str());
        break;
    }
    case parameter::NORVANE_PROP_TYPE_DOUBLE: {
        double real = 0.0;
        if (given == nullptr) {
            real = 0.0;
        } else if (given->isString()) {
            real = ValueConversion::leadingDouble(given->asCString());
        } else if (given->isNumeric()) {
            real = given->asDouble();
        } else {
            return 0;
        }
        // A NaN would never equal the record and count as changed for ever.
        if (!std::isfinite(real)) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "no finite number for setting %s", name());
            return 0;
        }
        target->request(real);
        break;
    }
    default: {
        // Numbers and flags share this branch, as both live in "intValue". A missing value counts
        // as 0.
        int number = 0;
        if (given == nullptr) {
            number = 0;
        } else if (given->isString()) {
            number = ValueConversion::leadingInt(given->asCString());
        } else if (given->isNumeric()) {
            number = ValueConversion::toInt(given->asDouble());
        } else {
            return 0;
        }
        target->request(number);
        break;
    }
    }
    return 0;
}

// Applies to the three file name settings only; any other text passes. The checks run from general
// to specific: the name must be plain, valid UTF-8 and without a leading "-", and for a restore or
// an update it must also carry the prefix and be found in the source folder. A plain name like
// "home" can thus name a new backup but not a file to restore.
bool SettingsView::acceptsFileName__(const std::string& text)
{
    int subtype = intValue_("settingSubtype");
    if (subtype != SETTING_SUBTYPE_BACKUP_FILENAME && subtype != SETTING_SUBTYPE_RESTORE_FILENAME &&
        subtype != SETTING_SUBTYPE_UPDATE_FILENAME) {
        return true;
    }
    // Empty, and the list's own "none", choose no file.
    if (text.empty() || text == NO_FILE) {
        return true;
    }
    // A leading "-" would reach the script as an option.
    if (!SettingsFile::isPlainFileName(text) || !tools::Utf8Tools::is_utf8(text.c_str()) || text[0] == '-') {
        return false;
    }
    if (subtype == SETTING_SUBTYPE_BACKUP_FILENAME) {
        // A backup makes a new file: any plain name.
        return true;
    }
    // Uses the same source setting as view() does for the list. If the source changes between
    // showing the page and taking the answer, the name is checked against the new folder.
    int source = subtype == SETTING_SUBTYPE_RESTORE_FILENAME ? Settings::getInstance()->getRestoreSource()
                                                              : Settings::getInstance()->getUpdateSource();
    return text.compare(0, std::strlen(FILE_PREFIX), FILE_PREFIX) == 0 &&
           !SettingsFile::pathInFolder(settingsFileSourceFolder(source), text).empty();
}

// view and unview both reach the value through here, so they agree on the slot. Flags share
// "intValue" with whole numbers; "arrayValue" is not chosen for any kind.
IPar* SettingsView::valueSlot__()
{
    switch (propTypeOfKind(intValue_("parameterType"))) {
    case parameter::NORVANE_PROP_TYPE_STRING:
        return getPar("stringValue");
    case parameter::NORVANE_PROP_TYPE_INTEGER:
    case parameter::NORVANE_PROP_TYPE_BOOL:
        return getPar("intValue");
    case parameter::NORVANE_PROP_TYPE_DOUBLE:
        return getPar("doubleValue");
    default:
        return nullptr;
    }
}

// Turns the row's columns into the arguments of viewSetupType. The group is 1 for an unprotected
// setting and 0 for a protected one. The password argument is 0 or 1 when wanted and -1 when left
// out, which keeps "not a password" apart from "no flag".
void SettingsView::viewSetup__(Json::Value& root, const std::string& alias, const std::string& type,
                               bool withPassword)
{
    int password = intValue_("isPassword") != 0 ? 1 : 0;
    viewSetupType(root, alias, type, intValue_("protected") == 0 ? 1 : 0, intValue_("live") != 0 ? 1 : 0,
                  intValue_("orderIndex"), withPassword ? password : -1);
}

void SettingsView::queueSettingChanged__()
{
    putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED));
}

// Scans the folder once and fills the selection as it goes. If the folder cannot be opened,
// nothing is added to root, so a value already written by viewValue__ stays without a list.
void SettingsView::getFileList(const std::string& folder, Json::Value& root, const std::string& entryName,
                               IWebObject* object)
{
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (directory == nullptr) {
        // opendir is not called for an empty folder, so errno would be left over from something
        // else; ENOENT stands in for it. The code is saved before the output calls, which may
        // change errno.
        int error = folder.empty() ? ENOENT : errno;
        std::fprintf(stderr, "couldn't open '%s': %s\n", folder.c_str(), std::strerror(error));
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", folder.c_str());
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", folder.c_str());

    SettingsView* setting = dynamic_cast<SettingsView*>(object);
    if (setting != nullptr) {
        setting->viewSetup__(root, entryName, "select", true);
    } else {
        // An object that is not a SettingsView gets the setup of an unprotected, non-live setting
        // with order index 0 and no password flag.
        viewSetupType(root, entryName, "select", 1, 0, 0, -1);
    }

    Json::Value& entry = root["parameter"][entryName];
    Json::Value& values = entry["values"];
    int notUtf8 = 0;
    bool readError = false;
    for (;;) {
        // readdir returns null both at the end of the folder and on an error, and only errno tells
        // them apart. It must be cleared before each call, or an old error would be taken for a
        // failed read.
        errno = 0;
        const struct dirent* found = readdir(directory);
        if (found == nullptr) {
            readError = errno != 0;
            break;
        }
        const char* fileName = found->d_name;
        if (std::strncmp(fileName, FILE_PREFIX, std::strlen(FILE_PREFIX)) != 0) {
            continue;
        }
        if (tools::Utf8Tools::is_utf8(fileName)) {
            // JsonCpp copies both the key and the text, which is needed because readdir may reuse
            // the entry's memory on the next call.
            values[fileName] = fileName;
        } else {
            ++notUtf8;
        }
    }
    // Names left out for their encoding are reported once with their number, after the scan, and
    // not one notification per file.
    if (notUtf8 > 0 && setting != nullptr) {
        setting->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_NOT_UTF8_ENCODED_FILENAME_FOUND, notUtf8));
    }
    // Added after the scan, so the choice exists even when no file matches or the read stopped
    // early.
    values[NO_FILE] = "-";

    IPar* chosen = object != nullptr ? object->getPar("stringValue") : nullptr;
    // A password never reaches the browser.
    bool secret = setting != nullptr && setting->intValue_("isPassword") != 0;
    if (chosen == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "no stringvalue");
    } else if (!secret) {
        const char* fileName = chosen->getP("value")->asChar();
        // An empty name writes no "value", so an entry without a chosen file does not point at a
        // choice that is missing from the list.
        if (fileName[0] != '\0') {
            entry["value"] = fileName;
        }
    }
    // A read error is only logged; the names found before it stay in the list.
    if (readError) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "error reading directory");
    }
    // No return lies between the successful opendir and this call. An early exit added above must
    // close the directory itself.
    closedir(directory);
}

} // namespace railroadcontrol
} // namespace norvane
