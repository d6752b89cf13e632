#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Image, "Image");

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Widget>();
    t.Field("picture", &Image::picture);
    t.Field("color", &Image::color);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::m_fillAmount).Range(0, 1);
    t.Method("SetFillAmount", &Image::SetFillAmount);
}

void Image::Awake() { SetFillAmount(m_fillAmount); }

void Image::SetFillAmount(float v) { m_fillAmount = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }
