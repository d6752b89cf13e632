#include "app/viewer/HudLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/input/Joystick.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetVisitor.h"
#include "game/characters/CustomSlider.h"
#include "game/match/GameProgress.h"
#include "game/presentation/OpponentProfile.h"

namespace {

// The object a HUD block grows from: the child of the top-level object (a HUD's root holds no
// widgets of its own), or the top-level object itself.
GameObject* HudSeedObject(GameObject* go) {
    Transform* t = go->transform();
    while (t->parent() && t->parent()->parent()) t = t->parent();
    return t->gameObject();
}

struct HudSeed {
    GameObject* root = nullptr;
    std::vector<HudLayout::Item> items;
    ScreenBox design;  // on a landscape canvas of the reference size: what the level drew together
    bool designed = false;
    std::vector<std::pair<Widget*, ScreenBox>> drawn;  // every widget, hidden ones too, on that canvas
    ScreenBox slot;  // every widget, hidden ones too, in the window
    Transform* canvas = nullptr;  // the top-level object: blocks never span two of them
    bool onlyText = true;  // hints and countdowns stand alone even where they cross a panel
    float ax = 0, ay = 0;  // the anchor point, in window pixels
    int group = -1;
};

// The classes the layout tells apart. Texts: a block of texts alone is a hint, and a text in a
// box counts by its rectangle. Pictures: one as large as the window is a backdrop, and one
// behind later widgets is their box.
bool HudIsText(const Widget& w) {
    bool text = false;
    VisitWidget(w, [&](const Text&) { text = true; });
    return text;
}

bool HudIsPicture(const Widget& w) {
    bool picture = false;
    VisitWidget(w, [&](const Image&) { picture = true; });
    return picture;
}

ScreenBox HudDrawnBox(Widget* w, float width, float height, const HudLayout::Measure& measure) {
    Widget::Rect r = w->ScreenRect(width, height);
    ScreenBox box{r.x, r.y, r.width, r.height};
    VisitWidget(*w, [&](const Text& t) {
        // A text takes the room its letters take, centred in its rectangle.
        float tw = 0, th = 0;
        measure(t.text, std::max(t.fontSize * height / Widget::kCanvasHeight, 9.0f), tw, th);
        box = {r.x + (r.width - tw) / 2, r.y + (r.height - th) / 2, tw, th};
    });
    return box;
}

// The canvas the levels are drawn for: 16:9 at the reference height.
constexpr float kHudDesignWidth = Widget::kCanvasHeight * 16 / 9;

size_t HudGroupOf(std::vector<size_t>& parent, size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

void HudLayout::Build(World& world, float width, float height, const Measure& measure) {
    m_blocks.clear();
    // Screen widgets in drawing order, grouped by the object they grow from.
    std::vector<HudSeed> seeds;
    std::map<GameObject*, size_t> seedOf;
    // Hidden widgets count for the grouping too: a box belongs to its rows even while the rows
    // it was made for are hidden.
    for (Widget* w : world.FindObjectsOfType<Widget>(true)) {
        if (w->placement != WidgetPlacement::Screen) continue;
        // The stick is drawn where the finger is, not where the level put its picture.
        if (w->gameObject()->GetComponent<Joystick>()) continue;
        GameObject* root = HudSeedObject(w->gameObject());
        auto [it, fresh] = seedOf.try_emplace(root, seeds.size());
        if (fresh) {
            HudSeed s;
            s.root = root;
            s.canvas = root->transform()->root();
            s.ax = w->anchor[0] * width;
            s.ay = (1 - w->anchor[1]) * height;
            seeds.push_back(s);
        }
        HudSeed& s = seeds[it->second];
        ScreenBox design = HudDrawnBox(w, kHudDesignWidth, Widget::kCanvasHeight, measure);
        s.design = s.designed ? s.design.United(design) : design;
        s.designed = true;
        if (!HudIsText(*w)) s.onlyText = false;
        s.drawn.push_back({w, design});
        ScreenBox inWindow = HudDrawnBox(w, width, height, measure);
        s.slot = s.drawn.size() == 1 ? inWindow : s.slot.United(inWindow);
        if (!w->visible()) continue;
        Item item;
        item.widget = w;
        item.box = HudDrawnBox(w, width, height, measure);
        s.items.push_back(item);
    }

    // Seeds whose drawings overlap on the level's own canvas are one block, whatever the window.
    std::vector<size_t> parent(seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) parent[i] = i;
    auto together = [](const HudSeed& a, const HudSeed& b) {
        return a.canvas == b.canvas && !a.onlyText && !b.onlyText && a.design.Overlaps(b.design);
    };
    for (size_t i = 0; i < seeds.size(); ++i)
        for (size_t j = i + 1; j < seeds.size(); ++j)
            if (together(seeds[i], seeds[j])) parent[HudGroupOf(parent, j)] = HudGroupOf(parent, i);
    std::map<size_t, size_t> blockOf;
    std::vector<std::pair<float, float>> anchors;
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (seeds[i].items.empty()) continue;
        size_t g = HudGroupOf(parent, i);
        auto [it, fresh] = blockOf.try_emplace(g, m_blocks.size());
        if (fresh) {
            m_blocks.emplace_back();
            anchors.push_back({seeds[i].ax, seeds[i].ay});
        }
        Block& b = m_blocks[it->second];
        for (auto& item : seeds[i].items) b.items.push_back(item);
    }
    // The level's whole drawing of each block, for telling its boxes from what they hold.
    std::vector<std::vector<std::pair<Widget*, ScreenBox>>> designs(m_blocks.size());
    std::vector<bool> slotted(m_blocks.size(), false);
    for (size_t i = 0; i < seeds.size(); ++i) {
        auto it = blockOf.find(HudGroupOf(parent, i));
        if (it == blockOf.end()) continue;
        designs[it->second].insert(designs[it->second].end(), seeds[i].drawn.begin(), seeds[i].drawn.end());
        Block& b = m_blocks[it->second];
        b.slot = slotted[it->second] ? b.slot.United(seeds[i].slot) : seeds[i].slot;
        slotted[it->second] = true;
    }

    for (size_t bi = 0; bi < m_blocks.size(); ++bi) {
        Block& b = m_blocks[bi];
        bool onlyText = true, controls = false, covers = false;
        b.bounds = b.items.front().box;
        for (auto& item : b.items) {
            b.bounds = b.bounds.United(item.box);
            Widget* w = item.widget;
            if (!HudIsText(*w)) onlyText = false;
            if (w->pressable()) controls = true;
            if (HudIsPicture(*w) && item.box.w >= width * 0.98f && item.box.h >= height * 0.98f) covers = true;
        }
        if (covers) b.kind = Kind::Backdrop;
        else if (controls && b.bounds.w * b.bounds.h >= width * height * 0.08f) b.kind = Kind::Panel;
        else if (onlyText) b.kind = Kind::Hint;
        // A picture behind later widgets of its block (shown or not) is their box: it is drawn
        // around what is shown, so that it neither hangs beside its rows nor stays without them.
        if (b.kind == Kind::Plain)
            for (auto& item : b.items) {
                if (!HudIsPicture(*item.widget) || item.widget->gameObject()->GetComponent<Button>()) continue;
                auto& design = designs[bi];
                auto self = std::find_if(design.begin(), design.end(), [&](auto& d) { return d.first == item.widget; });
                if (self == design.end()) continue;
                for (auto later = self + 1; later != design.end() && !item.background; ++later) {
                    const ScreenBox& o = later->second;
                    if (self->second.Contains(o.x + o.w / 2, o.y + o.h / 2) && !later->first->gameObject()->GetComponent<Button>())
                        item.background = true;
                }
            }
        // What is drawn: a background box only around what it holds, by the rectangles the
        // level gave them (not the letters of the moment), so that two bars with labels of
        // different lengths get backs of one size, and a count going from 9 to 10 moves nothing.
        bool any = false, boxed = false;
        ScreenBox shown;
        for (auto& item : b.items) {
            boxed = boxed || item.background;
            if (item.background) continue;
            Widget::Rect r = item.widget->ScreenRect(width, height);
            ScreenBox own = boxed && HudIsText(*item.widget) ? ScreenBox{r.x, r.y, r.width, r.height} : item.box;
            shown = any ? shown.United(own) : own;
            any = true;
        }
        b.empty = !any;
        if (any) b.bounds = boxed ? shown.Grown(kBoxPadding) : shown;
        if (any && b.kind == Kind::Hint) {
            // A hint stands on a banner with an icon before its words.
            float pad = shown.h * 0.3f;
            b.bounds = {shown.x - shown.h - 2 * pad, shown.y - pad, shown.w + shown.h + 4 * pad, shown.h + 2 * pad};
            b.slot = {b.slot.x - shown.h - 2 * pad, b.slot.y - pad, b.slot.w + shown.h + 4 * pad, b.slot.h + 2 * pad};
        }
        b.slot = b.slot.United(b.bounds);
    }

    // Fit: shrink about the anchor, then move inside the window.
    auto transform = [](Block& b, float px, float py, float s, float dx, float dy) {
        auto move = [&](ScreenBox& r) {
            r = {px + (r.x - px) * s + dx, py + (r.y - py) * s + dy, r.w * s, r.h * s};
        };
        for (auto& item : b.items) {
            move(item.box);
            item.scale *= s;
        }
        move(b.bounds);
        move(b.slot);
    };
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        Block& b = m_blocks[i];
        if (b.kind == Kind::Backdrop) {
            // What stands on a backdrop (title, bar, tip) shrinks about the middle to fit.
            bool any = false;
            ScreenBox on;
            for (auto& item : b.items)
                if (!(item.box.w >= width * 0.98f && item.box.h >= height * 0.98f)) {
                    on = any ? on.United(item.box) : item.box;
                    any = true;
                }
            float s = any ? std::min(1.0f, (width - 2 * kMargin) / std::max(on.w, 1.0f)) : 1.0f;
            for (auto& item : b.items)
                if (!(item.box.w >= width * 0.98f && item.box.h >= height * 0.98f)) {
                    ScreenBox& r = item.box;
                    r = {width / 2 + (r.x - width / 2) * s, height / 2 + (r.y - height / 2) * s, r.w * s, r.h * s};
                    item.scale *= s;
                }
            continue;
        }
        const ScreenBox& r = b.kind == Kind::Panel ? b.bounds : b.slot;
        float s = std::min({1.0f, (width - 2 * kMargin) / std::max(r.w, 1.0f), (height - 2 * kMargin) / std::max(r.h, 1.0f)});
        transform(b, anchors[i].first, anchors[i].second, s, 0, 0);
        float dx = 0, dy = 0;
        if (r.x < kMargin) dx = kMargin - r.x;
        else if (r.right() > width - kMargin) dx = width - kMargin - r.right();
        if (r.y < kMargin) dy = kMargin - r.y;
        else if (r.bottom() > height - kMargin) dy = height - kMargin - r.bottom();
        transform(b, 0, 0, 1, dx, dy);
    }

