#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_BLOCK_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_BLOCK_H

#include <set>
#include <vector>

#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;
class Isolator;

// blockDirectionIfStartsAt: a train entering through an in-delimiter runs in
// the block's positive direction, one leaving through an out-delimiter too.
const int BLOCK_DIRECTION_FORWARD = 0;
const int BLOCK_DIRECTION_INVERSE = 1;

// A stretch of track between block delimiters: its plan elements and its
// delimiters (isolators, or sensor switches on a purely digital layout),
// none of them owned. Delimiters are listed in the order they were added, so
// walks over them are repeatable.
class Block {
public:
    typedef std::vector<Isolator*> isolator_list_t;

    Block();
    virtual ~Block();

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // The block's id in its block net.
    int getLocalId() const;
    void setLocalId(int localId);

    // 0 when newly inserted, -1 when it is there already.
    int addElement(Element* element);
    bool hasElement(Element* element) const;
    // Some element of the block sits in the cell.
    bool hasElementAt(const TrackplanPosition& cell) const;
    std::set<int> getElementIds() const;

    // Adds a delimiter through which a train enters (start) or leaves; -1 for
    // null. A delimiter that the block has on the other side already is
    // logged and thrown as text.
    int addIsolator(Isolator* iso, bool start);
    // Makes iso an in- (addAsInDelimiter) or out-delimiter only.
    void removeAddDelimiter(Isolator* iso, bool addAsInDelimiter);
    bool isDelimiterABlockDelim(Isolator* iso) const;
    // BLOCK_DIRECTION_FORWARD for an in-delimiter, BLOCK_DIRECTION_INVERSE for
    // an out-delimiter, -1 for one that does not delimit the block.
    int blockDirectionIfStartsAt(Isolator* iso) const;
    isolator_list_t isolators() const;
    isolator_list_t inIsolators() const;
    isolator_list_t outIsolators() const;

private:
    std::set<Element*> elements__;
    isolator_list_t isolators__;
    isolator_list_t inIsolators__;
    isolator_list_t outIsolators__;
    int localId__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
