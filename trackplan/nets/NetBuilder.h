#ifndef NORVANE_TRACKPLAN_NETS_NETBUILDER_H
#define NORVANE_TRACKPLAN_NETS_NETBUILDER_H

#include <map>
#include <memory>
#include <stack>
#include <utility>
#include <vector>

#include "trackplan/Trackplan.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Blocknet;
class ContactPoint;
class Element;
class Isolator;
class MicroElement;
class Railnet;
class RailnetAnalysisElement;
class RailnetAnalysisState;
class TrackPoint;

// Walks one connected part of the plan from an entry element, contact point
// by contact point, into a rail net and two block nets: one delimited by
// isolators, one by sensor switches. On the way it numbers the blocks, plugs
// the power supplies into them, orients the signals and finds reversing
// loops. Broken layouts are thrown as message strings. It is used for one
// build; the nets it hands over belong to the caller, everything else goes
// with the builder.
class NetBuilder {
public:
    NetBuilder();
    virtual ~NetBuilder();

    NetBuilder(const NetBuilder&) = delete;
    NetBuilder& operator=(const NetBuilder&) = delete;

    // 0 when built; -1 for a null argument or an error that is no message
    // string. Message strings are logged and thrown on.
    int buildNets(Trackplan* trackplan, Element* el);
    // The rail net built; the caller owns it from then on. Null before a
    // build and after the hand-over.
    Railnet* getRailnet();
    // The block net the segment drives: the sensor block net in pure digital
    // operation, else the isolator block net. The caller owns it; the other
    // one is deleted.
    Blocknet* getBlocknet();
    Trackplan::element_collection_t getProcessedElements() const;
    // Deletes every record; the number deleted.
    int clearProcessedElements();

private:
    typedef std::map<Isolator*, std::pair<int, int>> delimiter_blocks_t;

    void buildRailnet__();
    std::unique_ptr<RailnetAnalysisState> initBuild__();
    bool isRunning__();
    int processElement__(RailnetAnalysisState* state);
    int enterElement__(RailnetAnalysisState* state);
    int analyseElement__(RailnetAnalysisState* state);
    int analyseMicroElements__(RailnetAnalysisState* state);
    void plugInPowerSupply__(RailnetAnalysisState* state, MicroElement* m);
    int leaveElement__(RailnetAnalysisState* state);
    int findNext__(RailnetAnalysisState* state);
    int jumpBack__(RailnetAnalysisState* state);
    int openTrack__(RailnetAnalysisState* state);
    int closeTrack__(RailnetAnalysisState* state);
    void closeTrackLogged__(RailnetAnalysisState* state);
    void addTrackPointToTrack__(RailnetAnalysisState* state, TrackPoint* tp);
    // The isolator and the sensor switch at cp, when not met yet, go on the
    // track and start a new block and sensor block behind them.
    void passDelimiter__(RailnetAnalysisState* state, ContactPoint* cp, bool onEntry);
    int setSignalDirection__(RailnetAnalysisState* state, MicroElement* mEl);
    int getNewBlockId__();
    int getNewSensorBlockId__();
    // The element's record, made on first sight; every record raises the
    // step bound by what a sound walk may spend on its element.
    RailnetAnalysisElement* recordOf__(Element* element);

    void checkEntryIntersection__();
    void addElementsToBlocks__();
    void buildBlockNet__();

    std::stack<RailnetAnalysisElement*> stack__;
    // The records in the order the walk first processed them.
    std::vector<RailnetAnalysisElement*> processedElements__;
    std::map<Element*, std::unique_ptr<RailnetAnalysisElement>> records__;
    delimiter_blocks_t isolators__;
    delimiter_blocks_t sensors__;
    Trackplan* trackplan__;
    std::unique_ptr<Railnet> railnet__;
    std::unique_ptr<Blocknet> blocknet__;
    std::unique_ptr<Blocknet> sensorBlocknet__;
    Element* entryElement__;
    ContactPoint* entryContactPoint__;
    bool running__;
    long steps__;
    // A sound walk passes every contact point of the elements met at most
    // twice; more steps mean it goes round in circles.
    long maxSteps__;
    int actualBlockID__;
    int actualSensorBlockID__;
    int maxBlockID__;
    int maxSensorBlockID__;
    bool foundTerminalLoop__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
