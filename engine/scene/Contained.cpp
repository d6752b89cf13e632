/*
 * Puts an escaped exception into words and logs it as one error line, under the component's object
 * path or, without one, the caller's name.
 */
#include "engine/scene/Contained.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Contained {

// The text belongs to the exception object, so `failure` must be held until the report is written.
const char* What(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "an unknown failure";
}

void Report(const Component* c, const char* call, const char* what) {
    if (!c || !c->gameObject()) return Report(std::string(call), what);
    c->world().log.Error(c->gameObject()->Path() + " " + c->TypeName() + "." + call + " failed: " + what);
}

void Report(const std::string& who, const char* what) { Line(who + " failed: " + what); }

void Line(const std::string& text) { World::Get().log.Error(text); }

}  // namespace Contained
