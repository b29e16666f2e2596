/*
 * Builds the bases and bricks that a JSON text describes and wires them to one bus. The text goes
 * from load to parse, which drops the chain held so far, then walks bases, bricks and slots, while
 * small readers check the members they are asked for and throw on a value that does not fit. New
 * objects gather in a local list during the walk; they reach the bus after the whole text has been
 * accepted, and the first base is powered last. A refused description ends in one handler that
 * logs the reason, empties the chain and returns -1.
 */
#include "simulation/chain/CSimulatedChain.h"

#include <json/json.h>

#include <cstdlib>
#include <set>

#include "hardware/brain/firmwareVersion.h"
#include "simulation/JsonText.h"
#include "simulation/chain/CChainMuxBrick.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

namespace {

const size_t SERIAL_LENGTH = 16;
const int HIGHEST_FIRMWARE = 0xFFFF;
const int HIGHEST_BYTE = 0xFF;
// Bounds both a slot's place, 1 to 12, and the plugPlace of a plug in the socket, 0 to 12. No slot
// can claim 0, the place a plug gets when plugPlace is left out.
const int HIGHEST_PLACE = 12;
// EEPROM tables and the pieces a brick sends them in.
const int HIGHEST_TABLE = 0xFFFF;
const int DEFAULT_PIECE = 64;
const int HIGHEST_PIECE = 255;

// A description that cannot be used: what is wrong, for the log line.
struct invalid_t {
    // Starts with the path to the element, as in "base 0, brick 1: port 2 is taken". Bases,
    // bricks, slots and tables are numbered by list position from 0, ports from 1.
    std::string what;
};

// Gives the fallback only when the member is absent; an explicit null is refused like a text. The
// fallback itself is not held against the range, so a caller whose fallback lies outside it, such
// as 0 for a port, has to check for the member first. The object must be a JSON object, since
// JsonCpp does not look up members in other kinds of value.
int integer(const Json::Value& object, const char* member, int fallback, int lowest, int highest,
            const std::string& where)
{
    if (!object.isMember(member)) {
        return fallback;
    }
    const Json::Value& value = object[member];
    // The kind is tested before asInt, because JsonCpp raises an error of its own when asked to
    // convert a list or a text, and the handler in parse takes invalid_t alone.
    if (!value.isInt() || value.asInt() < lowest || value.asInt() > highest) {
        throw invalid_t{where + ": \"" + member + "\" must be an integer from " + std::to_string(lowest) + " to " +
                        std::to_string(highest)};
    }
    return value.asInt();
}

// An absent optional serial comes back as an empty text, which parse reads as "no plug". A serial
// that is present must fill its 16 bytes exactly; the size counts bytes, so a character that takes
// two in UTF-8 counts twice.
std::string serialText(const Json::Value& object, const char* member, bool required, const std::string& where)
{
    if (!object.isMember(member)) {
        if (required) {
            throw invalid_t{where + ": \"" + member + "\" is missing"};
        }
        return std::string();
    }
    const Json::Value& value = object[member];
    if (!value.isString() || value.asString().size() != SERIAL_LENGTH ||
        value.asString().find('\0') != std::string::npos) {
        throw invalid_t{where + ": \"" + member + "\" must be a text of 16 characters"};
    }
    return value.asString();
}

bool flag(const Json::Value& object, const char* member, const std::string& where)
{
    if (!object.isMember(member)) {
        return false;
    }
    if (!object[member].isBool()) {
        throw invalid_t{where + ": \"" + member + "\" must be true or false"};
    }
    return object[member].asBool();
}

// Hands out a reference into the caller's JSON tree, valid as long as that tree. For an absent
// optional list it refers to a static empty array instead, which outlives the call, so callers can
// loop without a special case.
const Json::Value& list(const Json::Value& object, const char* member, bool required, const std::string& where)
{
    static const Json::Value empty(Json::arrayValue);
    if (!object.isMember(member) && !required) {
        return empty;
    }
    // A required list that is missing ends here too: the lookup in a const value yields null,
    // which is no array.
    if (!object[member].isArray()) {
        throw invalid_t{where + ": \"" + member + "\" must be a list"};
    }
    return object[member];
}

// A plug's EEPROM: {"master": {"itemType": 8, "model": "DAV", "description": "..."},
// "tables": [{"id": 2, "header": [1, 0, 4, 0], "content": [0, 1, 2, 3]}],
// "pieceSize": 20, "shortBy": 6, "corruptAt": 53, "silentAfter": 3}; the
// master record comes first, then the tables.
CSimulatedPlugEeprom eeprom(const Json::Value& object, int place, const std::string& serial, const std::string& where)
{
    if (!object.isObject()) {
        throw invalid_t{where + ": \"eeprom\" must be an object"};
    }
    std::vector<CSimulatedPlugEeprom::table_t> tables;
    if (object.isMember("master")) {
        const Json::Value& master = object["master"];
        // A missing text looks up as null and fails isString, so both texts are required, while
        // itemType may be left out and is then 0.
        if (!master.isObject() || !master["model"].isString() || !master["description"].isString()) {
            throw invalid_t{where + ": \"master\" must be an object with \"itemType\", \"model\" and \"description\""};
        }
        tables.push_back(CSimulatedPlugEeprom::masterTable(integer(master, "itemType", 0, 0, HIGHEST_BYTE, where),
                                                           master["model"].asString(),
                                                           master["description"].asString()));
    }
    const Json::Value& more = list(object, "tables", false, where);
    for (Json::ArrayIndex t = 0; t < more.size(); ++t) {
        const std::string tableWhere = where + ", table " + std::to_string(t);
        if (!more[t].isObject()) {
            throw invalid_t{tableWhere + " must be an object"};
        }
        CSimulatedPlugEeprom::table_t table;
        table.id = static_cast<uint8_t>(integer(more[t], "id", 0, 0, HIGHEST_BYTE, tableWhere));
        for (const char* part : {"header", "content"}) {
            const Json::Value& bytes = list(more[t], part, true, tableWhere);
            // Both parts pass through the same byte check; this reference picks the vector they
            // land in. Each must be given, though an empty list is accepted.
            std::vector<uint8_t>& into = std::string(part) == "header" ? table.header : table.content;
            for (Json::ArrayIndex b = 0; b < bytes.size(); ++b) {
                if (!bytes[b].isInt() || bytes[b].asInt() < 0 || bytes[b].asInt() > HIGHEST_BYTE) {
                    throw invalid_t{tableWhere + ": \"" + part + "\" must hold bytes"};
                }
                into.push_back(static_cast<uint8_t>(bytes[b].asInt()));
            }
        }
        tables.push_back(table);
    }
    CSimulatedPlugEeprom::faults_t faults;
    faults.shortBy = static_cast<size_t>(integer(object, "shortBy", 0, 0, HIGHEST_TABLE, where));
    // The two defaults of -1 lie below every position or count, which leaves 0 usable as a real
    // value.
    faults.corruptAt = integer(object, "corruptAt", -1, -1, HIGHEST_TABLE, where);
    faults.silentAfter = integer(object, "silentAfter", -1, -1, HIGHEST_TABLE, where);
    // At least 1, as pieces of no bytes would never get through a table.
    const size_t pieceSize = static_cast<size_t>(integer(object, "pieceSize", DEFAULT_PIECE, 1, HIGHEST_PIECE, where));
    return CSimulatedPlugEeprom(static_cast<uint8_t>(place), serial, tables, pieceSize, faults);
}

// The decoder of a locomotive on the brick's track: {"protocol": "dcc" or
// "mm", "address": n, "cvs": {"29": 6}}. A DCC address is its CV 1.
void placeDecoder(const Json::Value& object, CProgrammingDecoder& decoder, const std::string& where)
{
    if (!object.isObject() || !object.isMember("protocol") || !object["protocol"].isString()) {
        throw invalid_t{where + ": \"decoder\" must be an object with \"protocol\" \"dcc\" or \"mm\""};
    }
    // Both protocol checks come before the decoder is touched; the protocol also sets the address
    // range below, 1 to 127 for DCC and 1 to 255 for MM, with 3 when no address is given.
    const std::string protocol = object["protocol"].asString();
    if (protocol != "dcc" && protocol != "mm") {
        throw invalid_t{where + ": \"decoder\" must be an object with \"protocol\" \"dcc\" or \"mm\""};
    }
    const bool dcc = protocol == "dcc";
    decoder.setProtocol(dcc ? CProgrammingDecoder::PROTOCOL_DCC : CProgrammingDecoder::PROTOCOL_MM);
    const int address = integer(object, "address", 3, 1, dcc ? 127 : 255, where + ", decoder");
    if (dcc) {
        decoder.setCv(1, address);
    } else {
        decoder.setMmAddress(address);
    }
    if (!object.isMember("cvs")) {
        return;
    }
    const Json::Value& cvs = object["cvs"];
    if (!cvs.isObject()) {
        throw invalid_t{where + ": \"cvs\" must be an object of CV numbers and values"};
    }
    // Runs after the address was stored, so an entry for CV 1 wins over "address" on a DCC
    // decoder: address 3 with cvs {"1": 5} leaves 5 in CV 1.
    for (const std::string& name : cvs.getMemberNames()) {
        char* end = nullptr;
        const long cv = std::strtol(name.c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so "29x" leaves end on the x and
        // is refused. An empty name would leave end on the terminator and needs its own test. A
        // number too large for long comes back as its limit and fails the range.
        if (name.empty() || *end != '\0' || cv < 1 || cv > CProgrammingDecoder::CVS) {
            throw invalid_t{where + ": CV numbers run from 1 to " + std::to_string(CProgrammingDecoder::CVS)};
        }
        decoder.setCv(static_cast<int>(cv), integer(cvs, name.c_str(), 0, 0, HIGHEST_BYTE, where + ", cv"));
    }
}

} // namespace

// Starts with an empty bus, so bus() can be used before any description was loaded. The clock is
// handed on to each base and brick that parse makes, which keeps them on one time.
CSimulatedChain::CSimulatedChain(std::shared_ptr<tools::IMonotonicClock> clock)
    : clock__(clock), bus__(new CChainBus()), boardBusPresent__(true)
{
}

CSimulatedChain::~CSimulatedChain() {}

// Puts the object back to its state after construction. The old bus is destroyed here, so a
// reference taken from bus() earlier must not be used afterwards.
void CSimulatedChain::clear__()
{
    bus__.reset(new CChainBus());
    bases__.clear();
    boardBusPresent__ = true;
}

bool CSimulatedChain::boardBusPresent() const
{
    return boardBusPresent__;
}

int CSimulatedChain::load(const std::string& path)
{
    std::string text;
    if (!JsonText::read(path, text)) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated chain: cannot read %s", path.c_str());
        clear__();
        return -1;
    }
    return parse(text);
}

