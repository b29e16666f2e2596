#ifndef NORVANE_PARAMETER_CPARAMETERCONTAINER_H
#define NORVANE_PARAMETER_CPARAMETERCONTAINER_H

#include <cstddef>
#include <memory>
#include <string_view>

#include "parameter/ChangeWatch.h"
#include "parameter/IChangable.h"
#include "parameter/IJsonizable.h"
#include "parameter/IPar.h"
#include "parameter/ParameterNames.h"
#include "parameter/TObjectContainer.h"
#include "parameter/UndeployedParameters.h"
#include "parameter/ViewType.h"

namespace norvane {
namespace parameter {

// The parameters of one object and their JSON forms.
//
// Copies of a container hold the very same parameters. A parameter stays
// alive as long as at least one container holds it and is deleted with the
// last one, so a parameter added here must come from new (the factories) and
// must not be deleted by anyone else. remove() hands a parameter back
// undeleted when no other container holds it.
//
// A container knows which of its parameters are undeployed and how many hold
// a requested change, told by the parameters themselves, so an update form
// visits only the undeployed ones and requested() visits none.
//
// Its revision is a number no other container had before: it is drawn anew
// whenever a parameter is added or removed or a value of one changes, so a
// form written once can be reused for as long as the revision stays.
class CParameterContainer : public TObjectContainer<IPar*>, public IJsonizable, public IChangable {
public:
    CParameterContainer();
    CParameterContainer(const CParameterContainer& other);
    CParameterContainer& operator=(const CParameterContainer& other);
    ~CParameterContainer() override;

    void add(IPar* par);
    // Adds each of `count` parameters in turn as add() does, with one new
    // revision for all of them.
    void add(IPar* const* pars, size_t count);
    IPar* remove(IPar* par);
    // Makes room in the list and the list of undeployed parameters for that
    // many parameters at once.
    void reserve(size_t count);

    int jsonize(Json::Value& root, jsonize_type_t type) override;
    int dejsonize(Json::Value& root) override;

    bool requested() override;
    bool undeployed() override;
    void acceptChange() override;
    void refuseChange() override;
    void deployChange() override;

    void view(Json::Value& root, view_type_t type);
    void unview(Json::Value& root);

    // Tells `watch` each time the count of undeployed or of requested
    // parameters leaves 0, and at once when either is above 0 already; null
    // stops it. Copies of the container are not watched.
    void watch(ChangeWatch* watch);

    unsigned long revision() const { return revision__; }
    // What was found by name is found again for as long as this stays, at
    // the same place in the list: the serial of the name index, shared by
    // every container whose parameters have the same names in the same order.
    unsigned long layout() { return (names__ != nullptr ? *names__ : filedNames__()).serial(); }
    // The place in the list of the parameter found under the name, or
    // ParameterNames::NONE.
    size_t placeOf(const char* name);

protected:
    IPar* findNamed_(const char* name) override;
    void nameElement_(const char* name, IPar* par) override;
    void forgetName_(const char* name) override;

private:
    friend class IPar;

    // Holds the parameter at that position of the list, those before it
    // held already.
    void hold__(IPar* par, size_t position);
    // Counts one more requested parameter, the one at that position.
    void countRequested__(size_t position);
    // Lets go of the parameter; deletes it when no container holds it any
    // more and `deleteLast` is set.
    void release__(IPar* par, bool deleteLast);
    void holdAll__();
    void releaseAll__();
    void parameterChanged__(IPar* par, bool undeployed);
    // How many listed undeployed parameters stand before the parameter in
    // the list, sought from the back.
    size_t countListedBefore__(const IPar* par) const;
    void parameterRequested__(IPar* par, bool requested);
    void revise__();
    // The name index, filled first if it is not yet.
    const ParameterNames& filedNames__();
    // Gives the container, when it has none, the table of its list from
    // `filed`, the table of the list before parameters were appended.
    void fileAdded__(const std::shared_ptr<const ParameterNames>& filed);
    // The last parameter of the name among those listed from `from` on.
    IPar* addedNamed__(size_t from, std::string_view name) const;
    void changesBegan__();

    UndeployedParameters undeployed__;
    // How many of the held parameters hold a requested change, and a place
    // in the list no later than the first of them (NONE when there are
    // none): accepting starts there, not at the parameters before it, which
    // lie apart in memory.
    long requested__;
    size_t firstRequested__;
    unsigned long revision__;
    // The name index, hashed, in place of the ordered one of the object
    // container: objects are updated by parameter name many times a turn,
    // and an ordered index compares whole names all the way down and costs
    // a node per parameter. It is the table of the names of the list as it
    // is, or null until a name is looked up: many containers (the item sets
    // of a plug) are only ever walked in order, and filing their names would
    // cost more than making them. A removal drops it, since the places after
    // the removed parameter move.
    std::shared_ptr<const ParameterNames> names__;
    // While acceptChange walks the list: the parameter it accepts, and how
    // many listed undeployed parameters stand before it (NONE while unknown).
    IPar* accepting__;
    size_t listedBefore__;
    ChangeWatch* watch__;
};

} // namespace parameter
} // namespace norvane

#endif
