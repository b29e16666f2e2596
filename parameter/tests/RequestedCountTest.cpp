// Parameters and containers count their requested changes instead of walking
// their parts; every path that changes a request, or what a container holds,
// must keep the counts equal to what a walk finds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "parameter/CParameterContainer.h"
#include "parameter/Parameter.h"
#include "parameter/Parameterisable.h"
#include "parameter/TProp.h"

using namespace norvane::parameter;

namespace {

// An object with settings of every value type; "state" has a second
// property "max".
class Item : public Parameterisable {
public:
    Item()
    {
        // Asking for "max" makes the property, so this parameter has two that can be requested
        // independently. That lets the cases tell a count of two from a mere yes or no.
        addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE)->getP("max")->set(9);
        addPar("ratio", NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("label", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
        setPar("label", "north");
        // Settles the values set above, so that a case starts from a deployed item whose label is
        // "north".
        deployChange();
    }

    // Opens the inherited container, so cases can add, remove, copy and assign it directly and the
    // checks can walk its elements.
    CParameterContainer& parameters() { return parameter_; }
    IProp* value(const char* name) { return getValueP(name); }
};

// A parameter of its own with a pending request of its value.
IPar* requestedParameter(const char* name, int value)
{
    IPar* par = new Parameter(name, NORVANE_PROP_TYPE_INTEGER, NORVANE_PAR_VISIBILITY_VISIBLE);
    // Requested before it joins a container, so adding it must bring an existing request into that
    // container's count. The value must differ from 0, which a new integer already has, or nothing
    // would be pending.
    par->getP("value")->request(value);
    return par;
}

// The item, the containers a case made beside it and the parameters it took
// out of every container.
struct Scene {
    Item item;
    // Held by pointer, so a container keeps its address when this vector grows and references
    // taken by a case stay valid.
    std::vector<std::unique_ptr<CParameterContainer>> others;
    // Takes over parameters that a case removed, keeping them alive for the rest of the case and
    // deleting them with the scene.
    std::vector<std::unique_ptr<IPar>> removed;

