/*
 * Holds the German and English wording of the user notifications and turns an id into display
 * text. The table is built once, on first use, and then shared by reference. A caller picks a text
 * by id and language, then fills its placeholder in a separate step. The two steps chain without a
 * check between them, because a failed lookup gives an empty string, which the filling step hands
 * back unchanged.
 */
#include "railroad/manager/UserNotificationTexts.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// Searched for as plain text, not interpreted as a printf format, so other specifiers such as %d
// would be shown literally. Its length of two characters is repeated as a number in insert(), so
// both must change together.
const char* const PLACEHOLDER = "%s";

// Converts the flat row list into the nested map, id first and language second, that lookup()
// searches.
notification_texts_t makeTexts()
{
    // One row holds both languages side by side, so a new notification cannot be added with one
    // translation forgotten unnoticed in a separate list. The pointers must not be null, because
    // each is turned into a std::string below.
    struct Row {
        notification_id_t id;
        const char* de;
        const char* en;
    };
    // Row order is free, since the id is the key. A text may hold one %s, because only the first
    // gets filled, and each row has it in both languages or in neither, so the same argument works
    // whichever language is chosen. Long texts are split into adjacent literals that the compiler
    // joins, so the space before the break must stay. Umlauts and µ are not ASCII, so saving this
    // file in another encoding can change the bytes shown.
    const Row rows[] = {
        {NOTIFICATION_ID_ERROR_CHARLIE_IN_MUX, "Diese BRIDGE-Funktion ist in diesem Steckgerät nicht erlaubt.",
         "This BRIDGE function is not allowed in this device."},
        {NOTIFICATION_ID_INFO_HARDWARE_INITIALIZED, "Hardware ist initiiert. Der Gleisplan wird initiiert...",
         "Hardware initialized. Initializing trackplan..."},
        {NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT, "Das Auslesen der Digitaladresse ist fehlgeschlagen.",
         "Could not acquire digital address."},
        {NOTIFICATION_ID_ERROR_DIGITAL_TRAINS_ON_BRIDGEPEV,
         "Digitalzüge dürfen mit BRIDGE-PEV noch nicht betrieben werden",
         "Digital trains may not yet run on BRIDGE-PEV"},
        {NOTIFICATION_ID_ERROR_AC_TRAINS_ON_BRIDGEPEV, "Wechselstromzüge können mit BRIDGE-PEV nicht betrieben werden.",
         "AC Trains are not allowed on BRIDGE-PEV."},
        {NOTIFICATION_ID_ERROR_DIGITAL_TRAIN_HAS_INVALID_PARAMETERS,
         "Digitalzug konnte nicht erfasst werden. Sind Parameter falsch?", "Train has invalid digital parameters."},
        {NOTIFICATION_ID_ERROR_TRACKER_ERROR, "Interner Fehler - Zug entfernt - %s",
         "Internal error - Train removed from list of trains - %s"},
        {NOTIFICATION_ID_INFO_TERMINAL_BLOCK_ALREADY_CONNECTED, "Klemmenblock %s ist bereits konfiguriert.",
         "Terminal block %s is already configured."},
        {NOTIFICATION_ID_INFO_CVE_NO_TRAIN_SELECTED, "Kein Zug ausgewählt.", "No train selected."},
        {NOTIFICATION_ID_INFO_CVE_FAILED_READ_ADDRESS, "Decoder-Adresse konnte nicht gelesen werden.",
         "Decoder address could not be read."},
        {NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_ADDRESS,
         "Schreiben der Decoder-Adresse fehlgeschlagen! Wird die Adresse vom Decoder unterstützt?",
         "Writing of decoder address failed. Is the address supported by the decoder?"},
        {NOTIFICATION_ID_INFO_CVE_FAILED_READ_CV, "CV konnte nicht gelesen werden.", "CV could not be read."},
        {NOTIFICATION_ID_INFO_CVE_READ_ONLY_CV,
         "CV %s ist nur lesbar. Eine durch Schreiben ausgelöste Sonderfunktion kann nicht überprüft werden.",
         "CV %s is read only. Success of writing could not be verified automatically."},
        {NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_CV,
         "Schreiben der CV %s fehlgeschlagen! Wird die CV oder deren Wert vom Decoder unterstützt?",
         "Writing CV %s failed. Is CV or value of CV supported by the decoder?"},
        {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_NO_START_END,
         "Bemaßung: Anfangs-/Endpunkt nicht vorhanden. Support kontaktieren.",
         "Dimensioning: beginning/end point not present. Contact support."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_NOT_VALID,
         "Anfangs- oder Endpunkt ist kein zum Bemaßen vorgesehenes Element. Eventuell zuerst Gleisplan speichern.",
         "Beginning or end point is not allowed for dimensioning. Try to save track plan at first."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_BUMPER, "Prellbock ist als Anfangs- und Endpunkt ungültig.",
         "Bumper is invalid as beginning and end point."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_BUMPER_NO_DELIMITER,
         "Prellbock: Anfangs- oder Endpunkt ist kein Begrenzer.", "Bumper: beginning or end point is no delimiter."},
        {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT,
         "Bemaßung: Mit Prellbock verknüpfte Elemente nicht vorhanden. Support kontaktieren.",
         "Dimensioning: elements linked to bumper are not present. Contact support."},
        {NOTIFICATION_ID_ERROR_MEASURE_ERROR_INTERNAL_NO_START_END_MEV_ME,
         "Bemaßung: Anfangs-/End-MeV oder -Me nicht vorhanden. Support kontaktieren.",
         "Dimensioning: beginning/end MeV or Me not present. Contact support."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK,
         "Anfangs- oder Endpunkt ist kein(e) Isolation, Kontakt oder keinem Block zuzuordnen. Eventuell zuerst "
         "Gleisplan speichern.",
         "Beginning or end point isn't an isolation, contact or cannot be linked to any block. Try to save track "
         "plan at first."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITERS_NOT_SAME_BLOCK,
         "Anfangs- und Endpunkt begrenzen keinen gemeinsamen Block oder sind im Mischbetrieb beides Kontakte.",
         "Beginning and end point do not delimit the same block or, in mixed mode, both are contacts."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK,
         "Isolation bzw. Kontakt und gewähltes Element gehören nicht zum gleichen Block.",
         "Isolation or contact and selected element do not belong to the same block."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_DELIMITERS_NOT_BLOCK_START_END,
         "Keines der gewählten Objekte ist einem Blockanfang oder -ende zuzuordnen.",
         "The objects selected can neither be assigned to a beginning or to the end of a block."},
        {NOTIFICATION_ID_INFO_MEASURE_ERROR_START_END_NO_DELIMITER,
         "Weder Anfangs- noch Endpunkt sind ein(e) Isolation, Kontakt.",
         "Neither beginning nor end point are an isolation or a contact."},
        {NOTIFICATION_ID_ERROR_MEASURE_ERROR_UNKNOWN, "Bemaßung, unbekannter Fehler: %s",
         "Dimensioning, unknown error: %s"},
        {NOTIFICATION_ID_INFO_DECODER_ADDR_NO_PROTO_SELECTED,
         "Decoder-Adresse nicht bestimmbar! Wählen Sie ein Digital-Protokoll in den Grundeinstellungen.",
         "Determination of digital address not possible. Select a digital protocol in basic settings."},
        {NOTIFICATION_ID_INFO_CVE_DEC_ADDR_NO_DCC_SELECTED,
         "Decoder-Adresse nicht bestimmbar! Wählen Sie das DCC-Protokoll in den Grundeinstellungen.",
         "Determination of digital address not possible. Select the DCC protocol in basic settings."},
        {NOTIFICATION_ID_WARNING_NOT_UTF8_ENCODED_FILENAME_FOUND,
         "µSD oder Upload mit ungültigen Zeichen im Dateinamen. %s Datei(en) ignoriert.",
         "µSD or Upload contains invalid characters in filename. %s file(s) ignored."},
        {NOTIFICATION_ID_ERROR_BASE_BRICK_WITHOUT_PING_ANSWER,
         "Mindestens 1 %s antwortet nicht korrekt. Bitte starten Sie RUVO neu.",
         "At least 1 %s doesn't send a correct answer. Please restart RUVO."},
        {NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_INTERNAL_ERROR, "Interner Fehler. Support Info: %s",
         "Internal error. Support info: %s"},
        {NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_SPEED_STEPS, "Keine Fahrstufe angegeben: %s",
         "No speed steps defined: %s"},
        {NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_ADDRESS_OUT_OF_RANGE,
         "Angegebene Digitaladresse nicht vom Protokoll unterstützt: %s",
         "Used digital address not supported by protocol: %s"},
        {NOTIFICATION_ID_WARNING_LOC_ADD_NO_DIGI_PROTO_OR_ANALOG_TYPE,
         "Kein Digital-Protokoll oder Analogsignaltyp angegeben: %s",
         "No digital protocol or analog signal type selected: %s"},
        {NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_REM_NO_BRICK_ANSWER, "Kommunikations-Problem mit BRICK. Support Info: %s",
         "Communication problem with BRICK. Support info: %s"},
        {NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_FREE_SLOTS_DECODER_ARRAY,
         "Kein weiterer Digital-Slot auf BRICK verfügbar: %s", "No further digital slot on BRICK available: %s"},
        {NOTIFICATION_ID_WARNING_DIGI_SPEED_CHANGE_NOT_POSSIBLE,
         "Zug %s: Momentan keine Geschwindigkeitsänderung möglich",
         "Train %s: Speed change not possible at the moment"},
        {NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE,
         "Kalibrierung eines Gleisanschlusses an MUX nicht möglich", "Power feeder calibration at MUX not possible"},
        {NOTIFICATION_ID_WARNING_MUX_NOT_CONNECTED_WITH_BRIDGE_GOX, "MUX ist nicht mit einer BRIDGE-GOX verknüpft",
         "MUX not connected with BRIDGE-GOX"},
        {NOTIFICATION_ID_ERROR_EMERGENCY_STOP_NOT_DELIVERED, "Nothalt hat nicht jedes Gerät erreicht: %s",
         "Emergency stop did not reach every device: %s"},
    };
    notification_texts_t texts;
    for (const Row& row : rows) {
        // Assignment replaces the whole language map of an id, so if an id were listed twice, the
        // later row would win without any error. The strings are copied here, which lets the row
        // array go away when the function returns.
        texts[row.id] = {{"de", row.de}, {"en", row.en}};
    }
    return texts;
}

} // namespace

