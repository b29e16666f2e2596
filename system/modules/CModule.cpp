/*
 * Supplies init(), stop() and task() that do nothing, leaving run() to derived modules.
 */
#include "system/modules/CModule.h"

namespace norvane {
namespace modules {

CModule::CModule() {}

CModule::~CModule() {}

int CModule::init()
{
    return 0;
}

int CModule::stop()
{
    return 0;
}

void CModule::task(int) {}

} // namespace modules
} // namespace norvane
