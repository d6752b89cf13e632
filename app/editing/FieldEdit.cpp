/*
 * Sets one field of a live component through that field's own codec, and words the change as a
 * line of text. Apply finds the field, lets KindOf decide whether it may be edited, and reads the
 * JSON under an EditContext that records a complaint; on a complaint it reads the old value back.
 * Sources flattens a scene document into a map from id to source, which SourceOf searches, and
 * PasteLine prints the source it is given. GroundPoint stands apart: it inverts the camera matrix
 * to turn a window point into a spot on the ground.
 */
#include "app/editing/FieldEdit.h"

#include <cmath>
#include <vector>

#include "engine/core/Format.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace FieldEdit {

namespace {

// Reads one value, collecting what a level load would say about it; an inspector edit names no
// objects, templates or assets.
class EditContext : public ReadContext {
public:
    std::string error;
    void Error(const std::string& message) override {
        // Keeps the first message, because Apply returns a single reason and tests this string for
        // empty to learn whether the read went through.
        if (error.empty()) error = message;
    }
    void PushPath(const std::string&) override {}
    void PopPath() override {}
    void ResolveLater(const std::string&, std::function<std::string(GameObject*, Component*)>) override {
        Error("references are not edited here");
    }
    std::shared_ptr<const Asset> FindAsset(const std::string&, const std::string&) override {
        Error("assets are not edited here");
        return nullptr;
    }
    std::shared_ptr<const Template> FindTemplate(const std::string&) override {
        Error("templates are not edited here");
        return nullptr;
    }
    void ResolveCall(const std::string&, std::function<std::string(GameObject*, Component*, const std::string&)>) override {
        Error("hooks are not edited here");
    }
};

void CollectSources(const Json& objects, const std::string& inherited, std::map<std::string, std::string>& out) {
    if (!objects.is_array()) return;
    for (const Json& o : objects) {
        if (!o.is_object()) continue;
        std::string source = inherited;
        if (auto s = o.find("source"); s != o.end() && s->is_string()) source = s->get<std::string>();
        // An object without a source of its own or from a parent gets no entry, and an id met
        // twice keeps the later source.
        if (auto id = o.find("id"); id != o.end() && id->is_string() && !source.empty()) out[id->get<std::string>()] = source;
        if (auto children = o.find("children"); children != o.end()) CollectSources(*children, source, out);
    }
}

// Inverts a 4x4 matrix (column-major) by elimination; false when it has no inverse.
bool Invert(const float in[16], double out[16]) {
    // Gauss-Jordan elimination on the matrix with the identity beside it: the steps that turn the
    // left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // The largest entry left in the column becomes the pivot, to keep rounding errors small;
        // when even that is close to zero, the division below would be meaningless.
        if (std::fabs(a[pivot][c]) < 1e-12) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = a[r][c + 4];
    return true;
}

}  // namespace

Kind KindOf(const FieldInfo& field) {
    if (!field.codec) return Kind::None;
    // Tested by class before the names are compared, so an enumeration is recognised whatever its
    // codec's Kind() returns.
    if (dynamic_cast<const codec::EnumCodecBase*>(field.codec)) return Kind::Enum;
    const std::string k = field.codec->Kind();
    if (k == "bool") return Kind::Bool;
    if (k == "int") return Kind::Int;
    if (k == "float") return Kind::Float;
    return Kind::None;
}

std::vector<std::string> EnumNames(const FieldInfo& field) {
    std::vector<std::string> out;
    if (auto* e = dynamic_cast<const codec::EnumCodecBase*>(field.codec))
        for (auto& [name, value] : e->desc.values) out.push_back(name);
    return out;
}

std::string Apply(Component& comp, const std::string& field, const Json& value) {
    const TypeInfo* type = comp.type();
    const FieldInfo* fi = type ? type->FindField(field) : nullptr;
    if (!fi) return "no field \"" + field + "\" on " + (type ? type->name : std::string("this component"));
    if (KindOf(*fi) == Kind::None) return field + " is a " + fi->Kind() + ": only numbers, truth values and enumerations are edited here";
    void* at = fi->access(static_cast<void*>(&comp));
    // Read into a copy first: a value the codec or the range refuses leaves the field alone.
    const Json before = fi->codec->Write(at);
    EditContext ctx;
    fi->codec->Read(value, at, ctx);
    if (ctx.error.empty()) CheckFieldRange(*fi, value, ctx);
    if (!ctx.error.empty()) {
        // Writes the old JSON back through the same codec, in a context of its own so that the
        // reason in ctx stays as it was.
        EditContext undo;
        fi->codec->Read(before, at, undo);
        return field + ": " + ctx.error;
    }
    // Reached only after both the read and the range check passed, so the component is not told of
    // a refused value.
    comp.FieldsWritten();
    return "";
}

std::map<std::string, std::string> Sources(const Json& scene) {
    std::map<std::string, std::string> out;
    if (scene.is_object())
        if (auto objects = scene.find("objects"); objects != scene.end()) CollectSources(*objects, "", out);
    return out;
}

std::string SourceOf(const std::map<std::string, std::string>& sources, const std::string& id) {
    for (std::string at = id; !at.empty();) {
        if (auto it = sources.find(at); it != sources.end()) return it->second;
        auto cut = at.find_last_of(".@");
        at = cut == std::string::npos ? "" : at.substr(0, cut);
    }
    return "";
}

std::string PasteLine(const GameObject& go, const Component& comp, const std::string& field, const Json& value,
                      const std::string& source) {
    std::string shown = value.is_number_float() ? FormatNumber(value.get<double>()) : value.dump();
    std::string who = go.id.empty() ? "\"" + go.Path() + "\"" : "#" + go.id;
    return (source.empty() ? "data/scenes" : source) + ": " + who + " " + comp.TypeName() + "." + field + " = " + shown;
}

bool GroundPoint(const float viewProj[16], float x, float y, float width, float height, Vector3& out) {
    double inv[16];
    if (width <= 0 || height <= 0 || !Invert(viewProj, inv)) return false;
    // Pixels become clip coordinates from -1 to 1 with y turned upwards: in a window of 800 by
    // 600, the point (400, 150) gives nx 0 and ny 0.5.
    const double nx = 2.0 * x / width - 1, ny = 1 - 2.0 * y / height;
    auto unproject = [&](double z, double p[3]) {
        // The division by w undoes the perspective; without it the two points would not lie on the
        // ray.
        double w = inv[3] * nx + inv[7] * ny + inv[11] * z + inv[15];
        for (int i = 0; i < 3; ++i) p[i] = (inv[i] * nx + inv[4 + i] * ny + inv[8 + i] * z + inv[12 + i]) / w;
    };
    double a[3], b[3];
    unproject(-1, a);
    unproject(1, b);
    const double dy = b[1] - a[1];
    if (std::fabs(dy) < 1e-12) return false;
    // The share of the way from a to b at which y is 0: heights 10 and -90 give dy -100 and t 0.1.
    // A negative t means the ground lies behind the near point, while a t above 1 is accepted.
    const double t = -a[1] / dy;
    if (t < 0) return false;
    out = Vector3(static_cast<float>(a[0] + t * (b[0] - a[0])), 0.0f, static_cast<float>(a[2] + t * (b[2] - a[2])));
    return true;
}

}  // namespace FieldEdit
