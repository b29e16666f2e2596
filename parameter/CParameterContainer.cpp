#include "parameter/CParameterContainer.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "parameter/JsonConverter.h"
#include "parameter/Parameter.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

namespace {

// The members of a message dejsonize asks ahead for at once; more than an
// object has parameters.
const size_t BATCH = 64;

// No requested parameter to start accepting at.
const size_t NONE = static_cast<size_t>(-1);

unsigned long nextRevision()
{
    static std::atomic<unsigned long> last(0);
    return ++last;
}

} // namespace

CParameterContainer::CParameterContainer()
    : TObjectContainer<IPar*>(), IJsonizable(), IChangable(), undeployed__(), requested__(0),
      firstRequested__(NONE), revision__(nextRevision()), names__(), accepting__(nullptr), listedBefore__(NONE),
      watch__(nullptr)
{
}

CParameterContainer::CParameterContainer(const CParameterContainer& other)
    : TObjectContainer<IPar*>(other), IJsonizable(), IChangable(), undeployed__(), requested__(0),
      firstRequested__(NONE), revision__(nextRevision()), names__(other.names__), accepting__(nullptr),
      listedBefore__(NONE), watch__(nullptr)
{
    holdAll__();
}

CParameterContainer& CParameterContainer::operator=(const CParameterContainer& other)
{
    if (this != &other) {
        // Hold the new ones before letting go of the old, which may be the same.
        CParameterContainer previous(*this);
        releaseAll__();
        TObjectContainer<IPar*>::operator=(other);
        holdAll__();
        revise__();
        names__ = other.names__;
    }
    return *this;
}

CParameterContainer::~CParameterContainer()
{
    releaseAll__();
}

void CParameterContainer::hold__(IPar* par, size_t position)
{
    par->holders__.add(this);
    if (par->undeployed()) {
        undeployed__.push_back(par);
        if (undeployed__.size() == 1) {
            changesBegan__();
        }
    }
    if (par->requested()) {
        countRequested__(position);
    }
}

void CParameterContainer::countRequested__(size_t position)
{
    if (++requested__ == 1) {
        changesBegan__();
    }
    if (firstRequested__ == NONE || position < firstRequested__) {
        firstRequested__ = position;
    }
}

void CParameterContainer::release__(IPar* par, bool deleteLast)
{
    if (!par->holders__.remove(this)) {
        return;
    }
    size_t undeployed = undeployed__.indexOf(par);
    if (undeployed < undeployed__.size()) {
        undeployed__.erase(undeployed);
    }
    if (par->requested()) {
        --requested__;
    }
    if (par->holders__.empty() && deleteLast) {
        delete par;
    }
    // The parameters after it move up one place.
    if (firstRequested__ != NONE && firstRequested__ > 0) {
        --firstRequested__;
    }
}

void CParameterContainer::parameterRequested__(IPar* par, bool requested)
{
    if (!requested) {
        --requested__;
        return;
    }
    // Only a place before the first requested one moves it: the search
    // goes no further.
    const size_t within = std::min(firstRequested__, elements.size());
    const ElementList<IPar*>::type::const_iterator end = elements.begin() + static_cast<long>(within);
    countRequested__(static_cast<size_t>(std::find(elements.cbegin(), end, par) - elements.cbegin()));
}

void CParameterContainer::revise__()
{
    revision__ = nextRevision();
}

void CParameterContainer::parameterChanged__(IPar* par, bool undeployed)
{
    // What acceptChange knows of the parameter it accepts stays true for
    // it, and for no other.
    const bool accepting = par == accepting__;
    if (!undeployed) {
        size_t found = undeployed__.indexOf(par);
        if (found < undeployed__.size()) {
            undeployed__.erase(found);
        }
        if (!accepting) {
            listedBefore__ = NONE;
        }
        return;
    }
    const size_t before = accepting && listedBefore__ != NONE ? listedBefore__ : countListedBefore__(par);
    listedBefore__ = accepting ? before : NONE;
    if (before < undeployed__.size() && undeployed__[before] == par) {
        return;
    }
    undeployed__.insert(before, par);
    if (undeployed__.size() == 1) {
        changesBegan__();
    }
}

