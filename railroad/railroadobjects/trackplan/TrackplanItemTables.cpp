/*
 * Constant tables that classify and name trackplan items by their type number, plus one that reads
 * a sensor kind from text. The signal designs are expanded from number ranges during static
 * initialization, while the other tables are written out entry by entry. The type numbers have
 * gaps, so a lookup has to allow for a missing key.
 */
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"

#include "trackplan/actions/SignalTypes.h"

namespace norvane {
namespace railroadcontrol {

namespace {

using trackplan::SIGNAL_DESIGN_FORMSIGNAL;
using trackplan::SIGNAL_DESIGN_LICHTSIGNAL;
using trackplan::SIGNAL_DESIGN_SIGNALTAFEL;

// Expands inclusive type ranges into one map entry per signal type, so that a lookup needs no
// range search. Types between the ranges, such as 32 to 49, get no entry.
std::unordered_map<int, int> signalDesigns()
{
    struct Range {
        int first;
        int last;
        int design;
    };
    // The ranges must stay disjoint, because a later one would overwrite the designs of an earlier
    // one.
    const Range ranges[] = {
        {1, 4, SIGNAL_DESIGN_FORMSIGNAL},    {5, 16, SIGNAL_DESIGN_LICHTSIGNAL},
        {17, 31, SIGNAL_DESIGN_SIGNALTAFEL}, {50, 59, SIGNAL_DESIGN_LICHTSIGNAL},
        {80, 89, SIGNAL_DESIGN_LICHTSIGNAL},
    };
    std::unordered_map<int, int> designs;
    for (const Range& range : ranges) {
        // Both ends count: the range 1 to 4 yields the four keys 1, 2, 3 and 4.
        for (int type = range.first; type <= range.last; ++type) {
            designs[type] = range.design;
        }
    }
    return designs;
}

} // namespace

// Filled before main() starts; a static initializer in another source file must not rely on it
// being ready.
const std::unordered_map<int, int> signalTypeToDesignMap = signalDesigns();

const std::unordered_map<int, std::string> turnoutTypeDescriptionMap = {
    {1, "2-Weg Links"},          {2, "2-Weg Rechts"},      {3, "3-Weg"},
    {4, "Kreuzweiche"},          {11, "Hosenträger"},      {12, "Y-Weiche"},
    {13, "Bogenweiche rechts"},  {14, "Bogenweiche links"}, {20, "Gleiswechsel links"},
    {21, "Gleiswechsel rechts"},
};

namespace trackplan {

const std::map<int, std::string> accessoryTypeDescriptionMap = {
    {11, "Leuchtdiode"},
    {12, "Glühlampe"},
    {13, "Motor"},
    {14, "Entkupplungsgleis"},
};

// A new signal type needs an entry here for its name and a range in signalDesigns() for its
// design; neither table is derived from the other.
const std::map<int, std::string> signalTypeDescriptionMap = {
    {1, "Form-Signal Hp0/Hp1"},
    {2, "Form-Signal Hp0/Hp1/Hp2"},
    {3, "Form-Signal Vr0/Vr1/Vr2"},
    {4, "Form-Signal Sh0/Sh1"},
    {5, "Licht-Signal Sh0/Sh1"},
    {6, "Licht-Ausfahrsignal DB"},
    {7, "Licht-Ausfahrsignal DB mit Vorsignal"},
    {8, "Licht-Blocksignal DB"},
    {9, "Licht-Blocksignal DB mit Vorsignal"},
    {10, "Licht-Einfahrsignal DB"},
    {11, "Licht-Einfahrsignal DB mit Vorsignal"},
    {12, "Licht-Einfahrsignal DB mit Notrot"},
    {13, "Licht-Einfahrsignal DB mit Notrot und Vorsignal"},
    {14, "Licht-Vorsignal DB"},
    {15, "Bahnübergangssignal neue Bundesländer"},
    {16, "Bahnübergangssignal alte Bundesländer"},
    {50, "Zwergsignal SBB"},
    {51, "Hauptsignal SBB 2-begriffig"},
    {52, "Hauptsignal SBB 3-egriffig"},
    {53, "Hauptsignal SBB 4-begriffig"},
    {54, "Hauptsignal SBB 6-begriffig"},
    {55, "Hauptsignal SBB 2-begriffig mit Vorsignal"},
    {56, "Hauptsignal SBB 3-begriffig mit Vorsignal"},
    {57, "Hauptsignal SBB 4-begriffig mit Vorsignal"},
    {58, "Hauptsignal SBB 6-begriffig mit Vorsignal"},
    {59, "Vorsignal SBB"},
    {80, "DR Hl Hauptsignal 3-begriffig"},
    {81, "DR Hl Hauptsignal 5-begriffig"},
    {82, "DR Hl Hauptsignal 9-begriffig"},
    {83, "DR Hl Hauptsignal mit Ra12 11-begriffig"},
    {84, "DR Hl Hauptsignal mit Ra12 11-begriffig (Ersatzrot als Dummy)"},
    {85, "DR Hl Hauptsignal mit gelbem Lichtstreifen 13-begriffig"},
    {86, "DR Hl Hauptsignal mit grünem Lichtstreifen 13-begriffig"},
    {87, "DR Hl Hauptsignal mit gelbem und grünem Lichtstreifen 17-begriffig"},
    {88, "DR Hl Blocksignal 3-begriffig"},
    {89, "DR Hl Vorsignal 4-begriffig"},
};

const std::map<int, std::string> sensorTypeDescriptionMap = {
    {1, "Schaltgleis"},
    {2, "Reedkontakt"},
    {3, "Kontaktgleis"},
};

// Words and digits lead to the same numbers that key sensorTypeDescriptionMap: "reed" and "2" both
// give 2. Matching is case-sensitive, so "Reed" finds nothing.
const std::map<std::string, int> translationMapStringToSensorType = {
    {"1", 1}, {"2", 2}, {"3", 3}, {"contact", 3}, {"reed", 2}, {"switch", 1},
};

// The values are identifiers, unlike the German texts in the other description tables.
const std::unordered_map<int, std::string> powersupplyTypeDescriptionMap = {
    {1, "sel_powersupply"},
    {2, "sel_muxAcPowersupply"},
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
