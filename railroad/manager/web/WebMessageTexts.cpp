/*
 * Builds the German and English wording of the web manager's messages and finds single texts in
 * it. Rows of a constant array are copied into a map from code to language to text, which the
 * caller holds and passes back for each query, so the class keeps no table of its own. A new
 * message needs an enumerator in the header and a row in the array; with the enumerator alone the
 * code compiles, but a query yields an empty text.
 */
#include "railroad/manager/web/WebMessageTexts.h"

namespace norvane {
namespace railroadcontrol {

// Turns each row into two entries of a nested map. The result is returned by value and built anew
// on each call, so a caller with many lookups should keep one table. Codes 0, 14, 15 and 16 have
// no row and thus no key in the result.
web_message_texts_t WebMessageTexts::table()
{
    // One row as plain pointers to literals. Rows are initialised by position, so swapping de and
    // en here without changing the rows would swap the languages with no compiler error.
    struct entry_t {
        web_message_codes_t code;
        const char* de;
        const char* en;
    };
    // The order of the rows has no effect, as each is stored under its own code. Long texts are
    // split into adjacent literals that the compiler joins, so the comma between German and
    // English matters: without it both would merge into de and leave en null. The address limits
    // are plain wording and must be edited by hand if the accepted ranges change. In them a group
    // stands for four single addresses: 511 * 4 = 2044 for DCC and 80 * 4 = 320 for MM.
    static const entry_t ENTRIES[] = {
        {WEB_ERROR_CODE_BACKUP_NO_CARD, "Datenbanksicherung kann nicht starten: keine SD-Karte erkannt",
         "Backup can not be started because no SD card is detected"},
        {WEB_ERROR_CODE_BACKUP_NO_NAME, "Datenbanksicherung kann nicht starten: Dateiname ungültig",
         "Backup can not be started because the file name is invalid"},
        {WEB_ERROR_CODE_BACKUP_UNKNOWN_ERROR, "Datenbanksicherung kann nicht starten: unbekannter Fehler",
         "Backup can not be started, the error could not be identified"},
        {WEB_ERROR_CODE_RESTORE_NO_CARD, "Wiederherstellung kann nicht starten: keine SD-Karte erkannt",
         "Restore can not be started because no SD card is detected"},
        {WEB_ERROR_CODE_RESTORE_NO_NAME, "Wiederherstellung kann nicht starten: kein Dateiname angegeben",
         "Restore can not be started because the file name is invalid"},
        {WEB_ERROR_CODE_RESTORE_UNKNOWN_ERROR, "Wiederherstellung kann nicht starten: unbekannter Fehler",
         "Restore can not be started, the error could not be identified"},
        {WEB_ERROR_CODE_RESTORE_WRONG_VERSION,
         "Wiederherstellung kann nicht starten: Dateiversionen stimmt nicht mit der Programmversion überein!",
         "Restore can not start: File version does not match the program version"},
        {WEB_MESSAGE_CODE_BACKUP_STARTING, "Datenbanksicherung startet. RUVO startet dazu neu.",
         "Backup starts. When finished, RUVO restarts."},
        {WEB_MESSAGE_CODE_RESTORE_STARTING, "Datenbankwiederherstellung startet. RUVO startet dazu neu.",
         "Restore starts. When finished, RUVO restarts."},
        {WEB_MESSAGE_CODE_UPDATE_STARTING, "Update startet!", "Update starts!"},
        {WEB_ERROR_CODE_UPDATE_FAILED, "Update kann nicht starten! Eventuell ist die Datei beschädigt",
         "Update can not start! The update file ist probably damaged"},
        {WEB_MESSAGE_CODE_CONNECT_REMOVE_CONNECTION_FIRST, "Verknüpfung muss zuerst aufgehoben werden",
         "Element should be disconnected first"},
        {WEB_MESSAGE_CODE_BYE, "Auf Wiedersehen!", "Bye bye!"},
        {WEB_ERROR_CODE_UPDATE_FAILED_NO_FILENAME, "Update kann nicht starten: kein Dateiname!",
         "Update can not start: no filename!"},
        {WEB_ERROR_CODE_CONFIGURED_PLUG_NOT_CONNECTED,
         "BRIDGE nicht verknüpft! Keine Steckerfunktion, evtl. keinen Untertyp oder kein Gleisplan-Element "
         "ausgewählt.",
         "BRIDGE not linked! No plug function, maybe no type or no trackplan element selected."},
        {WEB_ERROR_CODE_CONFIGURED_MULTIITEM_NO_SLOT_SELECTED,
         "Keine Verknüpfung erstellt! In Schritt 2: Zuerst oben einen Anschluss wählen, dann zu verknüpfendes "
         "Gleisplan-Element bestimmen.",
         "No link created! In step 2: First choose a connector above, then select trackplan element to link."},
        {WEB_MESSAGE_CODE_CONFIGURED_MULTIITEM_PLUG_NOT_CONNECTED,
         "BRIDGE zum Anschluss mehrerer Elemente konfiguriert, aber mit keinem Gleisplan-Element verbunden. "
         "Verknüpfung per Gleisplan-Editor durchführen.",
         "BRIDGE to link multiple elements configured, but no trackplan element selected. Assign elements with "
         "trackplan editor."},
        {WEB_MESSAGE_CODE_DECODER_GRP_ADDRESS_INVALID,
         "Ungültiger Wert bei der Decoder-Gruppenadresse. Korrekt: DCC: 1 bis 511, MM: 1 bis 80.",
         "Invalid value of decoder group address. Correct: DCC: 1 to 511, MM: 1 to 80."},
        {WEB_MESSAGE_CODE_DECODER_SINGLE_ADDRESS_DIRECT_INVALID,
         "Ungültiger Wert bei der Decoder-Einzeladresse. Korrekt: DCC: 1 bis 2044, MM: 1 bis 320.",
         "Invalid value of single decoder address. Correct: DCC: 1 to 2044, MM: 1 to 320."},
        {WEB_MESSAGE_CODE_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE,
         "Ungültiger Wert bei Decoder-Gruppenadresse nach Wechsel Protokoll. Neuer Maximalwert gesetzt! Korrekt: "
         "DCC: 1 bis 511, MM: 1 bis 80.",
         "Invalid value of decoder group address after protocol change. Set new maximum value! Correct: DCC: 1 to "
         "511, MM: 1 to 80."},
        {WEB_MESSAGE_CODE_PLUGID_INVALID, "Kein Stecker ausgewählt.", "No plug selected."},
        {WEB_MESSAGE_CODE_DIGITAL_PROTOCOL_INVALID, "Kein Digital-Protokoll ausgewählt.",
         "No digital protocol selected."},
        {WEB_ERROR_CODE_DIGITAL_SLOT_INVALID,
         "Fehler bei der Einzeladresse per Direkteingabe. Einzeladresse über Gruppenadresse bestimmen!",
         "Error when using direct input method for single address. Select decoder address via group address!"},
        {WEB_MESSAGE_CODE_PS_CONNECTOR_INVALID, "Kein Anschluss ausgewählt.", "No connector selected."},
        {WEB_MESSAGE_CODE_SENSOR_CONNECTOR_INVALID, "Keine Klemme ausgewählt.", "No connector selected."},
        {WEB_ERROR_CODE_NOT_UTF8_ENCODED_CHAR_IN_INIT_MSG, "Ungültiges Zeichen in Initialisierungs-Nachricht.",
         "Invalid character in init message."},
        {WEB_ERROR_WIFI_PASSWORD_INVALID_CHARACTERS,
         "WLAN-Passwort enthält unerlaubte Sonderzeichen: ' ', #, $, \\ oder ?",
         "WLAN password contains invalid characters: ' ', #, $, \\ or ?"},
        {WEB_MESSAGE_WIFI_PASSWORD_CHANGED_SUCCESSFULLY,
         "WLAN-Passwort erfolgreich geändert. Die Änderung wird nach Herunterfahren wirksam.",
         "WLAN password updated. The change becomes effective after shutdown."},
        {WEB_ERROR_WIFI_PASSWORD_COULD_NOT_BE_CHANGED, "WLAN-Passwort konnte nicht geändert werden.",
         "WLAN password could not be changed."},
        {WEB_ERROR_WIFI_NETWORK_NAME_INVALID_CHARACTERS,
         "WLAN-Netzwerkname enthält unerlaubte Sonderzeichen: ' ', #, $, \\ oder ?",
         "WLAN network name contains invalid characters: ' ', #, $, \\ or ?"},
        {WEB_MESSAGE_WIFI_NETWORK_NAME_CHANGED_SUCCESSFULLY,
         "WLAN-Netzwerkname erfolgreich geändert. Die Änderung wird nach Herunterfahren wirksam.",
         "WLAN network name updated. The change becomes effective after shutdown."},
        {WEB_ERROR_WIFI_NETWORK_NAME_COULD_NOT_BE_CHANGED, "WLAN-Netzwerkname konnte nicht geändert werden.",
         "WLAN network name could not be changed."},
    };
    web_message_texts_t texts;
    for (const entry_t& entry : ENTRIES) {
        // The first access to a code creates its inner map. A second row with the same code would
        // silently overwrite both texts. Neither pointer may be null, because assigning a null
        // char pointer to a std::string is undefined.
        texts[entry.code]["de"] = entry.de;
        texts[entry.code]["en"] = entry.en;
    }
    return texts;
}

std::string WebMessageTexts::lookup(const web_message_texts_t& texts, web_message_codes_t code,
                                    const std::string& language)
{
    // find is needed because operator[] inserts missing keys and so does not exist for a const
    // map. A code without a row, such as 14, ends here with the empty text.
    web_message_texts_t::const_iterator languages = texts.find(code);
    if (languages == texts.end()) {
        return std::string();
    }
    // The language must match the key exactly: for WEB_MESSAGE_CODE_BYE, "en" gives "Bye bye!",
    // while "EN" or "fr" gives the empty text. There is no fallback to the other language.
    std::map<std::string, std::string>::const_iterator text = languages->second.find(language);
    return text != languages->second.end() ? text->second : std::string();
}

} // namespace railroadcontrol
} // namespace norvane
