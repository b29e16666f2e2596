/*
 * Logs the browser input that a view skips and checks texts against the length of their database
 * column. The length is counted in characters, not bytes, so umlauts do not use up extra room.
 */
#include "railroad/railroadobjects/views/BrowserInput.h"

#include <map>

#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

namespace {

// The text columns of db/schema/ longer or shorter than the common 255.
const size_t COMMON_TEXT_COLUMN = 255;
const std::map<std::string, size_t> TEXT_COLUMNS = {
    {"trainMembers", 1024},
    {"arrayValue", 1024},
    {"eepromMasterData", 1024},
    {"serialNumber", 21},
};

} // namespace

void BrowserInput::skipped(const char* what, const std::string& name)
{
    // The escaped name is a temporary that lives until this call ends, long enough for its
    // c_str().
    tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s %s", what,
                                           tools::TextTools::escaped(name).c_str());
}

bool BrowserInput::fitsColumn(const std::string& name, const std::string& text)
{
    auto column = TEXT_COLUMNS.find(name);
    // A "serialNumber" of 21 characters passes and one of 22 is skipped; unlisted names may have
    // 255.
    size_t longest = column != TEXT_COLUMNS.end() ? column->second : COMMON_TEXT_COLUMN;
    if (characters(text) <= longest) {
        return true;
    }
    skipped((std::string("text longer than ") + std::to_string(longest) + " characters skipped for").c_str(), name);
    return false;
}

// "Zubehör" takes eight bytes in UTF-8 but counts as seven characters.
size_t BrowserInput::characters(const std::string& text)
{
    size_t count = 0;
    for (char c : text) {
        // Continuation bytes of a multi-byte character are not counted.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace railroadcontrol
} // namespace norvane
