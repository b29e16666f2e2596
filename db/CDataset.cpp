#include "db/CDataset.h"

#include "parameter/PropertyFactory.h"

namespace norvane {
namespace database {

using parameter::IProp;
using parameter::PropertyFactory;

CDataset::CDataset() : TObjectContainer<IProp*>() {}

CDataset::CDataset(const CDataset& other) : TObjectContainer<IProp*>()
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
        PropertyFactory::deleteInstance(property);
    }
    elements.clear();
    namedElements.clear();
    iterator_ = elements.begin();
}

} // namespace database
} // namespace norvane
