/*
 * Turns a layout file into database rows for a test to start from. Rows that others refer to are
 * written first: turnouts with their plugs, then elements, then the feeds' power supplies, signals
 * and sensors, and after them the micro elements that carry those as items; trains and one setting
 * come last. The file's ids differ from the rows' ids, so write() keeps maps from one to the other
 * as it goes, and collects the rows' ids in the SeededLayout it returns. A feed whose plug or
 * element can't be found ends the seeding with a thrown std::string.
 */
#include "railroad/tests/support/LayoutFileSeed.h"

#include <json/json.h>

#include <string>

#include "comm/MasterData.h"
#include "db/CDatabase.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "simulation/layout/LayoutFile.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace testviews {

namespace {

// Writes a new row from what the view holds and returns the database's id for it. An id below 1
// counts as a failure and throws a std::string that names the procedure.
int created(database::CDatabase& db, IDatabaseObject& view)
{
    NewObjectStatement statement = view.buildNewObjectStatement();
    int id = db.call(statement.text().c_str(), statement.values());
    if (id < 1) {
        throw std::string("no id for a seeded row of ") + statement.procedureName() + "\n";
    }
    return id;
}

// The row of the plug with that serial, written the first time it is asked
// for.
int plugRow(database::CDatabase& db, const std::string& serial, int subtype, int itemSubtype,
            std::map<std::string, int>& plugRows, SeededLayout& seeded, int itemType = 0, int channel = 0)
{
    // The serial alone decides: a second call gets the first row back, and its other arguments
    // count for nothing. Two feeds on channels 1 and 2 of one brick thus share one plug, which
    // stands once in `seeded.plugs`.
    if (plugRows.count(serial) == 0) {
        trackplan::PlugView plug;
        plug.setParValue("serialNumber", serial.c_str());
        plug.setParValue("subtype", subtype);
        plug.setParValue("itemSubtype", itemSubtype);
        plug.setParValue("itemType", itemType);
        plug.setParValue("channel", channel);
        plugRows[serial] = created(db, plug);
        seeded.plugs.push_back(plugRows[serial]);
    }
    return plugRows[serial];
}

// The row of the box plug with that serial, written the first time it is
// asked for.
int boxRow(database::CDatabase& db, const std::string& serial, std::map<std::string, int>& plugRows,
           SeededLayout& seeded)
{
    // Shares its map with plugRow, so a box that holds both turnouts and signals is written for
    // whichever comes first.
    if (plugRows.count(serial) == 0) {
        trackplan::PlugView plug;
        plug.setParValue("serialNumber", serial.c_str());
        plug.setParValue("subtype", trackplan::PLUG_TYPE_BOX);
        // Each slot's outputs start at the slot's place less one.
        plug.setParValue("subSubtype", "10");
        plugRows[serial] = created(db, plug);
        seeded.plugs.push_back(plugRows[serial]);
    }
    return plugRows[serial];
}

// The row of a plug of `subtype` in the slot of a box.
int slotRow(database::CDatabase& db, const LayoutFileSeed::slot_t& slot, int subtype,
            std::map<std::string, int>& plugRows, SeededLayout& seeded)
{
    // Unlike the two functions above, this writes a row on each call without a look at the map, so
    // a slot's serial is to be asked for once.
    trackplan::PlugView plug;
    plug.setParValue("serialNumber", slot.plug.c_str());
    plug.setParValue("subtype", subtype);
    plug.setParValue("channel", slot.place);
    plugRows[slot.plug] = created(db, plug);
    seeded.plugs.push_back(plugRows[slot.plug]);
    return plugRows[slot.plug];
}

// The serial of the box plug in the brick, as `plugOfBrick` names it.
const std::string& boxOf(const std::map<std::string, std::string>& plugOfBrick, const std::string& brick)
{
    const auto box = plugOfBrick.find(brick);
    if (box == plugOfBrick.end()) {
        throw "no plug for brick " + brick + "\n";
    }
    return box->second;
}

template <typename View>
void read(View& view, const Json::Value& form)
{
    // The view reads a copy, so the file's form stays whole for the later lookups by id and
    // position. The values are accepted and deployed before the caller adds its own parameters.
    Json::Value copy = form;
    view.deruvoize(copy);
    view.acceptChange();
    view.deployChange();
}

} // namespace

