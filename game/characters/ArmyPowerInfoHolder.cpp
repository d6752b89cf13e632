/*
 * Keeps a running troop count and power sum for each side and tells which side is strongest. A
 * table read from level data passes through a codec that reports a broken layout, and Awake
 * repeats the check for tables filled by code. AddTroop and RemoveTroop then find a row by its id
 * and shift both sums. MostPowerFullArmy instead uses an id as an index, which is why entry k must
 * carry teamId k.
 */
#include "game/characters/ArmyPowerInfoHolder.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/GameObject.h"

Ref<ArmyPowerInfoHolder> ArmyPowerInfoHolder::Instance;

void Team::Describe(TypeBuilder<Team>& t) {
    t.Field("teamId", &Team::teamId)
        .Doc("Side this row counts; must equal the row's place in the table (0 = player, 1 = opponent)");
    t.Field("numberOfFollowers", &Team::numberOfFollowers)
        .Doc("Troops this side has hired so far; starts at 0 and rises and falls during the match");
    t.Field("armyPower", &Team::armyPower)
        .Doc("Summed strength of this side's troops; the side with the most leads");
}
STONEWOOD_RECORD(Team);

namespace {
struct TeamTableCodec : codec::ListCodec<Team> {
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        // The base codec fills the vector first, because the layout check needs the finished
        // table.
        codec::ListCodec<Team>::Read(j, f, ctx);
        if (!j.is_array()) return;  // already reported
        std::string error = ArmyPowerInfoHolder::LayoutError(*static_cast<const std::vector<Team>*>(f));
        if (!error.empty()) ctx.Error(error);
    }
};
}  // namespace

template <>
const FieldCodec* CodecFor<std::vector<Team>>() {
    static TeamTableCodec c;
    return &c;
}

std::string ArmyPowerInfoHolder::LayoutError(const std::vector<Team>& teams) {
    if (teams.empty()) return "the table needs one entry per team, starting with teamId 0";
    // With ids 0, 2 the loop passes entry 0 and stops at entry 1, reporting teamId 2 where 1 was
    // expected.
    for (size_t k = 0; k < teams.size(); ++k)
        if (teams[k].teamId != static_cast<int>(k))
            return "entry [" + std::to_string(k) + "] has teamId " + std::to_string(teams[k].teamId) +
                   ", expected " + std::to_string(k) + " (entry k must have teamId k)";
    return "";
}

void ArmyPowerInfoHolder::Awake() {
    // A table built in code (not read from a level) gets the same check, as a diagnostic.
    std::string error = LayoutError(teams);
    if (!error.empty()) Diag::Error(gameObject()->Path() + " > ArmyPowerInfoHolder > teams: " + error);
}

void ArmyPowerInfoHolder::OnEnable() { Instance = this; }

Team* ArmyPowerInfoHolder::Find(int teamId) {
    for (Team& t : teams)
        if (t.teamId == teamId) return &t;
    return nullptr;
}

void ArmyPowerInfoHolder::AddTroop(int teamId, float troopPower) {
    // An id without a row changes nothing.
    if (Team* t = Find(teamId)) {
        t->numberOfFollowers += 1;
        t->armyPower += troopPower;
    }
}

// Pass the same power that AddTroop got for this troop, or the difference stays in the side's sum.
void ArmyPowerInfoHolder::RemoveTroop(int teamId, float troopPower) {
    if (Team* t = Find(teamId)) {
        t->numberOfFollowers -= 1;
        t->armyPower -= troopPower;
    }
}

int ArmyPowerInfoHolder::MostPowerFullArmy() const {
    if (teams.empty()) return 0;
    int best = teams.front().teamId;
    // The comparison is strict, so a tie keeps the earlier row: powers 5, 8, 8 give team 1.
    for (const Team& e : teams) {
        // The current best is read by index. A table whose ids are not their indices is refused
        // at load; here an id outside the table simply never wins, instead of reading past it.
        if (best < 0 || best >= static_cast<int>(teams.size())) break;
        if (teams[static_cast<size_t>(best)].armyPower < e.armyPower) best = e.teamId;
    }
    return best;
}

void ArmyPowerInfoHolder::Describe(TypeBuilder<ArmyPowerInfoHolder>& t) {
    t.Field("teams", &ArmyPowerInfoHolder::teams)
        .Doc("One row per side, entry k for team k; an empty table is refused");
}
STONEWOOD_COMPONENT(ArmyPowerInfoHolder, "ArmyPowerInfoHolder");
