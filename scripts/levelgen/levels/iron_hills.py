"""001 Iron Hills: off-centre bases, a broken ridge of walls across the middle, iron and gems
on the flanks for the blacksmith and the armory, the catapult on the right."""

from ..bases import Site
from ..characters import OPENING
from ..forges import forge
from ..pieces import mirrored
from ..world import (blocks, bridge_sign, fallen_log, loose, node, paired_nodes, sign,
                     wall_line)
from ..layout import Level

OPPONENT, PLAYER = paired_nodes([
    ("rock", [-18, 0, -14]), ("rock", [-22, 0, -8]), ("rock", [-4, 0, -14]),
    ("tree", [2, 0, -16]), ("tree", [6, 0, -12]), ("tree", [-10, 0, -10]),
    ("tree", [10, 0, -18]),
    ("gold", [-14, 0, -4]),
])
OPPONENT_ORE, PLAYER_ORE = paired_nodes([("iron", [-26, 0, -18]), ("gem", [22, 0, -20])])
# The player's half has a second iron vein and gem crystal of its own.
p_iron1, p_gem1 = PLAYER_ORE

P_TOWER1, P_TOWER2 = [-12, 0, -17], [-2, 0, -18]

LEVEL = Level(
    number="001", title="Iron Hills", next_level="002",
    width=64, depth=64,
    spawn=[-8, 0, -21], base_z=-23,
    sites=[
        Site("hall", "Town Hall", [-14, 0, -24], [(32, 24), (108, 90)]),
        Site("barracks", "Barracks", [-2, 0, -25], [(90, 72)]),
        Site("workshop", "Workshop", [-8, 0, -28], [(72, 99)]),
    ],
    progression_effect=25,
    nodes=OPPONENT + OPPONENT_ORE + PLAYER + [
        node("mid.gold", "gold", [0, 0, 0]),
        p_iron1, node("p.iron2", "iron", [-24, 0, -24]),
        p_gem1, node("p.gem2", "gem", [25, 0, -14]),
    ],
    middle=[
        *wall_line("ridge", 2, -6, -4, first=1),
        *wall_line("ridge", -2, 4, 6, first=4),
        *blocks("boulder", "boulder", [[-28, 0, 10], [28, 0, -8]]),
        fallen_log([-14, 0, 4], 30),
        *bridge_sign([-28, 0, 2]),
        *loose([("iron", 1, [-10, 0, -20]), ("gem", 1, [-6, 0, -20])]),
        *forge("blacksmith", [-20, 0, -28], [(20, 8), (30, 16), (40, 24)]),
        *forge("armory", [16, 0, -20], [(5, 4), (10, 8)]),
    ],
    catapult=[22, 0, 0],
    troops=[6, 0, -24],
    towers=[(P_TOWER1, -1), (P_TOWER2, 1)],
    enemy_towers=[mirrored(P_TOWER1), mirrored(P_TOWER2)],
    sword=[12, 0, -26],
    stations=([-27, 0, -2], [-27, 0, -6], [18, 0, -26]),
    signs=[
        sign("iron", [-22, 0, -20], "Iron for the blacksmith"),
        sign("gem", [20, 0, -16], "Gems for the armory"),
    ],
    enemy_view_z=8,
    leader_speed=3.2, leader_damage=12,
    plan=OPENING + ["GatheringGold", "GatheringWood", "Build"],
    wait_for_attack_building=40,
    opponent_names=["Halvard", "Ingrid", "Ulf", "Yrsa"],
)
