// The JSON forms of the parameter model against plain jsoncpp doing the same
// work on plain values. The main shape is 2000 objects of 20 parameters, every
// fifth parameter changed since the last deployment; the update form runs on
// other shapes too (1 and 200 parameters per object, every parameter changed,
// none changed). Every form runs as "product/<form>/<shape>" and as
// "plain/<form>/<shape>", and the run ends with the ratio of the two
// processor times.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "parameter/Parameterisable.h"

using namespace norvane::parameter;
using norvane::bench::RunTimesReporter;

namespace {

// Keep instances in static storage: a Fixture holds a reference to its Shape, and compare() hands
// the Shape's address to benchmarks that run only later. The name must differ from shape to shape,
// since it is the key of the fixture cache and the end of the benchmark names.
struct Shape {
    const char* name;
    const char* description;
    int objects;
    int parameters;
    // Every n-th parameter of each object has changed; 0 for none.
    int changedEvery;

    // The test for 0 must come first, as it guards the modulo. Otherwise parameter 0 always counts
    // as changed, so even the one-parameter shape with step 5 has a change. For 20 parameters and
    // step 5 the changed ones are 0, 5, 10 and 15, which by kindOf() are an integer, a double, a
    // bool and a text: one of each kind.
    bool changed(int parameter) const { return changedEvery != 0 && parameter % changedEvery == 0; }
};

const Shape MAIN_SHAPE = {"2000x20", "2000 objects x 20 parameters, every fifth changed", 2000, 20, 5};
const Shape OTHER_SHAPES[] = {
    {"2000x1", "2000 objects x 1 parameter, changed", 2000, 1, 5},
    {"200x200", "200 objects x 200 parameters, every fifth changed", 200, 200, 5},
    {"2000x20-all", "2000 objects x 20 parameters, all changed", 2000, 20, 1},
    {"2000x20-none", "2000 objects x 20 parameters, none changed", 2000, 20, 0},
};

// Parameter i is of kind i % 4: integer, double, bool, text.
enum value_kind_t { KIND_INTEGER = 0, KIND_DOUBLE = 1, KIND_BOOL = 2, KIND_TEXT = 3 };

value_kind_t kindOf(int parameter)
{
    return static_cast<value_kind_t>(parameter % 4);
}

// The name of parameter i; past the twenty stems they repeat with a number.
const std::string& nameOf(int parameter)
{
    // The list grows as far as the highest index asked for so far. Growth can move the strings, so
    // a reference or c_str() taken from nameOf() must not be kept across a call with a higher
    // index.
    static std::vector<std::string> made;
    static const char* const stems[] = {"state", "speed", "invert", "label", "period", "voltage", "active",
                                        "comment", "pulse", "current", "ac", "lightType", "brightness", "fadeUpPer",
                                        "putOnBlock", "mode", "pwm", "fadeDownPer", "terminalLoop", "name"};
    const int stemCount = static_cast<int>(sizeof(stems) / sizeof(stems[0]));
    while (static_cast<int>(made.size()) <= parameter) {
        int i = static_cast<int>(made.size());
        // Below 20 the stem stands alone; from there on the quotient is appended, which keeps the
        // names distinct. Index 20 gives "state1", index 45 gives stem 5 and quotient 2, so
        // "voltage2".
        made.push_back(stems[i % stemCount] + (i < stemCount ? std::string() : std::to_string(i / stemCount)));
    }
    return made[parameter];
}

// Has a field for each kind of value, but only the one that kindOf() gives for the parameter's
// index carries data. The index in the vector stands for the name, so the struct stores no name.
struct PlainValue {
    int integer;
    double real;
    bool flag;
    bool changed;
    std::string text;
};

typedef std::vector<PlainValue> PlainObject;

class BenchObject : public Parameterisable {
public:
    // Works in two passes with deployChange() between them. The first gives each parameter a start
    // value, which the deployment makes the baseline; the second alters those the shape selects.
    // Altering them before the deployment would leave the update form nothing to tell apart.
    BenchObject(const Shape& shape, int seed)
    {
        for (int i = 0; i < shape.parameters; ++i) {
            const char* name = nameOf(i).c_str();
            switch (kindOf(i)) {
            case KIND_INTEGER:
                addPar(name, NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
                // Values depend on the object and the parameter, so the objects differ from each
                // other yet are the same in every run. Seed 3 gives 25 for parameter 4, 1.75 for
                // parameter 1 and "item 3/3" for parameter 3.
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
        for (int i = 0; i < shape.parameters; ++i) {
            if (!shape.changed(i)) {
                continue;
            }
            const char* name = nameOf(i).c_str();
            switch (kindOf(i)) {
            case KIND_INTEGER:
                // Each case derives the new value from the current one so that it is certain to
                // differ: plus one, plus 1.0, the opposite flag, or one more character. Setting an
                // equal value would not be a change.
                setPar(name, getValueP(name)->asInt() + 1);
                break;
            case KIND_DOUBLE:
                setPar(name, getValueP(name)->asDouble() + 1.0);
                break;
            case KIND_BOOL:
                setPar(name, !getValueP(name)->asBool());
                break;
            case KIND_TEXT:
                // The text is copied into a string of its own before the star is added, so the new
                // value is complete before setPar() replaces the old one.
                setPar(name, std::string(getValueP(name)->asChar()) + "*");
                break;
            }
        }
    }

    CParameterContainer& parameters() { return parameter_; }

    // Takes a snapshot of the object as the constructor left it, so both sides of a comparison
    // start from the same values and the same set of changes. The count must not exceed that of
    // the shape the object was built with, because each name is looked up and the result used
    // directly.
    PlainObject plain(int parameters)
    {
        PlainObject plain(parameters);
        for (int i = 0; i < parameters; ++i) {
            IProp* value = getValueP(nameOf(i).c_str());
            // Recorded once here and not touched by readPlain(), so the plain update form writes
            // the same selection in every turn.
            plain[i].changed = value->undeployed();
            plain[i].integer = kindOf(i) == KIND_INTEGER ? value->asInt() : 0;
            plain[i].real = kindOf(i) == KIND_DOUBLE ? value->asDouble() : 0.0;
            plain[i].flag = kindOf(i) == KIND_BOOL ? value->asBool() : false;
            plain[i].text = kindOf(i) == KIND_TEXT ? value->asChar() : "";
        }
        return plain;
    }
};

// The data both sides of a comparison work on. Entry i of objects, of plains and of the array in
// storageText belong to the same object, and the benchmarks rely on this shared index.
struct Fixture {
    explicit Fixture(const Shape& made) : shape(made)
    {
        for (int i = 0; i < shape.objects; ++i) {
            objects.emplace_back(new BenchObject(shape, i));
            plains.push_back(objects.back()->plain(shape.parameters));
        }
        Json::Value document(Json::arrayValue);
        // Creates the null entries up front; each object then writes its form straight into its
        // place in the array.
        document.resize(shape.objects);
        for (int i = 0; i < shape.objects; ++i) {
            objects[i]->parameters().jsonize(document[i], JSONIZE_FULL);
        }
        // Both sides later parse this one text, written by the parameter model, so neither gets an
        // input that is shorter or simpler than the other's.
        storageText = Json::FastWriter().write(document);
    }

    const Shape& shape;
    std::vector<std::unique_ptr<BenchObject>> objects;
    std::vector<PlainObject> plains;
    std::string storageText;
};

// Made on first use: only the shapes of the benchmarks that run.
Fixture& fixture(const Shape& shape)
{
    // Fixtures live until the program ends and are shared by the benchmarks of a shape, so what a
    // reading benchmark stores stays there for the next one. Each benchmark calls this ahead of
    // its timing loop, which keeps the costly construction out of the times.
    static std::map<std::string, std::unique_ptr<Fixture>> made;
    // The lookup inserts an empty pointer for a new name, and the reference to that slot lets the
    // reset below fill it without a second lookup.
    std::unique_ptr<Fixture>& fixture = made[shape.name];
    if (!fixture) {
        fixture.reset(new Fixture(shape));
    }
    return *fixture;
}

// The plain way to write one value as {"value": v} under its name.
void writePlain(Json::Value& object, const PlainObject& plain, int i)
{
    // Indexing creates the missing levels on the way, so a null entry becomes an object here. For
    // seed 3, parameter 3 ends up as {"label": {"value": "item 3/3"}}.
    Json::Value& value = object[nameOf(i)]["value"];
    switch (kindOf(i)) {
    case KIND_INTEGER:
        value = plain[i].integer;
        break;
    case KIND_DOUBLE:
        value = plain[i].real;
        break;
    case KIND_BOOL:
        value = plain[i].flag;
        break;
    case KIND_TEXT:
        value = plain[i].text;
        break;
    }
}

// The plain way to take one value in, with the type checks that JSON from
// outside needs.
void readPlain(const Json::Value& object, PlainObject& plain, int i)
{
    const std::string& name = nameOf(i);
    // find() gives a null pointer for a missing name and adds nothing to the document. It accepts
    // only an object or null, hence the isObject() check before the search goes one level deeper.
    const Json::Value* entry = object.find(name.data(), name.data() + name.size());
    if (entry == nullptr || !entry->isObject()) {
        return;
    }
    static const char VALUE[] = "value";
    // The size of the array includes the terminating zero, so one is taken off to search for the
    // five characters alone.
    const Json::Value* value = entry->find(VALUE, VALUE + sizeof(VALUE) - 1);
    if (value == nullptr) {
        return;
    }
    // A value of the wrong type is skipped and the old one stays. An integer must be whole and
    // within the range of int, while a double takes any JSON number, so 2 as well as 2.0.
    switch (kindOf(i)) {
    case KIND_INTEGER:
        if (value->isInt()) {
            plain[i].integer = value->asInt();
        }
        break;
    case KIND_DOUBLE:
        if (value->isNumeric()) {
            plain[i].real = value->asDouble();
        }
        break;
    case KIND_BOOL:
        if (value->isBool()) {
            plain[i].flag = value->asBool();
        }
        break;
    case KIND_TEXT:
        if (value->isString()) {
            plain[i].text = value->asString();
        }
        break;
    }
}

Json::Value parse(const std::string& text)
{
    // The reader is made once and reused, so its construction does not weigh on each turn of the
    // read-back benchmarks. The caller of newCharReader() owns the result, hence the unique_ptr.
    static std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value document;
    // The result is not looked at, so the text must be valid JSON, as the writer's output in
    // storageText is. The null pointer asks for no error messages.
    reader->parse(text.data(), text.data() + text.size(), &document, nullptr);
    return document;
}

// Each turn builds a document of one entry per object; `fill` writes entry i.
template <typename F>
void buildDocuments(benchmark::State& state, const Fixture& f, F fill)
{
    // The document is created and destroyed inside the loop, so both sides pay for its memory in
    // every turn and no entry of an earlier turn is found already filled. DoNotOptimize keeps the
    // compiler from dropping a document that is not read.
    for (auto _ : state) {
        Json::Value document(Json::arrayValue);
        document.resize(f.shape.objects);
        for (int i = 0; i < f.shape.objects; ++i) {
            fill(document[i], i);
        }
        benchmark::DoNotOptimize(document);
    }
}

// Each turn parses the storage text; `read` takes in entry i.
template <typename F>
void readDocuments(benchmark::State& state, const Fixture& f, F read)
{
    // Parsing is part of the timed turn and costs both sides the same, which draws their ratio
    // towards 1. The take-in benchmarks parse before their loop and so show the difference in
    // storing the values alone.
    for (auto _ : state) {
        Json::Value document = parse(f.storageText);
        for (int i = 0; i < f.shape.objects; ++i) {
            read(document[i], i);
        }
        benchmark::DoNotOptimize(document);
    }
}

void productFullStorageForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f,
                   [&f](Json::Value& entry, int i) { f.objects[i]->parameters().jsonize(entry, JSONIZE_FULL); });
}

void plainFullStorageForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < f.shape.parameters; ++p) {
            writePlain(entry, f.plains[i], p);
        }
    });
}

void productUpdateForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f,
                   [&f](Json::Value& entry, int i) { f.objects[i]->parameters().jsonize(entry, JSONIZE_UPDATE); });
}

void plainUpdateForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < f.shape.parameters; ++p) {
            // Tested before writePlain(), because indexing would already create the name. Of 20
            // parameters with step 5 four are written; in the shape without changes the entry
            // stays null.
            if (f.plains[i][p].changed) {
                writePlain(entry, f.plains[i], p);
            }
        }
    });
}

void productWebForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f, [&f](Json::Value& entry, int i) {
        f.objects[i]->parameters().view(entry["parameter"], VIEW_TYPE_FULL);
    });
}

void plainWebForm(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    buildDocuments(state, f, [&f](Json::Value& entry, int i) {
        // The reference is taken once per object, so "parameter" is not looked up again for each
        // value.
        Json::Value& form = entry["parameter"];
        for (int p = 0; p < f.shape.parameters; ++p) {
            writePlain(form, f.plains[i], p);
        }
    });
}

void productReadBack(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    readDocuments(state, f, [&f](Json::Value& entry, int i) { f.objects[i]->parameters().dejsonize(entry); });
}

void plainReadBack(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    readDocuments(state, f, [&f](Json::Value& entry, int i) {
        for (int p = 0; p < f.shape.parameters; ++p) {
            readPlain(entry, f.plains[i], p);
        }
    });
}

