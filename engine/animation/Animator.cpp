#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(Animator, "Animator");
STONEWOOD_RECORD(AnimatorParameter);

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Field("name", &AnimatorParameter::name).Doc("Name of the boolean parameter");
    t.Field("value", &AnimatorParameter::value).Doc("Current value of the parameter");
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Doc("The state machine this animator plays (empty: plays nothing)");
    t.Field("speed", &Animator::speed).Min(0).Doc("Playback rate: 1 is normal speed, 0 holds the current pose");
    t.State("m_state", &Animator::m_state).Doc("Name of the state playing now (empty without a controller)");
    t.State("m_normalizedTime", &Animator::m_normalizedTime)
        .Doc("How far the current state has played: 0 at its start, 1 at its end");
    t.State("m_parameters", &Animator::m_parameters).Doc("The controller's boolean parameters and their current values");
    t.Method("Play", &Animator::PlayNamed);
}

void Animator::Awake() { Reset(); }

// Like a re-enabled object in most engines, the animator starts over from its default state;
// its parameters keep their values.
void Animator::OnEnable() {
    if (m_enabledBefore && controller) Enter(controller->defaultState, 0);
    m_enabledBefore = true;
}

// Most frames of most animators: the transitions were last found not to hold for this very
// state, controller and parameter values (so TakeTransition would return at once), the state's
// name is the one held (so Sync would only divide), and the step neither reaches the end of the
// state nor can pass an event. The general path then comes down to the same few operations,
// done here without its set-up; anything else takes the general path.
inline bool Animator::AdvanceSteady(float seconds) {
    const AnimatorState* st = m_steady;
    if (!st || controller.get() != m_steadyFrom || !(seconds >= 0)) return false;
    if (!st->loop && st->next < 0 && m_time >= st->length) {  // ended: stays at its end
        m_normalizedTime = m_time / st->length;
        return true;
    }
    if (!st->events.empty()) return false;
    const float to = m_time + seconds;
    if (!(to < st->length)) return false;
    m_time = to;
    m_normalizedTime = to / st->length;
    return true;
}

void Animator::LateUpdate() { Advance(Time::deltaTime() * speed); }

void Animator::SetController(AssetRef<AnimatorController> c) {
    controller = std::move(c);
    Reset();
}

void Animator::Reset() {
    ParametersChanged();
    m_parameters.clear();
    m_hashes.clear();
    m_stateIndex = -1;
    m_state.clear();
    m_nameOf = nullptr;
    m_nameFrom.reset();
    m_steady = nullptr;
    m_time = 0;
    m_normalizedTime = 0;
    if (!controller) return;
    for (auto& [n, v] : controller->parameters) {
        m_parameters.push_back({n, v});
        m_hashes.push_back(StringToHash(n));
    }
    Enter(controller->defaultState, 0);
}

int Animator::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < m_hashes.size(); ++i)
        if (m_hashes[i] == hash) return static_cast<int>(i);
    return -1;
}

void Animator::SetBool(const std::string& name, bool value) {
    int32_t h = StringToHash(name);
    if (!controller && FindParameter(h) < 0) {
        // Without a controller every name is taken, so tests and placeholders can read it back.
        m_parameters.push_back({name, value});
        m_hashes.push_back(h);
        ParametersChanged();
        return;
    }
    SetBool(h, value);
}

// Kept apart from SetBool, which is called for every flag of every frame and mostly finds the
// value already set: its own path stays short.
void Animator::SetMissingBool(int32_t hash, bool value) {
    if (!controller) {
        m_parameters.push_back({"#" + std::to_string(hash), value});
        m_hashes.push_back(hash);
        ParametersChanged();
        return;
    }
    if (m_warned.insert(hash).second)
        Diag::Warn("Animator on \"" + gameObject()->Path() + "\": controller \"" + controller->name +
                   "\" has no parameter with hash " + std::to_string(hash));
}

void Animator::SetBool(int32_t hash, bool value) {
    const int i = FindParameter(hash);
    if (i < 0) return SetMissingBool(hash, value);
    if (m_parameters[static_cast<size_t>(i)].value == value) return;
    m_parameters[static_cast<size_t>(i)].value = value;
    ParametersChanged();
}

bool Animator::GetBool(int32_t hash) const {
    int i = FindParameter(hash);
    return i >= 0 && m_parameters[static_cast<size_t>(i)].value;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (controller && controller->FindState(StringToHash(stateName)) < 0) {
        Diag::Warn("Animator on \"" + gameObject()->Path() + "\": controller \"" + controller->name +
                   "\" has no state \"" + stateName + "\"");
        return;
    }
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    std::string where = "Animator on \"" + gameObject()->Path() + "\": ";
    if (layer != -1 && layer != 0) {
        Diag::Warn(where + "no layer " + std::to_string(layer));
        return;
    }
    if (!controller) {
        Diag::Warn(where + "no controller to play state hash " + std::to_string(stateHash));
        return;
    }
    int index = controller->FindState(stateHash);
    if (index < 0) {
        Diag::Warn(where + "controller \"" + controller->name + "\" has no state with hash " + std::to_string(stateHash));
        return;
    }
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (index == m_stateIndex) return;
        normalizedTime = 0;
    }
    if (std::isnan(normalizedTime) || normalizedTime < 0) normalizedTime = 0;
    const AnimatorState& st = controller->states[static_cast<size_t>(index)];
    float seconds = normalizedTime * st.length;
    if (st.loop) seconds = std::fmod(seconds, st.length);
    else seconds = std::min(seconds, st.length);
    Enter(index, seconds);
}