    // Give way: the bars along the top first, then the corners, then the others in the
    // level's order. The top bars hold their place whatever comes and goes around them.
    std::vector<size_t> order;
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            Kind k = m_blocks[i].kind;
            if (k == Kind::Backdrop || k == Kind::Panel || m_blocks[i].empty) continue;
            bool corner = std::fabs(anchors[i].first - width / 2) > 1;
            bool topBar = !corner && k == Kind::Plain && anchors[i].second <= 1;
            int wanted = topBar ? 0 : (corner ? 1 : 2);
            if (wanted == pass) order.push_back(i);
        }
    std::vector<size_t> placed;
    for (size_t i : order) {
        Block& b = m_blocks[i];
        bool upper = anchors[i].second <= height / 2;
        for (int round = 0; round < 16; ++round) {
            const Block* hit = nullptr;
            for (size_t p : placed)
                if (m_blocks[p].slot.Overlaps(b.slot, kMargin)) hit = &m_blocks[p];
            if (!hit) break;
            float dy = upper ? hit->slot.bottom() + kMargin - b.slot.y : hit->slot.y - kMargin - b.slot.bottom();
            transform(b, 0, 0, 1, 0, dy);
        }
        placed.push_back(i);
    }

    AlignBarCaptions();
    SeatOpponentOnItsBar(world, height, measure);
    for (Block& b : m_blocks) {
        for (auto& item : b.items)
            VisitWidget(*item.widget, [&](const Text& t) { b.text += (b.text.empty() ? "" : "\n") + t.text; });
    }
}

