#pragma once
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Hash.h"
#include "engine/scene/Component.h"

template <class T>
class TypeBuilder;

// A boolean parameter and its value, as shown in dumps and the inspector.
struct AnimatorParameter {
    static const char* TypeName() { return "AnimatorParameter"; }
    static void Describe(TypeBuilder<AnimatorParameter>& t);
    std::string name;
    bool value = false;
};

struct AnimatorStateInfo {
    int32_t shortNameHash = 0;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return StringToHash(n) == shortNameHash; }
};

// Plays the states of a controller on one layer. Each frame (late update, by the frame time
// times `speed`) it first takes the first transition whose conditions hold, then advances the
// state: animation events fire once each time the playhead passes their time, a looping state
// starts over, a non-looping one goes on to its next state or stays at its end.
class Animator : public Component {
public:
    static void Describe(TypeBuilder<Animator>& t);
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    AssetRef<AnimatorController> controller;
    float speed = 1;

    static int32_t StringToHash(const std::string& name) { return ::StringToHash(name); }

    void SetBool(const std::string& name, bool value);
    void SetBool(int32_t hash, bool value);
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int32_t hash) const;

    // Switches to the state at once, at `normalizedTime` of its length. Without a time, a state
    // that is already playing goes on, any other starts from its beginning. Layer 0 (or -1, "the
    // layer that has it") is the only layer. An unknown state is ignored with a warning.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = kKeepTime);

    // The state playing now ("" without a controller) and how far it is through it: 0 at its
    // start, 1 at its end; a looping state counts from 0 again on each pass.
    const std::string& currentStateName() const { return m_state; }
    int32_t currentStateHash() const;
    float normalizedTime() const { return m_normalizedTime; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool IsInState(const std::string& name) const { return !m_state.empty() && m_state == name; }

    // Sets the controller and starts its default state with its initial parameters.
    void SetController(AssetRef<AnimatorController> c);
    // Advances by a time in seconds (the late update does this with the frame time).
    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void PlayNamed(const std::string& name) { Play(name); }
    void Reset();
    void Enter(int index, float seconds);
    bool AdvanceSteady(float seconds);
    void AdvanceFully(float seconds);
    [[gnu::noinline, gnu::cold]] void SetMissingBool(int32_t hash, bool value);
    void ParametersChanged() {
        ++m_parameterChanges;
        m_steady = nullptr;
    }
    bool TakeTransition();
    bool Holds(const AnimatorTransition& t) const;
    void Fire(const AnimationEvent& e);
    void Sync();
    int FindParameter(int32_t hash) const;

    int m_stateIndex = -1;
    float m_time = 0;             // seconds into the current state
    uint64_t m_switches = 0;      // counts state entries, so an event that switches stops the pass
    bool m_enabledBefore = false;
    std::vector<int32_t> m_hashes;            // of m_parameters
    std::set<int32_t> m_warned;
    std::set<std::string> m_warnedMethods;

    std::string m_state;
    const AnimatorState* m_nameOf = nullptr;  // the state whose name m_state holds
    std::shared_ptr<const AnimatorController> m_nameFrom;
    float m_normalizedTime = 0;
    std::vector<AnimatorParameter> m_parameters;
    uint64_t m_parameterChanges = 0;  // bumped whenever a parameter's value changes
    // When the transitions were last found not to hold (none of them with an exit time).
    int m_quietState = -1;
    uint64_t m_quietParameters = 0;
    std::shared_ptr<const AnimatorController> m_quietFrom;
    // The state (of the controller m_nameFrom holds) whose frames AdvanceSteady may play; null
    // when the full path must look.
    const AnimatorState* m_steady = nullptr;
    const AnimatorController* m_steadyFrom = nullptr;
};
