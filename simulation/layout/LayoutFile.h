#ifndef NORVANE_SIMULATION_LAYOUT_LAYOUTFILE_H
#define NORVANE_SIMULATION_LAYOUT_LAYOUTFILE_H

#include <json/json.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace norvane {
namespace simulation {

// The physical layout of a simulated board, read from a JSON text:
//   {"elementTypes": [[5, 1, 0, -120, 0, 0, 120, 0, 0], ...],
//    "elements": [<track element view, full form>, ...],
//    "microElements": [<micro element view, full form>, ...],
//    "feeds": [{"microElement": 21, "brick": "RB01000000000001", "channel": 1}],
//    "contacts": [{"microElement": 31, "brick": "RB01000000000003", "input": 0}],
//    "trains": [{"id": 1, "length": 160, "speedMax": 120, "pwmMin": 100, "pwmMax": 1000,
//                "atOneKmh": 5.0, "atTop": 380.0, "block": 21, "entry": 11}],
//    "turnouts": [{"element": 10, "brick": "RB01000000000004", "state": 3,
//                  "outputs": [{"output": 1, "state": 1}, {"output": 2, "state": 3}]}],
//    "signals": [{"microElement": 51, "brick": "RB01000000000004",
//                 "aspects": [{"aspect": 1, "lamps": [2]}, {"aspect": 2, "lamps": [1]}]},
//                {"microElement": 52, "brick": "RB01000000000004", "aspect": 1,
//                 "outputs": [{"output": 3, "state": 2}, {"output": 4, "state": 1}]}],
//    "accessories": [{"id": 1, "brick": "RB01000000000004", "lamps": [5]}]}
// "elementTypes" are the rows of the element geometry table (type, line,
// x1, y1, z1, x2, y2, z2, state); the views' full forms are the ones the
// managers pass each other. A feed names the power-supply micro element of a
// block and the train brick and channel (1 or 2; 1 to 12 of a multiplexer)
// that feed it; a contact a
// sensor micro element and the input (0 to 11) of the brick that senses it.
// A train stands in the block of the power-supply micro element "block",
// behind the isolator micro element "entry"; lengths in mm, speeds in km/h,
// its measured speeds on the model ("atOneKmh", "atTop") in mm/s. A train
// with an "address" (1 to 10239) carries a DCC decoder of that address and
// runs at what the decoder slot holding it is driven to; without one it is
// analogue. A turnout lies on the element "element" in the switch state
// "state" (a state of the element type's lines), its drive wired to the
// brick: a pulse on "output" (as the brick's lines number the outputs)
// throws it to that output's "state". A light signal head stands at the
// signal micro element "microElement", its lamps on outputs of the brick;
// each aspect names the lamps it lights; a form signal instead stands in
// "aspect" and has "outputs" as a turnout has, each throwing it to that
// output's "state". A lighting accessory, known by its
// "id", has its lamps on outputs of the brick.
class LayoutFile {
public:
    struct feed_t {
        int microElement;
        std::string brick;
        int channel;
    };
    struct contact_t {
        int microElement;
        std::string brick;
        int input;
    };
    struct train_t {
        int id;
        double lengthMm;
        double speedMaxKmh;
        int pwmMin;
        int pwmMax;
        double atOneKmhMmPerS;
        double atTopMmPerS;
        int block;
        int entry;
        // 0 for an analogue train.
        int decoderAddress;
    };
    struct turnout_t {
        int element;
        std::string brick;
        int state;
        // Output number to the state it throws.
        std::map<int, int> outputs;
    };
    struct signal_t {
        int microElement;
        std::string brick;
        // A light signal: aspect to the outputs of the lamps it lights.
        std::map<int, std::set<int>> aspects;
        // A form signal (no aspects): output to the aspect its coil sets,
        // and the aspect it stands in at first.
        std::map<int, int> outputs;
        int aspect;
    };
    struct accessory_t {
        int id;
        std::string brick;
        std::set<int> lamps;
    };

    // 0, or -1 after a log line naming what is wrong (the file then holds
    // nothing).
    int load(const std::string& path);
    int parse(const std::string& json);

    const std::vector<std::vector<int>>& elementTypes() const;
    const std::vector<Json::Value>& elements() const;
    const std::vector<Json::Value>& microElements() const;
    const std::vector<feed_t>& feeds() const;
    const std::vector<contact_t>& contacts() const;
    const std::vector<train_t>& trains() const;
    const std::vector<turnout_t>& turnouts() const;
    const std::vector<signal_t>& signals() const;
    const std::vector<accessory_t>& accessories() const;

private:
    void clear__();

    std::vector<std::vector<int>> elementTypes__;
    std::vector<Json::Value> elements__;
    std::vector<Json::Value> microElements__;
    std::vector<feed_t> feeds__;
    std::vector<contact_t> contacts__;
    std::vector<train_t> trains__;
    std::vector<turnout_t> turnouts__;
    std::vector<signal_t> signals__;
    std::vector<accessory_t> accessories__;
};

} // namespace simulation
} // namespace norvane

#endif