void CParameterContainer::watch(ChangeWatch* watch)
{
    watch__ = watch;
    if (requested__ > 0 || !undeployed__.empty()) {
        changesBegan__();
    }
}

void CParameterContainer::changesBegan__()
{
    if (watch__ != nullptr) {
        watch__->changesBegan();
    }
}

size_t CParameterContainer::countListedBefore__(const IPar* par) const
{
    // The list keeps the order of the parameters; changes mostly come in
    // that order too, so the place is sought from the back, in one walk:
    // the undeployed parameters after this one end the list, and the
    // parameter itself, if listed already, stands just before them.
    size_t at = undeployed__.size();
    for (ElementList<IPar*>::type::const_reverse_iterator held = elements.crbegin();
         held != elements.crend() && *held != par && at > 0; ++held) {
        if (*held == undeployed__[at - 1]) {
            --at;
        }
    }
    return at > 0 && undeployed__[at - 1] == par ? at - 1 : at;
}

const ParameterNames& CParameterContainer::filedNames__()
{
    if (names__ == nullptr) {
        names__ = ParameterNames::of(elements.data(), elements.size());
    }
    return *names__;
}

size_t CParameterContainer::placeOf(const char* name)
{
    return name == nullptr ? ParameterNames::NONE : filedNames__().find(name, elements.data());
}

IPar* CParameterContainer::addedNamed__(size_t from, std::string_view name) const
{
    for (size_t at = elements.size(); at > from; --at) {
        if (ParameterNames::isNamed(elements[at - 1], name)) {
            return elements[at - 1];
        }
    }
    return nullptr;
}

IPar* CParameterContainer::findNamed_(const char* name)
{
    const size_t place = filedNames__().find(name, elements.data());
    return place == ParameterNames::NONE ? nullptr : elements[place];
}

void CParameterContainer::nameElement_(const char*, IPar*)
{
    if (names__ == nullptr) {
        return;
    }
    if (names__->size() + 1 == elements.size()) {
        names__ = names__->with(elements.data(), elements.size());
    } else {
        names__.reset();
    }
}

void CParameterContainer::fileAdded__(const std::shared_ptr<const ParameterNames>& filed)
{
    if (filed != nullptr && names__ == nullptr) {
        names__ = filed->size() < elements.size() ? filed->with(elements.data(), elements.size()) : filed;
    }
}

void CParameterContainer::forgetName_(const char*)
{
    names__.reset();
}

void CParameterContainer::holdAll__()
{
    size_t position = 0;
    for (IPar* par : elements) {
        hold__(par, position++);
    }
}

void CParameterContainer::releaseAll__()
{
    // All of them go: what the container kept of their changes goes with
    // them at once.
    for (IPar* par : elements) {
        if (par->holders__.remove(this) && par->holders__.empty()) {
            delete par;
        }
    }
    undeployed__.clear();
    requested__ = 0;
    firstRequested__ = NONE;
}

void CParameterContainer::add(IPar* par)
{
    add(&par, 1);
}

void CParameterContainer::add(IPar* const* pars, size_t count)
{
    bool added = false;
    // Parameters added together make room for all of them at once in the
    // list, and are filed among the names together.
    if (count > 1 && elements.size() + count > elements.capacity()) {
        elements.reserve(elements.size() + count);
    }
    std::shared_ptr<const ParameterNames> filed;
    if (count > 1) {
        filed.swap(names__);
    }
    for (IPar* const* next = pars; next != pars + count; ++next) {
        IPar* par = *next;
        if (par == nullptr) {
            continue;
        }
        changing_();
        // A parameter knows the containers that hold it: whether this one
        // does needs no walk over the list.
        if (std::find(par->holders__.begin(), par->holders__.end(), this) != par->holders__.end()) {
            iterator_ = find_(par);
            continue;
        }
        // Objects add their parameters one by one and keep them for good: a
        // list grown by a quarter leaves less room unused than one doubled.
        if (elements.size() == elements.capacity()) {
            elements.reserve(elements.size() + elements.size() / 4 + 4);
        }
        append_(par);
        hold__(par, elements.size() - 1);
        added = true;
    }
    if (added) {
        revise__();
    }
    fileAdded__(filed);
}

