#ifndef NORVANE_RAILROAD_MANAGER_USERNOTIFICATIONTEXTS_H
#define NORVANE_RAILROAD_MANAGER_USERNOTIFICATIONTEXTS_H

#include <map>
#include <string>
#include <unordered_map>

#include "railroad/manager/UserNotificationTypes.h"

namespace norvane {
namespace railroadcontrol {

// Notification id to its text by language code ("de", "en").
typedef std::unordered_map<notification_id_t, std::map<std::string, std::string>> notification_texts_t;

// The user messages that have a German and an English text; the others are
// composed by their senders.
class UserNotificationTexts {
public:
    // Every predefined message in both languages.
    static const notification_texts_t& predefined();

    // The text of `id` in `language`; empty when either has no entry. The
    // table is not changed.
    static std::string lookup(const notification_texts_t& texts, notification_id_t id, const std::string& language);

    // `text` with its placeholder "%s" replaced by `insert`, taken as it is:
    // nothing in either is read as a format. A text without a placeholder
    // stays as it is.
    static std::string insert(const std::string& text, const std::string& insert);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
