// Feeds commands as they arrive on a manager's queue from another process to
// the object store and the catalogues of the manager template, over one of
// the five facets a manager sees its objects through: SET, NEW and REMOVE
// change the store, GET builds the answer, and changed objects are written
// in the inter-manager form and settled as a manager does. One leading byte
// chooses the facet; the rest is a command in its JSON form, or an array of
// commands handled one after the other. Whatever a peer sends, the process
// goes on.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <json/json.h>

#include "comm/TRuvoObjectStorage.h"
#include "comm/commands/CCommand.h"
#include "hardware/base/IBaseObject.h"
#include "railroad/manager/IDatabaseObject.h"
#include "railroad/manager/ITrackplanObject.h"
#include "railroad/manager/ITrainObject.h"
#include "railroad/manager/IWebObject.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;

namespace {

// More commands than this in one input only slow the run down.
constexpr Json::ArrayIndex MOST_COMMANDS = 16;

template <typename T>
void settle(T object)
{
    Json::Value update;
    object->ruvoize(update, RUVOIZE_UPDATE);
    Json::Value full;
    object->ruvoize(full, RUVOIZE_FULL);
    object->acceptChange();
    object->deployChange();
}

template <typename T>
void run(std::vector<Json::Value>& commands)
{
    TRuvoObjectStorage<T> storage(TRailroadObjectFactory<T>::getInstance(),
                                  TRailroadCatalogueFactory<T>::getInstance());
    for (Json::Value& form : commands) {
        CCommand command;
        if (command.deruvoize(form) != 0) {
            continue;
        }
        if (command.type() == CMD_TYPE_GET) {
            for (ICommand* answer : storage.buildCommands(command.subject(), command.selector())) {
                Json::Value written;
                answer->ruvoize(written, RUVOIZE_FULL);
                delete answer;
            }
            continue;
        }
        typename TRuvoObjectStorage<T>::change_container_t changes = storage.updateModel(&command);
        for (auto& kind : changes) {
            for (T object : kind.second) {
                settle(object);
            }
        }
    }
    // The catalogues are the factory's process-wide instances; the objects
    // are this run's.
    std::deque<T> stored(storage.objects->elements.begin(), storage.objects->elements.end());
    for (T object : stored) {
        storage.objects->remove(object);
        delete dynamic_cast<CCommonObject*>(object);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    if (size < 1) {
        return 0;
    }
    std::vector<Json::Value> commands;
    if (!norvane::testsupport::fuzzJsonList(data + 1, size - 1, MOST_COMMANDS, commands)) {
        return 0;
    }
    switch (data[0] % 5) {
    case 0:
        run<IDatabaseObject*>(commands);
        break;
    case 1:
        run<IWebObject*>(commands);
        break;
    case 2:
        run<ITrackplanObject*>(commands);
        break;
    case 3:
        run<IBaseObject*>(commands);
        break;
    default:
        run<ITrainObject*>(commands);
        break;
    }
    return 0;
}