SeededLayout LayoutFileSeed::write(database::CDatabase& db, const simulation::LayoutFile& file,
                                   const std::map<std::string, std::string>& plugOfBrick, bool pureDigital,
                                   const std::map<int, slot_t>& turnoutSlots,
                                   const std::map<std::string, std::map<int, std::string>>& muxSlots,
                                   const std::map<int, slot_t>& signalSlots)
{
    SeededLayout seeded;
    std::map<std::string, int> plugRows;
    std::map<int, int> turnoutOfElement;
    for (const simulation::LayoutFile::turnout_t& description : file.turnouts()) {
        const auto slot = turnoutSlots.find(description.element);
        // A turnout without a slot gets no row, and its element is later written without a turnout
        // as its item.
        if (slot == turnoutSlots.end()) {
            continue;
        }
        boxRow(db, boxOf(plugOfBrick, description.brick), plugRows, seeded);
        const int plug = slotRow(db, slot->second, trackplan::PLUG_TYPE_TURNOUT, plugRows, seeded);
        TurnoutView turnout;
        for (const Json::Value& form : file.elements()) {
            if (form["id"].asInt() == description.element) {
                turnout.setParValue("subtype", form["parameter"]["subtype"]["value"].asInt());
            }
        }
        turnout.setParValue("name", ("Weiche " + std::to_string(description.element)).c_str());
        turnout.setParValue("state", description.state);
        turnout.setParValue("plugID", plug);
        turnoutOfElement[description.element] = created(db, turnout);
        seeded.turnouts.push_back(turnoutOfElement[description.element]);
    }
    // The file's ids are its own; the rows get the database's.
    for (const Json::Value& form : file.elements()) {
        ElementView element;
        read(element, form);
        const auto turnout = turnoutOfElement.find(form["id"].asInt());
        if (turnout != turnoutOfElement.end()) {
            element.setParValue("itemID", turnout->second);
        }
        // One row for each form, in the file's order: `seeded.elements[i]` is the row of
        // `file.elements()[i]`. The feeds below rely on this, so no form may be skipped here.
        seeded.elements.push_back(created(db, element));
    }
    // The item of each micro element that carries one: its feed's power
    // supply, its contact's sensor or its signal.
    std::map<int, int> itemOfMicroElement;
    for (const simulation::LayoutFile::feed_t& feed : file.feeds()) {
        const auto plugSerial = plugOfBrick.find(feed.brick);
        if (plugSerial == plugOfBrick.end()) {
            throw "no plug for brick " + feed.brick + "\n";
        }
        const auto mux = muxSlots.find(feed.brick);
        int plug = 0;
        int channel = feed.channel;
        // A feed hangs on its brick's plug or, behind a mux, on the track plug in its slot.
        // Channel 3 of a plain brick gives a supply on channel 3; channel 3 of a mux gives a track
        // plug on channel 3 and a supply on that plug's channel 1.
        if (mux == muxSlots.end()) {
            plug = plugRow(db, plugSerial->second, trackplan::PLUG_TYPE_POWERSUPPLY, trackplan::ITEM_SUBTYPE_BRIDGE_PEV,
                           plugRows, seeded);
        } else if (mux->second.count(feed.channel) == 0) {
            throw "no track plug in slot " + std::to_string(feed.channel) + " of " + plugSerial->second + "\n";
        } else {
            // The id is not kept, as the supply hangs on the track plug, but the mux gets its row
            // all the same.
            plugRow(db, plugSerial->second, trackplan::PLUG_TYPE_MUX, trackplan::ITEM_SUBTYPE_MUX_TEV, plugRows, seeded,
                    trackplan::ITEM_TYPE_MUX);
            plug = plugRow(db, mux->second.at(feed.channel), trackplan::PLUG_TYPE_POWERSUPPLY,
                           trackplan::ITEM_SUBTYPE_UNKNOWN, plugRows, seeded, 0, feed.channel);
            channel = 1;
        }
        const size_t element = elementUnder(file, feed.microElement);
        // elementUnder answers with the number of elements when it finds none, an index past the
        // end of `seeded.elements`.
        if (element == file.elements().size()) {
            throw "no element under micro element " + std::to_string(feed.microElement) + "\n";
        }
        PowerSupplyView supply;
        supply.setParValue("plugID", plug);
        supply.setParValue("channel", channel);
        supply.setParValue("elementID", seeded.elements[element]);
        supply.setParValue("name", ("Einspeisung " + std::to_string(seeded.feeds.size() + 1)).c_str());
        const int id = created(db, supply);
        seeded.feeds.push_back(id);
        // A micro element has room for one item: a signal or sensor written later for the same one
        // takes the feed's place here.
        itemOfMicroElement[feed.microElement] = id;
    }
    // The signals, by their micro elements.
    for (const simulation::LayoutFile::signal_t& description : file.signals()) {
        const auto slot = signalSlots.find(description.microElement);
        if (slot == signalSlots.end()) {
            continue;
        }
        boxRow(db, boxOf(plugOfBrick, description.brick), plugRows, seeded);
        SignalView signal;
        signal.setParValue("name", ("Signal " + std::to_string(description.microElement)).c_str());
        signal.setParValue("plugID", slotRow(db, slot->second, trackplan::PLUG_TYPE_SIGNAL, plugRows, seeded));
        itemOfMicroElement[description.microElement] = created(db, signal);
        seeded.signals.push_back(itemOfMicroElement[description.microElement]);
    }
    // The contacts' sensors, by their micro elements.
    for (const simulation::LayoutFile::contact_t& contact : file.contacts()) {
        const auto plugSerial = plugOfBrick.find(contact.brick);
        // Sensors belong to the purely digital layout. A contact whose brick has no plug is passed
        // over, where a feed in that case throws.
        if (!pureDigital || plugSerial == plugOfBrick.end()) {
            continue;
        }
        const int plug = plugRow(db, plugSerial->second, trackplan::PLUG_TYPE_SENSOR,
                                 trackplan::ITEM_SUBTYPE_BRIDGE_WAV, plugRows, seeded);
        SensorSwitchView sensor;
        sensor.setParValue("name", ("Kontakt " + std::to_string(contact.input)).c_str());
        sensor.setParValue("subtype", trackplan::SENSOR_TYPE_CONTACT);
        sensor.setParValue("plugID", plug);
        // Channel 2 reads input 0.
        sensor.setParValue("channel", contact.input + 2);
        itemOfMicroElement[contact.microElement] = created(db, sensor);
    }
    // Written after feeds, signals and sensors, since the item has to be known when the row is
    // made.
    for (const Json::Value& form : file.microElements()) {
        MicroElementView micro;
        read(micro, form);
        const auto item = itemOfMicroElement.find(form["id"].asInt());
        if (item != itemOfMicroElement.end()) {
            micro.setParValue("itemID", item->second);
        }
        seeded.microElements.push_back(created(db, micro));
    }
    for (const simulation::LayoutFile::train_t& description : file.trains()) {
        TrainView train;
        train.setParValue("name", ("Zug " + std::to_string(description.id)).c_str());
        // The view writes the name, and the id it brings is what the update below goes by. The
        // lowest pwm is stored both as the least speed value and as the one at 1 km/h, the highest
        // both as the greatest and as the one at top speed.
        const int id = created(db, train);
        // What the browser's train dialog and a calibration run store.
        db.query("UPDATE v_trains SET decoderType = ?, length = ?, speedMax = ?, speedIntMin = ?, speedIntMax = ?, "
                 "vMRwSAt1kmh = ?, pwmAt1kmh = ?, vMRwSAtSpeedMax = ?, pwmAtSpeedMax = ? WHERE id = ?",
                 {std::to_string(DECODER_TYPE_ANALOG_DC), std::to_string(description.lengthMm),
                  std::to_string(description.speedMaxKmh), std::to_string(description.pwmMin),
                  std::to_string(description.pwmMax), std::to_string(description.atOneKmhMmPerS),
                  std::to_string(description.pwmMin), std::to_string(description.atTopMmPerS),
                  std::to_string(description.pwmMax), std::to_string(id)});
        // Overrides the analog decoder set above and leaves length and speeds as stored; a train
        // with address 0 stays analog.
        if (pureDigital && description.decoderAddress != 0) {
            db.query("UPDATE v_trains SET decoderType = ?, address = ?, speedSteps = ? WHERE id = ?",
                     {std::to_string(DECODER_TYPE_DCC_TRAIN), std::to_string(description.decoderAddress), "128",
                      std::to_string(id)});
        }
        seeded.trains.push_back(id);
    }
    if (pureDigital) {
        // Changes a row that has to exist already, since an UPDATE adds none.
        db.query("UPDATE v_settings SET intValue = 1 WHERE settingSubtype = ?",
                 {std::to_string(SETTING_SUBTYPE_PURE_DIGITAL)});
    }
    return seeded;
}

// Matches by place: the micro element's x1, y1 and layer have to equal those of an element, and
// the first match wins. The values are compared as Json, so a coordinate missing on both sides
// counts as equal. The answer is an index into the file's elements, not an id.
size_t LayoutFileSeed::elementUnder(const simulation::LayoutFile& file, int microElement)
{
    for (const Json::Value& micro : file.microElements()) {
        if (micro["id"].asInt() != microElement) {
            continue;
        }
        const Json::Value& at = micro["parameter"];
        for (size_t i = 0; i < file.elements().size(); ++i) {
            const Json::Value& element = file.elements()[i]["parameter"];
            if (element["x1"]["value"] == at["x1"]["value"] && element["y1"]["value"] == at["y1"]["value"] &&
                element["layer"]["value"] == at["layer"]["value"]) {
                return i;
            }
        }
    }
    // Reached for an unknown micro element as well as for one with no element at its place.
    return file.elements().size();
}

} // namespace testviews
} // namespace railroadcontrol
} // namespace norvane
