#include "app/viewer/CardLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetVisitor.h"
#include "game/construction/BlackSmith.h"
#include "game/construction/Building.h"
#include "game/construction/BuildingRequirements.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectableScoreVisualizer.h"
#include "game/economy/ToolManager.h"
#include "game/economy/ToolTrigger.h"
#include "game/presentation/PopUp3d.h"

namespace {

// One colour per resource, the same on every level.
Color CardResourceColour(const std::string& name) {
    static const std::map<std::string, Color> colours = {{"Wood", {0.63f, 0.44f, 0.24f}},
                                                         {"Stone", {0.55f, 0.55f, 0.55f}},
                                                         {"Gold", {0.91f, 0.75f, 0.25f}},
                                                         {"Iron", {0.48f, 0.54f, 0.6f}},
                                                         {"Gem", {0.75f, 0.25f, 0.88f}}};
    auto it = colours.find(name);
    // The grey for unknown names doubles as a marker: Build tests its 0.8 red to see that no
    // colour was found.
    return it == colours.end() ? Color{0.8f, 0.8f, 0.8f} : it->second;
}

bool CardIsCount(const std::string& s) {
    static const std::regex count(R"(\s*-?\d+\s*/\s*-?\d+\s*)");
    // The whole text must match: "3/10" and " 0 / 5 " are counts, "Wood 3/10" is not.
    return std::regex_match(s, count);
}

struct CardPiece {
    Widget* widget;
    float height;  // world y of the widget
};

struct CardGroup {
    Transform* root;
    Vector3 at;  // the root's world position
    std::vector<CardPiece> pieces;
};

// What stands at a card's spot: a building or a purchase zone, if any.
template <class T>
T* CardSubjectAt(World& world, const Vector3& at) {
    for (T* c : world.FindObjectsOfType<T>()) {
        Vector3 p = c->transform()->position();
        if (std::fabs(p.x - at.x) < 0.75f && std::fabs(p.z - at.z) < 0.75f) return c;
    }
    return nullptr;
}

// "Arrow tower - 15 gold" is "Arrow tower"; the price is in the card's row.
std::string CardWithoutPrice(const std::string& title) {
    static const std::regex price(R"(\s*-\s*\d+\s*gold\s*$)", std::regex::icase);
    return std::regex_replace(title, price, "");
}

std::string CardVerb(const std::string& title, const PurchasingTrigger& zone) {
    auto has = [&](const char* w) {
        std::string lower = title;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return lower.find(w) != std::string::npos;
    };
    if (zone.upgrade || has("upgrade")) return "Upgrade";
    // A tower stands already: paying hires its crew.
    if (has("hire") || has("troop") || has("tower")) return "Hire";
    if (has("wall") || has("bridge")) return "Build";
    return "Buy";
}

// A place takes something from the player now: it is near (its panel is up), or the backpack
// holds a unit of what it still takes.
bool CardTakesFrom(World& world, const Vector3& at, const BackPack* bag, bool wood, bool stone, bool gold) {
    if (auto* panel = CardSubjectAt<BuildingRequirements>(world, at); panel && panel->shown()) return true;
    return bag && ((wood && bag->woods > 0) || (stone && bag->stones > 0) || (gold && bag->golds > 0));
}

// "Take the axe" is the axe, taken there.
std::string CardToolName(const std::string& title) {
    const std::string take = "Take the ";
    if (title.size() <= take.size() || title.compare(0, take.size(), take) != 0) return title;
    std::string name = title.substr(take.size());
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

const Color kCardAction{1.0f, 0.86f, 0.35f, 1};
const Color kCardMet{0.45f, 0.9f, 0.45f, 1};
constexpr float kCardSignReach = 8;  // world units from the player

bool CardProject(const Mat4& viewProj, const Vector3& p, float width, float height, float& sx, float& sy, float& ppu) {
    float clip[4];
    viewProj.Project(p, clip);
    // A point behind the camera or almost at it has no usable screen place; dividing by its w
    // would mirror it or blow it up.
    if (clip[3] <= 0.05f) return false;
    sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width;
    sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
    // Pixels per world unit at this depth: height 720, a matrix entry of 2 and w = 10 give 360 * 2
    // / 10 = 72.
    ppu = height * 0.5f * viewProj.at(1, 1) / clip[3];
    return true;
}

}  // namespace

void CardLayout::Measure(Card& c, const HudLayout::Measure& measure) const {
    float pad = Padding(c.fontPx), rowPx = RowFont(c.fontPx);
    float w = 0, h = 0;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        float tw, th;
        measure(c.lines[i].text, c.fontPx, tw, th);
        if (i == 0 && c.hasTag) tw += c.fontPx * 1.1f;
        w = std::max(w, tw);
        h += th;
    }
    float nameW = 0, countW = 0;
    for (auto& r : c.rows) {
        float tw, th;
        measure(r.name, rowPx, tw, th);
        nameW = std::max(nameW, tw);
        measure(r.count, rowPx, tw, th);
        countW = std::max(countW, tw);
        h += th + 2;
    }
    // With rowPx 10, names 40 wide and counts 30 wide, the rows need 12 + 40 + 8 + 30 = 90. The
    // widest name sets the column for every row.
    if (!c.rows.empty()) w = std::max(w, rowPx * 1.2f + nameW + rowPx * 0.8f + countW);
    // A tag with no lines beside it still gets a square of at least one font size.
    if (c.lines.empty() && c.hasTag) {
        w = std::max(w, c.fontPx);
        h = std::max(h, c.fontPx);
    }
    c.box.w = w + 2 * pad;
    c.box.h = h + 2 * pad;
}