// Replaces the chain even when the new text turns out to be unusable; the old one is gone from the
// first line on.
int CSimulatedChain::parse(const std::string& json)
{
    clear__();
    Json::Value root;
    std::string errors;
    try {
        if (!JsonText::parse(json, root, errors)) {
            throw invalid_t{"no JSON: " + errors};
        }
        if (!root.isObject()) {
            throw invalid_t{"the description must be an object"};
        }
        // flag alone would give false for an absent member and so report the bus as missing. With
        // the isMember test, leaving "boardBus" out means present, and just an explicit false
        // means missing.
        const bool busMissing = root.isMember("boardBus") && !flag(root, "boardBus", "chain");
        const Json::Value& bases = list(root, "bases", true, "chain");
        // A throw in the loop destroys this list with the bases made so far. Nothing has been
        // attached to the bus by then, so there is nothing to undo there.
        std::vector<std::shared_ptr<CChainBase>> made;
        for (Json::ArrayIndex b = 0; b < bases.size(); ++b) {
            std::string where = "base " + std::to_string(b);
            const Json::Value& baseJson = bases[b];
            if (!baseJson.isObject()) {
                throw invalid_t{where + " must be an object"};
            }
            CChainBase::description_t baseDescription;
            baseDescription.firmware = integer(baseJson, "firmware", BASE_LAST_FW_VERSION, 0, HIGHEST_FIRMWARE, where);
            baseDescription.subtype = integer(baseJson, "subtype", 0, 0, HIGHEST_BYTE, where);
            std::shared_ptr<CChainBase> base = std::make_shared<CChainBase>(baseDescription, clock__);
            const Json::Value& bricks = list(baseJson, "bricks", false, where);
            // Kept per base: port 1 may be used once on each base, but not twice on the same one.
            std::set<int> ports;
            for (Json::ArrayIndex k = 0; k < bricks.size(); ++k) {
                std::string brickWhere = where + ", brick " + std::to_string(k);
                const Json::Value& brickJson = bricks[k];
                if (!brickJson.isObject()) {
                    throw invalid_t{brickWhere + " must be an object"};
                }
                CChainBrick::description_t brick;
                // Tested here because integer would return its fallback 0 for a missing port,
                // which is below the first port.
                if (!brickJson.isMember("port")) {
                    throw invalid_t{brickWhere + ": \"port\" is missing"};
                }
                brick.port = integer(brickJson, "port", 0, 1, CChainBase::PORTS, brickWhere);
                if (!ports.insert(brick.port).second) {
                    throw invalid_t{brickWhere + ": port " + std::to_string(brick.port) + " is taken"};
                }
                brick.serial = serialText(brickJson, "serial", true, brickWhere);
                brick.subtype = integer(brickJson, "subtype", 0, 0, HIGHEST_BYTE, brickWhere);
                brick.firmware = integer(brickJson, "firmware", BRICK_LAST_FW_VERSION, 0, HIGHEST_FIRMWARE, brickWhere);
                brick.updatedFirmware =
                    integer(brickJson, "updatedFirmware", BRICK_LAST_FW_VERSION, 0, HIGHEST_FIRMWARE, brickWhere);
                brick.bootloader = flag(brickJson, "bootloader", brickWhere);
                brick.plugSerial = serialText(brickJson, "plug", false, brickWhere);
                brick.plugPlace = integer(brickJson, "plugPlace", 0, 0, HIGHEST_PLACE, brickWhere);
                if (brickJson.isMember("plugEeprom")) {
                    // The EEPROM is built with its plug's serial, so it cannot exist without one.
                    if (brick.plugSerial.empty()) {
                        throw invalid_t{brickWhere + ": \"plugEeprom\" without \"plug\""};
                    }
                    brick.eeproms.emplace(brick.plugPlace, eeprom(brickJson["plugEeprom"], brick.plugPlace,
                                                                  brick.plugSerial, brickWhere));
                }
                const Json::Value& slots = list(brickJson, "slots", false, brickWhere);
                const bool mux = flag(brickJson, "mux", brickWhere);
                // A multiplexer is a box too, with or without plugs in its slots.
                brick.box = brickJson.isMember("slots") || mux;
                for (Json::ArrayIndex s = 0; s < slots.size(); ++s) {
                    const std::string slotWhere = brickWhere + ", slot " + std::to_string(s);
                    if (!slots[s].isObject() || !slots[s].isMember("place")) {
                        throw invalid_t{slotWhere + ": must be an object with \"place\" and \"plug\""};
                    }
                    int place = integer(slots[s], "place", 0, 1, HIGHEST_PLACE, slotWhere);
                    // The insertion doubles as the test for duplicates, since emplace leaves an
                    // existing entry alone and returns false. The serial stored here is what the
                    // slot's EEPROM receives a few lines below.
                    if (!brick.slotPlugs.emplace(place, serialText(slots[s], "plug", true, slotWhere)).second) {
                        throw invalid_t{slotWhere + ": place " + std::to_string(place) + " is taken"};
                    }
                    if (slots[s].isMember("eeprom")) {
                        brick.eeproms.emplace(place, eeprom(slots[s]["eeprom"], place, brick.slotPlugs[place], slotWhere));
                    }
                }
                // "train": false beside "mux" is accepted, whereas "decoder" is refused whatever
                // its value. Checking before the branches keeps a decoder from being dropped
                // silently on a multiplexer.
                if (mux && (flag(brickJson, "train", brickWhere) || brickJson.isMember("decoder"))) {
                    throw invalid_t{brickWhere + ": a \"mux\" takes no \"train\" and no \"decoder\""};
                }
                if (mux) {
                    base->plug(brick.port, std::make_shared<CChainMuxBrick>(brick, clock__));
                } else if (flag(brickJson, "train", brickWhere)) {
                    std::shared_ptr<CChainTrainBrick> train = std::make_shared<CChainTrainBrick>(brick, clock__);
                    if (brickJson.isMember("decoder")) {
                        placeDecoder(brickJson["decoder"], train->programmingDecoder(), brickWhere);
                    }
                    base->plug(brick.port, train);
                } else if (brickJson.isMember("decoder")) {
                    throw invalid_t{brickWhere + ": \"decoder\" on a brick without \"train\""};
                } else {
                    base->plug(brick.port, std::make_shared<CChainBrick>(brick, clock__));
                }
            }
            made.push_back(base);
        }
        bases__ = made;
        boardBusPresent__ = !busMissing;
    } catch (const invalid_t& invalid) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "simulated chain: %s", invalid.what.c_str());
        clear__();
        return -1;
    }

    // With three bases, 0 is linked to 1 and 1 to 2, and the last gets no successor. The links are
    // plain pointers; bases__ keeps their targets alive and stays unchanged until the next
    // clear__.
    for (size_t b = 0; b < bases__.size(); ++b) {
        bus__->attachChainDevice(bases__[b]);
        if (b + 1 < bases__.size()) {
            bases__[b]->setNext(bases__[b + 1].get());
        }
        for (int port = 1; port <= CChainBase::PORTS; ++port) {
            if (bases__[b]->brick(port)) {
                bus__->attachChainDevice(bases__[b]->brick(port));
            }
        }
    }
    // Powered after the links and attachments are complete, because the later bases get their
    // power through the base before them. An empty "bases" list is valid and gives a chain with
    // nothing to power.
    if (!bases__.empty()) {
        bases__.front()->powerOn();
    }
    return 0;
}

CChainBus& CSimulatedChain::bus()
{
    return *bus__;
}

size_t CSimulatedChain::baseCount() const
{
    return bases__.size();
}

// An index past the last base throws std::out_of_range.
CChainBase& CSimulatedChain::base(size_t index)
{
    return *bases__.at(index);
}

// The returned pointers share ownership, so a brick stays alive for its holder even after another
// description has replaced the chain.
std::vector<std::shared_ptr<CChainBrick>> CSimulatedChain::bricks() const
{
    std::vector<std::shared_ptr<CChainBrick>> all;
    for (const std::shared_ptr<CChainBase>& base : bases__) {
        for (int port = 1; port <= CChainBase::PORTS; ++port) {
            if (base->brick(port)) {
                all.push_back(base->brick(port));
            }
        }
    }
    return all;
}

} // namespace simulation
} // namespace norvane
