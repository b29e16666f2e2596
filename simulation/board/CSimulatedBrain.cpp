#include "simulation/board/CSimulatedBrain.h"

namespace norvane {
namespace simulation {

CSimulatedBrain::CSimulatedBrain(const std::string& chainFile) : CBoardChain(chainFile), hardware::Brain() {}

CSimulatedBrain::~CSimulatedBrain() {}

} // namespace simulation
} // namespace norvane
