/*
 * Checks the store that turns SET, NEW and REMOVE commands into objects and answers GET with
 * commands of its own. A command goes through updateModel(), which finds the object by id and
 * type, creates, updates or removes it, and returns the touched objects sorted into new and
 * updated. Catalogues take the same path but are kept apart from the objects and belong to the
 * factory. The later tests work on the container beneath the store: its lookup by id and type and
 * its groups by subtype and symbol must follow when an object changes its own values. Containers
 * refer to objects without owning them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/TRuvoObjectStorage.h"
#include "comm/commands/CCommand.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/tests/LocalCatalogues.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadObjectFactory;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_CATALOGUE;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::parameter::container_type_t;
using norvane::railroadcontrol::testviews::LocalCatalogues;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

typedef TRuvoObjectStorage<IWebObject*> Storage;

class ObjectStorageTest : public ::testing::Test {
protected:
    // The catalogues are declared before the store, so they are built first and destroyed last;
    // the store keeps working with their address in between.
    ObjectStorageTest() : store(TRailroadObjectFactory<IWebObject*>::getInstance(), &catalogues) {}

    // Objects still held at the end of a test are deleted here. The catalogues are members of the
    // fixture and must not be deleted this way.
    ~ObjectStorageTest() override
    {
        for (IWebObject* object : store.objects->elements) {
            delete object;
        }
    }

    // Feeds one command into the store as if it had arrived from another manager. The subject is a
    // plain int so that a test can also pass numbers the factory does not know, such as 99. The
    // command lives only for this call; what remains is the store's state and the returned lists.
    Storage::change_container_t apply(command_type_t type, int subject, container_type_t selector,
                                      const std::string& content)
    {
        CCommand command(type, static_cast<command_subject_t>(subject), selector);
        *command.content() = parsedJson(content);
        return store.updateModel(&command);
    }

    // A stored object's value of a parameter: current and requested.
    std::string value(IWebObject* object, const char* name)
    {
        norvane::parameter::IProp* property = object->getPar(name)->getP("value");
        return std::string(property->asChar()) + "/" + property->ReqAsChar();
    }

    // Takes over the commands: each one is checked, written out as JSON text and deleted, so the
    // caller must not use the pointers afterwards.
    std::deque<std::string> contents(std::deque<ICommand*> commands, int subject, container_type_t selector)
    {
        std::deque<std::string> texts;
        for (ICommand* command : commands) {
            EXPECT_EQ(command->type(), CMD_TYPE_SET);
            EXPECT_EQ(command->subject(), subject);
            EXPECT_EQ(command->selector(), selector);
            texts.push_back(Json::FastWriter().write(*command->content()));
            delete command;
        }
        return texts;
    }

    LocalCatalogues<IWebObject*> catalogues;
    Storage store;
};

} // namespace

TEST_F(ObjectStorageTest, CommandsCreateUpdateAndRemoveObjectsOfOneIdAndType)
{
    // The rows are one continuous story on a single store: each starts from what the rows before
    // it left behind, so their order matters. The columns created and updated count the objects in
    // the returned lists, and stored is the total afterwards.
    struct Step {
        const char* what;
        command_type_t type;
        int subject;
        const char* content;
        size_t created;
        size_t updated;
        long stored;
        // The turnout's "name" afterwards, current/requested; empty when it is gone.
        const char* turnoutName;
        // Accept and deploy the turnout's requests afterwards, as a manager does.
        bool settle;
    } steps[] = {
        {"set creates", CMD_TYPE_SET, 1, R"({"id": 12, "parameter": {"name": {"value": "W1"}}})", 1, 0, 1, "W1/W1",
         false},
        {"set updates", CMD_TYPE_SET, 1, R"({"id": 12, "parameter": {"name": {"value": "W2"}}})", 0, 1, 1, "W1/W2",
         true},
        {"other type, same id", CMD_TYPE_SET, 3, R"({"id": 12, "parameter": {"name": {"value": "S1"}}})", 1, 0, 2,
         "W2/W2", false},
        {"same values", CMD_TYPE_SET, 1, R"({"id": 12, "parameter": {"name": {"value": "W2"}}})", 0, 0, 2, "W2/W2",
         false},
        {"new updates", CMD_TYPE_NEW, 1, R"({"id": 12, "parameter": {"name": {"value": "W3"}}})", 0, 1, 2, "W2/W3",
         true},
        {"unknown type", CMD_TYPE_SET, 99, R"({"id": 5})", 0, 0, 2, "W3/W3", false},
        {"other commands", CMD_TYPE_GET, 1, R"({"id": 12})", 0, 0, 2, "W3/W3", false},
        {"new creates", CMD_TYPE_NEW, 4, R"({"id": 7})", 1, 0, 3, "W3/W3", false},
        {"remove", CMD_TYPE_REMOVE, 1, R"({"id": 12})", 0, 0, 2, "", false},
        {"remove again", CMD_TYPE_REMOVE, 1, R"({"id": 12})", 0, 0, 2, "", false},
        {"no id is id 0", CMD_TYPE_SET, 9, R"(["not", "an", "object"])", 1, 0, 3, "", false},
    };
    // The first rows show the rule. Creation makes "W1" current and requested at once. The second
    // SET only requests "W2", giving "W1/W2", and settling makes it "W2/W2". The same SET once
    // more then changes nothing and is reported neither as new nor as updated.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Storage::change_container_t changes;
        std::string log = capturedOutput([&] { changes = apply(step.type, step.subject, CONTAINER_TYPE_SINGLE, step.content); });
        EXPECT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_NEW].size(), step.created);
        EXPECT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_UPDATE].size(), step.updated);
        EXPECT_EQ(store.objects->size(), step.stored);
        // Only the unknown type 99 may produce this error. The GET row is ignored silently,
        // because updateModel() does not act on it.
        EXPECT_EQ(contains(log, "Error Creating Object"), step.subject == 99) << log;
        for (auto& change : changes) {
            for (IWebObject* object : change.second) {
                // The objects reported must be of the command's type. This matters because turnout
                // 12 and signal 12 share their id.
                EXPECT_EQ(object->type()->getP("value")->asInt(), step.subject);
            }
        }
        IWebObject* turnout = store.objects->findObject(12, OBJECT_TYPE_TURNOUT);
        if (std::string(step.turnoutName).empty()) {
            EXPECT_EQ(turnout, nullptr);
            // With the turnout gone there is nothing more to compare, and the checks below would
            // use a null pointer.
            continue;
        }
        ASSERT_NE(turnout, nullptr);
        EXPECT_EQ(value(turnout, "name"), step.turnoutName);
        if (!changes[Storage::CHANGE_CONTAINER_TYPE_NEW].empty()) {
            // A freshly created object counts as deployed: its first values are its state, not a
            // change still to be sent out.
            EXPECT_FALSE(changes[Storage::CHANGE_CONTAINER_TYPE_NEW].front()->undeployed());
        }
        if (step.settle) {
            // Accepting comes first, as it turns the request into the current value; deploying
            // then marks that value as passed on.
            turnout->acceptChange();
            turnout->deployChange();
        }
    }
    IWebObject* signal = store.objects->findObject(12, OBJECT_TYPE_SIGNAL);
    ASSERT_NE(signal, nullptr);
    // Removing turnout 12 left the signal with the same id untouched.
    EXPECT_EQ(value(signal, "name"), "S1/S1");
    // Content that is no JSON object has no id to read, so the object was filed under id 0.
    EXPECT_NE(store.objects->findObject(0, 9), nullptr);
}

// A late SET about a removed object, or one from a manager that may not
// create it, makes nothing; it still updates what is held.
TEST_F(ObjectStorageTest, RemovedObjectsAndForbiddenCreationsStayAway)
{
    // Blocks are exempted from the memory of removed ids. That is why the last row can create
    // block 2000003 again, whereas train 31 stays away after its removal.
    store.reuseIdsOf(OBJECT_TYPE_BLOCK);
    // Unlike apply(), this passes on whether the sender may create objects. The permission
    // concerns creation only: with false, a SET for a held object still updates it.
    auto set = [&](int subject, int id, bool mayCreate, const char* name) {
        CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(subject), CONTAINER_TYPE_SINGLE);
        *command.content() = parsedJson("{\"id\": " + std::to_string(id) + ", \"parameter\": {\"name\": {\"value\": \"" +
                                        name + "\"}}}");
        return store.updateModel(&command, mayCreate);
    };
    // The rows build on each other. Train 31 is first refused, then created, updated, removed and
    // refused again, with a different message for each refusal. Turnout 40 was not held at any
    // time, yet its REMOVE is remembered and stops the SET after it.
    struct Step {
        const char* what;
        command_type_t type;
        int subject;
        int id;
        bool mayCreate;
        size_t created;
        size_t updated;
        const char* log;
    } steps[] = {
        {"not to be created", CMD_TYPE_SET, OBJECT_TYPE_TRAIN, 31, false, 0, 0,
         "SET for unknown object 31 of type 11 not created"},
        {"created", CMD_TYPE_SET, OBJECT_TYPE_TRAIN, 31, true, 1, 0, ""},
        {"updated by anyone", CMD_TYPE_SET, OBJECT_TYPE_TRAIN, 31, false, 0, 1, ""},
        {"removed", CMD_TYPE_REMOVE, OBJECT_TYPE_TRAIN, 31, true, 0, 0, ""},
        {"late SET", CMD_TYPE_SET, OBJECT_TYPE_TRAIN, 31, true, 0, 0, "SET for removed object 31 of type 11 dropped"},
        {"seen removed, never held", CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, 40, true, 0, 0, ""},
        {"late SET of it", CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, 40, true, 0, 0,
         "SET for removed object 40 of type 1 dropped"},
        {"block", CMD_TYPE_SET, OBJECT_TYPE_BLOCK, 2000003, true, 1, 0, ""},
        {"block removed", CMD_TYPE_REMOVE, OBJECT_TYPE_BLOCK, 2000003, true, 0, 0, ""},
        {"block made again", CMD_TYPE_SET, OBJECT_TYPE_BLOCK, 2000003, true, 1, 0, ""},
    };
    // Gives each SET a name of its own, n1, n2 and so on. With a repeated name the update row
    // would change nothing and report no updated object.
    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Storage::change_container_t changes;
        std::string log = capturedOutput([&] {
            if (step.type == CMD_TYPE_SET) {
                changes = set(step.subject, step.id, step.mayCreate, ("n" + std::to_string(++round)).c_str());
            } else {
                changes = apply(step.type, step.subject, CONTAINER_TYPE_SINGLE, "{\"id\": " + std::to_string(step.id) + "}");
            }
        });
        EXPECT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_NEW].size(), step.created);
        EXPECT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_UPDATE].size(), step.updated);
        // A refusal must be logged exactly where the row names one, so a silent drop fails just as
        // a needless message does.
        EXPECT_EQ(std::string(step.log).empty(), !contains(log, "SET for")) << log;
        if (!std::string(step.log).empty()) {
            EXPECT_TRUE(contains(log, step.log)) << log;
        }
    }
    EXPECT_EQ(store.objects->findObject(31, OBJECT_TYPE_TRAIN), nullptr);
    EXPECT_EQ(store.objects->findObject(40, OBJECT_TYPE_TURNOUT), nullptr);
}

// The memory is bounded: past it the oldest removals are forgotten.
TEST_F(ObjectStorageTest, TheMemoryOfRemovedIdsKeepsTheLatestWithinItsBound)
{
    // Ten more removals than the memory holds push out ids 1 to 10, which leaves 11 as the oldest
    // one still known. None of these turnouts was held; the REMOVE alone is enough to be
    // remembered.
    const long total = static_cast<long>(RemovedIds::CAPACITY) + 10;
    for (long id = 1; id <= total; ++id) {
        apply(CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE, "{\"id\": " + std::to_string(id) + "}");
    }
    // Removing the latest id a second time must not take up another place. If it did, id 11 would
    // be pushed out and the check below would fail.
    apply(CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE, "{\"id\": " + std::to_string(total) + "}");
    EXPECT_FALSE(store.wasRemoved(10));
    EXPECT_TRUE(store.wasRemoved(11));
    EXPECT_TRUE(store.wasRemoved(total));
}

TEST_F(ObjectStorageTest, GetIsAnsweredWithOneSetPerObjectOfTheTypeInStoreOrder)
{
    // Types are mixed and the locomotives arrive as 3, then 1, so that store order can be told
    // from order by id.
    const int order[][2] = {{OBJECT_TYPE_LOCOMOTIVE, 3}, {OBJECT_TYPE_TRAIN, 1}, {OBJECT_TYPE_BLOCK, 4},
                            {OBJECT_TYPE_LOCOMOTIVE, 1}, {OBJECT_TYPE_TRAIN, 2}};
    for (const int* object : order) {
        apply(CMD_TYPE_SET, object[0], CONTAINER_TYPE_SINGLE, "{\"id\": " + std::to_string(object[1]) + "}");
    }
    // The question asks for all, but each answer is a command for a single object.
    std::deque<std::string> all = contents(store.buildCommands(OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_ALL), 2,
                                           CONTAINER_TYPE_SINGLE);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(parsedJson(all[0])["id"], 3);
    EXPECT_EQ(parsedJson(all[1])["id"], 1);
    EXPECT_EQ(parsedJson(all[0])["type"], OBJECT_TYPE_LOCOMOTIVE);
    // Asking for a single object without naming an id gives the same answer as asking for all.
    EXPECT_EQ(contents(store.buildCommands(OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE), 2, CONTAINER_TYPE_SINGLE),
              all);
    // These two selectors fetch no objects, even though locomotives are held.
    EXPECT_TRUE(store.buildCommands(OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_NDEF).empty());
    EXPECT_TRUE(store.buildCommands(OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_CATALOGUE).empty());

    // get() hands out a new container that the caller has to delete. It holds the same object
    // pointers as the store, not copies of the objects.
    std::unique_ptr<TRuvoObjectContainer<IWebObject*>> trains(store.objects->get(OBJECT_TYPE_TRAIN, CONTAINER_TYPE_ALL));
    ASSERT_EQ(trains->size(), 2);
    EXPECT_EQ(trains->elements[0], store.objects->findObject(1, OBJECT_TYPE_TRAIN));
    EXPECT_EQ(trains->elements[1], store.objects->findObject(2, OBJECT_TYPE_TRAIN));
    EXPECT_EQ(trains->findObject(2, OBJECT_TYPE_TRAIN), trains->elements[1]);
    EXPECT_TRUE(trains->namedElements.empty());
    Json::Value array;
    EXPECT_EQ(trains->ruvoize(array, RUVOIZE_FULL), 0);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[1]["id"], 2);
    // The cast makes a value that is handled by no branch of the output, so the JSON must stay
    // null instead of becoming an empty array.
    Json::Value untouched;
    trains->ruvoize(untouched, static_cast<ruvoize_type_t>(2));
    EXPECT_TRUE(untouched.isNull());
    // Deleting the selection must leave the objects alone; the store still counts all five.
    trains.reset();
    EXPECT_EQ(store.objects->size(), 5);
}

TEST_F(ObjectStorageTest, CataloguesAreFoundByIdFetchedFromTheFactoryAndNeverRemoved)
{
    const char* content = R"({"id": 1, "elements": [{"type": 2, "values": [2, 3]}]})";
    // The selector decides where the command goes: the catalogue is filed under catalogues and the
    // object count stays 0.
    Storage::change_container_t changes = apply(CMD_TYPE_SET, CATALOGUE_TYPE_TURNOUTTYPES, CONTAINER_TYPE_CATALOGUE, content);
    ASSERT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_NEW].size(), 1u);
    // The address shows that the store did not build a catalogue of its own but filled the one
    // supplied through the fixture.
    EXPECT_EQ(changes[Storage::CHANGE_CONTAINER_TYPE_NEW].front(), &catalogues.turnouts);
    EXPECT_EQ(store.catalogues->size(), 1);
    EXPECT_EQ(store.objects->size(), 0);

    apply(CMD_TYPE_SET, CATALOGUE_TYPE_TURNOUTTYPES, CONTAINER_TYPE_CATALOGUE,
          R"({"id": 1, "elements": [{"type": 2, "values": [2]}, {"type": 3, "values": [1]}]})");
    EXPECT_EQ(store.catalogues->size(), 1);
    // The second SET reaches the same catalogue and replaces its content. Type 2 had the values 2
    // and 3 before, and the answer below lists only 2.
    EXPECT_EQ(catalogues.turnouts.size(), 2u);

    std::deque<std::string> sets =
        contents(store.buildCommands(CATALOGUE_TYPE_TURNOUTTYPES, CONTAINER_TYPE_CATALOGUE), 1, CONTAINER_TYPE_CATALOGUE);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(parsedJson(sets[0]),
              parsedJson(R"({"id": 1, "elements": [{"type": 2, "values": [2]}, {"type": 3, "values": [1]}]})"));
    // A catalogue about which no SET has come is not offered, although the factory could supply
    // one.
    EXPECT_TRUE(store.buildCommands(CATALOGUE_TYPE_SIGNALTYPES, CONTAINER_TYPE_CATALOGUE).empty());

    // The catalogue is the factory's: a removal leaves it in place.
    apply(CMD_TYPE_REMOVE, CATALOGUE_TYPE_TURNOUTTYPES, CONTAINER_TYPE_CATALOGUE, R"({"id": 1})");
    EXPECT_EQ(store.catalogues->findObject(1, CATALOGUE_TYPE_TURNOUTTYPES), &catalogues.turnouts);
}

TEST_F(ObjectStorageTest, TheIndexFollowsAnIdOrTypeChangedAfterTheObjectWasStored)
{
    // Each row changes the identity of a held object behind the store's back, through the object's
    // own properties, and names the id and type under which it must be found afterwards.
    struct Change {
        const char* what;
        long id;
        long type;
        std::function<void(IWebObject*)> make;
    } changes[] = {
        {"id set directly", 30, OBJECT_TYPE_LAYER, [](IWebObject* o) { o->id()->getP("value")->set(30); }},
        {"id requested, then accepted", 31, OBJECT_TYPE_LAYER,
         [](IWebObject* o) {
             // A request alone is not yet the identity; accepting it makes 31 the current id.
             o->id()->getP("value")->request(31);
             o->acceptChange();
         }},
        {"type set directly", 5, OBJECT_TYPE_TRAIN,
         [](IWebObject* o) { o->type()->getP("value")->set(OBJECT_TYPE_TRAIN); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Each round starts with an empty store and makes layer 5 anew.
        apply(CMD_TYPE_SET, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE,
              R"({"id": 5, "parameter": {"name": {"value": "held"}}})");
        IWebObject* held = store.objects->findObject(5, OBJECT_TYPE_LAYER);
        ASSERT_NE(held, nullptr);

        change.make(held);
        // Asked under the new identity first: nothing else has looked at the old one.
        EXPECT_EQ(store.objects->findObject(change.id, change.type), held);
        EXPECT_EQ(store.objects->findObject(5, OBJECT_TYPE_LAYER), nullptr);

        // The next SET for the new identity updates the object instead of adding another.
        Storage::change_container_t result = apply(CMD_TYPE_SET, static_cast<int>(change.type), CONTAINER_TYPE_SINGLE,
                                                   "{\"id\": " + std::to_string(change.id) +
                                                       ", \"parameter\": {\"name\": {\"value\": \"renamed\"}}}");
        // An index left at the old identity would miss the object here and create a second one
        // with the same id and type. The new name makes sure that the SET counts as an update.
        EXPECT_TRUE(result[Storage::CHANGE_CONTAINER_TYPE_NEW].empty());
        ASSERT_EQ(result[Storage::CHANGE_CONTAINER_TYPE_UPDATE].size(), 1u);
        EXPECT_EQ(result[Storage::CHANGE_CONTAINER_TYPE_UPDATE].front(), held);
        EXPECT_EQ(store.objects->size(), 1);

        // The removal uses the new identity, so only that one enters the memory of removed ids.
        // Layer 5 itself is not remembered, and the SET at the start of the next round is
        // therefore not dropped as late.
        apply(CMD_TYPE_REMOVE, static_cast<int>(change.type), CONTAINER_TYPE_SINGLE,
              "{\"id\": " + std::to_string(change.id) + "}");
        EXPECT_EQ(store.objects->size(), 0);
    }
}

TEST_F(ObjectStorageTest, ObjectsSharingAnIdAndTypeAreFoundInStoreOrder)
{
    TRailroadObjectFactory<IWebObject*>* factory = TRailroadObjectFactory<IWebObject*>::getInstance();
    // The test owns these objects, as the container does not. They are declared before it and so
    // outlive it.
    std::unique_ptr<IWebObject> first(factory->getObject(OBJECT_TYPE_LAYER));
    std::unique_ptr<IWebObject> second(factory->getObject(OBJECT_TYPE_LAYER));
    std::unique_ptr<IWebObject> third(factory->getObject(OBJECT_TYPE_LAYER));
    first->id()->getP("value")->set(30);
    second->id()->getP("value")->set(30);
    third->id()->getP("value")->set(40);
    TRuvoObjectContainer<IWebObject*> held;
    // The order of these add() calls is the store order that decides between objects with the same
    // id and type.
    held.add(first.get());
    held.add(second.get());
    held.add(third.get());
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), first.get());

    // The last one joins the id: the first in store order is still found.
    third->id()->getP("value")->set(30);
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), first.get());
    // Taking on id 30 also has to clear the entry under 40, or the object would be found under
    // both.
    EXPECT_EQ(held.findObject(40, OBJECT_TYPE_LAYER), nullptr);

    // The first leaves the id or the store: the next in store order takes its place.
    first->id()->getP("value")->set(50);
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), second.get());
    held.remove(second.get());
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), third.get());
    // Back to the id it had: ahead of the third in store order.
    first->id()->getP("value")->set(30);
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), first.get());
    held.remove(first.get());
    held.remove(third.get());
    EXPECT_EQ(held.findObject(30, OBJECT_TYPE_LAYER), nullptr);

    // A change made while the object is outside the store does not reach it.
    third->id()->getP("value")->set(60);
    EXPECT_EQ(held.findObject(60, OBJECT_TYPE_LAYER), nullptr);
    EXPECT_EQ(held.size(), 0);
}

// The groups visited for a type and subtype, each "subtype/symbol:ids" with
// "u" for a value the store could not file, ids ascending.
std::string groupsOf(TRuvoObjectContainer<IWebObject*>& held, long type, long subtype)
{
    typedef TRuvoObjectContainer<IWebObject*> Held;
    std::string groups;
    // visitKind() calls the function once per matching group. Each group adds a space, its kind
    // and its ids with a comma after each, so elements 31 and 32 of subtype 2 and symbol 5 give "
    // 2/5:31,32,". The empty text means that no group was visited.
    held.visitKind(type, subtype, [&groups](const Held::Kind& kind, const std::vector<Held::Filed>& group) {
        auto text = [](long value) { return value == Held::UNFILED ? std::string("u") : std::to_string(value); };
        std::vector<long> ids;
        for (const Held::Filed& filed : group) {
            // -1 marks an element that was filed without an id, so that it still shows up in the
            // text.
            ids.push_back(filed.hasId ? filed.id : -1);
        }
        // Only the ids within a group are sorted, which keeps the expected texts independent of
        // the order inside a group. The groups themselves appear as they are visited.
        std::sort(ids.begin(), ids.end());
        groups += " " + text(kind.subtype) + "/" + text(kind.symbol) + ":";
        for (long id : ids) {
            groups += std::to_string(id) + ",";
        }
    });
    return groups;
}

TEST_F(ObjectStorageTest, KindGroupsFollowTypeSubtypeSymbolAndIdChanges)
{
    TRailroadObjectFactory<IWebObject*>* factory = TRailroadObjectFactory<IWebObject*>::getInstance();
    std::unique_ptr<IWebObject> layer(factory->getObject(OBJECT_TYPE_LAYER));
    std::unique_ptr<IWebObject> micro(factory->getObject(OBJECT_TYPE_TRACKPLANMICROELEMENT));
    std::unique_ptr<IWebObject> other(factory->getObject(OBJECT_TYPE_TRACKPLANMICROELEMENT));
    // Precondition for the "u" groups: a layer has no subtype parameter at all, so the container
    // cannot file it by subtype or symbol.
    ASSERT_EQ(layer->getPar("subtype"), nullptr);
    capturedOutput([&] {
        layer->getPar("id")->getP("value")->set(30);
        micro->getPar("id")->getP("value")->set(31);
        micro->getPar("subtype")->getP("value")->set(2);
        // "5b" is not a clean number but is filed by its leading digits, and so shares the group
        // of symbol "5".
        micro->getPar("symbolID")->getP("value")->set("5b");
        other->getPar("id")->getP("value")->set(32);
        other->getPar("subtype")->getP("value")->set(2);
        other->getPar("symbolID")->getP("value")->set("5");
    });
    TRuvoObjectContainer<IWebObject*> held;
    held.add(layer.get());
    held.add(micro.get());
    held.add(other.get());

    // The layer turns up although subtype 4 is asked for: elements without a subtype are visited
    // with any subtype, so that the caller can decide about them. Micro elements have a subtype
    // and are passed over when 3 is asked for.
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_LAYER, 4), " u/u:30,");
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANMICROELEMENT, 2), " 2/5:31,32,");
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANMICROELEMENT, 3), "");

    // Changes one element's symbol directly and the other's id by request and acceptance. The
    // first has to move to a group of its own, while the second keeps its group and appears there
    // as 33.
    capturedOutput([&] {
        micro->getPar("symbolID")->getP("value")->set("6");
        other->getPar("id")->getP("value")->request(33);
        other->acceptChange();
    });
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANMICROELEMENT, 2), " 2/5:33, 2/6:31,");

    capturedOutput([&] { micro->type()->getP("value")->set(OBJECT_TYPE_TRACKPLANELEMENT); });
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANMICROELEMENT, 2), " 2/5:33,");
    // UNFILED as the subtype asked for leaves the subtype open, so the group of subtype 2 is
    // visited under the element's new type.
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANELEMENT, TRuvoObjectContainer<IWebObject*>::UNFILED), " 2/6:31,");

    // A copy of one type files its elements when first visited.
    std::unique_ptr<TRuvoObjectContainer<IWebObject*>> micros(
        held.get(OBJECT_TYPE_TRACKPLANMICROELEMENT, CONTAINER_TYPE_ALL));
    EXPECT_EQ(groupsOf(*micros, OBJECT_TYPE_TRACKPLANMICROELEMENT, 2), " 2/5:33,");

    // Removal has to find each element under its present type and kind, not under those it had
    // when it was added. Otherwise a group would keep a pointer to an object that has left the
    // container.
    held.remove(other.get());
    held.remove(micro.get());
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANMICROELEMENT, 2), "");
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_TRACKPLANELEMENT, 2), "");
    // The layer was not removed, so its group must survive the removal of the other two.
    EXPECT_EQ(groupsOf(held, OBJECT_TYPE_LAYER, TRuvoObjectContainer<IWebObject*>::UNFILED), " u/u:30,");
}
