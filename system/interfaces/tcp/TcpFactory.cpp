#include "system/interfaces/tcp/TcpFactory.h"

namespace norvane {
namespace interfaces {

ITcp* TcpFactory::getInstance(memberTypes)
{
    return nullptr;
}

} // namespace interfaces
} // namespace norvane
