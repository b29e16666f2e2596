#ifndef NORVANE_RAILROAD_MANAGER_PLAN_TRACKPLANMANAGER_H
#define NORVANE_RAILROAD_MANAGER_PLAN_TRACKPLANMANAGER_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "railroad/manager/RailroadManager.h"
#include "railroad/manager/plan/SweepList.h"
#include "railroad/railroadobjects/trackplan/ATrackplan.h"
#include "template/observer/IObserver.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/traintracker/TrackerController.h"

namespace norvane {
namespace railroadcontrol {

class ElementView;
class MicroElementView;
class SensorSwitchView;
class TurnoutView;

namespace trackplan {
class PlugView;
class Turnout;
} // namespace trackplan

// The owner of the layout on the control side. At start it fetches the
// catalogues, the layout's objects and the plugs, builds the trackplan from
// the track and micro elements, has it analysed into blocks and connects
// every item to its micro element, element and plug; then every turn it lets
// the blocks debounce occupancy and the trackers follow the trains, and
// passes every accepted change on to the managers that keep a copy.
class TrackplanManager : public RailroadManager<ITrackplanObject*>,
                         public IObserver,
                         public trackplan::ITrackplanManager {
public:
    enum trackplan_manager_states_t {
        TRACKPLAN_MANAGER_STATE_POR = 0,
        TRACKPLAN_MANAGER_STATE_ASK_FOR_CATALOGUES = 1,
        TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES = 2,
        TRACKPLAN_MANAGER_STATE_ASK_FOR_OBJECTS = 3,
        TRACKPLAN_MANAGER_STATE_WAIT_FOR_OBJECTS = 4,
        TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER = 5,
        TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_OBJECTS = 6,
        TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN = 7,
        TRACKPLAN_MANAGER_STATE_INIT_MEASURE = 8,
        TRACKPLAN_MANAGER_STATE_PURE_DIGI_CHECK_TRAINS_SET_ON_BLOCK = 9,
        TRACKPLAN_MANAGER_STATE_RUN = 10
    };

    // Turns in INIT_TRACKPLAN after the last arrived element before the build.
    static const int TEMP_SAVE_TURNS = 200;
    // Every this many run turns plus one, all swept objects pass their changes on.
    static const uint32_t UNDEPLOYED_CHECK_TURNS = 10;
    // Messages handled before one turn at most: the inbox is drained, but a
    // flooding peer cannot hold the turn back for ever.
    static const size_t MESSAGES_PER_TURN = 10000;
    // The pause of a run turn and of a turn waiting for peers.
    static const long TURN_PAUSE_MS = 1;
    // While catalogues are missing, they are asked for again this often.
    static const uint64_t CATALOGUE_RETRY_US = 10000000;
    // The browser hears of a speed change of at least this many km/h.
    static constexpr double SPEED_TO_WEB_THRESHOLD_KMH = 2.0;

    explicit TrackplanManager(hardware::Brain* brain);
    // Unbinds the views from the trackplan and frees the objects of the store.
    ~TrackplanManager() override;

    int task() override;
    trackplan_manager_states_t state() const;
    void askForObjects();

    // The trackplan's calls into its manager.
    int removeMeasure(trackplan::IMeasureObject* measure) override;
    int requestNewMeasure(const trackplan::LineDistanceProperties& lineDistProps) override;
    int getBoardTimestamp() const override;
    void reportTrackerError(const std::string& text) override;

    // Train views and plug views ask for their changes to go to the base manager.
    void processUpdate(Observable* observable) override;

    static bool hasSpeedUpdateSendToManager(double lastSentKmh, double newKmh, double targetKmh,
                                            double thresholdKmh);

protected:
    // At a stop: handles everything the communication manager had for it, up
    // to its own stop mark, so that edits handed over before reach the
    // database manager, and sends them before it ends.
    void finishAtStop_(uint64_t deadlineUs) override;
    int processUpdates_(ITrackplanObject* obj) override;
    int processNew_(ITrackplanObject* obj) override;
    int processAction_(const std::pair<int, std::vector<int>>& action) override;
    int processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent) override;
    int processRemoveRequest_(IMessage* msg) override;

    // Asks for a new analysis: 0 when accepted, -1 when not in RUN.
    int processTrackplan_();

    ATrackplan trackplan_;
    trackplan::TrackerController trackerController_;

private:
    // True for a container, whose catalogue of track elements is taken.
    bool takeContainer__(ITrackplanObject* obj, int type);
    // Start-up and run turn.
    void askForCatalogues__();
    void waitForCatalogues__();
    void runTurn__();
    void sendReady__();
    bool isCataloguesReceived__() const;
    void processHeldBackObjects__();

    // Build and analysis.
    void initTrackplan__();
    void unbindTrackplan__();
    void removeBlocks__();
    void fillTrackplan__();
    void analyse__();
    void invalidTrackplan__(const std::string& text);
    void registerTrackerAtBlocks__(const std::set<BlockView*>& blocks);
    void updateSignals__();
    int getNumBumperWithConnElems__() const;
    void processTempMeasureStorage__();
    void pureDigitalCheckTrainsSetOnBlock__();

