#include "trackplan/rolling/Waggon.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Waggon::Waggon() : Rolling() {}

Waggon::~Waggon() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
