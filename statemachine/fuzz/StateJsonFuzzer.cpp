// Feeds one JSON document from outside (a browser, a queue's message, the
// database) to the state list reader and writes the list back out. Whatever
// the document holds, the process goes on, and a written list reads back to
// the same list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <json/json.h>

#include "statemachine/Statelist.h"
#include "testsupport/FuzzInput.h"

using norvane::statemachine::State;
using norvane::statemachine::Statelist;

namespace {

// The states a list reads belong to whoever holds the list.
class OwnedStatelist : public Statelist {
public:
    ~OwnedStatelist() override
    {
        for (State* state : *this) {
            delete state;
        }
    }
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "StateJsonFuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    norvane::testsupport::quietLogger();
    Json::Value document;
    if (!norvane::testsupport::fuzzJson(data, size, document)) {
        return 0;
    }
    OwnedStatelist list;
    list.deruvoize(document);
    // A list object of a state machine may also arrive as a member.
    for (const Json::Value& member : document) {
        list.deruvoize(member);
    }

    Json::Value written;
    list.ruvoize(written);
    OwnedStatelist again;
    again.deruvoize(written);
    Json::Value rewritten;
    again.ruvoize(rewritten);
    if (rewritten != written) {
        fail("a written state list reads back to another list");
    }
    // Appending to the document itself, whatever shape it has.
    list.ruvoize(document);
    return 0;
}