void CParameterContainer::reserve(size_t count)
{
    elements.reserve(count);
    undeployed__.reserve(count);
}

IPar* CParameterContainer::remove(IPar* par)
{
    long before = size();
    IPar* next = TObjectContainer<IPar*>::remove(par);
    if (size() < before) {
        release__(par, false);
        revise__();
    }
    return next;
}

int CParameterContainer::jsonize(Json::Value& root, jsonize_type_t type)
{
    if (type == JSONIZE_UPDATE) {
        // The changed parameters lie apart in memory: ask for all of them at
        // once instead of waiting for each in turn. A parameter's first
        // cache lines hold what the form reads.
        for (IPar* par : undeployed__) {
            for (int line = 0; line < 4; ++line) {
                __builtin_prefetch(reinterpret_cast<const char*>(par) + 64 * line);
            }
        }
        for (IPar* par : undeployed__) {
            par->jsonize(root[par->name()], type);
        }
        return 0;
    }
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        IPar* par = *iterator_;
        if (isJsonized(type, par->undeployed())) {
            par->jsonize(root[par->name()], type);
        }
    }
    return 0;
}

int CParameterContainer::dejsonize(Json::Value& root)
{
    if (!root.isObject()) {
        if (root.isNull()) {
            return 0;
        }
        tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "parameters: JSON %s instead of an object, skipped",
                                               JsonConverter::typeName(root));
        return -1;
    }
    // The parameters of an object lie apart in memory: ask for all those the
    // message names at once instead of waiting for each in turn, a batch at
    // a time: first for the slots of their names, then, with the slots at
    // hand, for their entries in the list, then for the parameters. A batch
    // keeps the members it walked and their names' keys, so the updates
    // that follow neither walk the message nor hash again.
    struct Named {
        ParameterNames::Key key;
        Json::Value* value;
        // Where the search for the name goes on from.
        size_t slot;
        // Whether the member's name goes on after a NUL.
        bool cut;
    };
    Named batch[BATCH];
    // A parameter the message adds goes to the end of the list: the table
    // of the list before it still finds every other at its place. Members
    // have names of their own, so only a name cut short at a NUL can name
    // a parameter added before it, or be named by a later one: only then
    // are those added sought apart. The container's table then grows by all
    // of them at once.
    filedNames__();
    const std::shared_ptr<const ParameterNames> table = names__;
    const size_t listed = elements.size();
    bool cutAdded = false;
    const ParameterNames* names = table.get();
    const Json::Value::iterator end = root.end();
    Json::Value::iterator member = root.begin();
    while (member != end) {
        size_t count = 0;
        for (; member != end && count < BATCH; ++member) {
            const char* nameEnd = nullptr;
            const char* name = member.memberName(&nameEnd);
            const ParameterNames::Key key = ParameterNames::keyOf(name, nameEnd);
            batch[count] = Named{key, &*member, ParameterNames::NONE, name + key.name.size() != nameEnd};
            names->prefetchSlot(batch[count].key);
            ++count;
        }
        for (Named* named = batch; named != batch + count; ++named) {
            named->slot = names->probe(named->key);
            names->prefetchEntry(named->slot, elements.data());
        }
        for (const Named* named = batch; named != batch + count; ++named) {
            names->prefetch(named->slot, elements.data());
        }
        // A value that changes tells the parameter's holders, and each looks
        // for the parameter's place in its list: ask for both while the
        // parameters read their members, not when they tell.
        if (!elements.empty()) {
            __builtin_prefetch(&elements.front());
        }
        for (const Named* named = batch; named != batch + count; ++named) {
            const size_t place = names->find(named->key, named->slot, elements.data());
            IPar* par = nullptr;
            if (place != ParameterNames::NONE) {
                par = elements[place];
            } else if (named->cut || cutAdded) {
                par = addedNamed__(listed, named->key.name);
            }
            if (par == nullptr) {
                const Json::Value* value = JsonConverter::member(*named->value, "value");
                norvane_prop_t type =
                    value == nullptr ? NORVANE_PROP_TYPE_UNKNOWN : JsonConverter::propTypeOf(*value);
                if (type == NORVANE_PROP_TYPE_UNKNOWN) {
                    LOGGER("Parameter not found", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                    continue;
                }
                par = new Parameter(named->key.name.data(), type, NORVANE_PAR_VISIBILITY_VISIBLE);
                names__.reset();
                add(par);
                cutAdded = cutAdded || named->cut;
            }
            __builtin_prefetch(par->holders__.begin());
            par->dejsonize(*named->value);
        }
    }
    fileAdded__(table);
    return 0;
}