namespace {

// A bar's caption: the leftmost text of its block, and that text; none without a text.
std::pair<HudLayout::Item*, const Text*> HudLeftmostText(HudLayout::Block& b) {
    HudLayout::Item* caption = nullptr;
    const Text* words = nullptr;
    for (auto& i : b.items)
        VisitWidget(*i.widget, [&](const Text& t) {
            if (!caption || i.box.x < caption->box.x) {
                caption = &i;
                words = &t;
            }
        });
    return {caption, words};
}

// The caption of the bar whose block holds the slider's own widget.
HudLayout::Item* HudBarCaption(std::vector<HudLayout::Block>& blocks, const CustomSlider* slider) {
    if (!slider) return nullptr;
    for (auto& b : blocks) {
        if (std::none_of(b.items.begin(), b.items.end(), [&](const HudLayout::Item& i) { return i.widget->gameObject() == slider->gameObject(); }))
            continue;
        return HudLeftmostText(b).first;
    }
    return nullptr;
}

}  // namespace

void HudLayout::AlignBarCaptions() {
    GameProgress* progress = GameProgress::Instance.get();
    if (!progress) return;
    Item* you = HudBarCaption(m_blocks, progress->playerSlider.get());
    Item* enemy = HudBarCaption(m_blocks, progress->enemySlider.get());
    if (!you || !enemy || you == enemy) return;
    float x = std::min(you->box.x, enemy->box.x);
    you->box.x = enemy->box.x = x;
}