const notification_texts_t& UserNotificationTexts::predefined()
{
    // A function-local static is initialized on the first call, and the language guarantees that
    // this happens once even if several threads arrive together. It also makes the table usable
    // during static initialization of other files, which a namespace-level map would not ensure.
    static const notification_texts_t texts = makeTexts();
    return texts;
}

// Works on whichever table is passed in, not just the predefined one. An unknown id and a missing
// language both give an empty string, with no fallback to the other language. With the predefined
// table, NOTIFICATION_ID_INFO_CVE_NO_TRAIN_SELECTED and "en" give "No train selected.", while "fr"
// or "EN" give an empty string, as the language key must match exactly.
std::string UserNotificationTexts::lookup(const notification_texts_t& texts, notification_id_t id,
                                          const std::string& language)
{
    // find() is needed because operator[] does not exist for a const map and would otherwise add
    // an empty entry for each unknown id.
    notification_texts_t::const_iterator entry = texts.find(id);
    if (entry == texts.end()) {
        return std::string();
    }
    std::map<std::string, std::string>::const_iterator text = entry->second.find(language);
    // The result is a copy, so it stays valid even if the table is later changed or destroyed. A
    // stored empty text cannot be told apart from a missing one.
    return text == entry->second.end() ? std::string() : text->second;
}

// Fills the first placeholder only. For "Terminal block %s is already configured." and "7", the
// placeholder is found at index 15 and the result is "Terminal block 7 is already configured." The
// inserted text is not searched again, so a %s inside it stays as it is. An empty argument just
// removes the placeholder and leaves the spaces around it.
std::string UserNotificationTexts::insert(const std::string& text, const std::string& insert)
{
    std::string::size_type at = text.find(PLACEHOLDER);
    if (at == std::string::npos) {
        // Without a placeholder the argument is dropped silently, so callers can pass one for any
        // notification. This exit is also required because replace() throws std::out_of_range when
        // given npos as its position.
        return text;
    }
    // The replacement is done on a temporary copy because the text is a const reference and must
    // stay reusable as a template.
    return std::string(text).replace(at, 2, insert);
}

} // namespace railroadcontrol
} // namespace norvane
