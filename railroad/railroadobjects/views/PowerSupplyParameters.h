#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYPARAMETERS_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYPARAMETERS_H

#include <list>
#include <map>
#include <string>

#include "parameter/ChangeWatch.h"
#include "parameter/TProp.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The state of one track output of a two-channel power-supply plug: named
// int values with the request, accept, deploy cycle. Kept apart from the
// plug's parameters so that both channels can use the same names. A name
// that is not held yet is created at 0 the first time it is used.
struct power_supply_parameters_t {
    power_supply_parameters_t();

    void setPar(const std::string& name, int value);
    void requestPar(const std::string& name, int value);
    int getPar(const std::string& name);
    int getReqPar(const std::string& name);
    bool parRequested(const std::string& name);
    bool parUndeployed(const std::string& name);
    void acceptChange(const std::string& name);
    void deployChange(const std::string& name);

    bool requested();
    bool undeployed();
    void acceptChange();
    void deployChange();
    std::list<std::string> getParList() const;
    // Tells `watch` of every change requested or made; null stops.
    void watchChanges(parameter::ChangeWatch* watch);

    // Read only: the functions above change the values, and note it.
    std::map<std::string, parameter::TProp<int>> props;

private:
    parameter::TProp<int>& prop__(const std::string& name);
    void tellWatch__();

    // Whether a value may hold a request, or a change not passed on, since
    // the last walk over all of them: most changes of a plug touch neither
    // record, and the walks then visit no value.
    bool mayBeRequested__;
    bool mayBeUndeployed__;
    parameter::ChangeWatch* watch__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
