#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TABLELOOKUP_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TABLELOOKUP_H

namespace norvane {
namespace railroadcontrol {

// Reads a definition table by key: a key without a row gives the empty value
// of the table's value type (0, no text, the empty set) and adds no row.
template <typename Table, typename Key>
typename Table::mapped_type lookupOrEmpty(const Table& table, const Key& key)
{
    auto found = table.find(key);
    return found == table.end() ? typename Table::mapped_type() : found->second;
}

} // namespace railroadcontrol
} // namespace norvane

#endif
