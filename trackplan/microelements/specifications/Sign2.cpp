#include "trackplan/microelements/specifications/Sign2.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Sign2::Sign2() : MicroElement(MICRO_ELEMENT_SIGN2) {}

Sign2::~Sign2() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
