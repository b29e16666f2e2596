#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISPROPERTIES_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISPROPERTIES_H

#include <set>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ContactPoint;

// What the net builder's walk has done with one element: which of its contact
// points it has passed and whether its micro elements were handled.
class RailnetAnalysisProperties {
public:
    RailnetAnalysisProperties();
    virtual ~RailnetAnalysisProperties();

    // Marks p used; true when it was not used yet.
    bool visit(ContactPoint* p);
    // Marks pIn used, and pOut only when pIn was used already; true when one
    // of them was newly marked.
    bool visit(ContactPoint* pIn, ContactPoint* pOut);
    int visits() const;

    void analyse();
    bool analysed() const;

protected:
    bool isUsed_(ContactPoint* p) const;

private:
    bool analysed__;
    std::set<ContactPoint*> usedContactPoints_;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