void CardLayout::Build(World& world, float width, float height, const Mat4& viewProj, const std::vector<ScreenBox>& obstacles,
                       const HudLayout::Measure& measure) {
    m_cards.clear();
    std::erase_if(m_stood, [](const Ref<Building>& b) { return !b; });
    for (Building* b : world.FindObjectsOfType<Building>())
        if (std::any_of(b->upgrades.begin(), b->upgrades.end(), [](const PurchaseAble& s) { return s.done; }) &&
            std::find(m_stood.begin(), m_stood.end(), b) == m_stood.end())
            m_stood.emplace_back(b);
    // The widgets of one place: one top-level object, and those standing right above it (a
    // zone and its title, a building and its name).
    std::vector<CardGroup> groups;
    for (Widget* w : world.FindObjectsOfType<Widget>()) {
        if (!w->visible() || w->placement != WidgetPlacement::World) continue;
        bool shown = false;
        VisitWidget(*w, Overloaded{[&](const Text& t) { shown = !t.text.empty(); },
                                   [&](const Image& i) { shown = i.picture && i.fillMethod != FillMethod::Radial; }});
        if (!shown) continue;
        Transform* root = w->transform()->root();
        Vector3 at = root->position();
        // What stands at one spot is one card (a zone, its title, its requirement panel);
        // a pop-up that rises there keeps a card of its own.
        auto popUp = [](Transform* t) { return t->gameObject()->GetComponent<CollectableScoreVisualizer>() != nullptr; };
        CardGroup* g = nullptr;
        for (auto& other : groups)
            if (other.root == root || (!popUp(root) && !popUp(other.root) && std::fabs(other.at.x - at.x) < 0.75f &&
                                       std::fabs(other.at.z - at.z) < 0.75f))
                g = &other;
        if (!g) {
            groups.push_back({root, at, {}});
            g = &groups.back();
        }
        g->pieces.push_back({w, w->WorldPosition().y});
    }

    GameObject* player = world.FindWithTag("Player");
    Vector3 from = player ? player->transform()->position() : Vector3{};
    BackPack* bag = player ? player->GetComponent<BackPack>() : nullptr;
    const ToolManager* hand = player ? player->GetComponent<ToolManager>() : nullptr;
    float unit = std::clamp(std::min(width, height) / 720.0f, 0.8f, 1.6f);
    for (auto& g : groups) {
        Building* building = CardSubjectAt<Building>(world, g.at);
        PurchasingTrigger* zone = building ? nullptr : CardSubjectAt<PurchasingTrigger>(world, g.at);
        // The opponent builds its own; a zone paid up has nothing left to sell.
        if (building && building->teamId != 0) continue;
        if (zone && zone->requiredGold() > 0 && (zone->paidGold(0) >= zone->requiredGold() || zone->paidGold(1) >= zone->requiredGold()))
            continue;
        // Only where the player can act now: a site or a zone that is near or takes what the
        // backpack holds; a hint sign when the player comes near it (read from close by, as
        // signs are: their own pop-up hides them again at once within 15 units); a tool
        // station whose tool is not in hand; a forge with an upgrade left to pay for.
        if (building) {
            const PurchaseAble* stage = building->CurrentUpgrade();
            if (!stage || stage->done) continue;
            if (!CardTakesFrom(world, g.at, bag, stage->recievedWoods < stage->requiredWood, stage->recievedStones < stage->requiredStone, false))
                continue;
        }
        if (zone && zone->requiredGold() > 0 && !CardTakesFrom(world, g.at, bag, false, false, true)) continue;
        if (g.root->gameObject()->GetComponent<PopUp3d>() && (!player || (g.at - from).magnitude() > kCardSignReach)) continue;
        ToolTrigger* station = building || zone ? nullptr : CardSubjectAt<ToolTrigger>(world, g.at);
        if (station && hand && hand->tool == station->tool) continue;
        BlackSmith* forge = building || zone ? nullptr : CardSubjectAt<BlackSmith>(world, g.at);
        if (forge) {
            const SwordUpgrade* next = forge->CurrentUpgrade();
            if (forge->teamId != 0 || !next) continue;
            int* held = bag ? bag->CounterOf(next->requiredResourceType) : nullptr;
            bool near = next->buildingRequirementUi && next->buildingRequirementUi->shown();
            if (!near && !(held && *held > 0)) continue;
        }
        if (zone) {
            // A zone in the opponent's base (its buildings the nearest) is the opponent's.
            const Building* nearest = nullptr;
            float best = 14.0f * 14.0f;
            for (Building* b : world.FindObjectsOfType<Building>()) {
                Vector3 d = b->transform()->position() - g.at;
                if (float dd = d.x * d.x + d.z * d.z; dd < best) best = dd, nearest = b;
            }
            if (nearest && nearest->teamId != 0) continue;
        }
        bool raised = building && std::any_of(building->upgrades.begin(), building->upgrades.end(), [](const PurchaseAble& s) { return s.done; });
        bool ruined = building && !raised && std::find(m_stood.begin(), m_stood.end(), building) != m_stood.end();
        Card c;
        // Counts and their names, in the level's order; names pair by object name
        // ("woodLabel" names "wood"), else by the nearest name under the same parent.
        std::vector<const Text*> others, counts;
        const CardPiece* top = &g.pieces.front();
        for (auto& p : g.pieces) {
            if (p.height > top->height) top = &p;
            VisitWidget(*p.widget, [&](const Text& t) { (CardIsCount(t.text) ? counts : others).push_back(&t); });
        }
        std::vector<const Text*> used;
        for (const Text* count : counts) {
            const Text* name = nullptr;
            for (const Text* o : others)
                if (o->transform()->parent() == count->transform()->parent() && o->gameObject()->name == count->gameObject()->name + "Label")
                    name = o;
            if (!name) {
                float best = 1e9f;
                for (const Text* o : others) {
                    if (o->transform()->parent() != count->transform()->parent()) continue;
                    if (std::find(used.begin(), used.end(), o) != used.end()) continue;
                    float d = std::fabs(o->WorldPosition().y - count->WorldPosition().y);
                    if (d < best) best = d, name = o;
                }
            }
            if (name) used.push_back(name);
            Row r{name ? name->text : "", count->text, name ? name->color : Color::white(), count->color, CardResourceColour(name ? name->text : "")};
            // A building's rows tell its stage under construction as it stands now.
            const PurchaseAble* stage = building ? building->CurrentUpgrade() : nullptr;
            if (stage && !stage->done && (r.name == "Wood" || r.name == "Stone")) {
                bool wood = r.name == "Wood";
                int got = wood ? stage->recievedWoods : stage->recievedStones, need = wood ? stage->requiredWood : stage->requiredStone;
                r.count = std::to_string(got) + "/" + std::to_string(need);
                r.countColor = got >= need ? kCardMet : Color::white();
            }
            bool same = false;
            for (auto& other : c.rows) same = same || (other.name == r.name && other.count == r.count);
            if (!same) c.rows.push_back(r);
        }
        std::vector<std::pair<float, Line>> lines;
        for (auto& p : g.pieces) {
            auto words = [&](const Text& t) {
                if (CardIsCount(t.text) || std::find(used.begin(), used.end(), &t) != used.end()) return;
                Line line{t.text, t.color};
                // A site raises its first stage (Build, or Rebuild a ruin), then its later ones
                // (Upgrade), whatever look its panel was last given.
                if (line.text == "Build here" || (building && line.text == "Done!")) line = {forge || raised ? "Upgrade" : (ruined ? "Rebuild" : "Build"), kCardAction};
                bool same = false;
                for (auto& l : lines) same = same || l.second.text == line.text;
                if (!same) lines.push_back({p.height, line});
            };
            auto tag = [&](const Image& img) {
                if (c.hasTag) return;
                c.hasTag = true;
                c.tag = CardResourceColour(img.picture->label);
                c.tagKind = img.picture->label;
                if (!img.picture->label.empty() && c.tag.r == 0.8f) c.tag = img.picture->color;
            };
            VisitWidget(*p.widget, Overloaded{words, tag});
        }
        if (c.hasTag && g.root->gameObject()->GetComponent<CollectableScoreVisualizer>()) {
            // A gathering chip is the resource gathered: its icon, on a chip of its colour,
            // the amount in a light shade of it. Hits have their own red numbers.
            c.back = {c.tag.r * 0.38f, c.tag.g * 0.38f, c.tag.b * 0.38f, 0.85f};
            Color light{c.tag.r + (1 - c.tag.r) * 0.55f, c.tag.g + (1 - c.tag.g) * 0.55f, c.tag.b + (1 - c.tag.b) * 0.55f, 1};
            for (auto& l : lines) l.second.color = light;
        }
        std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first > b.first + 0.05f; });
        if (station && !lines.empty()) {
            // A station: the tool, then "Take"; the station's own word "Tool" says nothing more.
            lines.front().second.text = CardToolName(lines.front().second.text);
            std::erase_if(lines, [](auto& l) { return l.second.text == "Tool"; });
            lines.insert(lines.begin() + 1, {lines.front().first, {"Take", kCardAction}});
        }
        if (zone && !lines.empty()) {
            // A zone: its name, then what paying there does.
            std::string title = lines.front().second.text;
            std::string verb = CardVerb(title, *zone);
            title = CardWithoutPrice(title);
            // "Hire troops" with "Hire" under it says it twice: "Troops", "Hire".
            if (title.size() > verb.size() + 1 && title.compare(0, verb.size() + 1, verb + " ") == 0) {
                title = title.substr(verb.size() + 1);
                title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
            }
            lines.front().second.text = title;
            std::erase_if(lines, [](auto& l) { return l.second.text == "Build"; });
            lines.insert(lines.begin() + 1, {lines.front().first, {verb, kCardAction}});
        }
        for (auto& l : lines) c.lines.push_back(l.second);
        for (auto& l : c.lines) c.text += (c.text.empty() ? "" : "\n") + l.text;
        for (auto& r : c.rows) c.text += (c.text.empty() ? "" : "\n") + r.name + " " + r.count;

        // A picture alone tells the player nothing to act on.
        if (c.lines.empty() && c.rows.empty()) continue;
        float sx, sy, ppu;
        if (!CardProject(viewProj, top->widget->WorldPosition(), width, height, sx, sy, ppu)) continue;
        // Readable at any distance: the size follows the distance only within a range.
        c.fontPx = std::clamp(ppu * 0.32f, 12.0f * unit, 20.0f * unit);
        c.anchorX = sx;
        c.anchorY = sy;
        c.distance = (g.at - from).magnitude();
        Measure(c, measure);
        m_cards.push_back(c);
    }

    // Nearest first; each later card finds a free place near its own or stays out.
    std::stable_sort(m_cards.begin(), m_cards.end(), [](const Card& a, const Card& b) { return a.distance < b.distance; });
    std::vector<ScreenBox> taken = obstacles;
    const float gap = 3 * unit, margin = HudLayout::kMargin;
    for (Card& c : m_cards) {
        float baseFont = c.fontPx;
        for (float scale : {1.0f, 0.82f, 0.68f}) {
            c.fontPx = baseFont * scale;
            Measure(c, measure);
            float w = c.box.w, h = c.box.h;
            // Off the window by more than its own size: not shown at all.
            if (c.anchorX < -w || c.anchorX > width + w || c.anchorY < -h || c.anchorY > height + 2 * h) break;
            const std::pair<float, float> shifts[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -2}, {-1, -1}, {1, -1}, {0, 2}};
            for (auto [fx, fy] : shifts) {
                ScreenBox b{c.anchorX - w / 2 + fx * (w + gap), c.anchorY - h + fy * (h + gap), w, h};
                b.x = std::clamp(b.x, margin, std::max(margin, width - margin - w));
                b.y = std::clamp(b.y, margin, std::max(margin, height - margin - h));
                if (!b.Inside(width, height)) continue;
                bool free = std::none_of(taken.begin(), taken.end(), [&](const ScreenBox& t) { return t.Overlaps(b, gap); });
                if (!free) continue;
                c.box = b;
                c.shown = true;
                c.alpha = scale == 1.0f && fx == 0 && fy == 0 ? 1.0f : 0.8f;
                break;
            }
            if (c.shown) break;
        }
        if (c.shown) taken.push_back(c.box);
    }
}
