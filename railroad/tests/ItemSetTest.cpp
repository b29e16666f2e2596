/*
 * Builds each ItemSet in two ways from the same JSON object and compares the two after every step
 * of their life. The early set gets its values through a callback handed to the form's newSet(),
 * the late one is made first and filled by the same callback afterwards. Both then go through
 * accepting, deploying, new requests and accepting again. stateOf() flattens a set into one
 * string, so a single comparison covers the count, the flags and the parameters in their order.
 */
#include "railroad/railroadobjects/views/ItemSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/ItemSetForm.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::IPar;
using norvane::parameter::IProp;
using norvane::testsupport::parsedJson;

namespace {

const std::vector<const char*> NAMES = {"id", "subtype", "type", "cmd", "state", "digitalAddress"};

// What a set shows of itself, parameter by parameter.
std::string stateOf(ItemSet& set)
{
    // The set's own flags stand ahead of the colon, apart from those of the single parameters.
    std::string state = std::to_string(set.countPar()) + (set.requested() ? " requested" : "") +
                        (set.undeployed() ? " undeployed" : "") + ":";
    for (size_t i = 0; i < set.countPar(); ++i) {
        IPar* par = set.getPar(i);
        IProp* value = par->getValueP();
        // A value of 2 with an accepted-to-be 3 requested and nothing undeployed reads "
        // cmd=2/3r".
        state += std::string(" ") + par->name() + "=" + std::to_string(value->asInt()) + "/" +
                 std::to_string(value->ReqAsInt()) + (value->requested() ? "r" : "") + (value->undeployed() ? "u" : "");
    }
    return state;
}

// A set that takes its first values before it holds its parameters ends as
// a set made at its defaults and given the same values afterwards, and
// stays alike through the changes that follow.
TEST(ItemSetTest, SetFilledBeforeItHoldsItsParametersIsASetFilledAfterwards)
{
    const ItemSetForm form(NAMES);
    const size_t id = form.position("id");
    const size_t cmd = form.position("cmd");
    const Json::Value full =
        parsedJson(R"({"id": 7, "subtype": 11, "type": 3, "cmd": 3, "state": 1, "digitalAddress": 40})");
    const Json::Value atDefaults = parsedJson(R"({"id": 7, "cmd": 2, "subtype": 0, "state": 0})");
    Json::Value odd;
    odd["aaa"] = 3;
    odd["digitalAddress"] = "12";
    // The explicit lengths keep the zero byte in the key. A lookup that stopped at that byte would
    // take these two keys for "state" and "type", while "aaa" and "zzz" sort before and after all
    // the names of the form.
    odd[std::string("state\0x", 7)] = 4;
    odd[std::string("type\0", 5)] = 2;
    odd["zzz"] = 1;
    for (const Json::Value& object : {full, atDefaults, odd, Json::Value(Json::objectValue)}) {
        SCOPED_TRACE(object.toStyledString());
        // One callback serves both ways of filling, so the sets can differ only by when it runs.
        // The positions index the values in the order of NAMES.
        auto fill = [&](const std::vector<IProp*>& values) {
            values[id]->set(7);
            values[cmd]->set(2);
            form.request(object, values);
        };
        std::vector<IProp*> values;
        std::unique_ptr<ItemSet> early(form.newSet(values, fill));
        std::unique_ptr<ItemSet> late(form.newSet());
        // The late set's values must be in place before fill() indexes them, hence the assertion
        // that ends the test here.
        ASSERT_TRUE(form.valuesOf(*late, values));
        fill(values);
        EXPECT_EQ(stateOf(*early), stateOf(*late));
        for (ItemSet* set : {early.get(), late.get()}) {
            set->acceptChange();
        }
        EXPECT_EQ(stateOf(*early), stateOf(*late));
        for (ItemSet* set : {early.get(), late.get()}) {
            set->deployChange();
            set->getValueP("state")->request(5);
            // A request for 0 must be treated alike in both sets, also where subtype is 0 already.
            set->getValueP("subtype")->request(0);
        }
        EXPECT_EQ(stateOf(*early), stateOf(*late));
        for (ItemSet* set : {early.get(), late.get()}) {
            set->acceptChange();
        }
        EXPECT_EQ(stateOf(*early), stateOf(*late));
        EXPECT_FALSE(early->requested());
    }
}

} // namespace
