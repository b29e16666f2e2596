// Feeds actions and action contents, as the other managers send them, to the
// base manager: decoder addresses, the CV editor's requests, direction
// changes, resent plug states and virtual plug-ins. The first byte is the
// action id, the second chooses an ACTION (even) or an ACTION_CMD_CONTENT
// (odd), the rest is JSON text: the "ids" list or the content. The manager
// has neither queues nor a board; the objects it looks up are a track plug
// carrying a train, the train, a CON and a digital-bus plug.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "hardware/brick/Brick.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/CCommonObject.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "testsupport/FuzzInput.h"

using namespace norvane::railroadcontrol;
using norvane::hardware::Brick;
using norvane::hardware::Serial;

namespace {

const int TRAIN = 7;

trackplan::PlugView* addPlug(BaseManagerAccess& access, int id, const char* serial, int subtype, int itemSubtype)
{
    trackplan::PlugView* plug = new trackplan::PlugView();
    plug->setParValue("id", id);
    plug->setParValue("type", OBJECT_TYPE_PLUG);
    plug->setParValue("subtype", subtype);
    plug->setParValue("serialNumber", serial);
    plug->initPlugType();
    plug->setParValue("itemSubtype", itemSubtype);
    plug->setParValue("trainID", TRAIN);
    plug->acceptChange();
    plug->deployChange();
    access.objects().add(plug);
    return plug;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    if (size < 2) {
        return 0;
    }
    // The brick outlives the manager, as the board's do.
    std::unique_ptr<Brick> brick(new Brick(nullptr));
    BaseManager manager(nullptr, true);
    BaseManagerAccess access(manager);
    access.digiPlugs().insert(addPlug(access, 1, "PL01000000000001", trackplan::PLUG_TYPE_POWERSUPPLY, 0));
    addPlug(access, 2, "RB01000000000003-0400", trackplan::PLUG_TYPE_CON, trackplan::ITEM_SUBTYPE_CON_PAV);
    addPlug(access, 3, "PL01000000000003", trackplan::PLUG_TYPE_DIGITALBUS, 0);
    access.pnps()[Serial("RB01000000000003-0400")] = brick.get();
    access.pnps()[Serial("PL01000000000001")] = brick.get();
    TrainView* train = new TrainView();
    train->setParValue("id", TRAIN);
    train->setParValue("type", OBJECT_TYPE_TRAIN);
    train->setParValue("decoderType", data[1] >> 1);
    access.objects().add(train);

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    Json::Value parsed;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
    if ((data[1] & 1) != 0) {
        access.actionContent(data[0], parsed);
    } else {
        // The ids as the manager template hands them on: ints only.
        std::vector<int> ids;
        if (parsed.isArray()) {
            for (const Json::Value& id : parsed) {
                if (id.isInt()) {
                    ids.push_back(id.asInt());
                }
            }
        }
        access.action(data[0], ids);
    }

    std::deque<IBaseObject*> stored(access.objects().elements.begin(), access.objects().elements.end());
    for (IBaseObject* object : stored) {
        access.objects().remove(object);
        delete dynamic_cast<CCommonObject*>(object);
    }
    return 0;
}
