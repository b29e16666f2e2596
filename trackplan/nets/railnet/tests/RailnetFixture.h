#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_TESTS_RAILNETFIXTURE_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_TESTS_RAILNETFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "trackplan/elements/Element.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/tests/support/StandardElementTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// Elements of the standard types placed by hand and a rail net whose tracks
// the test lays between their contact points.
class RailnetFixture : public ::testing::Test {
protected:
    Element* element(trackplan_element_type_t type, long x, long y, double rotation = 0)
    {
        elements_.emplace_back(new Element());
        Element* e = elements_.back().get();
        e->setGeoModel(geoModels_.get(type));
        e->setPosition(TrackplanPosition(x, y, 0));
        e->setRotation(TrackplanRotation(rotation));
        return e;
    }

    ContactPoint* cp(Element* e, long x, long y)
    {
        return e->geoModel()->getContactPoint(TrackplanMicroPosition(x, y, 0));
    }

    // A track from (fromEl, fromCp) through the points to (toEl, toCp); each
    // segment covers one element unless counts says otherwise.
    Track* lay(Element* fromEl, ContactPoint* fromCp, const std::vector<TrackPoint*>& points, Element* toEl,
               ContactPoint* toCp, const std::vector<int>& counts = {})
    {
        const auto opened = net_.openTrack(fromEl, fromCp);
        EXPECT_FALSE(opened.second) << "lay tracks along their orientation";
        Track* track = opened.first;
        std::vector<TrackPoint*> chain{net_.getIntersection(fromEl, fromCp)};
        chain.insert(chain.end(), points.begin(), points.end());
        chain.push_back(net_.getIntersection(toEl, toCp));
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            TrackSegment* segment = new TrackSegment(chain[i], chain[i + 1]);
            for (int k = 0; k < (i < counts.size() ? counts[i] : 1); ++k) {
                segment->addElement(fromEl);
            }
            track->add(segment);
        }
        track->elements = {fromEl, toEl};
        EXPECT_EQ(0, net_.closeTrack(track, toEl, toCp, false));
        return track;
    }

    RailnetPosition at(Track* track, TrackPoint* from, trackplan_direction_t dir)
    {
        return RailnetPosition(track, track->getSegment(from, TrackplanDirection(dir)),
                               physics::Length(0.0, physics::LENGTH_UNIT_METER));
    }

    StandardGeoModels geoModels_;
    std::vector<std::unique_ptr<Element>> elements_;
    Railnet net_;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
