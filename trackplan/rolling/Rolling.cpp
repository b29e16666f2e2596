#include "trackplan/rolling/Rolling.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Rolling::Rolling() : length() {}

Rolling::~Rolling() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