void productTakeIn(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    // Parsed once, outside the timed loop; each turn then feeds the same document to the same
    // objects.
    Json::Value document = parse(f.storageText);
    for (auto _ : state) {
        for (int i = 0; i < f.shape.objects; ++i) {
            f.objects[i]->parameters().dejsonize(document[i]);
        }
    }
}

void plainTakeIn(benchmark::State& state, const Shape* shape)
{
    Fixture& f = fixture(*shape);
    const Json::Value document = parse(f.storageText);
    for (auto _ : state) {
        for (int i = 0; i < f.shape.objects; ++i) {
            for (int p = 0; p < f.shape.parameters; ++p) {
                readPlain(document[i], f.plains[i], p);
            }
        }
        // Makes the address of the plain values visible outside the loop, so that the stores into
        // them are not removed as unused.
        benchmark::DoNotOptimize(f.plains.data());
    }
}

// Pairs the two ways of doing the same work. Both functions take the shape as a pointer, the extra
// argument compare() passes when it registers them.
struct Form {
    const char* name;
    void (*product)(benchmark::State&, const Shape*);
    void (*plain)(benchmark::State&, const Shape*);
};

// Has a name of its own because main() uses it twice: as one of the main forms and alone with each
// of the other shapes.
const Form UPDATE_FORM = {"update_form", productUpdateForm, plainUpdateForm};
const Form MAIN_FORMS[] = {
    {"full_storage_form", productFullStorageForm, plainFullStorageForm},
    UPDATE_FORM,
    {"web_form", productWebForm, plainWebForm},
    {"read_back", productReadBack, plainReadBack},
    {"take_in", productTakeIn, plainTakeIn},
};

