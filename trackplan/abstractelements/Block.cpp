#include "trackplan/abstractelements/Block.h"

#include <algorithm>

#include "tools/CLogger.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

bool holds(const Block::isolator_list_t& list, Isolator* iso)
{
    return std::find(list.begin(), list.end(), iso) != list.end();
}

void insert(Block::isolator_list_t& list, Isolator* iso)
{
    if (!holds(list, iso)) {
        list.push_back(iso);
    }
}

void erase(Block::isolator_list_t& list, Isolator* iso)
{
    list.erase(std::remove(list.begin(), list.end(), iso), list.end());
}

} // namespace

Block::Block() : elements__(), isolators__(), inIsolators__(), outIsolators__(), localId__(0) {}

Block::~Block() {}

int Block::getLocalId() const
{
    return localId__;
}

void Block::setLocalId(int localId)
{
    localId__ = localId;
}

int Block::addElement(Element* element)
{
    return elements__.insert(element).second ? 0 : -1;
}

bool Block::hasElement(Element* element) const
{
    return elements__.count(element) != 0;
}

bool Block::hasElementAt(const TrackplanPosition& cell) const
{
    for (Element* element : elements__) {
        if (element->position() == cell) {
            return true;
        }
    }
    return false;
}

std::set<int> Block::getElementIds() const
{
    std::set<int> ids;
    for (Element* element : elements__) {
        ids.insert(element->getId());
    }
    return ids;
}

int Block::addIsolator(Isolator* iso, bool start)
{
    if (iso == nullptr) {
        return -1;
    }
    insert(isolators__, iso);
    if (start) {
        if (!holds(outIsolators__, iso)) {
            insert(inIsolators__, iso);
            return 0;
        }
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Isolator %d already defined as out",
               iso->getId());
        throw "outIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!";
    }
    if (!holds(inIsolators__, iso)) {
        insert(outIsolators__, iso);
        return 0;
    }
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Isolator %d already defined as in", iso->getId());
    throw "inIso: Prüfen Sie die, ob die Hosenträgerweichen Isolatoren haben!";
}

void Block::removeAddDelimiter(Isolator* iso, bool addAsInDelimiter)
{
    erase(inIsolators__, iso);
    erase(outIsolators__, iso);
    addIsolator(iso, addAsInDelimiter);
}

bool Block::isDelimiterABlockDelim(Isolator* iso) const
{
    return holds(isolators__, iso);
}

int Block::blockDirectionIfStartsAt(Isolator* iso) const
{
    if (holds(inIsolators__, iso)) {
        return BLOCK_DIRECTION_FORWARD;
    }
    if (holds(outIsolators__, iso)) {
        return BLOCK_DIRECTION_INVERSE;
    }
    return -1;
}

Block::isolator_list_t Block::isolators() const
{
    return isolators__;
}

Block::isolator_list_t Block::inIsolators() const
{
    return inIsolators__;
}

Block::isolator_list_t Block::outIsolators() const
{
    return outIsolators__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