    // Connections.
    int connectToItem__(MicroElementView* view);
    // `plugs`: the stored plugs, found once by a caller that disconnects many.
    int disconnect__(MicroElementView* view);
    int disconnect__(MicroElementView* view, const std::vector<trackplan::PlugView*>& plugs);
    std::vector<trackplan::PlugView*> plugViews__();
    void releaseFromPlugs__(Observable* model, const std::vector<trackplan::PlugView*>& plugs);
    void connectTurnoutToElement__(TurnoutView* turnout, ElementView* element);
    void connectTurnoutsToElements__();
    int connectPlugToObject__(trackplan::PlugView* plug, ITrackplanObject* target);
    int connectPlug__(trackplan::PlugView* plug);
    void connectItemPlug__(ITrackplanObject* item);
    void connectSensorToMicroElement__(SensorSwitchView* sensor);
    int reconnectItem__(ITrackplanObject* item, Observable* model);
    int checkTypeChange__(ITrackplanObject* item);
    int processNewItemWithElementID__(ITrackplanObject* item);
    int processNewItemWithPlugID__(ITrackplanObject* item);

    // New objects and updates.
    void acceptAndSend__(ITrackplanObject* obj);
    void processNewPlug__(ITrackplanObject* obj);
    bool keepOwnFlag__(ITrackplanObject* plug);
    void processUpdatedPlug__(ITrackplanObject* obj);
    void sendPlugChanges__(ITrackplanObject* plug, const std::map<std::string, std::string>& reported,
                           bool flagKept);
    void processNewTrain__(ITrackplanObject* obj);
    void plugChange__(ITrackplanObject* item, Observable* model);
    void forwardPlug__(ITrackplanObject* item);
    void positionChange__(ITrackplanObject* obj, const std::vector<const char*>& names);
    int processObjectNotifications__(ITrackplanObject* obj);

    // Removals and actions.
    Observable* releaseItemModel__(ITrackplanObject* obj);
    void releaseItemsOfPlug__(long plugId);
    static Observable* itemModelOf__(ITrackplanObject* item);
    void deleteTurnoutModel__(trackplan::Turnout* model);
    void freeRemovedTurnoutModels__();
    void stopTrain__(int id);
    std::vector<int> cvEditorTrains__(int protocol);

    // Measurements.
    void processNewMeasure__(ITrackplanObject* obj);
    void processUpdatedMeasure__(ITrackplanObject* obj);
    bool mergedIntoOlderMeasure__(ITrackplanObject* obj);
    void mergeMeasure__(ITrackplanObject* newer, ITrackplanObject* older);
    trackplan::rv_add_ldp_t applyMeasure__(ITrackplanObject* obj);
    ITrackplanObject* measureEnd__(long id);
    int removeUnusableMeasure__(ITrackplanObject* obj);
    void sendMeasureErrMsgToWebAndRemoveMeasureObj__(trackplan::rv_add_ldp_t result, ITrackplanObject* obj);
    void processDeterminationNumOfElems__();

    // Distribution.
    // `toBase` false: everything but the base manager's command.
    void sendUpdate__(ITrackplanObject* obj, ruvoize_type_t form, bool toBase = true);
    void sendTrain__(ITrackplanObject* obj, ICommand* cmd, ruvoize_type_t form);
    void sendPlug__(ITrackplanObject* obj, ICommand* cmd, ruvoize_type_t form, bool toBase);

    // Look-ups in the store; null for an id of nothing or of another type.
    ITrackplanObject* find__(long id, int type);
    template <typename V>
    V* findView__(long id, int type)
    {
        return dynamic_cast<V*>(find__(id, type));
    }
    // The parameter's value; 0 without the parameter.
    static long intOf__(ITrackplanObject* obj, const char* name);
    static bool requested__(ITrackplanObject* obj, const char* name);
    static bool undeployed__(ITrackplanObject* obj, const char* name);
    static void set__(ITrackplanObject* obj, const char* name, long value);
    static void acceptAndDeploy__(ITrackplanObject* obj, const char* name);
    void addInternChangeable__(ITrackplanObject* obj);
    void eraseInternChangeable__(ITrackplanObject* obj);
    // The sweep's visit of one object: true while it has something to do.
    bool sweepObject__(ITrackplanObject* obj);

    std::vector<ITrackplanObject*> internChangeableElements__;
    // Those of internChangeableElements__ that have something to do: the
    // run turn sweeps these only.
    SweepList sweepList__;
    std::set<ITrackplanObject*> tempMeasureStorage__;
    // Models of removed turnouts, which trackers and signals may still hold
    // until the next analysis makes them let go.
    std::vector<std::unique_ptr<trackplan::Turnout>> removedTurnoutModels__;
    // Measurements merged into an older one of their pair, whose removal is
    // under way.
    std::set<long> mergedMeasures__;
    // Trains whose last position is not stored yet.
    std::set<ITrackplanObject*> unstoredPositions__;
    uint32_t undeployedCheckCounter__;
    trackplan_manager_states_t state__;
    bool askedForObjects__;
    int tempSaveCounter__;
    bool tempSaved__;
    bool trackplanIsValid__;
    bool restartRequested__;
    // When the missing catalogues are asked for next, on the process clock.
    uint64_t nextCatalogueRequest__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
