#ifndef NORVANE_TRACKPLAN_ITRACKPLANANALYSISUSER_H
#define NORVANE_TRACKPLAN_ITRACKPLANANALYSISUSER_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Trackplan;

// Something that holds objects of a trackplan's analysis (its blocks,
// delimiters, rail nets) beyond one call, as the train trackers do. The
// trackplan it is registered with has it let go of them before the analysis
// is cleared, made again or deleted, so that nothing is left pointing into
// freed segments whatever order its owner calls things in. A user that goes
// leaves its trackplan; a trackplan that goes is forgotten by its users.
class ITrackplanAnalysisUser {
public:
    virtual ~ITrackplanAnalysisUser();

    ITrackplanAnalysisUser(const ITrackplanAnalysisUser&) = delete;
    ITrackplanAnalysisUser& operator=(const ITrackplanAnalysisUser&) = delete;

    // Gives up every object of the analysis held; the user may be asked
    // again before a new analysis exists.
    virtual void releaseAnalysis() = 0;

protected:
    ITrackplanAnalysisUser();

private:
    friend class Trackplan;

    Trackplan* trackplan__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
