/*
 * Keeps result rows as owned pointers in a first-in, first-out queue. Taking a row unlinks it
 * before handing it over, so clearing, which the destructor also does, deletes only the rows
 * nobody has taken.
 */
#include "db/CDatasetContainer.h"

namespace norvane {
namespace database {

CDatasetContainer::CDatasetContainer() : elements_() {}

CDatasetContainer::~CDatasetContainer()
{
    clear();
}

int CDatasetContainer::add(CDataset* dataset)
{
    elements_.push_back(dataset);
    return 0;
}

int CDatasetContainer::size() const
{
    return static_cast<int>(elements_.size());
}

CDataset* CDatasetContainer::getNext()
{
    if (elements_.empty()) {
        return nullptr;
    }
    CDataset* first = elements_.front();
    elements_.pop_front();
    return first;
}

int CDatasetContainer::clear()
{
    for (CDataset* dataset : elements_) {
        delete dataset;
    }
    elements_.clear();
    return 0;
}

} // namespace database
} // namespace norvane
