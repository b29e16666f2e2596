#include "trackplan/microelements/specifications/Sign3.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Sign3::Sign3() : MicroElement(MICRO_ELEMENT_SIGN3) {}

Sign3::~Sign3() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
