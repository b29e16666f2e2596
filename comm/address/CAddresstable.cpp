/*
 * Finds a manager's address by walking the inherited list from its start, and returns a copy.
 */
#include "comm/address/CAddresstable.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

CAddresstable::CAddresstable() {}

CAddresstable::~CAddresstable()
{
    // Frees the links only; the addresses themselves are not deleted.
    clear();
}

Address CAddresstable::get(uint8_t id)
{
    for (objecttree::TListElement<Address>* element = begin_; element != nullptr; element = element->next()) {
        if (element->get()->type() == id) {
            // Moves only on a hit; a failed lookup leaves `iterator` where it was.
            iterator = element;
            return *element->get();
        }
    }
    LOGGER("Manager not found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(static_cast<int>(id), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return Address(Address().serial(), Address::RESPONSIBLE_UNKNOWN);
}

} // namespace railroadcontrol
} // namespace norvane
