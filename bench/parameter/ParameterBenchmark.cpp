// The JSON forms of the parameter model against plain jsoncpp doing the same
// work on plain values: 2000 objects of 20 parameters each. Every form runs
// twice, as "product/<form>" and "plain/<form>", and the run ends with the
// ratio of the two times per form.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "parameter/Parameterisable.h"

using namespace norvane::parameter;

namespace {

const int OBJECTS = 2000;
const int PARAMETERS = 20;
// Every fifth parameter has changed since the last deployment.
const int CHANGED_EVERY = 5;

// Parameter i is of kind i % 4: integer, double, bool, text.
enum value_kind_t { KIND_INTEGER = 0, KIND_DOUBLE = 1, KIND_BOOL = 2, KIND_TEXT = 3 };

value_kind_t kindOf(int parameter)
{
    return static_cast<value_kind_t>(parameter % 4);
}

const std::vector<std::string>& names()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> made;
        const char* stems[] = {"state", "speed", "invert", "label", "period", "voltage", "active", "comment",
                               "pulse", "current", "ac", "lightType", "brightness", "fadeUpPer", "putOnBlock",
                               "mode", "pwm", "fadeDownPer", "terminalLoop", "name"};
        for (const char* stem : stems) {
            made.push_back(stem);
        }
        return made;
    }();
    return all;
}

struct PlainObject {
    int integers[PARAMETERS];
    double reals[PARAMETERS];
    bool flags[PARAMETERS];
    std::string texts[PARAMETERS];
    bool changed[PARAMETERS];
};

class BenchObject : public Parameterisable {
public:
    explicit BenchObject(int seed)
    {
        for (int i = 0; i < PARAMETERS; ++i) {
            const char* name = names()[i].c_str();
            switch (kindOf(i)) {
            case KIND_INTEGER:
                addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
                setPar(name, seed * 7 + i);
                break;
            case KIND_DOUBLE:
                addPar(name, NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
                setPar(name, seed * 0.25 + i);
                break;
            case KIND_BOOL:
                addPar(name, NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
                setPar(name, (seed + i) % 2 == 0);
                break;
            case KIND_TEXT:
                addPar(name, NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
                setPar(name, "item " + std::to_string(seed) + "/" + std::to_string(i));
                break;
            }
        }
        deployChange();
        for (int i = 0; i < PARAMETERS; i += CHANGED_EVERY) {
            const char* name = names()[i].c_str();
            switch (kindOf(i)) {
            case KIND_INTEGER:
                setPar(name, getValueP(name)->asInt() + 1);
                break;
            case KIND_DOUBLE:
                setPar(name, getValueP(name)->asDouble() + 1.0);
                break;
            case KIND_BOOL:
                setPar(name, !getValueP(name)->asBool());
                break;
            case KIND_TEXT:
                setPar(name, std::string(getValueP(name)->asChar()) + "*");
                break;
            }
        }
    }

    CParameterContainer& parameters() { return parameter_; }

    PlainObject plain()
    {
        PlainObject plain;
        for (int i = 0; i < PARAMETERS; ++i) {
            IProp* value = getValueP(names()[i].c_str());
            plain.changed[i] = value->undeployed();
            plain.integers[i] = kindOf(i) == KIND_INTEGER ? value->asInt() : 0;
            plain.reals[i] = kindOf(i) == KIND_DOUBLE ? value->asDouble() : 0.0;
            plain.flags[i] = kindOf(i) == KIND_BOOL ? value->asBool() : false;
            plain.texts[i] = kindOf(i) == KIND_TEXT ? value->asChar() : "";
        }
        return plain;
    }
};

struct Fixture {
    std::vector<std::unique_ptr<BenchObject>> objects;
    std::vector<PlainObject> plains;
    std::string storageText;

    Fixture()
    {
        for (int i = 0; i < OBJECTS; ++i) {
            objects.emplace_back(new BenchObject(i));
            plains.push_back(objects.back()->plain());
        }
        Json::Value document(Json::arrayValue);
        document.resize(OBJECTS);
        for (int i = 0; i < OBJECTS; ++i) {
            objects[i]->parameters().jsonize(document[i], JSONIZE_FULL);
        }
        storageText = Json::FastWriter().write(document);
    }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

// The plain way to write one value as {"value": v} under its name.
void writePlain(Json::Value& object, const PlainObject& plain, int i)
{
    Json::Value& value = object[names()[i]]["value"];
    switch (kindOf(i)) {
    case KIND_INTEGER:
        value = plain.integers[i];
        break;
    case KIND_DOUBLE:
        value = plain.reals[i];
        break;
    case KIND_BOOL:
        value = plain.flags[i];
        break;
    case KIND_TEXT:
        value = plain.texts[i];
        break;
    }
}

// The plain way to take one value in, with the type checks that JSON from
// outside needs.
void readPlain(const Json::Value& object, PlainObject& plain, int i)
{
    const Json::Value* entry = object.find(names()[i].data(), names()[i].data() + names()[i].size());
    if (entry == nullptr || !entry->isObject()) {
        return;
    }
    static const char VALUE[] = "value";
    const Json::Value* value = entry->find(VALUE, VALUE + sizeof(VALUE) - 1);
    if (value == nullptr) {
        return;
    }
    switch (kindOf(i)) {
    case KIND_INTEGER:
        if (value->isInt()) {
            plain.integers[i] = value->asInt();
        }
        break;
    case KIND_DOUBLE:
        if (value->isNumeric()) {
            plain.reals[i] = value->asDouble();
        }
        break;
    case KIND_BOOL:
        if (value->isBool()) {
            plain.flags[i] = value->asBool();
        }
        break;
    case KIND_TEXT:
        if (value->isString()) {
            plain.texts[i] = value->asString();
        }
        break;
    }
}

Json::Value parse(const std::string& text)
{
    static std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value document;
    reader->parse(text.data(), text.data() + text.size(), &document, nullptr);
    return document;
}

// Each turn builds a document of OBJECTS entries; `fill` writes entry i.
template <typename F>
void buildDocuments(benchmark::State& state, F fill)
{
    for (auto _ : state) {
        Json::Value document(Json::arrayValue);
        document.resize(OBJECTS);
        for (int i = 0; i < OBJECTS; ++i) {
            fill(document[i], i);
        }
        benchmark::DoNotOptimize(document);
    }
}

// Each turn parses the storage text; `read` takes in entry i.
template <typename F>
void readDocuments(benchmark::State& state, F read)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Json::Value document = parse(f.storageText);
        for (int i = 0; i < OBJECTS; ++i) {
            read(document[i], i);
        }
        benchmark::DoNotOptimize(document);
    }
}

void productFullStorageForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state, [&f](Json::Value& entry, int i) { f.objects[i]->parameters().jsonize(entry, JSONIZE_FULL); });
}

void plainFullStorageForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < PARAMETERS; ++p) {
            writePlain(entry, f.plains[i], p);
        }
    });
}

void productUpdateForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state,
                   [&f](Json::Value& entry, int i) { f.objects[i]->parameters().jsonize(entry, JSONIZE_UPDATE); });
}

void plainUpdateForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < PARAMETERS; ++p) {
            if (f.plains[i].changed[p]) {
                writePlain(entry, f.plains[i], p);
            }
        }
    });
}

void productWebForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state, [&f](Json::Value& entry, int i) {
        f.objects[i]->parameters().view(entry["parameter"], VIEW_TYPE_FULL);
    });
}

void plainWebForm(benchmark::State& state)
{
    Fixture& f = fixture();
    buildDocuments(state, [&f](Json::Value& entry, int i) {
        Json::Value& form = entry["parameter"];
        for (int p = 0; p < PARAMETERS; ++p) {
            writePlain(form, f.plains[i], p);
        }
    });
}

void productReadBack(benchmark::State& state)
{
    Fixture& f = fixture();
    readDocuments(state, [&f](Json::Value& entry, int i) { f.objects[i]->parameters().dejsonize(entry); });
}

void plainReadBack(benchmark::State& state)
{
    Fixture& f = fixture();
    readDocuments(state, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < PARAMETERS; ++p) {
            readPlain(entry, f.plains[i], p);
        }
    });
}

void productTakeIn(benchmark::State& state)
{
    Fixture& f = fixture();
    Json::Value document = parse(f.storageText);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i) {
            f.objects[i]->parameters().dejsonize(document[i]);
        }
    }
}

void plainTakeIn(benchmark::State& state)
{
    Fixture& f = fixture();
    const Json::Value document = parse(f.storageText);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i) {
            for (int p = 0; p < PARAMETERS; ++p) {
                readPlain(document[i], f.plains[i], p);
            }
        }
        benchmark::DoNotOptimize(f.plains.data());
    }
}

// Prints, after the usual table, product time / plain time for each form.
class RatioReporter : public norvane::bench::RunTimesReporter {
public:
    void Finalize() override
    {
        RunTimesReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nratio product/plain (" << OBJECTS << " objects x " << PARAMETERS << " parameters)\n";
        for (const std::map<std::string, double>::value_type& entry : times()) {
            const std::string prefix = "product/";
            if (entry.first.compare(0, prefix.size(), prefix) != 0) {
                continue;
            }
            std::string form = entry.first.substr(prefix.size());
            double value = 0.0;
            if (!ratio(entry.first, "plain/" + form, &value)) {
                continue;
            }
            char line[128];
            snprintf(line, sizeof(line), "  %-20s %6.2f\n", form.c_str(), value);
            out << line;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const struct {
        const char* form;
        void (*product)(benchmark::State&);
        void (*plain)(benchmark::State&);
    } forms[] = {
        {"full_storage_form", productFullStorageForm, plainFullStorageForm},
        {"update_form", productUpdateForm, plainUpdateForm},
        {"web_form", productWebForm, plainWebForm},
        {"read_back", productReadBack, plainReadBack},
        {"take_in", productTakeIn, plainTakeIn},
    };
    for (const auto& each : forms) {
        benchmark::RegisterBenchmark((std::string("product/") + each.form).c_str(), each.product)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("plain/") + each.form).c_str(), each.plain)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
