#include "board/BoardKind.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

namespace norvane {
namespace hardware {

namespace {

// The processor of the board this controller is built for, as its model file names it.
const char* const REAL_BOARD_PROCESSOR = "AM335x";

bool realBoardFound()
{
    std::ifstream model(tools::Configuration::getInstance()->get(tools::Configuration::KEY_BOARD_MODEL_FILE));
    std::stringstream text;
    text << model.rdbuf();
    return text.str().find(REAL_BOARD_PROCESSOR) != std::string::npos;
}

// The last answer of "auto", so that falling back to the simulated board is
// logged once and not on every device path.
std::atomic<int> lastAutoKind(-1);

// Makes every missing folder of `folder`, each for its owner only (the
// simulated board is written as root).
void makePrivateFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "folder %s of the simulated board not made", partial.c_str());
            return;
        }
    }
}

} // namespace

board_kind_t BoardKind::current()
{
    std::string kind = tools::Configuration::getInstance()->get(tools::Configuration::KEY_BOARD_KIND);
    if (kind == "real") {
        return BOARD_KIND_REAL;
    }
    if (kind == "simulated") {
        return BOARD_KIND_SIMULATED;
    }
    if (kind != "auto") {
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                               "unknown board kind '%s', looking for the board", kind.c_str());
    }
    board_kind_t found = realBoardFound() ? BOARD_KIND_REAL : BOARD_KIND_SIMULATED;
    if (lastAutoKind.exchange(found) != found && found == BOARD_KIND_SIMULATED) {
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                                               "no board found: running on the simulated board in %s",
                                               simulationFolder().c_str());
    }
    return found;
}

int BoardKind::openFlags()
{
    return current() == BOARD_KIND_SIMULATED ? O_NOFOLLOW : 0;
}

std::string BoardKind::simulationFolder()
{
    return tools::Configuration::getInstance()->get(tools::Configuration::KEY_BOARD_SIMULATION_FOLDER);
}

std::string BoardKind::devicePath(const char* key)
{
    std::string configured = tools::Configuration::getInstance()->get(key);
    if (current() == BOARD_KIND_REAL) {
        return configured;
    }
    std::filesystem::path path =
        std::filesystem::path(simulationFolder()) / std::filesystem::path(configured).relative_path();
    makePrivateFolders(path.parent_path());
    return path.string();
}

} // namespace hardware
} // namespace norvane
