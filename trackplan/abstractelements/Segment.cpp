/*
 * Holds the two nets of an analysed part of the plan and passes each turn on to the block net;
 * validity is a plain flag that does not gate the turn.
 */
#include "trackplan/abstractelements/Segment.h"

#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Segment::Segment() : blocknet(nullptr), railnet(nullptr), elements(), valid__(true) {}

Segment::~Segment()
{
    // Deleting null does nothing, so a segment left without one net can be destroyed too.
    delete blocknet;
    delete railnet;
}

void Segment::task()
{
    if (blocknet != nullptr) {
        blocknet->task();
    }
}

bool Segment::isValid() const
{
    return valid__;
}

void Segment::setValidity(bool newValid)
{
    valid__ = newValid;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
