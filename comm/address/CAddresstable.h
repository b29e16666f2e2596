#ifndef NORVANE_COMM_ADDRESS_CADDRESSTABLE_H
#define NORVANE_COMM_ADDRESS_CADDRESSTABLE_H

#include <cstdint>

#include "comm/address/Address.h"
#include "comm/address/TList.h"

namespace norvane {
namespace railroadcontrol {

// The known manager addresses, one per manager; the addresses stay their
// adder's.
class CAddresstable : public objecttree::TList<Address> {
public:
    CAddresstable();
    virtual ~CAddresstable();

    // The first address added with this manager id. An id the table does not
    // know gives the unknown manager on the zero serial, which nothing routes to.
    Address get(uint8_t id);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
