#pragma once
#include <functional>
#include <memory>

#include "engine/services/ServiceEvents.h"

enum class HapticImpact { Light, Medium, Heavy };
const char* HapticImpactName(HapticImpact i);

// The phone's vibration motor.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Impact(HapticImpact strength) = 0;
    void Light() { Impact(HapticImpact::Light); }
    void Medium() { Impact(HapticImpact::Medium); }
    void Heavy() { Impact(HapticImpact::Heavy); }
    // The current world's haptics, or nullptr.
    static Haptics* Current();
};

// Reports each impact ("haptics", "impact", {"strength": "medium"}); the viewer hooks
// `onImpact` to rumble a connected controller.
class ReportingHaptics : public Haptics {
public:
    explicit ReportingHaptics(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    void Impact(HapticImpact strength) override;
    std::function<void(HapticImpact)> onImpact;

private:
    std::shared_ptr<EventSink> m_sink;
};