    std::vector<CParameterContainer*> containers()
    {
        // The item's own container comes first, then the others. The pointers are borrowed and
        // last as long as the scene keeps the containers.
        std::vector<CParameterContainer*> all{&item.parameters()};
        for (std::unique_ptr<CParameterContainer>& other : others) {
            all.push_back(other.get());
        }
        return all;
    }
};

// The names of a parameter's properties, read from its full form so that
// none is made by asking for it.
std::vector<std::string> propertyNames(IPar* par)
{
    Json::Value form;
    par->jsonize(form, JSONIZE_FULL);
    return form.getMemberNames();
}

// The independent answer that the counts are measured against: it asks the properties one by one
// and never the parameter's own requested().
bool walkFindsRequest(IPar* par)
{
    for (const std::string& name : propertyNames(par)) {
        if (par->getP(name.c_str())->requested()) {
            return true;
        }
    }
    return false;
}

// Compares on three levels: a parameter with its properties, a container with its parameters, and
// the item with its container. It changes no request, so it can be called between any two steps.
void expectCountsAgreeWithWalk(Scene& scene)
{
    for (CParameterContainer* container : scene.containers()) {
        bool any = false;
        for (IPar* par : container->elements) {
            EXPECT_EQ(par->requested(), walkFindsRequest(par)) << "parameter " << par->name();
            any = any || walkFindsRequest(par);
        }
        EXPECT_EQ(container->requested(), any);
    }
    EXPECT_EQ(scene.item.requested(), scene.item.parameters().requested());
}

// Checks the counts, then withdraws the requests one property at a time,
// checking after each: a count off by one answers wrongly on the way.
void expectCountsFollowWalk(Scene& scene)
{
    // Checks the state the case left first, because the withdrawals below would hide an error in
    // it.
    expectCountsAgreeWithWalk(scene);
    for (CParameterContainer* container : scene.containers()) {
        // Works on a copy of the pointers, so this loop does not depend on the container's own
        // list while requests are withdrawn.
        const std::vector<IPar*> held(container->elements.begin(), container->elements.end());
        for (IPar* par : held) {
            for (const std::string& name : propertyNames(par)) {
                IProp* property = par->getP(name.c_str());
                if (property->requested()) {
                    // With value and max both requested, the parameter must still answer yes after
                    // the first refusal and no after the second. A count one too low fails at the
                    // first step, one too high at the second.
                    property->refuseChange();
                    expectCountsAgreeWithWalk(scene);
                }
            }
        }
        // Parameters shared with a container handled earlier were already withdrawn there, so this
        // also shows that those withdrawals reached this container.
        EXPECT_FALSE(container->requested());
    }
}

// A parameter makes its value inside itself, its other properties apart.
template <typename Place>
TProp<int, Place>& intProperty(IProp* property)
{
    // The cast is not checked at run time. The caller must name the real place, ValuePlace for
    // "value" and OwnPlace for a property such as "max", and the property must hold an int;
    // otherwise the behaviour is undefined.
    return *static_cast<TProp<int, Place>*>(property);
}

// One named change to a fresh scene; the name appears in the trace when a check fails.
struct Case {
    const char* what;
    std::function<void(Scene&)> run;
};

// Both tests below run every entry. A case may leave requests pending, but a container it wants
// checked must go into others, and a parameter it takes out into removed.
const Case CASES[] = {
    {"request a value", [](Scene& s) { s.item.value("state")->request(3); }},
    {"request of every value type",
     [](Scene& s) {
         s.item.value("state")->request(3L);
         s.item.value("ratio")->request(0.5);
         s.item.value("invert")->request(true);
         s.item.value("label")->request("south");
     }},
    {"request again, then the current value withdraws",
     [](Scene& s) {
         // The second request replaces the first and must count once. The ratio is 0.0, so
         // requesting 0.0 after 0.5 withdraws the request, leaving state alone pending.
         s.item.value("state")->request(3);
         s.item.value("state")->request(4);
         s.item.value("ratio")->request(0.5);
         s.item.value("ratio")->request(0.0);
     }},
    {"force a request of the current value",
     [](Scene& s) {
         // Both values equal the current ones, which a plain request would treat as nothing to do;
         // forcing must make them pending and counted.
         s.item.value("label")->forceRequest("north");
         s.item.value("invert")->forceRequest(false);
     }},
    {"force requests by name",
     [](Scene& s) { s.item.setParametersPropValueForceRequested({"state", "label", "missing"}); }},
    {"set values at once",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.item.setPar("state", 5);
         s.item.setPar("label", "east");
         // Source and target are the same property here.
         s.item.value("ratio")->set(s.item.value("ratio"));
     }},
    {"request two properties of one parameter, accept one",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.item.getPar("state")->getP("max")->request(4);
         // Accepting max must lower the count by one and no further, since the value of the same
         // parameter still waits.
         s.item.getPar("state")->getP("max")->acceptChange();
     }},
    {"accept and refuse single parameters",
     [](Scene& s) {
         for (const char* name : {"state", "ratio", "invert"}) {
             s.item.value(name)->request(1);
         }
         s.item.getPar("state")->acceptChange();
         s.item.getPar("ratio")->refuseChange();
         // The label has no request, so accepting it must not take anything off the container's
         // count.
         s.item.getPar("label")->acceptChange();
     }},
    {"accept, refuse and deploy the whole container",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.item.acceptChange();
         s.item.value("ratio")->request(0.5);
         s.item.getPar("state")->getP("max")->request(1);
         s.item.deployChange();
         s.item.refuseChange();
         // A request made after the whole container was cleared must be counted from zero again.
         s.item.value("invert")->request(true);
     }},
    {"accept everything, up to the last parameter, then ask again",
     [](Scene& s) {
         s.item.value("label")->request("west");
         s.item.value("state")->request(3);
         s.item.acceptChange();
         // The accept has passed the last parameter, and the new request is on the first one.
         // Whatever the container remembers as its starting point must move back to it.
         s.item.value("state")->request(7);
     }},
    {"delete a requested property",
     [](Scene& s) {
         s.item.getPar("state")->getP("max")->request(4);
         // The property goes away with its request still pending, so the request must leave the
         // counts too. The same is then done to a parameter's value.
         s.item.getPar("state")->delP("max");
         s.item.value("ratio")->request(0.5);
         s.item.getPar("ratio")->delP("value");
     }},
    {"assign a requested property onto a held one, then copy that",
     [](Scene& s) {
         TProp<int> pending("value", NORVANE_PROP_TYPE_INTEGER);
         pending.request(6);
         // The assignment brings a pending 6 into a property that had none, so the owning
         // parameter and its container must each count one more.
         intProperty<ValuePlace>(s.item.value("state")) = pending;
         // A copy counts for no parameter.
         TProp<int> copied(intProperty<ValuePlace>(s.item.value("state")));
         copied.refuseChange();
     }},
    {"assign a settled property onto a requested one",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.item.getPar("state")->getP("max")->request(2);
         // The opposite way: the assigned property has no request, so the parameter goes from two
         // pending to one, its value.
         intProperty<OwnPlace>(s.item.getPar("state")->getP("max")) = TProp<int>("max", NORVANE_PROP_TYPE_INTEGER);
     }},
    {"request and copy from other properties",
     [](Scene& s) {
         // Takes the 9 held by max as the requested value of state. The copyPar below replaces it
         // with the other item's pending 2, which must still be one request.
         s.item.value("state")->request(s.item.getPar("state")->getP("max"));
         s.item.value("ratio")->request(s.item.value("label"));
         Item other;
         other.value("state")->request(2);
         Parameterisable::copyPar(&other, &s.item, "state", true, true);
         Parameterisable::copyPar(&other, &s.item, "label", true, false);
     }},
    {"dejsonize the container and a parameter",
     [](Scene& s) {
         // Mixes known and new properties, a parameter the item does not have, a number for a text
         // and an entry that is no object. No result is written down; the walk afterwards is the
         // measure.
         Json::Value form;
         form["state"]["value"] = 8;
         form["state"]["min"] = 1;
         form["fresh"]["value"] = 1;
         form["label"]["value"] = 5;
         form["ratio"] = "not an object";
         s.item.parameters().dejsonize(form);
         Json::Value one;
         one["value"] = true;
         s.item.getPar("invert")->dejsonize(one);
     }},
    {"browser values",
     [](Scene& s) {
         Json::Value form;
         form["parameter"]["state"]["value"] = 3;
         form["parameter"]["label"]["value"] = "south";
         // A text where a flag belongs: whatever the item makes of it, the count must match.
         form["parameter"]["invert"]["value"] = "no flag";
         s.item.unviewValue("state", nullptr, form);
         s.item.unviewValue("label", nullptr, form);
         s.item.unviewValue("invert", nullptr, form);
     }},
    {"add requested parameters, one replacing another by name",
     [](Scene& s) {
         s.item.parameters().add(requestedParameter("fresh", 1));
         s.item.parameters().add(requestedParameter("state", 2));
         // Adds the parameter now found as "state" once more. The same pointer given twice must
         // not leave a request counted twice.
         s.item.parameters().add(s.item.getPar("state"));
     }},
    {"accept, request later parameters first, then remove one before them",
     [](Scene& s) {
         s.item.acceptChange();
         // Requests run from the back to the front, so the first requested parameter moves from
         // position 3 to 2 to 1. Removing state at 0 then shifts them all down by one, and the
         // container must keep finding the first.
         s.item.value("label")->request("south");
         s.item.value("invert")->request(true);
         s.item.value("ratio")->request(0.5);
         // Fetched before the removal, since the container can no longer find it by name
         // afterwards.
         IPar* state = s.item.getPar("state");
         s.item.parameters().remove(state);
         s.removed.emplace_back(state);
     }},
    {"remove requested parameters",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.item.value("label")->request("south");
         IPar* state = s.item.getPar("state");
         s.item.parameters().remove(state);
         s.removed.emplace_back(state);
         // The parameter is no longer held, so this second removal must not take its request off
         // the count again. Accepting the label then has to end at zero.
         s.item.parameters().remove(state);
         s.item.value("label")->acceptChange();
     }},
    {"copy the container, change through either",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.others.emplace_back(new CParameterContainer(s.item.parameters()));
         // The copy shares the item's parameters, so this request must reach both counts, while
         // "own" counts in the copy alone. The copy's accept then settles the shared ones for the
         // item as well.
         s.item.value("ratio")->request(0.5);
         s.others.back()->add(requestedParameter("own", 1));
         s.others.back()->acceptChange();
         s.item.value("invert")->request(true);
     }},
    {"a copy goes away",
     [](Scene& s) {
         s.item.value("state")->request(3);
         { CParameterContainer copy(s.item.parameters()); }
         // The copy is gone by now, so this request must be counted in the item's container and
         // must not reach the destroyed one.
         s.item.value("ratio")->request(0.5);
     }},
    {"move the container",
     [](Scene& s) {
         s.item.value("state")->request(3);
         CParameterContainer source(s.item.parameters());
         source.add(requestedParameter("own", 1));
         // The source is destroyed at the end of the case, so the new container must have taken
         // over its parameters and be the one told of later changes.
         s.others.emplace_back(new CParameterContainer(std::move(source)));
     }},
    {"assign containers, also to themselves",
     [](Scene& s) {
         s.item.value("state")->request(3);
         s.others.emplace_back(new CParameterContainer());
         CParameterContainer& other = *s.others.back();
         other.add(requestedParameter("own", 1));
         other.add(requestedParameter("spare", 2));
         CParameterContainer kept(s.item.parameters());
         // The item now holds "own" and "spare" with other, while its former parameters live on in
         // kept.
         s.item.parameters() = other;
         CParameterContainer& self = other;
         // Self-assignment must neither empty the container nor count its two requests twice.
         other = self;
         other = kept;
         // Since other now holds the item's former parameters, this settles state. The requests of
         // "own" and "spare" stay pending in the item, where the next line replaces 1 by 5.
         other.acceptChange();
         s.item.value("own")->request(5);
     }},
};

