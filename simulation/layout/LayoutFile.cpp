/*
 * Reads the description of a simulated layout from JSON into typed lists, accepting it as a whole
 * or not at all. load() fetches the text and hands it to parse(), which walks the top-level lists
 * in a fixed order and checks entries through the helpers below. A helper that meets a bad value
 * throws unusable_t; parse() catches it, logs the message, empties the lists and returns -1. After
 * a return of 0 the accessors give the lists in file order. Ids are checked for range only, not
 * matched between lists.
 */
#include "simulation/layout/LayoutFile.h"

#include <cstdint>

#include "simulation/JsonText.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

namespace {

const size_t SERIAL_LENGTH = 16;
const Json::ArrayIndex GEOMETRY_COLUMNS = 9;
// A bridge feeds on two channels, a multiplexer on twelve.
const int CHANNELS = 12;
// Inputs are numbered from 0, so the highest is 11, whereas channels run from 1 to 12.
const int INPUTS = 12;
const int PWM_MAX = 1000;
// The highest long DCC address.
const int DECODER_ADDRESS_MAX = 10239;

// What makes the file unusable, for the log line.
struct unusable_t {
    // Holds the place as well as the reason, such as "feed 2: ...", because the catch in parse()
    // no longer knows which entry was being read.
    std::string what;
};

// A list left out counts as empty, but one present with another type, null included, is refused.
// The root must already be known to be an object, as isMember() requires.
const Json::Value& listOf(const Json::Value& root, const char* member)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const Json::Value none(Json::arrayValue);
    if (!root.isMember(member)) {
        return none;
    }
    if (!root[member].isArray()) {
        throw unusable_t{std::string("\"") + member + "\" must be a list"};
    }
    return root[member];
}

// Checked before members are read by name, which jsoncpp does not allow on a number, text or list.
// The reference points into the parsed document and lives only as long as that does.
const Json::Value& objectAt(const Json::Value& list, Json::ArrayIndex i, const std::string& where)
{
    if (!list[i].isObject()) {
        throw unusable_t{where + " must be an object"};
    }
    return list[i];
}

// Both bounds are included. A missing member reads as null, which is no int, so leaving it out
// gives the same message as a wrong value.
int wholeNumber(const Json::Value& object, const char* member, int lowest, int highest, const std::string& where)
{
    const Json::Value& value = object[member];
    // isInt() goes first because asInt() fails on a text or an object. It also accepts a number
    // written as 5.0.
    if (!value.isInt() || value.asInt() < lowest || value.asInt() > highest) {
        throw unusable_t{where + ": \"" + member + "\" must be a whole number from " + std::to_string(lowest) +
                         " to " + std::to_string(highest)};
    }
    return value.asInt();
}

double positive(const Json::Value& object, const char* member, const std::string& where)
{
    const Json::Value& value = object[member];
    // Written as a negated comparison so that a value that is not a number would be refused too; 0
    // is refused as well.
    if (!value.isNumeric() || !(value.asDouble() > 0.0)) {
        throw unusable_t{where + ": \"" + member + "\" must be a number above 0"};
    }
    return value.asDouble();
}

std::string serial(const Json::Value& object, const char* member, const std::string& where)
{
    const Json::Value& value = object[member];
    // size() counts bytes, so a character outside ASCII takes up more than one of the 16. A zero
    // character, which JSON can carry as an escape, is refused even when the length fits.
    if (!value.isString() || value.asString().size() != SERIAL_LENGTH ||
        value.asString().find('\0') != std::string::npos) {
        throw unusable_t{where + ": \"" + member + "\" must be a text of 16 characters"};
    }
    return value.asString();
}

// A view's full form: an object with a whole-number "id" above 0 and an
// object "parameter".
Json::Value viewForm(const Json::Value& list, Json::ArrayIndex i, const std::string& where)
{
    const Json::Value& form = objectAt(list, i, where);
    // Called for its check alone; the id stays in the form. Other members of the form are passed
    // on unchecked.
    wholeNumber(form, "id", 1, INT32_MAX, where);
    if (!form["parameter"].isObject()) {
        throw unusable_t{where + ": \"parameter\" must be an object"};
    }
    // Returned as a copy, so the stored form outlives the document it came from.
    return form;
}

