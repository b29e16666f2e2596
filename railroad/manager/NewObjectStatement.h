#ifndef NORVANE_RAILROAD_MANAGER_NEWOBJECTSTATEMENT_H
#define NORVANE_RAILROAD_MANAGER_NEWOBJECTSTATEMENT_H

#include <string>
#include <vector>

namespace norvane {
namespace railroadcontrol {

// The call of the stored procedure that creates an object's row: a
// procedure of the schema's fixed list and the object's values in argument
// order. The values are bound to the call, never written into its text; the
// first argument is the OUT parameter that receives the new row's id.
class NewObjectStatement {
public:
    enum procedure_t {
        PROCEDURE_NONE = 0,
        PROCEDURE_NEW_TURNOUT,
        PROCEDURE_NEW_SIGNAL,
        PROCEDURE_NEW_ACCESSORY,
        PROCEDURE_NEW_TRACKPLAN_ELEMENT,
        PROCEDURE_NEW_TRACKPLAN_MICRO_ELEMENT,
        PROCEDURE_NEW_TRACK_MEASUREMENT,
        PROCEDURE_NEW_LAYER,
        PROCEDURE_NEW_SENSOR,
        PROCEDURE_NEW_POWERSUPPLY,
        PROCEDURE_NEW_LOCOMOTIVE,
        PROCEDURE_NEW_TRAIN,
        PROCEDURE_NEW_PLUG,
        PROCEDURE_NEW_CALIBRATION,
        PROCEDURE_NEW_WAGGON
    };

    // No call: an object kind without a creating procedure.
    NewObjectStatement();
    explicit NewObjectStatement(procedure_t procedure);

    NewObjectStatement& add(const std::string& value);
    NewObjectStatement& add(const char* value);
    NewObjectStatement& add(int value);
    NewObjectStatement& add(double value);
    NewObjectStatement& add(bool value);

    bool empty() const;
    // A double as every value of the database layer is bound: a text of 17
    // significant digits, which reads back as the same double.
    static std::string boundText(double value);
    procedure_t procedure() const;
    // The procedure's name, or the empty text for no call.
    const char* procedureName() const;
    // The call with placeholders only, e.g. "newTurnout(?,?,?)"; the
    // empty text for no call.
    std::string text() const;
    // The values bound to the second and later placeholders.
    const std::vector<std::string>& values() const;

private:
    procedure_t procedure__;
    std::vector<std::string> values__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
