/*
 * Keeps named int values, each with its own request, accept and deploy state, and answers for one
 * name or for all. Two flags spare walks over the map: false means that no value carries such a
 * mark, true only that one may. Methods that mark a value set the flag as well, and only the
 * acceptChange() and deployChange() without a name clear it. A watch, if set, hears of sets,
 * requests and accepts made by name.
 */
#include "railroad/railroadobjects/views/PowerSupplyParameters.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

power_supply_parameters_t::power_supply_parameters_t()
    : props(), mayBeRequested__(false), mayBeUndeployed__(false), watch__(nullptr)
{
}

void power_supply_parameters_t::setPar(const std::string& name, int value)
{
    mayBeUndeployed__ = true;
    prop__(name).set(value);
    tellWatch__();
}

void power_supply_parameters_t::requestPar(const std::string& name, int value)
{
    mayBeRequested__ = true;
    prop__(name).request(value);
    tellWatch__();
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
    // mayBeRequested__ stays as it is, because another name may still hold a request.
    mayBeUndeployed__ = true;
    prop__(name).acceptChange();
    tellWatch__();
}

void power_supply_parameters_t::deployChange(const std::string& name)
{
    // The flag is not cleared here: other names may still be undeployed, and undeployed() finds
    // out by walking.
    prop__(name).deployChange();
}

bool power_supply_parameters_t::requested()
{
    if (!mayBeRequested__) {
        return false;
    }
    for (auto& entry : props) {
        if (entry.second.requested()) {
            return true;
        }
    }
    return false;
}

bool power_supply_parameters_t::undeployed()
{
    if (!mayBeUndeployed__) {
        return false;
    }
    for (auto& entry : props) {
        if (entry.second.undeployed()) {
            return true;
        }
    }
    return false;
}

void power_supply_parameters_t::acceptChange()
{
    if (!mayBeRequested__) {
        return;
    }
    // Accepting turns requests into changes still to be deployed, so the mark moves from one flag
    // to the other.
    mayBeRequested__ = false;
    mayBeUndeployed__ = true;
    for (auto& entry : props) {
        entry.second.acceptChange();
    }
}

void power_supply_parameters_t::deployChange()
{
    if (!mayBeUndeployed__) {
        return;
    }
    mayBeUndeployed__ = false;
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

void power_supply_parameters_t::watchChanges(parameter::ChangeWatch* watch)
{
    watch__ = watch;
    // A watch set late is told at once about marks that may already exist.
    if (mayBeRequested__ || mayBeUndeployed__) {
        tellWatch__();
    }
}

void power_supply_parameters_t::tellWatch__()
{
    if (watch__ != nullptr) {
        watch__->changesBegan();
    }
}

parameter::TProp<int>& power_supply_parameters_t::prop__(const std::string& name)
{
    // operator[] inserts a missing name, so even a read adds an entry that getParList() then
    // reports.
    return props[name];
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