int32_t Animator::currentStateHash() const {
    const AnimatorState* st = controller ? controller->State(m_stateIndex) : nullptr;
    return st ? st->hash : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (const AnimatorState* st = controller ? controller->State(m_stateIndex) : nullptr) {
        info.shortNameHash = st->hash;
        info.length = st->length;
        info.loop = st->loop;
        info.normalizedTime = m_normalizedTime;
    }
    return info;
}

void Animator::Enter(int index, float seconds) {
    m_steady = nullptr;
    m_stateIndex = index;
    m_time = seconds;
    ++m_switches;
    Sync();
}

void Animator::Sync() {
    const AnimatorState* st = controller ? controller->State(m_stateIndex) : nullptr;
    // Mostly the state of the last frame: then its name is already there. The controller the
    // name came from is held, so that no other state can take its place at the same address.
    if (st) {
        if (st != m_nameOf || controller.ptr != m_nameFrom) {
            m_state = st->name;
            m_nameOf = st;
            m_nameFrom = controller.ptr;
        }
    } else {
        m_state.clear();
        m_nameOf = nullptr;
        m_nameFrom.reset();
    }
    m_normalizedTime = st ? m_time / st->length : 0;
}

bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.exitTime >= 0 && m_normalizedTime < t.exitTime) return false;
    for (auto& c : t.when)
        if (GetBool(c.hash) != c.value) return false;
    return true;
}

bool Animator::TakeTransition() {
    // Without exit times the transitions look only at the state and the parameters: while
    // neither changed since they were last found not to hold, they still do not.
    if (m_quietState == m_stateIndex && m_quietParameters == m_parameterChanges && m_quietFrom == controller.ptr)
        return false;
    bool timed = false;
    for (auto& t : controller->anyState) {
        timed |= t.exitTime >= 0;
        if (t.to != m_stateIndex && Holds(t)) {
            Enter(t.to, 0);
            return true;
        }
    }
    for (auto& t : controller->states[static_cast<size_t>(m_stateIndex)].transitions) {
        timed |= t.exitTime >= 0;
        if (Holds(t)) {
            Enter(t.to, 0);
            return true;
        }
    }
    if (!timed) {
        m_quietState = m_stateIndex;
        m_quietParameters = m_parameterChanges;
        if (m_quietFrom != controller.ptr) m_quietFrom = controller.ptr;
    }
    return false;
}

void Animator::Fire(const AnimationEvent& e) {
    GameObject* go = gameObject();
    bool received = false;
    for (auto& c : go->Components())
        if (c->type() && c->type()->FindMethod(e.method)) received = true;
    if (!received) {
        if (m_warnedMethods.insert(e.method).second)
            Diag::Warn("Animator on \"" + go->Path() + "\": animation event \"" + e.method + "\" has no receiver");
        return;
    }
    world().SendMessage(go, e.method, e.arg);
}

void Animator::Advance(float seconds) {
    if (!AdvanceSteady(seconds)) AdvanceFully(seconds);
}

void Animator::AdvanceFully(float seconds) {
    if (!controller || m_stateIndex < 0 || !(seconds >= 0)) return;
    // Events may destroy the animator: a reference to tell, taken before the first one fires.
    Ref<Animator> self;
    TakeTransition();
    float remaining = seconds;
    // A bound on passes per frame, for very short looping states under a long frame.
    for (int pass = 0; pass < 64; ++pass) {
        const AnimatorState& st = controller->states[static_cast<size_t>(m_stateIndex)];
        if (!st.loop && st.next < 0 && m_time >= st.length) break;  // ended; stays at its end
        float from = m_time, to = m_time + remaining;
        bool reachesEnd = to >= st.length;
        float end = reachesEnd ? st.length : to;
        uint64_t entry = m_switches;
        for (auto& e : st.events) {
            if (e.time < from) continue;
            if (e.time > end || (e.time == end && !reachesEnd)) break;
            if (!self) self = Ref<Animator>(this);
            Fire(e);
            // The event may have switched the state, disabled or destroyed the animator.
            if (!self || !isActiveAndEnabled() || m_switches != entry) return;
        }
        if (!reachesEnd) {
            m_time = to;
            break;
        }
        remaining = to - st.length;
        if (st.loop) {
            m_time = 0;
            if (remaining <= 0) break;
        } else if (st.next >= 0) {
            Enter(st.next, 0);
        } else {
            m_time = st.length;
            break;
        }
    }
    Sync();
    // Steady from here on while nothing of what TakeTransition and Sync look at changes: the
    // state (Enter), the parameters (ParametersChanged) or the controller (compared each time).
    const bool quiet = m_quietState == m_stateIndex && m_quietParameters == m_parameterChanges &&
                       m_quietFrom == controller.ptr && m_nameFrom == controller.ptr;
    m_steady = quiet ? m_nameOf : nullptr;
    m_steadyFrom = controller.get();
}