// Keeps the two names exactly as registered, since the reporter finds the measured times by them
// after the run.
struct Comparison {
    std::string product;
    std::string plain;
    std::string benchmark;
    std::string compares;
};

// Only registers the pair; nothing is timed until the reporter runs. For the update form and the
// shape with every parameter changed, the names are "product/update_form/2000x20-all" and
// "plain/update_form/2000x20-all".
Comparison compare(const Form& form, const Shape& shape)
{
    std::string suffix = std::string(form.name) + "/" + shape.name;
    benchmark::RegisterBenchmark(("product/" + suffix).c_str(), form.product, &shape)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("plain/" + suffix).c_str(), form.plain, &shape)->Unit(benchmark::kMillisecond);
    return Comparison{"product/" + suffix, "plain/" + suffix, std::string("parameter ") + form.name,
                      std::string(shape.description) + ": product / plain jsoncpp"};
}

} // namespace

// The order is fixed: register every pair, run, then print, as the ratios need the medians of
// finished runs. Five forms on the main shape and the update form on four others make nine
// comparisons, so eighteen benchmarks.
int main(int argc, char** argv)
{
    std::vector<Comparison> comparisons;
    for (const Form& form : MAIN_FORMS) {
        comparisons.push_back(compare(form, MAIN_SHAPE));
    }
    for (const Shape& shape : OTHER_SHAPES) {
        comparisons.push_back(compare(UPDATE_FORM, shape));
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    // If the run does not succeed there are no times to compare, so the program ends with 1 and
    // prints no ratios.
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (const Comparison& comparison : comparisons) {
        reporter.printMedianRatio(comparison.benchmark, comparison.compares, comparison.product, comparison.plain);
    }
    return 0;
}