bool CParameterContainer::requested()
{
    return requested__ > 0;
}

bool CParameterContainer::undeployed()
{
    return !undeployed__.empty();
}

void CParameterContainer::acceptChange()
{
    // The walk starts at the first requested parameter and, since accepting
    // a parameter takes it off the count, ends with the last one.
    if (firstRequested__ < elements.size()) {
        // The walk goes in the order of the undeployed list, so it keeps
        // count of the listed parameters before the one it accepts, once
        // known: each that becomes undeployed then takes its place there
        // without a search.
        listedBefore__ = NONE;
        try {
            for (iterator_ = elements.begin() + static_cast<long>(firstRequested__);
                 requested__ > 0 && iterator_ != elements.end(); ++iterator_) {
                accepting__ = *iterator_;
                accepting__->acceptChange();
                if (listedBefore__ < undeployed__.size() && undeployed__[listedBefore__] == accepting__) {
                    ++listedBefore__;
                }
            }
        } catch (...) {
            accepting__ = nullptr;
            throw;
        }
        accepting__ = nullptr;
    }
    if (requested__ == 0) {
        firstRequested__ = NONE;
    }
    iterator_ = elements.end();
}

void CParameterContainer::refuseChange()
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        (*iterator_)->refuseChange();
    }
}

void CParameterContainer::deployChange()
{
    // Only the undeployed parameters have anything to deploy. Deploying one
    // takes it off that list, so the walk goes over a copy; a single one,
    // the most common, needs none.
    if (undeployed__.size() == 1) {
        IPar* only = undeployed__[0];
        only->deployChange();
        iterator_ = elements.end();
        return;
    }
    const std::vector<IPar*> undeployed(undeployed__.begin(), undeployed__.end());
    for (IPar* par : undeployed) {
        par->deployChange();
    }
    iterator_ = elements.end();
}

void CParameterContainer::view(Json::Value& root, view_type_t type)
{
    for (iterator_ = elements.begin(); iterator_ != elements.end(); ++iterator_) {
        if ((*iterator_)->visible()) {
            (*iterator_)->view(root, type);
        }
    }
}

void CParameterContainer::unview(Json::Value& root)
{
    if (!root.isObject()) {
        if (!root.isNull()) {
            tools::CLogger::getInstance()->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "web form: JSON %s instead of an object, skipped",
                                                   JsonConverter::typeName(root));
        }
        return;
    }
    for (Json::Value::iterator member = root.begin(); member != root.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (std::string(name, end) == "states") {
            if (!member->isObject()) {
                continue;
            }
            for (Json::Value::iterator state = member->begin(); state != member->end(); ++state) {
                IPar* par = find(state.memberName(&end), FIND_CRITERIA_NAME);
                if (par != nullptr) {
                    par->unview(*state);
                }
            }
            continue;
        }
        IPar* par = find(name, FIND_CRITERIA_NAME);
        if (par == nullptr) {
            LOGGER("Parameter not found..", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(name, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            continue;
        }
        par->unview(*member);
    }
}

} // namespace parameter
} // namespace norvane