// An item's "outputs": a list of at least one output of its brick, as the
// brick's lines number them, each with the whole number "state" it sets.
std::map<int, int> wiring(const Json::Value& item, const std::string& where)
{
    const Json::Value& outputs = item["outputs"];
    if (!outputs.isArray() || outputs.empty()) {
        throw unusable_t{where + ": \"outputs\" must be a list that is not empty"};
    }
    std::map<int, int> wired;
    for (Json::ArrayIndex o = 0; o < outputs.size(); ++o) {
        const std::string output = where + " output " + std::to_string(o);
        const Json::Value& entry = objectAt(outputs, o, output);
        const int number = wholeNumber(entry, "output", 1, INT32_MAX, output);
        // emplace() reports false when the output is already in the map, so a second entry is
        // refused even if it names the same state. Several outputs may share one state: outputs 1
        // and 2 with states 0 and 1 give {1: 0, 2: 1}.
        if (!wired.emplace(number, wholeNumber(entry, "state", 0, INT32_MAX, output)).second) {
            throw unusable_t{output + ": output " + std::to_string(number) + " is wired twice"};
        }
    }
    return wired;
}

// An item's "lamps": a list of outputs of its brick, as the brick's lines
// number them.
std::set<int> lampsOf(const Json::Value& item, const std::string& where)
{
    // The member must be there, as a missing one is no list, but it may be empty.
    const Json::Value& lamps = item["lamps"];
    if (!lamps.isArray()) {
        throw unusable_t{where + ": \"lamps\" must be a list"};
    }
    std::set<int> outputs;
    for (const Json::Value& lamp : lamps) {
        if (!lamp.isInt() || lamp.asInt() < 1) {
            throw unusable_t{where + ": a lamp must be a whole number from 1"};
        }
        // A lamp named twice is kept once: [3, 1, 3] becomes {1, 3}.
        outputs.insert(lamp.asInt());
    }
    return outputs;
}

// A signal head's "aspects": a list of at least one, each a whole number
// "aspect" with the outputs of the lamps it lights ("lamps", none for a
// dark head).
std::map<int, std::set<int>> aspectsOf(const Json::Value& signal, const std::string& where)
{
    const Json::Value& aspects = signal["aspects"];
    if (!aspects.isArray() || aspects.empty()) {
        throw unusable_t{where + ": \"aspects\" must be a list that is not empty"};
    }
    std::map<int, std::set<int>> made;
    for (Json::ArrayIndex a = 0; a < aspects.size(); ++a) {
        const std::string aspect = where + " aspect " + std::to_string(a);
        const Json::Value& entry = objectAt(aspects, a, aspect);
        const int number = wholeNumber(entry, "aspect", 0, INT32_MAX, aspect);
        // Tested before the lamps are read, since the assignment below would silently overwrite
        // the earlier aspect.
        if (made.count(number) != 0) {
            throw unusable_t{aspect + ": aspect " + std::to_string(number) + " is given twice"};
        }
        made[number] = lampsOf(entry, aspect);
    }
    return made;
}

} // namespace

int LayoutFile::load(const std::string& path)
{
    std::string text;
    if (!JsonText::read(path, text)) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated layout: cannot read %s", path.c_str());
        // Drops a layout loaded earlier, so a failed load leaves the lists empty just as a failed
        // parse does.
        clear__();
        return -1;
    }
    return parse(text);
}

