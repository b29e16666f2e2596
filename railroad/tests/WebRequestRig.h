#ifndef NORVANE_RAILROAD_TESTS_WEBREQUESTRIG_H
#define NORVANE_RAILROAD_TESTS_WEBREQUESTRIG_H

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "railroad/tests/WebManagerRig.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// A web manager in its run state with two browsers: one that sends the
// requests, one that only looks. What either browser and the other managers
// got is read anew after each poll.
class WebRequestRig {
public:
    explicit WebRequestRig(const std::string& extraConfig = "") : rig(extraConfig)
    {
        rig.startUp();
        sender = &rig.connectServed();
        watcher = &rig.connectServed();
        settle();
    }

    // Objects as their responsible manager sends them, then nothing seen yet.
    void store(int type, int id, const std::string& parameters)
    {
        rig.set(MANAGER_TYPE_PLAN, type, id, parameters);
        settle();
    }

    // The frames sent by the sending browser, read in one poll; its log.
    std::string poll(const std::vector<std::string>& frames)
    {
        for (const std::string& frame : frames) {
            sender->sendText(frame);
        }
        // The frames are in the web manager's socket before its turn, also
        // those that the sender's socket holds back for a moment.
        for (int round = 0; round < MOST_ROUNDS && !sender->delivered(); ++round) {
            sender->poll();
            usleep(100);
        }
        EXPECT_TRUE(sender->delivered());
        return testsupport::capturedOutput([&] { rig.turn(); });
    }

    std::string poll(const std::string& frame) { return poll(std::vector<std::string>{frame}); }

    // What a browser got since the last look.
    std::vector<Json::Value> shown(testsupport::WebsocketTestClient& browser)
    {
        // On the loopback, what the web manager sent is at the browser once
        // its turn is over: read until nothing more waits.
        rig.pollBrowsers();
        for (int round = 0; round < MOST_ROUNDS && browser.unread() != 0; ++round) {
            rig.pollBrowsers();
        }
        size_t& seen = &browser == sender ? senderSeen : watcherSeen;
        std::vector<Json::Value> news = WebManagerRig::frames(browser, seen);
        seen = browser.texts().size();
        return news;
    }

    // What the other managers got since the last look, as {"to", "from",
    // "command"}.
    std::vector<Json::Value> sent() { return rig.peers.received(); }

    // Forgets what was shown and sent so far.
    void settle()
    {
        shown(*sender);
        shown(*watcher);
        sent();
    }

    // Bound of the waits for the bytes of one look.
    static const int MOST_ROUNDS = 20000;

    WebManagerRig rig;
    testsupport::WebsocketTestClient* sender = nullptr;
    testsupport::WebsocketTestClient* watcher = nullptr;
    size_t senderSeen = 0;
    size_t watcherSeen = 0;
};

// An ACTION or ACTION_CMD_CONTENT as the other managers get it:
// {"to": receiver, "content": {"actionID": ..., ...}}.
inline Json::Value action(int to, const std::string& content)
{
    Json::Value expected;
    expected["to"] = to;
    expected["content"] = testsupport::parsedJson(content);
    return expected;
}

// The actions among the messages, in the form above.
inline std::vector<Json::Value> actions(const std::vector<Json::Value>& sent)
{
    std::vector<Json::Value> found;
    for (const Json::Value& message : sent) {
        int type = message["command"]["type"].asInt();
        if (type == CMD_TYPE_ACTION || type == CMD_TYPE_ACTION_CMD_CONTENT) {
            Json::Value entry;
            entry["to"] = message["to"];
            entry["content"] = message["command"]["content"];
            found.push_back(entry);
        }
    }
    return found;
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
