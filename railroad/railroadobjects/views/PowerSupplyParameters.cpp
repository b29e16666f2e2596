#include "railroad/railroadobjects/views/PowerSupplyParameters.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

power_supply_parameters_t::power_supply_parameters_t() : props() {}

void power_supply_parameters_t::setPar(const std::string& name, int value)
{
    prop__(name).set(value);
}

void power_supply_parameters_t::requestPar(const std::string& name, int value)
{
    prop__(name).request(value);
}

int power_supply_parameters_t::getPar(const std::string& name)
{
    return prop__(name).get();
}

int power_supply_parameters_t::getReqPar(const std::string& name)
{
    return prop__(name).ReqAsInt();
}

bool power_supply_parameters_t::parRequested(const std::string& name)
{
    return prop__(name).requested();
}

bool power_supply_parameters_t::parUndeployed(const std::string& name)
{
    return prop__(name).undeployed();
}

void power_supply_parameters_t::acceptChange(const std::string& name)
{
    prop__(name).acceptChange();
}

void power_supply_parameters_t::deployChange(const std::string& name)
{
    prop__(name).deployChange();
}

bool power_supply_parameters_t::requested()
{
    for (auto& entry : props) {
        if (entry.second.requested()) {
            return true;
        }
    }
    return false;
}

bool power_supply_parameters_t::undeployed()
{
    for (auto& entry : props) {
        if (entry.second.undeployed()) {
            return true;
        }
    }
    return false;
}

void power_supply_parameters_t::acceptChange()
{
    for (auto& entry : props) {
        entry.second.acceptChange();
    }
}

void power_supply_parameters_t::deployChange()
{
    for (auto& entry : props) {
        entry.second.deployChange();
    }
}

std::list<std::string> power_supply_parameters_t::getParList() const
{
    std::list<std::string> names;
    for (const auto& entry : props) {
        names.push_back(entry.first);
    }
    return names;
}

parameter::TProp<int>& power_supply_parameters_t::prop__(const std::string& name)
{
    return props[name];
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
