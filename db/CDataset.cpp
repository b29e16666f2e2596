/*
 * Builds, copies and frees one result row. A row made from shared columns constructs its
 * properties inside one allocated block and looks names up through those columns, until a change
 * switches it to its own name index. Copies get separately allocated properties and no block, so
 * freeing has to tell the two kinds apart.
 */
#include "db/CDataset.h"

#include <functional>
#include <new>
#include <utility>

#include "parameter/PropertyFactory.h"

namespace norvane {
namespace database {

using parameter::IProp;
using parameter::PropertyFactory;

CDataset::CDataset() : TObjectContainer<IProp*>(), columns__(), block__(nullptr), indexed__(true) {}

CDataset::CDataset(std::shared_ptr<const CResultColumns> columns)
    : TObjectContainer<IProp*>(), columns__(std::move(columns)), block__(nullptr), indexed__(false)
{
    long count = columns__->size();
    block__ = ::operator new(columns__->blockSize());
    IProp** properties = static_cast<IProp**>(block__);
    char* storage = static_cast<char*>(block__);
    for (long c = 0; c < count; ++c) {
        properties[c] = PropertyFactory::makeAt(storage + columns__->offset(c), columns__->name(c), columns__->type(c));
        elements.push_back(properties[c]);
    }
    // The loop fills elements directly, so the iterator is set here, once the list is complete.
    iterator_ = elements.begin();
}

CDataset::CDataset(const CDataset& other) : TObjectContainer<IProp*>(), columns__(), block__(nullptr), indexed__(true)
{
    copyFrom__(other);
}

CDataset& CDataset::operator=(const CDataset& other)
{
    if (this != &other) {
        deleteProperties__();
        copyFrom__(other);
    }
    return *this;
}

CDataset::~CDataset()
{
    deleteProperties__();
}

IProp* CDataset::findNamed_(const char* name)
{
    if (indexed__) {
        return TObjectContainer<IProp*>::findNamed_(name);
    }
    long column = columns__->find(name);
    return column < 0 ? nullptr : static_cast<IProp**>(block__)[column];
}

void CDataset::changing_()
{
    if (indexed__) {
        return;
    }
    // Until now the row held exactly its columns, in order.
    for (IProp* property : elements) {
        // With duplicate names the later column overwrites the earlier, the same one the column
        // lookup finds, so switching indexes doesn't change the result.
        namedElements[property->name()] = property;
    }
    indexed__ = true;
}

void CDataset::copyFrom__(const CDataset& other)
{
    for (IProp* property : other.elements) {
        IProp* copy = PropertyFactory::getInstance(property->name(), property->propType());
        if (copy != nullptr) {
            copy->set(property);
            add(copy);
        }
    }
}

void CDataset::deleteProperties__()
{
    for (IProp* property : elements) {
        // Block properties are skipped here, because they can't be freed one by one.
        if (!inBlock__(property)) {
            PropertyFactory::deleteInstance(property);
        }
    }
    elements.clear();
    namedElements.clear();
    iterator_ = elements.begin();
    if (block__ != nullptr) {
        IProp** properties = static_cast<IProp**>(block__);
        for (long c = 0; c < columns__->size(); ++c) {
            // Goes through the block's own pointers, not elements, so a column property taken out
            // of the row is still destroyed, exactly once. This needs the columns for the count,
            // hence their release only afterwards.
            properties[c]->~IProp();
        }
        ::operator delete(block__);
        block__ = nullptr;
    }
    columns__.reset();
    indexed__ = true;
}

bool CDataset::inBlock__(IProp* property) const
{
    if (block__ == nullptr) {
        return false;
    }
    const char* at = reinterpret_cast<const char*>(property);
    const char* begin = static_cast<const char*>(block__);
    // std::less orders even unrelated pointers, which the built-in comparison doesn't guarantee.
    std::less<const char*> before;
    return !before(at, begin) && before(at, begin + columns__->blockSize());
}

} // namespace database
} // namespace norvane
