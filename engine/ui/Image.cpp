/*
 * Publishes the image's fields by name and keeps its fill share in range. Describe binds
 * m_fillAmount directly, bypassing the setter, so Awake feeds the stored value back through
 * SetFillAmount.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Image, "Image");

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Widget>();
    t.Field("picture", &Image::picture).Doc("The picture drawn (empty: a flat colour)");
    t.Field("color", &Image::color).Doc("Tint of the picture, or the colour drawn without one");
    t.Field("fillMethod", &Image::fillMethod)
        .Doc("Direction the image fills: from the left, from the bottom, or clockwise from the top");
    t.Field("fillAmount", &Image::m_fillAmount).Range(0, 1).Doc("Share of the image drawn, 0 (none) to 1 (all)");
    t.Method("SetFillAmount", &Image::SetFillAmount);
}

void Image::Awake() { SetFillAmount(m_fillAmount); }

// NaN is tested first because comparisons with it are false, so a clamp may let it through. NaN
// gives 0, 1.5 gives 1.
void Image::SetFillAmount(float v) { m_fillAmount = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }
