#ifndef NORVANE_BENCH_STARTUP_STARTUPMILESTONES_H
#define NORVANE_BENCH_STARTUP_STARTUPMILESTONES_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/startup/OutputTimeline.h"

namespace norvane {
namespace bench {

// The steps of RuvoBrain's start as its managers' log lines tell them, and
// the waits on the way to serving that the system must keep: the board's
// 100 ms before its set-up, the base manager's 500 ms power-on wait, per
// base its address change (10 + 20 + 20 + 20 ms) and 16 port resets of
// 100 ms, the last base search of 100 turns of 30 ms and its unanswered
// ping (three failed sends 20 ms apart), an unanswered ping per empty port,
// the address change per brick, and the plan manager's 200 start turns of
// 1 ms. The base manager starts first, so the 50 ms between the process
// starts and the database manager's 50 ms wait lie beside that way.
class StartupMilestones {
public:
    struct milestone_t {
        const char* manager;
        const char* what;
        const char* text;
    };

    static const std::vector<milestone_t>& milestones()
    {
        static const std::vector<milestone_t> all = {
            {"base", "forked", "Opened MsgQueue base with id"},
            {"database", "forked", "Opened MsgQueue db with id"},
            {"train", "forked", "Opened MsgQueue train with id"},
            {"plan", "forked", "Opened MsgQueue plan with id"},
            {"web", "forked", "Opened MsgQueue web with id"},
            {"communication", "forked", "Opened MsgQueue com with id"},
            {"database", "connected", "Connected to Db"},
            {"database", "start-up read done, READY sent", "DatabaseManager waits for TrackPlanManager"},
            {"plan", "catalogues read, objects asked for", "TRACKPLAN_MANAGER_STATE_WAIT_FOR_OBJECTS mode"},
            {"plan", "objects read, waits for the base manager", "TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER mode"},
            {"train", "waits for the plan manager", "TrainManager waits for TrackplanManager"},
            {"web", "catalogues read, waits for the plan manager", "WebManager waits for TrackplanManager"},
            {"base", "power-on wait over, base search", "BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE"},
            {"base", "bases found, brick scan", "Detected Bases:"},
            {"base", "bricks found", "Detected Bricks:"},
            {"base", "hardware detected, plugs asked for", "BaseManager asks for Objects"},
            {"base", "plugs read, READY sent", "BaseManager waits for TrackplanManager"},
            {"plan", "base manager's READY seen, plugs asked for",
             "TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_OBJECTS mode"},
            {"plan", "plugs read, plan start turns", "TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN mode"},
            {"plan", "plan built, READY sent", "Goto RUN state"},
            {"base", "run state", "BaseManager goes in run state"},
            {"database", "run state", "Database manager goes to run state"},
            {"train", "run state", "TrainManager goes to run state"},
            {"web", "objects asked for", "WebManager asks for Objects"},
            {"web", "objects read", "WEB_MANAGER_STATE_PROCESS_UNPROCESSED state"},
            {"web", "serving browsers", "System started"},
        };
        return all;
    }

    static double partsWaitsS(long bases, long bricks)
    {
        const double board = 0.1;
        const double powerOn = 0.5;
        const double addressChange = 0.07;
        const double lastSearch = 100 * 0.03 + 3 * 0.02;
        const double portReset = 0.1;
        const double unansweredPing = 3 * 0.02;
        const double planTurns = 200 * 0.001;
        const long ports = 16 * bases;
        return board + powerOn + bases * addressChange + lastSearch + ports * portReset +
               (ports - bricks) * unansweredPing + bricks * addressChange + planTurns;
    }

    // Takes one start's steps; false when it did not reach serving.
    bool add(const OutputTimeline& timeline)
    {
        std::vector<double> at;
        for (const milestone_t& m : milestones()) {
            at.push_back(timeline.seen(m.text));
        }
        const long bases = timeline.numberAfter("Detected Bases: ");
        const long bricks = timeline.numberAfter("Detected Bricks: ");
        if (at.back() < 0.0 || bases < 0 || bricks < 0) {
            return false;
        }
        stamps__.push_back(at);
        waits__.push_back(partsWaitsS(bases, bricks));
        return true;
    }

    bool empty() const { return stamps__.empty(); }

    // The median start to serving.
    double servingS() const { return median__(column__(milestones().size() - 1)); }
    double waitsS() const { return median__(waits__); }

    // One line per step in the order of their median times, each with the
    // time since the same manager's step before.
    void print(const char* plan) const
    {
        std::printf("where the start goes, %s (median of %zu starts, seconds from RuvoBrain's start):\n", plan,
                    stamps__.size());
        std::vector<std::pair<double, size_t>> order;
        for (size_t i = 0; i < milestones().size(); ++i) {
            order.emplace_back(median__(column__(i)), i);
        }
        std::sort(order.begin(), order.end());
        for (const std::pair<double, size_t>& step : order) {
            const milestone_t& m = milestones()[step.second];
            double before = 0.0;
            for (const std::pair<double, size_t>& earlier : order) {
                if (earlier.second != step.second && earlier.first <= step.first &&
                    std::string(milestones()[earlier.second].manager) == m.manager) {
                    before = std::max(before, earlier.first);
                }
            }
            std::printf("  %7.3f s  %+7.3f s  %-13s %s\n", step.first, step.first - before, m.manager, m.what);
        }
        std::printf("  start to serving %.3f s, of which the waits the system keeps %.3f s, beyond them %.3f s\n",
                    servingS(), waitsS(), servingS() - waitsS());
    }

private:
    std::vector<double> column__(size_t i) const
    {
        std::vector<double> values;
        for (const std::vector<double>& at : stamps__) {
            if (at[i] >= 0.0) {
                values.push_back(at[i]);
            }
        }
        return values;
    }

    static double median__(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1.0 : values[values.size() / 2];
    }

    std::vector<std::vector<double>> stamps__;
    std::vector<double> waits__;
};

} // namespace bench
} // namespace norvane

#endif
