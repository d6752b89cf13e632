#pragma once
#include <cstddef>
#include <string>

// The names that give the parts of a model their roles in the window, in one place. The game
// itself knows none of them: they are how the templates and levels name their objects and
// animator states, and docs/levels.md lists them for level designers.
//
// Object names (exact):
//   name                                  where                       what the window does
//   Body, Head, ArmL, ArmR, LegL, LegR    below an Animator           a limb, turning about its object's position
//   Arm                                   below an Animator           a machine's throwing arm
//   Yield, Spent                          below a Resource            shown while the node can be gathered /
//                                                                     while it waits to grow back
//   Foundation, Ruin                      below a Building            shown while it has never stood /
//                                                                     once it stood and lost every stage
//   Site                                  a disc child of a Building  outlined in its side's colour
//   Stage1, Stage2, ...                   a child of a Building       the stage's shape: scaffolding and rising
//                                                                     walls while it is paid
//   Wall, ToolStation, HintSign           a model's object            palette: dark walls are stone, a
//                                                                     station's dark pad wood, a sign's board wood
//                                                                     and seen through when the player is behind it
//
// Animator states (the state's name contains the word; one state may have several roles):
//   Dance                 hops, turns, arms up          Hit         shakes
//   Fire                  rocks back, the Arm flings    Death, Die  falls over backwards and stays down
//   Wave                  a banner's cloth flutters     Sway        a treetop leans in the wind
//   Move, Run             walks (so does the Animator's bool parameter "Move")
//   Attack, Minning, Cutting, Gather                    the right arm swings through a blow

template <class Role>
struct NamedRole {
    const char* name;
    Role role;
};

// The role a table gives an exact name, or `none`.
template <class Role, size_t N>
Role RoleNamed(const NamedRole<Role> (&table)[N], const std::string& name, Role none) {
    for (const auto& entry : table)
        if (name == entry.name) return entry.role;
    return none;
}

// A limb of an animated model: its object's position is the joint it turns about, and
// everything below it (the tool in the right hand) turns with it. Other shapes only follow the
// motion of the model as a whole.
enum class Limb { None, Body, Head, ArmL, ArmR, LegL, LegR, Arm };
inline constexpr NamedRole<Limb> kLimbNames[] = {
    {"Body", Limb::Body}, {"Head", Limb::Head}, {"ArmL", Limb::ArmL}, {"ArmR", Limb::ArmR},
    {"LegL", Limb::LegL}, {"LegR", Limb::LegR}, {"Arm", Limb::Arm},
};

// A part shown or marked by the state of the resource or building above it.
enum class PartRole { None, Yield, Spent, Foundation, Ruin, Site };
inline constexpr NamedRole<PartRole> kPartNames[] = {
    {"Yield", PartRole::Yield}, {"Spent", PartRole::Spent}, {"Foundation", PartRole::Foundation},
    {"Ruin", PartRole::Ruin},   {"Site", PartRole::Site},
};

// The prefix of a building's stage objects, numbered from 1.
inline constexpr const char* kStagePrefix = "Stage";
inline std::string StageName(int index) { return kStagePrefix + std::to_string(index + 1); }

// A model whose colours the window keeps in the palette.
enum class ModelKind { None, Wall, ToolStation, HintSign };
inline constexpr NamedRole<ModelKind> kModelNames[] = {
    {"Wall", ModelKind::Wall}, {"ToolStation", ModelKind::ToolStation}, {"HintSign", ModelKind::HintSign},
};

// What an animator state shows, as flags: a state's name may hold several of the words.
enum class StatePose : unsigned { Dance = 1, Hit = 2, Fire = 4, Death = 8, Wave = 16, Sway = 32, Move = 64, Swing = 128 };
inline constexpr NamedRole<StatePose> kStateWords[] = {
    {"Dance", StatePose::Dance},   {"Hit", StatePose::Hit},  // "Resource Hit" too
    {"Fire", StatePose::Fire},     {"Death", StatePose::Death},    {"Die", StatePose::Death},
    {"Wave", StatePose::Wave},     {"Sway", StatePose::Sway},      {"Move", StatePose::Move},
    {"Run", StatePose::Move},      {"Attack", StatePose::Swing},   {"Minning", StatePose::Swing},
    {"Cutting", StatePose::Swing}, {"Gather", StatePose::Swing},
};
// The Animator's bool parameter that walks a model whatever its state.
inline constexpr const char* kMoveParameter = "Move";

// The poses a state's name asks for.
class StatePoses {
public:
    explicit StatePoses(const std::string& state) {
        for (const auto& word : kStateWords)
            if (state.find(word.name) != std::string::npos) m_flags |= static_cast<unsigned>(word.role);
    }
    bool Has(StatePose pose) const { return (m_flags & static_cast<unsigned>(pose)) != 0; }

private:
    unsigned m_flags = 0;
};