void HudLayout::SeatOpponentOnItsBar(World& world, float height, const Measure& measure) {
    GameProgress* progress = GameProgress::Instance.get();
    CustomSlider* slider = progress ? progress->enemySlider.get() : nullptr;
    auto profiles = world.FindObjectsOfType<OpponentProfile>();
    if (!slider || profiles.empty()) return;
    Widget* flag = profiles.front()->flag();
    Text* name = profiles.front()->name();
    auto bar = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const Block& b) {
        return std::any_of(b.items.begin(), b.items.end(), [&](const Item& i) { return i.widget->gameObject() == slider->gameObject(); });
    });
    if (bar == m_blocks.end() || !name) return;
    // The bar's own caption ("Enemy"): its leftmost text. The name and flag follow it on the
    // bar in the caption's size, so that the opponent reads as the bar's, in every shape.
    auto [caption, captionText] = HudLeftmostText(*bar);
    if (!caption) return;
    float fs = std::max(captionText->fontSize * height / Widget::kCanvasHeight * caption->scale, 9.0f);
    float cy = caption->box.y + caption->box.h / 2, x = caption->box.right() + fs * 0.8f;
    std::vector<Item> seated;
    for (Block& b : m_blocks) {
        if (&b == &*bar) continue;
        for (auto it = b.items.begin(); it != b.items.end();) {
            if (it->widget != flag && it->widget != name) {
                ++it;
                continue;
            }
            seated.push_back(*it);
            it = b.items.erase(it);
        }
        if (b.items.empty() && !seated.empty()) b.empty = true;
    }
    for (const Widget* w : {static_cast<const Widget*>(flag), static_cast<const Widget*>(name)})
        for (Item& i : seated) {
            if (i.widget != w) continue;
            if (w == name) {
                float tw = 0, th = 0;
                measure(name->text, fs, tw, th);
                i.scale = fs / std::max(name->fontSize * height / Widget::kCanvasHeight, 1.0f);
                i.box = {x, cy - th / 2, tw, th};
                i.onFill = true;
            } else {
                float h = fs * 0.95f;
                i.box = {x, cy - h / 2, h * 1.5f, h};
                i.scale = 1;
            }
            x = i.box.right() + fs * 0.4f;
            bar->items.push_back(i);
        }
}

const HudLayout::Block* HudLayout::modal() const {
    const Block* top = nullptr;
    for (auto& b : m_blocks)
        if (b.kind == Kind::Panel) top = &b;
    return top;
}

const HudLayout::Block* HudLayout::backdrop() const {
    for (auto& b : m_blocks)
        if (b.kind == Kind::Backdrop) return &b;
    return nullptr;
}
