/*
 * Places one element, or four as a two by two block, and passes position, rotation, id and item
 * model on to them. A group starts with one element at cell (0, 0); initScissorCrossoverType
 * reuses it and adds the other three. Where a block member lands follows from the group's
 * position, its rotation and the member's cell through one table, read again when position or
 * rotation changes. Build the block before setting position, id and item model, since members
 * added later do not receive values set earlier.
 */
#include "trackplan/elements/ElementGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Where a member cell (column, row) of a two by two block lands, as an offset
// from the group's cell, for each allowed rotation (clockwise, rows downwards).
const std::map<std::tuple<int, int, int>, std::pair<int, int>> rotPosToPosMap = {
    {{0, 0, 0}, {0, 0}},   {{0, 1, 0}, {1, 0}},   {{0, 0, 1}, {0, 1}},   {{0, 1, 1}, {1, 1}},
    {{90, 0, 0}, {1, 0}},  {{90, 1, 0}, {1, 1}},  {{90, 0, 1}, {0, 0}},  {{90, 1, 1}, {0, 1}},
    {{180, 0, 0}, {1, 1}}, {{180, 1, 0}, {0, 1}}, {{180, 0, 1}, {1, 0}}, {{180, 1, 1}, {0, 0}},
    {{270, 0, 0}, {0, 1}}, {{270, 1, 0}, {0, 0}}, {{270, 0, 1}, {1, 1}}, {{270, 1, 1}, {1, 0}},
};

const char* const MULTI_ELEMENT_GEOMODEL_ERROR =
    "geoModel can not be set, because element group has more than one element";

// Contact points of a block member in its own frame: S the entry at the
// bottom, M straight ahead, L and R the corners the diagonals lead to.
const TrackplanMicroPosition S(0, -120, 0);
const TrackplanMicroPosition M(0, 120, 0);
const TrackplanMicroPosition L(-120, 120, 0);
const TrackplanMicroPosition R(120, 120, 0);

// The angle truncated to whole degrees; an angle no int can hold (it comes
// from outside) gives -1, which no block accepts.
int wholeDegrees(double degrees)
{
    // Written as a negated less-than so that NaN, for which the comparison is false, also gives
    // -1. The check precedes the cast, which is undefined for a value outside the range of int.
    if (!(std::fabs(degrees) < static_cast<double>(std::numeric_limits<int>::max()))) {
        return -1;
    }
    return static_cast<int>(degrees);
}

const int STRAIGHT_STATE = 3;
const int LAYER_TRANSITION_STATE = 3;

} // namespace

ElementGroup::ElementGroup() : id__(0), members__(), myGeoModels__(), rotation__(0), position__()
{
    members__.push_back(member_t{{0, 0}, 0, std::unique_ptr<Element>(new Element())});
}

ElementGroup::~ElementGroup() {}

void ElementGroup::setPosition(const TrackplanPosition& position)
{
    position__ = position;
    placeMembers__();
}

void ElementGroup::placeMembers__()
{
    if (members__.size() == 1) {
        members__.front().element->setPosition(position__);
        return;
    }
    for (const member_t& member : members__) {
        // With the group at (5, 7) and rotation 90, cell (1, 0) finds offset (1, 1) and lands at
        // (6, 8). A rotation missing from the table leaves the member where it is.
        const auto offset = rotPosToPosMap.find({rotation__, member.cell.first, member.cell.second});
        if (offset == rotPosToPosMap.end()) {
            continue;
        }
        member.element->setPosition(TrackplanPosition(position__.x()->value() + offset->second.first,
                                                     position__.y()->value() + offset->second.second,
                                                     position__.z()->value()));
    }
}

