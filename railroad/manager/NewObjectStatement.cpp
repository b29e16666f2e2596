/*
 * Keeps a stored procedure call in two parts, its text and its values. The procedure is fixed at
 * construction, the add() overloads turn each value into a string and append it in argument order,
 * and text() derives the placeholders from the number of values.
 */
#include "railroad/manager/NewObjectStatement.h"

#include <sstream>

namespace norvane {
namespace railroadcontrol {

namespace {

// Indexed by procedure_t, so both lists must keep the same order: PROCEDURE_NEW_PLUG is 12 and
// finds newPlug.
const char* const PROCEDURE_NAMES[] = {
    "",
    "newTurnout",
    "newSignal",
    "newAccessory",
    "newTrackplanElement",
    "newTrackplanMicroElement",
    "newTrackMeasurement",
    "newLayer",
    "newSensor",
    "newPowersupply",
    "newLocomotive",
    "newTrain",
    "newPlug",
    "newCalibration",
    "newWaggon",
};

} // namespace

NewObjectStatement::NewObjectStatement() : procedure__(PROCEDURE_NONE), values__() {}

NewObjectStatement::NewObjectStatement(procedure_t procedure) : procedure__(procedure), values__() {}

NewObjectStatement& NewObjectStatement::add(const std::string& value)
{
    values__.push_back(value);
    return *this;
}

// Without this overload a string literal would convert to bool and be stored as 1.
NewObjectStatement& NewObjectStatement::add(const char* value)
{
    return add(std::string(value != nullptr ? value : ""));
}

NewObjectStatement& NewObjectStatement::add(int value)
{
    return add(std::to_string(value));
}

NewObjectStatement& NewObjectStatement::add(double value)
{
    return add(boundText(value));
}

std::string NewObjectStatement::boundText(double value)
{
    std::ostringstream text;
    // 0.1 becomes 0.10000000000000001 here; std::to_string would keep only six decimals.
    text.precision(17);
    text << value;
    return text.str();
}

NewObjectStatement& NewObjectStatement::add(bool value)
{
    return add(std::string(value ? "1" : "0"));
}

bool NewObjectStatement::empty() const
{
    return procedure__ == PROCEDURE_NONE;
}

NewObjectStatement::procedure_t NewObjectStatement::procedure() const
{
    return procedure__;
}

const char* NewObjectStatement::procedureName() const
{
    return PROCEDURE_NAMES[procedure__];
}

std::string NewObjectStatement::text() const
{
    if (empty()) {
        return "";
    }
    // The leading placeholder is the OUT id, so two values give three placeholders.
    std::string text = std::string(procedureName()) + "(?";
    for (size_t i = 0; i < values__.size(); ++i) {
        text += ",?";
    }
    return text + ")";
}

const std::vector<std::string>& NewObjectStatement::values() const
{
    return values__;
}

} // namespace railroadcontrol
} // namespace norvane