// Entries go straight into the members as they are read, and the first bad one ends the reading.
// An empty object is a valid layout with empty lists; top-level members with other names are
// ignored.
int LayoutFile::parse(const std::string& json)
{
    // Without this a second call would append to the lists of the first.
    clear__();
    Json::Value root;
    std::string errors;
    try {
        if (!JsonText::parse(json, root, errors)) {
            throw unusable_t{"no JSON: " + errors};
        }
        if (!root.isObject()) {
            throw unusable_t{"the layout must be an object"};
        }
        const Json::Value& types = listOf(root, "elementTypes");
        for (Json::ArrayIndex i = 0; i < types.size(); ++i) {
            const Json::Value& row = types[i];
            const std::string where = "element type row " + std::to_string(i);
            if (!row.isArray() || row.size() != GEOMETRY_COLUMNS) {
                throw unusable_t{where + " must be a list of 9 whole numbers"};
            }
            std::vector<int> columns;
            for (const Json::Value& column : row) {
                if (!column.isInt()) {
                    throw unusable_t{where + " must be a list of 9 whole numbers"};
                }
                columns.push_back(column.asInt());
            }
            // Reached only once all nine columns have proved to be ints; their values, negative
            // ones included, are not limited here.
            elementTypes__.push_back(columns);
        }
        const Json::Value& elements = listOf(root, "elements");
        for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
            elements__.push_back(viewForm(elements, i, "element " + std::to_string(i)));
        }
        const Json::Value& microElements = listOf(root, "microElements");
        for (Json::ArrayIndex i = 0; i < microElements.size(); ++i) {
            microElements__.push_back(viewForm(microElements, i, "micro element " + std::to_string(i)));
        }
        const Json::Value& feeds = listOf(root, "feeds");
        for (Json::ArrayIndex i = 0; i < feeds.size(); ++i) {
            const std::string where = "feed " + std::to_string(i);
            const Json::Value& feed = objectAt(feeds, i, where);
            // The braces evaluate their values from left to right, so of several faulty members
            // the micro element is the one reported.
            feeds__.push_back(feed_t{wholeNumber(feed, "microElement", 1, INT32_MAX, where),
                                     serial(feed, "brick", where), wholeNumber(feed, "channel", 1, CHANNELS, where)});
        }
        const Json::Value& contacts = listOf(root, "contacts");
        for (Json::ArrayIndex i = 0; i < contacts.size(); ++i) {
            const std::string where = "contact " + std::to_string(i);
            const Json::Value& contact = objectAt(contacts, i, where);
            contacts__.push_back(contact_t{wholeNumber(contact, "microElement", 1, INT32_MAX, where),
                                           serial(contact, "brick", where),
                                           wholeNumber(contact, "input", 0, INPUTS - 1, where)});
        }
        const Json::Value& trains = listOf(root, "trains");
        for (Json::ArrayIndex i = 0; i < trains.size(); ++i) {
            const std::string where = "train " + std::to_string(i);
            const Json::Value& train = objectAt(trains, i, where);
            train_t made;
            made.id = wholeNumber(train, "id", 1, INT32_MAX, where);
            made.lengthMm = positive(train, "length", where);
            made.speedMaxKmh = positive(train, "speedMax", where);
            made.pwmMin = wholeNumber(train, "pwmMin", 0, PWM_MAX - 1, where);
            // Needs pwmMin read first, as it sets the lower bound: a pwmMin of 200 allows 201 to
            // 1000. pwmMin itself stops at 999, so there is room for at least one value above it.
            made.pwmMax = wholeNumber(train, "pwmMax", made.pwmMin + 1, PWM_MAX, where);
            made.atOneKmhMmPerS = positive(train, "atOneKmh", where);
            made.atTopMmPerS = positive(train, "atTop", where);
            made.block = wholeNumber(train, "block", 1, INT32_MAX, where);
            made.entry = wholeNumber(train, "entry", 1, INT32_MAX, where);
            // 0 stands for a train without an address and cannot clash with a given one, which
            // starts at 1. An "address" of null counts as given and is refused.
            made.decoderAddress =
                train.isMember("address") ? wholeNumber(train, "address", 1, DECODER_ADDRESS_MAX, where) : 0;
            trains__.push_back(made);
        }
        const Json::Value& turnouts = listOf(root, "turnouts");
        for (Json::ArrayIndex i = 0; i < turnouts.size(); ++i) {
            const std::string where = "turnout " + std::to_string(i);
            const Json::Value& turnout = objectAt(turnouts, i, where);
            turnout_t made;
            made.element = wholeNumber(turnout, "element", 1, INT32_MAX, where);
            made.brick = serial(turnout, "brick", where);
            // Only its range is checked; it need not be one of the states the outputs set.
            made.state = wholeNumber(turnout, "state", 0, INT32_MAX, where);
            made.outputs = wiring(turnout, where);
            turnouts__.push_back(made);
        }
        const Json::Value& signals = listOf(root, "signals");
        for (Json::ArrayIndex i = 0; i < signals.size(); ++i) {
            const std::string where = "signal " + std::to_string(i);
            const Json::Value& signal = objectAt(signals, i, where);
            signal_t made;
            made.microElement = wholeNumber(signal, "microElement", 1, INT32_MAX, where);
            made.brick = serial(signal, "brick", where);
            made.aspect = 0;
            // A signal comes in one of two forms. With "outputs" it is wired like a turnout and
            // must give its "aspect"; without, it must list "aspects", and its aspect stays 0. If
            // both lists are present, "outputs" decides and "aspects" is not read.
            if (signal.isMember("outputs")) {
                made.outputs = wiring(signal, where);
                made.aspect = wholeNumber(signal, "aspect", 0, INT32_MAX, where);
            } else {
                made.aspects = aspectsOf(signal, where);
            }
            signals__.push_back(made);
        }
        const Json::Value& accessories = listOf(root, "accessories");
        for (Json::ArrayIndex i = 0; i < accessories.size(); ++i) {
            const std::string where = "accessory " + std::to_string(i);
            const Json::Value& accessory = objectAt(accessories, i, where);
            accessories__.push_back(accessory_t{wholeNumber(accessory, "id", 1, INT32_MAX, where),
                                                serial(accessory, "brick", where), lampsOf(accessory, where)});
        }
    } catch (const unusable_t& unusable) {
        // The message goes in as an argument, not as the format, because it can contain text from
        // the JSON parser with percent signs in it.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated layout: %s", unusable.what.c_str());
        // Entries read before the bad one are already in the lists and must not be left as half a
        // layout.
        clear__();
        return -1;
    }
    return 0;
}

