#pragma once
#include "engine/core/Color.h"
#include "engine/scene/Asset.h"
#include "engine/ui/Material.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetVisitor.h"

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial = 2 };
STONEWOOD_ENUM(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial", 2})

// A picture (or a flat colour), drawn filled to a fraction: from the left (horizontal), from
// the bottom (vertical) or clockwise from the top (radial).
class Image : public Widget {
public:
    static void Describe(TypeBuilder<Image>& t);
    void Awake() override;
    void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

    AssetRef<Picture> picture;
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::Horizontal;

    float fillAmount() const { return m_fillAmount; }
    // Kept within [0, 1].
    void SetFillAmount(float v);
    void SetPicture(AssetRef<Picture> p) { picture = std::move(p); }

private:
    float m_fillAmount = 1;
};
