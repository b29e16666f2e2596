#include "trackplan/microelements/specifications/PreSign.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

PreSign::PreSign() : MicroElement(MICRO_ELEMENT_PRESIGN) {}

PreSign::~PreSign() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
