#pragma once
#include <string>
#include <vector>

#include "engine/reflect/Codecs.h"
#include "engine/scene/Component.h"

template <class T>
class TypeBuilder;

// One side's row in the army-power table.
struct Team {
    int teamId = 0;
    int numberOfFollowers = 0;
    float armyPower = 0;

    static const char* TypeName() { return "Team"; }
    static void Describe(TypeBuilder<Team>& t);
};

// The `teams` table is looked up by team id (entry k belongs to team k), so its layout is checked
// while the level is read: a broken table fails the load with an error on that field.
template <>
const FieldCodec* CodecFor<std::vector<Team>>();

// Per-level table of follower counts and army power for each side.
class ArmyPowerInfoHolder : public Component {
public:
    static Ref<ArmyPowerInfoHolder> Instance;

    std::vector<Team> teams;

    void AddTroop(int teamId, float troopPower);
    void RemoveTroop(int teamId, float troopPower);
    int MostPowerFullArmy() const;

    // Empty when entry k of the table has teamId k for every k and the table is not empty;
    // otherwise a sentence naming the first entry that breaks the layout.
    static std::string LayoutError(const std::vector<Team>& teams);

    void Awake() override;
    void OnEnable() override;

    static void Describe(TypeBuilder<ArmyPowerInfoHolder>& t);

private:
    Team* Find(int teamId);
};
