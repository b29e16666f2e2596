#include "board/BoardKind.h"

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
    return realBoardFound() ? BOARD_KIND_REAL : BOARD_KIND_SIMULATED;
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
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path.string();
}

} // namespace hardware
} // namespace norvane
