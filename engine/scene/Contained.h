#pragma once
#include <exception>
#include <string>

class Component;

// A failure (exception) that escapes one of the engine's calls into game code ends only that
// call: one error line in the game log says whose call it was and why, and the caller goes on
// with the rest of its frame. Nothing is built on the way in; the text is made only on failure.
namespace Contained {
// "<object path> <Type>.<call> failed: <what>", in the component's world log.
void Report(const Component* c, const char* call, const char* what);
// "<who> failed: <what>", in the current world's log (for calls that belong to no component).
void Report(const std::string& who, const char* what);
// One error line in the current world's log.
void Line(const std::string& text);
const char* What(const std::exception_ptr& failure);
}  // namespace Contained

template <class F>
inline bool RunContained(const Component* c, const char* call, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        Contained::Report(c, call, Contained::What(std::current_exception()));
        return false;
    }
}
