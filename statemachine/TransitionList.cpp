#include "statemachine/TransitionList.h"

namespace norvane {
namespace statemachine {

TransitionList::~TransitionList() {}

} // namespace statemachine
} // namespace norvane
