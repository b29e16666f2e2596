/*
 * Gives the plug viewer tests a working environment in one process and one thread: a real
 * websocket server, a test browser connected to it, and a store filled with views. Tests add
 * objects with addPlug() or addTrackElement(), get a viewer from viewerOf(), then either render()
 * it or hand it an answer. Nothing moves on the socket by itself, so whatever has to arrive is
 * driven by pump(). Settings is a process-wide singleton, which is why both SetUp() and TearDown()
 * reset it.
 */
#ifndef NORVANE_RAILROAD_TESTS_PLUGVIEWERFIXTURE_H
#define NORVANE_RAILROAD_TESTS_PLUGVIEWERFIXTURE_H

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/TRuvoObjectStorage.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/viewer/PlugViewer.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebsocketTestClient.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The plug as a test shapes it; parameters named in `extra` are added as
// the database row would bring them.
struct PlugShape {
    // Tests fill this struct by position, so a new field belongs at the end, with a default.
    int id;
    int subtype;
    int itemSubtype;
    const char* subSubtype = "0";
    bool notification = false;
    int active = 1;
    // False skips initPlugType(), leaving the plug without the parameters that call would add.
    bool typeParameters = true;
    std::vector<std::pair<const char*, int>> extra = {};
};

// The web manager's side of the plug dialog: its object store with plugs,
// track elements and micro elements, and its websocket with one browser
// connected over the loopback. Every value starts current and deployed, as
// the store keeps what the other managers sent.
class PlugViewerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Settings* settings = Settings::getInstance();
        settings->setShowPlugs(0);
        settings->setPureDigital(false);
        settings->setMiddleRail(false);
        testsupport::capturedOutput([&] {
            // Port 0 lets the system choose a free port, so the browser has to ask server->port()
            // for the real one. A failing ASSERT leaves only this lambda, but gtest still skips
            // the test body after a fatal failure in SetUp().
            ASSERT_EQ(folder.configure("websocket_port = 0\n"), 0);
            server.reset(new interfaces::CWebsocket());
            ASSERT_EQ(server->open(interfaces::INTERFACE_SUBTYPE_SERVER), 0);
            ASSERT_TRUE(browser.connect(server->port(), interfaces::CWebsocket::PROTOCOL_NAME));
            ASSERT_TRUE(pump([&] { return browser.upgraded() && server->initRequest(); }));
            server->updateInitMsg("{}", 2);
            // The initial message is awaited here so that it cannot turn up among the messages
            // received() collects later.
            ASSERT_TRUE(pump([&] { return browser.texts().size() == 1; }));
        });
    }

    void TearDown() override
    {
        testsupport::capturedOutput([&] {
            browser.drop();
            server.reset();
        });
        Settings* settings = Settings::getInstance();
        settings->setShowPlugs(0);
        settings->setPureDigital(false);
        settings->setMiddleRail(false);
    }

    bool pump(const std::function<bool()>& done)
    {
        // 20000 rounds with 200 microseconds of sleep give up after at least 4 seconds. Both ends
        // are served in each round, since one waits for the other.
        for (int round = 0; round < 20000; ++round) {
            server->service();
            browser.poll();
            if (done()) {
                return true;
            }
            usleep(200);
        }
        return false;
    }

    // The messages the browser receives from what `action` sends, in order:
    // a marker sent afterwards ends them.
    std::vector<Json::Value> received(const std::function<void()>& action)
    {
        // Texts already there are not counted. A websocket keeps the order of messages, so all
        // that arrives between this point and the marker comes from the action.
        size_t before = browser.texts().size();
        testsupport::capturedOutput(action);
        std::string marker = "marker" + std::to_string(markers++);
        server->send(marker.data(), static_cast<int>(marker.size()));
        EXPECT_TRUE(pump([&] { return !browser.texts().empty() && browser.texts().back() == marker; }));
        std::vector<Json::Value> messages;
        // Stops before the last text, the marker. Writing i + 1 avoids size() - 1, which would
        // wrap around on an empty list.
        for (size_t i = before; i + 1 < browser.texts().size(); ++i) {
            messages.push_back(testsupport::parsedJson(browser.texts()[i]));
        }
        return messages;
    }

    PlugView* addPlug(const PlugShape& shape)
    {
        PlugView* plug = new PlugView();
        // The fixture owns the view from here on, so the returned pointer stays valid for the
        // whole test.
        objects.emplace_back(plug);
        testsupport::capturedOutput([&] {
            plug->setParValue("id", shape.id);
            plug->setParValue("serialNumber", "ABCDEFGH0840WXYZ");
            plug->setParValue("subtype", shape.subtype);
            plug->setParValue("itemSubtype", shape.itemSubtype);
            plug->setParValue("subSubtype", shape.subSubtype);
            plug->setParValue("active", shape.active);
            plug->setNotification(shape.notification);
            if (shape.typeParameters) {
                plug->initPlugType();
            }
            // Comes after initPlugType(), so these numbers replace what it has set, and only
            // parameters still missing are added.
            for (const auto& value : shape.extra) {
                if (plug->getPar(value.first) == nullptr) {
                    plug->addPar(value.first, parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
                }
                plug->setParValue(value.first, value.second);
            }
        });
        settle(*plug);
        store.objects->add(plug);
        return plug;
    }

    // A track element of that kind (a turnout kind for the turnout plugs).
    void addTrackElement(int id, int subtype)
    {
        ElementView* element = new ElementView();
        objects.emplace_back(element);
        element->setParValue("id", id);
        element->setParValue("subtype", subtype);
        settle(*element);
        store.objects->add(element);
    }

    void addMicroElement(int id, int microElementType, const char* symbol)
    {
        MicroElementView* element = new MicroElementView();
        objects.emplace_back(element);
        element->setParValue("id", id);
        element->setParValue("subtype", microElementType);
        element->setParValue("symbolID", symbol);
        settle(*element);
        store.objects->add(element);
    }

    static void settle(parameter::Parameterisable& object)
    {
        // Requests must become current before they can count as deployed, hence this order.
        object.acceptChange();
        object.deployChange();
    }

    // The viewer is given plain pointers to fixture members and must not outlive the test.
    PlugViewer viewerOf(PlugView* plug) { return PlugViewer(plug, server.get(), &store); }

    Json::Value render(PlugViewer& viewer, parameter::view_type_t type = parameter::VIEW_TYPE_FULL)
    {
        Json::Value root;
        testsupport::capturedOutput([&] { viewer.viewToJson(root, type, nullptr); });
        return root;
    }

    static Json::Value answer(const std::string& text)
    {
        return testsupport::parsedJson(text);
    }

    // The browser's answer, handled quietly.
    static void answerWith(PlugViewer& viewer, const std::string& text)
    {
        Json::Value root = answer(text);
        testsupport::capturedOutput([&] { viewer.unViewFromJson(root); });
    }

    // Declared before the server, so the folder is destroyed after it.
    testsupport::TempFolder folder;
    std::unique_ptr<interfaces::CWebsocket> server;
    testsupport::WebsocketTestClient browser;
    TRuvoObjectStorage<IWebObject*> store{nullptr, nullptr};
    std::vector<std::unique_ptr<CCommonObject>> objects;
    int markers = 0;
};

// Parsing the expected text makes spacing and member order irrelevant; the order within lists
// still counts.
inline void expectJson(const Json::Value& actual, const std::string& expected)
{
    Json::Value wanted = testsupport::parsedJson(expected);
    EXPECT_EQ(actual, wanted) << "written:\n" << Json::FastWriter().write(actual) << "expected:\n"
                              << Json::FastWriter().write(wanted);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
