#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetVisitor.h"

// A line of text.
class Text : public Widget {
public:
    static void Describe(TypeBuilder<Text>& t);
    void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

    std::string text;
    Color color = Color::white();
    float fontSize = 36;  // reference pixels (screen) or world units x 100 (world)

    void SetText(const std::string& s) { text = s; }
};
