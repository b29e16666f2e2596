#ifndef NORVANE_MAIN_TESTS_SYSTEMBROWSER_H
#define NORVANE_MAIN_TESTS_SYSTEMBROWSER_H

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/tests/SystemRun.h"
#include "testsupport/WebsocketTestClient.h"

namespace norvane {
namespace maintest {

const int SYSTEM_PORT = 8181;
const char* const SYSTEM_PROTOCOL = "ruvo-2013-06-19";
// Generous: the system runs under the sanitizers beside other tests.
const int PATIENCE_S = 120;

inline Json::Value parsed(const std::string& text)
{
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        return Json::Value();
    }
    return value;
}

// The member at `path` of a frame, null where the frame has none; frames
// come in many shapes.
inline Json::Value at(const Json::Value& frame, const std::vector<std::string>& path)
{
    const Json::Value* value = &frame;
    for (const std::string& name : path) {
        if (!value->isObject() || !value->isMember(name)) {
            return Json::Value();
        }
        value = &(*value)[name];
    }
    return *value;
}

// A browser on the system's port: what it sent is kept, and it waits for
// frames it has not looked at yet.
class SystemBrowser {
public:
    bool connect()
    {
        return waitFor(
            [&] {
                client_.reset(new testsupport::WebsocketTestClient());
                seen_ = 0;
                if (!client_->connect(SYSTEM_PORT, SYSTEM_PROTOCOL)) {
                    return false;
                }
                return waitFor(
                           [&] {
                               client_->poll();
                               return client_->upgraded() || client_->ended();
                           },
                           10) &&
                       client_->upgraded();
            },
            PATIENCE_S);
    }

    void send(const std::string& frame)
    {
        client_->sendText(frame);
        client_->poll();
    }

    // The first object frame, or object of an array frame, not looked at
    // yet for which `match` holds; null when none came within `seconds`.
    // The frames before it count as looked at.
    Json::Value await(const std::function<bool(const Json::Value&)>& match, int seconds = PATIENCE_S)
    {
        Json::Value found;
        waitFor(
            [&] {
                client_->poll();
                for (; seen_ < client_->texts().size() && found.isNull(); ++seen_) {
                    Json::Value frame = parsed(client_->texts()[seen_]);
                    if (!frame.isArray()) {
                        Json::Value single(Json::arrayValue);
                        single.append(frame);
                        frame = single;
                    }
                    for (const Json::Value& part : frame) {
                        if (part.isObject() && watch) {
                            watch(part);
                        }
                        if (found.isNull() && part.isObject() && match(part)) {
                            found = part;
                        }
                    }
                }
                return !found.isNull();
            },
            seconds);
        return found;
    }

    // A new item asked for under a name; its id, 0 when it did not come.
    int createdNamed(const std::string& name, const std::string& frame)
    {
        send(frame);
        return await([&](const Json::Value& f) { return at(f, {"parameter", "name", "value"}) == name; })["id"].asInt();
    }

    // Whether a frame holding `text` came since the connection, within `seconds`.
    bool heard(const std::string& text, int seconds = PATIENCE_S)
    {
        return waitFor(
            [&] {
                client_->poll();
                for (const std::string& frame : client_->texts()) {
                    if (frame.find(text) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            seconds);
    }

    // How many frames came since the connection.
    size_t received() const { return client_->texts().size(); }

    // The object frames, and objects of array frames, from the `from`th
    // frame on.
    std::vector<Json::Value> objectsSince(size_t from) const
    {
        std::vector<Json::Value> objects;
        for (size_t i = from; i < client_->texts().size(); ++i) {
            Json::Value frame = parsed(client_->texts()[i]);
            if (frame.isObject()) {
                objects.push_back(frame);
            }
            for (const Json::Value& part : frame.isArray() ? frame : Json::Value(Json::arrayValue)) {
                objects.push_back(part);
            }
        }
        return objects;
    }

    // The state arrays received since the connection, in order.
    std::vector<Json::Value> states() const
    {
        std::vector<Json::Value> arrays;
        for (const std::string& text : client_->texts()) {
            Json::Value frame = parsed(text);
            if (frame.isArray()) {
                arrays.push_back(frame);
            }
        }
        return arrays;
    }

    // Whether the system still holds the connection.
    bool connected() const { return client_ != nullptr && client_->upgraded() && !client_->ended(); }

    // Shown every object frame as it is looked at, once per connection.
    std::function<void(const Json::Value&)> watch;

    // Every frame received, for a failure's message.
    std::string transcript() const
    {
        std::string all;
        for (const std::string& text : client_->texts()) {
            all += text + "\n";
        }
        return all;
    }

private:
    std::unique_ptr<testsupport::WebsocketTestClient> client_;
    size_t seen_ = 0;
};

// The initial state once the system announced its start; null when it did
// not come.
inline Json::Value initialState(SystemBrowser& browser)
{
    if (!browser.heard("Das System ist gestartet")) {
        return Json::Value();
    }
    // Other arrays may follow it; it is the one with the most objects.
    Json::Value state;
    for (const Json::Value& array : browser.states()) {
        if (array.size() > state.size()) {
            state = array;
        }
    }
    return state;
}

inline std::vector<Json::Value> objectsOf(const Json::Value& state, const std::string& type)
{
    std::vector<Json::Value> found;
    for (const Json::Value& object : state) {
        if (object.isObject() && object["type"] == type) {
            found.push_back(object);
        }
    }
    return found;
}

} // namespace maintest
} // namespace norvane

#endif
