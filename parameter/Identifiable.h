#ifndef NORVANE_PARAMETER_IDENTIFIABLE_H
#define NORVANE_PARAMETER_IDENTIFIABLE_H

#include "parameter/IIdentifiable.h"
#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

// Gives an object its invisible parameter "id".
class Identifiable : public virtual Parameterisable, public IIdentifiable {
public:
    Identifiable();
    ~Identifiable() override;

    IPar* id() override;
};

} // namespace parameter
} // namespace norvane

#endif
