#ifndef NORVANE_DB_CDATASETCONTAINER_H
#define NORVANE_DB_CDATASETCONTAINER_H

#include <deque>

#include "db/CDataset.h"

namespace norvane {
namespace database {

// The rows of one result, in the order the server returned them. Rows still
// held are freed with the list; a row taken with getNext belongs to the caller.
class CDatasetContainer {
public:
    CDatasetContainer();
    CDatasetContainer(const CDatasetContainer&) = delete;
    CDatasetContainer& operator=(const CDatasetContainer&) = delete;
    virtual ~CDatasetContainer();

    int add(CDataset* dataset);
    int size() const;
    // Removes the first row and hands it to the caller; null when empty.
    CDataset* getNext();
    int clear();

protected:
    std::deque<CDataset*> elements_;
};

} // namespace database
} // namespace norvane

#endif
