/*
 * Builds an animation state machine from JSON and looks up its states and parameters by the hash
 * of their names. Parse reads in a fixed order, parameters, state names, state bodies, then the
 * any-state transitions and the default, since each later part refers to earlier ones by name and
 * is checked against the controller as filled so far. StateIndex, ReadTransition and ReadArg read
 * the smaller pieces. The first mistake ends the parse: a message that starts with the place in
 * the JSON goes into the error string, and null is returned instead of a half-filled controller.
 * The loader registers itself during static initialization.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Hash.h"
#include "engine/scene/AssetJson.h"

// The result is a position in the states list, which transitions, next and the default store and
// the Animator indexes with; -1 means not found. During Parse it sees just the states added so
// far.
int AnimatorController::FindState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Parameters are kept without hashes, so each call hashes the names again. The Animator keeps its
// own list of hashes for lookups at play time.
bool AnimatorController::HasParameter(int32_t hash) const {
    for (auto& [n, v] : parameters)
        if (StringToHash(n) == hash) return true;
    return false;
}

namespace {

using AssetJson::OnlyKeys;

// Gives -1 and sets the error when the value is no string or names no state, so callers need only
// test the sign. The state names must already be in the controller.
int StateIndex(const AnimatorController& c, const Json& j, const std::string& where, std::string& error) {
    if (!j.is_string()) {
        error = where + "expected a state name";
        return -1;
    }
    int i = c.FindState(StringToHash(j.get<std::string>()));
    if (i < 0) error = where + "no state \"" + j.get<std::string>() + "\"";
    return i;
}

// On false, out may be partly filled, and the callers drop it.
bool ReadTransition(const AnimatorController& c, const Json& j, const std::string& where, AnimatorTransition& out,
                    std::string& error) {
    if (!j.is_object()) {
        error = where + "expected { \"to\": state, \"when\": { parameter: bool } }";
        return false;
    }
    if (!OnlyKeys(j, {"to", "when", "exitTime"}, where, error)) return false;
    if (!j.contains("to")) {
        error = where + "missing \"to\"";
        return false;
    }
    out.to = StateIndex(c, j["to"], where + "to: ", error);
    if (out.to < 0) return false;
    if (j.contains("when")) {
        if (!j["when"].is_object()) {
            error = where + "when: expected { parameter: bool }";
            return false;
        }
        // Animator::Holds requires every one of these conditions, and an empty object adds none.
        for (auto& [p, v] : j["when"].items()) {
            if (!v.is_boolean()) {
                error = where + "when > " + p + ": expected bool";
                return false;
            }
            if (!c.HasParameter(StringToHash(p))) {
                error = where + "when: no parameter \"" + p + "\"";
                return false;
            }
            out.when.push_back({p, StringToHash(p), v.get<bool>()});
        }
    }
    // A fraction of the state's length, not seconds: 0.5 in a state of 2 seconds lets the
    // transition hold from 1 second on. A negative value stands for no exit time.
    if (j.contains("exitTime")) {
        if (!j["exitTime"].is_number() || j["exitTime"].get<double>() < 0 || j["exitTime"].get<double>() > 1) {
            error = where + "exitTime: expected a number from 0 to 1";
            return false;
        }
        out.exitTime = j["exitTime"].get<float>();
    }
    // With neither condition nor exit time, Holds would be true on every check and the state would
    // be left as soon as it was entered.
    if (out.when.empty() && out.exitTime < 0) {
        error = where + "a transition needs \"when\" or \"exitTime\"";
        return false;
    }
    return true;
}

// Whole numbers are tested before floats, so 2 arrives as an int and 2.0 as a float. Null, lists
// and objects are refused.
bool ReadArg(const Json& j, Arg& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer() || j.is_number_unsigned()) out = static_cast<int>(j.get<long long>());
    else if (j.is_number_float()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& name, const Json& j, std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    if (!j.is_object()) {
        error = "expected { \"states\": { ... } }";
        return nullptr;
    }
    if (!OnlyKeys(j, {"parameters", "states", "anyState", "default"}, "", error)) return nullptr;

    if (j.contains("parameters")) {
        if (!j["parameters"].is_object()) {
            error = "parameters: expected { name: bool }";
            return nullptr;
        }
        for (auto& [p, v] : j["parameters"].items()) {
            if (!v.is_boolean()) {
                error = "parameters > " + p + ": expected bool";
                return nullptr;
            }
            c->parameters.emplace_back(p, v.get<bool>());
        }
    }

    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty()) {
        error = "states: expected at least one state";
        return nullptr;
    }
    // Names first, so that transitions may point at any state.
    for (auto& [s, v] : j["states"].items()) {
        AnimatorState st;
        st.name = s;
        st.hash = StringToHash(s);
        // Lookups go by hash alone and stop at the first match, so a second state with the same
        // hash could never be reached.
        if (c->FindState(st.hash) >= 0) {
            error = "states > " + s + ": two states with the same hash";
            return nullptr;
        }
        c->states.push_back(std::move(st));
    }
    // Walks the same object in the same order as the loop above, so index pairs each body with its
    // state. No state is added here, which keeps the reference st valid.
    size_t index = 0;
    for (auto& [s, v] : j["states"].items()) {
        AnimatorState& st = c->states[index++];
        std::string where = "states > " + s + ": ";
        if (!v.is_object()) {
            error = where + "expected { \"length\": seconds, ... }";
            return nullptr;
        }
        if (!OnlyKeys(v, {"length", "loop", "next", "transitions", "events"}, where, error)) return nullptr;
        if (v.contains("length")) {
            // The Animator divides by the length to get the normalized time, so zero must not
            // pass. The negated comparison also turns away NaN.
            if (!v["length"].is_number() || !(v["length"].get<double>() > 0) || !std::isfinite(v["length"].get<double>())) {
                error = where + "length: expected seconds above 0";
                return nullptr;
            }
            st.length = v["length"].get<float>();
        }
        if (v.contains("loop")) {
            if (!v["loop"].is_boolean()) {
                error = where + "loop: expected bool";
                return nullptr;
            }
            st.loop = v["loop"].get<bool>();
        }
        // The Animator looks at loop first, so next has no effect on a looping state.
        if (v.contains("next")) {
            st.next = StateIndex(*c, v["next"], where + "next: ", error);
            if (st.next < 0) return nullptr;
        }
        if (v.contains("transitions")) {
            if (!v["transitions"].is_array()) {
                error = where + "transitions: expected a list";
                return nullptr;
            }
            // List order is priority: the Animator takes the first transition that holds.
            for (size_t i = 0; i < v["transitions"].size(); ++i) {
                AnimatorTransition t;
                if (!ReadTransition(*c, v["transitions"][i], where + "transitions[" + std::to_string(i) + "]: ", t, error))
                    return nullptr;
                st.transitions.push_back(std::move(t));
            }
        }
        if (v.contains("events")) {
            if (!v["events"].is_array()) {
                error = where + "events: expected a list";
                return nullptr;
            }
            for (size_t i = 0; i < v["events"].size(); ++i) {
                const Json& e = v["events"][i];
                std::string ew = where + "events[" + std::to_string(i) + "]: ";
                if (!e.is_object() || !e.contains("time") || !e.contains("call")) {
                    error = ew + "expected { \"time\": seconds, \"call\": \"Method\" }";
                    return nullptr;
                }
                if (!OnlyKeys(e, {"time", "call", "arg"}, ew, error)) return nullptr;
                AnimationEvent ev;
                // Needs the length read above. The end itself is allowed: in a state of 0.5
                // seconds, an event at 0.5 fires when the playhead reaches the end.
                if (!e["time"].is_number() || e["time"].get<double>() < 0 || e["time"].get<double>() > st.length) {
                    error = ew + "time: expected seconds from 0 to the state's length (" + FormatNumber(st.length) + ")";
                    return nullptr;
                }
                ev.time = e["time"].get<float>();
                if (!e["call"].is_string() || e["call"].get<std::string>().empty()) {
                    error = ew + "call: expected a method name";
                    return nullptr;
                }
                ev.method = e["call"].get<std::string>();
                if (e.contains("arg") && !ReadArg(e["arg"], ev.arg)) {
                    error = ew + "arg: expected bool, int, float or text";
                    return nullptr;
                }
                st.events.push_back(std::move(ev));
            }
            // AdvanceFully stops at the first event beyond its step, so times must ascend. Left as
            // 0.6, 0.2, a step from 0 to 0.3 would stop at 0.6 and the event at 0.2 would be
            // missed. Events with equal times keep their order in the list.
            std::stable_sort(st.events.begin(), st.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        }
    }
    if (j.contains("anyState")) {
        if (!j["anyState"].is_array()) {
            error = "anyState: expected a list";
            return nullptr;
        }
        // The Animator tries these before the state's own transitions and skips one that leads to
        // the state already playing.
        for (size_t i = 0; i < j["anyState"].size(); ++i) {
            AnimatorTransition t;
            if (!ReadTransition(*c, j["anyState"][i], "anyState[" + std::to_string(i) + "]: ", t, error)) return nullptr;
            c->anyState.push_back(std::move(t));
        }
    }
    if (j.contains("default")) {
        c->defaultState = StateIndex(*c, j["default"], "default: ", error);
        if (c->defaultState < 0) return nullptr;
    }
    return c;
}

// Initializing this constant runs the registration, so no other code has to call it.
static const bool g_controllerKind = [] {
    AssetDb::RegisterKind("controllers", [](const std::string& name, const Json& j, std::string& error) -> std::shared_ptr<Asset> {
        return AnimatorController::Parse(name, j, error);
    });
    return true;
}();
