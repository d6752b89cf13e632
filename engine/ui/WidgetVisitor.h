#pragma once
#include <type_traits>

#include "engine/ui/Widget.h"

class Button;
class Image;
class Slider;
class Text;
class Toggle;

// Behaviour chosen by a widget's class without asking the widget what it is: Widget::Accept
// calls the one Visit of the widget's own class. A widget of a class not named here (the
// joystick) calls none.
class WidgetVisitor {
public:
    virtual ~WidgetVisitor() = default;
    virtual void Visit(const Button&) {}
    virtual void Visit(const Image&) {}
    virtual void Visit(const Slider&) {}
    virtual void Visit(const Text&) {}
    virtual void Visit(const Toggle&) {}
};

// Several lambdas as one overload set, for VisitWidget.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

namespace widget_visit {

template <class F>
class Calls final : public WidgetVisitor {
public:
    explicit Calls(F& f) : m_f(f) {}
    void Visit(const Button& w) override { Call(w); }
    void Visit(const Image& w) override { Call(w); }
    void Visit(const Slider& w) override { Call(w); }
    void Visit(const Text& w) override { Call(w); }
    void Visit(const Toggle& w) override { Call(w); }

private:
    template <class W>
    void Call(const W& w) {
        if constexpr (std::is_invocable_v<F&, const W&>) m_f(w);
    }
    F& m_f;
};

}  // namespace widget_visit

// Calls `f` (a lambda, or an Overloaded set of them) with the widget as its own class, when
// `f` takes that class; otherwise does nothing. For example
//   VisitWidget(w, [&](const Text& t) { words = t.text; });
template <class F>
void VisitWidget(const Widget& widget, F&& f) {
    widget_visit::Calls<std::remove_reference_t<F>> calls(f);
    widget.Accept(calls);
}