TEST(RequestedCountTest, CountsFollowTheWalkThroughEveryChange)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Scene scene;
        expectCountsAgreeWithWalk(scene);
        // The start must be free of requests, so that whatever is found later comes from the case.
        EXPECT_FALSE(scene.item.requested());
        c.run(scene);
        expectCountsFollowWalk(scene);
    }
}

// Accepting starts at the first requested parameter it knows of: whatever
// came before, a container's accept leaves none of its parameters requested.
TEST(RequestedCountTest, AcceptingLeavesNoRequestAfterEveryChange)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Scene scene;
        c.run(scene);
        for (CParameterContainer* container : scene.containers()) {
            container->acceptChange();
            for (IPar* par : container->elements) {
                // Asks the properties directly: an accept that skipped a parameter could leave the
                // count at zero and the request in place.
                EXPECT_FALSE(walkFindsRequest(par)) << "parameter " << par->name();
            }
            EXPECT_FALSE(container->requested());
        }
        expectCountsAgreeWithWalk(scene);
    }
}

// Builds two equal items per case, sets a value on one, and requests and accepts the same value on
// the other. Values, flags, revision changes and JSON form must then agree.
TEST(RequestedCountTest, SettingLeavesWhatARequestAndItsAcceptanceLeave)
{
    // A value set where nothing is pending skips the request: the property
    // and its owners must end as after a request accepted at once.
    struct Case {
        const char* what;
        // Brings both items into the same starting state, such as a request pending or a value not
        // yet deployed.
        std::function<void(Item&)> before;
        std::function<void(IProp*)> set;
    };
    const Case cases[] = {
        {"a new number", [](Item&) {}, [](IProp* p) { p->set(4); }},
        {"the number it has", [](Item&) {}, [](IProp* p) { p->set(0); }},
        {"a decimal", [](Item&) {}, [](IProp* p) { p->set(2.5); }},
        {"a bool", [](Item&) {}, [](IProp* p) { p->set(true); }},
        {"a long", [](Item&) {}, [](IProp* p) { p->set(7L); }},
        {"over a pending request", [](Item& i) { i.value("state")->request(6); }, [](IProp* p) { p->set(4); }},
        {"back to the value over a request", [](Item& i) { i.value("state")->request(6); },
         [](IProp* p) { p->set(0); }},
        {"with another parameter pending", [](Item& i) { i.value("ratio")->request(1.5); },
         [](IProp* p) { p->set(4); }},
        {"back to the deployed value", [](Item& i) { i.setPar("state", 3); }, [](IProp* p) { p->set(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each change on an integer, a decimal and a flag, so a value such as 2.5 is also
        // converted on its way in. Where a case prepares state, the other two names show the
        // change beside an unrelated one.
        for (const char* name : {"state", "ratio", "invert"}) {
            SCOPED_TRACE(name);
            Item set;
            Item accepted;
            c.before(set);
            c.before(accepted);
            // Read after the preparation, so changes made by it do not count as an effect of
            // setting.
            const unsigned long setRevision = set.revision();
            const unsigned long acceptedRevision = accepted.revision();
            c.set(set.value(name));
            // What setting did before: a request, accepted by the property alone.
            Item probe;
            // The probe turns the value into the property's own type. The accepted item can then
            // request it from a property of the same type, without a separate overload for each
            // literal.
            c.set(probe.value(name));
            accepted.value(name)->request(probe.value(name));
            // Accepts this property alone. Accepting the whole item would also settle a request
            // prepared on another parameter, which setting leaves pending.
            accepted.value(name)->acceptChange();

            IProp* mine = set.value(name);
            IProp* theirs = accepted.value(name);
            EXPECT_EQ(mine->asDouble(), theirs->asDouble());
            EXPECT_EQ(mine->ReqAsDouble(), theirs->ReqAsDouble());
            EXPECT_EQ(mine->requested(), theirs->requested());
            EXPECT_EQ(mine->undeployed(), theirs->undeployed());
            EXPECT_EQ(set.requested(), accepted.requested());
            EXPECT_EQ(set.undeployed(), accepted.undeployed());
            // Two objects never share a revision, so the comparison is whether each one changed,
            // not the numbers.
            EXPECT_EQ(set.revision() != setRevision, accepted.revision() != acceptedRevision);
            Json::Value setForm;
            Json::Value acceptedForm;
            set.parameters().jsonize(setForm, JSONIZE_UPDATE);
            accepted.parameters().jsonize(acceptedForm, JSONIZE_UPDATE);
            EXPECT_EQ(setForm, acceptedForm);
            // Accepting everything brings out leftovers that the checks above could miss. With 1.5
            // pending on ratio and state being set, ratio must become 1.5 in both items.
            set.acceptChange();
            accepted.acceptChange();
            EXPECT_EQ(set.requested(), accepted.requested());
            EXPECT_EQ(set.value("ratio")->asDouble(), accepted.value("ratio")->asDouble());
        }
    }
}

} // namespace