// Like the accessors below, returns the member itself, not a copy. The next load() or parse()
// empties it, so references to its entries do not survive that call.
const std::vector<std::vector<int>>& LayoutFile::elementTypes() const
{
    return elementTypes__;
}

const std::vector<Json::Value>& LayoutFile::elements() const
{
    return elements__;
}

const std::vector<Json::Value>& LayoutFile::microElements() const
{
    return microElements__;
}

const std::vector<LayoutFile::feed_t>& LayoutFile::feeds() const
{
    return feeds__;
}

const std::vector<LayoutFile::contact_t>& LayoutFile::contacts() const
{
    return contacts__;
}

const std::vector<LayoutFile::train_t>& LayoutFile::trains() const
{
    return trains__;
}

const std::vector<LayoutFile::turnout_t>& LayoutFile::turnouts() const
{
    return turnouts__;
}

const std::vector<LayoutFile::signal_t>& LayoutFile::signals() const
{
    return signals__;
}

const std::vector<LayoutFile::accessory_t>& LayoutFile::accessories() const
{
    return accessories__;
}

// Has to cover each list parse() fills: one left out would carry entries over into the next layout
// and survive a failed parse.
void LayoutFile::clear__()
{
    elementTypes__.clear();
    elements__.clear();
    microElements__.clear();
    feeds__.clear();
    contacts__.clear();
    trains__.clear();
    turnouts__.clear();
    signals__.clear();
    accessories__.clear();
}

} // namespace simulation
} // namespace norvane
