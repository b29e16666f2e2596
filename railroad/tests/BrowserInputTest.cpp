/*
 * Feeds browser messages straight into the views and checks what they refuse to take over.
 * storedView() builds a settled view through the object factory, and unviewed() hands it a message
 * and returns what was printed meanwhile. The tests then look at two things: whether a parameter
 * is requested, and whether the log tells of a refusal. One test covers identity (id and type),
 * the other the length of texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/manager/IWebObject.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadObjectFactory;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// A stored view of the type as the web manager holds it: id 5, settled.
std::unique_ptr<CCommonObject> storedView(int type)
{
    IWebObject* made = TRailroadObjectFactory<IWebObject*>::getInstance()->getObject(static_cast<uint8_t>(type));
    // The factory returns the web interface, so this is a cast across to the object base. It gives
    // null when nothing was made or the object has no such base, and the caller has to check for
    // that.
    std::unique_ptr<CCommonObject> view(dynamic_cast<CCommonObject*>(made));
    if (view != nullptr) {
        view->setParValue("id", 5);
        // Settles the id before the view is handed out. The tests ask requested() later, and a
        // change still pending from this setup could not be told from one the browser made.
        view->acceptChange();
        view->deployChange();
    }
    return view;
}

// Returns the output printed while the message was handled. The view must also be an IWebObject: a
// cast to a reference cannot give null and throws std::bad_cast instead.
std::string unviewed(CCommonObject& view, const std::string& message)
{
    Json::Value root = parsedJson(message);
    return capturedOutput([&] { dynamic_cast<IWebObject&>(view).unview(root); });
}

} // namespace

TEST(BrowserInputTest, NoViewTakesItsIdentityFromTheBrowser)
{
    // The views that read every member of a message say what they refused;
    // the others read only their own fields. Where "type" names the kind
    // (the view's subtype), a browser may choose it.
    struct Case {
        int type;
        bool readsEveryMember;
        bool typeIsKind;
    };
    const Case cases[] = {
        {OBJECT_TYPE_TURNOUT, true, false},
        {OBJECT_TYPE_LOCOMOTIVE, true, true},
        {OBJECT_TYPE_SIGNAL, true, false},
        {OBJECT_TYPE_ACCESSORY, true, false},
        {OBJECT_TYPE_TRACKPLANELEMENT, true, true},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, true, true},
        {OBJECT_TYPE_POWERSUPPLY, true, false},
        {OBJECT_TYPE_BLOCK, true, false},
        {OBJECT_TYPE_WAGGON, true, false},
        {OBJECT_TYPE_TRAIN, true, true},
        {OBJECT_TYPE_MEASURE, false, false},
        {OBJECT_TYPE_LAYER, false, false},
        {OBJECT_TYPE_SENSOR, false, false},
        {OBJECT_TYPE_PLUG, false, false},
        {OBJECT_TYPE_SETTINGS, false, false},
        {OBJECT_TYPE_CALIBRATION, false, false},
    };
    // The id comes once wrapped in a value object and once bare, since a view might read either
    // form. The outer id of 5 matches the stored view and is no attempt to change it.
    const char* const messages[] = {
        R"({"id": 5, "parameter": {"id": {"value": 9}}})",
        R"({"id": 5, "parameter": {"id": 9}})",
        R"({"id": 5, "parameter": {"type": 7}})",
    };
    for (const Case& c : cases) {
        for (const char* message : messages) {
            // A fresh view for each message, so a request left by one message cannot be blamed on
            // the next.
            std::unique_ptr<CCommonObject> view = storedView(c.type);
            ASSERT_NE(view, nullptr) << c.type;
            std::string log = unviewed(*view, message);
            // Nothing may be requested, and the settled values must stand too: id 5 and the type
            // the view was made with.
            EXPECT_FALSE(view->id()->requested()) << c.type << " " << message;
            EXPECT_FALSE(view->type()->requested()) << c.type << " " << message;
            EXPECT_EQ(view->getID(), 5) << c.type << " " << message;
            EXPECT_EQ(view->type()->getP("value")->asInt(), c.type) << c.type << " " << message;
            const bool aboutType = std::string(message).find("type") != std::string::npos;
            // The third message is the one that contains the word type. A train, for instance, may
            // take it as its kind, so no refusal is demanded there, while a turnout has to log
            // one.
            if (c.readsEveryMember && !(aboutType && c.typeIsKind)) {
                EXPECT_TRUE(contains(log, "skipped")) << c.type << " " << message << log;
            }
        }
    }
}

TEST(BrowserInputTest, TextsLongerThanTheirColumnAreRefused)
{
    struct Case {
        const char* name;
        std::string text;
        bool fits;
    };
    std::string umlauts;
    // Makes 255 characters of two bytes, 510 bytes in all. The text still fits, which shows that
    // the limit counts characters; one more letter makes 256 and is refused.
    for (int i = 0; i < 255; ++i) {
        umlauts += "\xc3\xa4";
    }
    // Pairs of the longest text that fits and one character more: 255 for name, 1024 for
    // trainMembers and 21 for serialNumber.
    const Case cases[] = {
        {"name", std::string(255, 'a'), true},      {"name", std::string(256, 'a'), false},
        {"name", umlauts, true},                    {"name", umlauts + "a", false},
        {"trainMembers", std::string(1024, '1'), true}, {"trainMembers", std::string(1025, '1'), false},
        {"serialNumber", std::string(21, 'A'), true},   {"serialNumber", std::string(22, 'A'), false},
    };
    for (const Case& c : cases) {
        bool fits = true;
        std::string log = capturedOutput([&] { fits = BrowserInput::fitsColumn(c.name, c.text); });
        EXPECT_EQ(fits, c.fits) << c.name << " " << c.text.size();
        // The log line must appear exactly when the text is refused, so a fitting text stays
        // silent.
        EXPECT_EQ(contains(log, "characters skipped for"), !c.fits) << log;
    }

    // Through the views: the decoder views, the plain ones and the train.
    for (int type : {OBJECT_TYPE_TURNOUT, OBJECT_TYPE_POWERSUPPLY, OBJECT_TYPE_TRAIN}) {
        std::unique_ptr<CCommonObject> view = storedView(type);
        std::string log = unviewed(*view, R"({"parameter": {"name": {"value": ")" + std::string(256, 'x') + "\"}}}");
        EXPECT_FALSE(view->getPar("name")->requested()) << type;
        EXPECT_TRUE(contains(log, "text longer than 255 characters skipped for name")) << type << log;
        // The same view then takes a name of 255 characters, so a refusal does not block the next
        // message, and the umlauts arrive whole.
        unviewed(*view, R"({"parameter": {"name": {"value": ")" + umlauts + "\"}}}");
        EXPECT_EQ(std::string(view->getValueP("name")->ReqAsChar()), umlauts) << type;
    }
}