void ElementGroup::setRotation(const TrackplanRotation& rotation)
{
    const int degrees = wholeDegrees(rotation.get());
    if (members__.size() == 1) {
        // The group keeps whole degrees while the element gets the full angle: 22.5 is stored as
        // 22.
        rotation__ = degrees;
        members__.front().element->setRotation(rotation);
        return;
    }
    // Refused before anything is changed. 90.7 passes as 90, whereas 360 and -90 are refused
    // rather than brought into range.
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) {
        LOGGER("rotation is invalid for big element", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    for (const member_t& member : members__) {
        // Starts from the rotation inside the block, not from the element's present one, so
        // repeated calls do not add up: at a group rotation of 90 an upper member gets 180 + 90 =
        // 270.
        member.element->setRotation(TrackplanRotation(member.internalRotation + degrees));
    }
    // Has to be stored before placeMembers__, which uses it as a key.
    rotation__ = degrees;
    placeMembers__();
}

int ElementGroup::setGeoModel(GeoModel* g)
{
    // Block members have different diagonals, so one geometry cannot serve them all. A handler for
    // std::exception does not catch the const char* thrown here.
    if (members__.size() != 1) {
        tools::CLogger::getInstance()->error(MULTI_ELEMENT_GEOMODEL_ERROR, tools::LOG_LEVEL_BASIC, __FILE__,
                                             __LINE__, __func__);
        throw MULTI_ELEMENT_GEOMODEL_ERROR;
    }
    return members__.front().element->setGeoModel(g);
}

int ElementGroup::setItemModel(IItemModel* itemModel)
{
    for (const member_t& member : members__) {
        member.element->setItemModel(itemModel);
    }
    return 0;
}

void ElementGroup::initScissorCrossoverType(trackplan_element_type_t type)
{
    int divergingState = 0;
    switch (type) {
    case TRACKPLAN_ELEMENT_TYPE_SCISSOR:
        divergingState = 4;
        break;
    case TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT:
        divergingState = 1;
        break;
    case TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT:
        divergingState = 2;
        break;
    default:
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "trackplan_element_type_t %d hier nicht unterstützt",
                                               static_cast<int>(type));
        return;
    }
    // A scissor has both diagonals, a single crossover one: the left joins cells (0, 0) and (1,
    // 1), the right joins (1, 0) and (0, 1).
    const bool leftDiagonal = type != TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT;
    const bool rightDiagonal = type != TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT;

    const cell_t cells[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const cell_t& cell : cells) {
        // The reference is fetched anew for each cell because the next insertion can move the
        // members. The elements themselves are on the heap and stay put.
        member_t& member = memberAt__(cell);
        Element* element = member.element.get();
        // A provisional place relative to the block; setPosition later moves it to the group's
        // cell.
        element->setPosition(TrackplanPosition(cell.first, cell.second, 0));
        // The upper cells face down, so all four diagonals meet at the centre.
        const int internal = cell.second == 0 ? 180 : 0;
        member.internalRotation = internal;
        element->setRotation(TrackplanRotation(internal + rotation__));

        myGeoModels__.emplace_back(new GeoModel());
        GeoModel* geometry = myGeoModels__.back().get();
        // The diverging line goes first, so crossing in any state prefers it.
        const bool towardsLeft = cell.first == cell.second;
        // Cell (0, 0) is turned by 180, which brings its L corner (-120, 120) to (120, -120), the
        // centre of the block. Cell (1, 1) is not turned, and its L corner is already there.
        if (towardsLeft && leftDiagonal) {
            geometry->addConnection(S, L, divergingState);
        } else if (!towardsLeft && rightDiagonal) {
            geometry->addConnection(S, R, divergingState);
        }
        // In a scissor, a train entering at S takes the diagonal in state 4 and leaves at M in
        // state 3. Entering at the diagonal's corner in state 3 finds no line, so Element::cross
        // falls back to the diagonal and reports 4.
        geometry->addConnection(S, M, STRAIGHT_STATE);
        element->setGeoModel(geometry);
    }
}

int ElementGroup::initLayerTransitionType(int layerDifference)
{
    if (members__.size() != 1) {
        tools::CLogger::getInstance()->error(
            "Can not add initialize LayerTransition: elementGroup has more than one element",
            tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return -1;
    }
    myGeoModels__.emplace_back(new GeoModel());
    GeoModel* geometry = myGeoModels__.back().get();
    // The line ends in the middle of the cell, with the layer difference as z: a difference of 1
    // leads to (0, 0, 1).
    geometry->addConnection(S, TrackplanMicroPosition(0, 0, layerDifference), LAYER_TRANSITION_STATE);
    members__.front().element->setGeoModel(geometry);
    return 0;
}

ElementGroup::member_t& ElementGroup::memberAt__(const cell_t& cell)
{
    // Inserting at the place found keeps the members sorted by cell, which this binary search
    // relies on.
    std::vector<member_t>::iterator at = std::lower_bound(
        members__.begin(), members__.end(), cell, [](const member_t& member, const cell_t& sought) {
            return member.cell < sought;
        });
    if (at == members__.end() || at->cell != cell) {
        at = members__.insert(at, member_t{cell, 0, std::unique_ptr<Element>(new Element())});
    }
    return *at;
}

// A block gives (0, 0), (0, 1), (1, 0), (1, 1), which is not the order it is built in. The
// pointers are valid only as long as the group lives.
ElementGroup::element_list_t ElementGroup::getElementList() const
{
    element_list_t result;
    result.reserve(members__.size());
    for (const member_t& member : members__) {
        result.push_back(member.element.get());
    }
    return result;
}

void ElementGroup::setId(int id)
{
    id__ = id;
    for (const member_t& member : members__) {
        member.element->setId(id);
    }
}

int ElementGroup::getId() const
{
    return id__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
