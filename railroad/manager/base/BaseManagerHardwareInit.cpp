#include <string>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "hardware/base/Base.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickCommands.h"
#include "railroad/manager/base/BaseManager.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using tools::LOG_LEVEL_BASIC;

namespace {

// The bases' supply: the accessory voltage setting in volts gives the
// voltage in millivolts, and that the value of the voltage register.
const int MV_PER_V = 1000;
const int ACCESSORY_VOLTAGE_OFFSET_MV = 6300;
const double VOLTAGE_REGISTER_SLOPE = 0.283;
const double VOLTAGE_REGISTER_OFFSET = 2077.7;
const int MAX_VOLTAGE_REGISTER = 4095;

} // namespace

using hardware::RailroadBrickController;

// The board object has detected the chain when the manager starts.
void BaseManager::initHardwareTask__()
{
    state__ = BASE_MANAGER_STATE_ASK_FOR_OBJECTS;
}

void BaseManager::sendBaseVoltage__()
{
    if (!baseCanBeActivated__ || brain_ == nullptr) {
        return;
    }
    const int millivolts = Settings::getInstance()->getAccessoryVoltage() * MV_PER_V + ACCESSORY_VOLTAGE_OFFSET_MV;
    int registerValue = static_cast<int>(millivolts * VOLTAGE_REGISTER_SLOPE - VOLTAGE_REGISTER_OFFSET);
    if (registerValue > MAX_VOLTAGE_REGISTER) {
        registerValue = MAX_VOLTAGE_REGISTER;
    } else if (registerValue <= 0) {
        registerValue = 1;
    }
    const std::string lines[] = {"reg a 4095", "reg v " + std::to_string(registerValue),
                                 hardware::BrickCommands::REG_ON};
    for (const std::string& line : lines) {
        protocols::CAsciiServiceMsg msg(line);
        msg.terminate();
        for (hardware::Base* base : brain_->bases->elements) {
            brain_->baseI2c()->deliver(&msg, base->address());
            brain_->baseI2c()->send(1);
        }
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Bases' regs set to a=5200mA, v=%d mV", millivolts);
}

void BaseManager::processBootloaderMessage__(Brick* brick, protocols::IApplicationMsg* msg)
{
    std::map<Brick*, RailroadBrickController*>::iterator found = bootloaderBrickControllers__.find(brick);
    if (found == bootloaderBrickControllers__.end()) {
        RailroadBrickController* controller = new RailroadBrickController();
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_DUMMY, brick, 0);
        found = bootloaderBrickControllers__.emplace(brick, controller).first;
    }
    if (found->second->processBootloaderMessage(msg) == 1) {
        delete found->second;
        bootloaderBrickControllers__.erase(found);
    }
}

} // namespace railroadcontrol
} // namespace norvane
