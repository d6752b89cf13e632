"""000 Green Valley: mirrored bases at the ends, rocks, trees and gold in the middle band, two
short walls across the centre line, the catapult on the left."""

from ..bases import Site
from ..characters import OPENING
from ..pieces import mirrored
from ..world import blocks, bridge_sign, fallen_log, loose, node, paired_nodes, sign
from ..layout import Level

MID_GOLD = [-14, 0, -2]
OPPONENT, PLAYER = paired_nodes([
    ("rock", [5, 0, -13]), ("rock", [-6, 0, -12]), ("rock", [12, 0, -16]),
    ("tree", [-11, 0, -15]), ("tree", [-13, 0, -11]), ("tree", [10, 0, -10]),
    ("tree", [-2, 0, -9]),
    ("gold", [0, 0, -5]),
])

LEVEL = Level(
    number="000", title="Green Valley", next_level="001",
    width=60, depth=60,
    spawn=[0, 0, -20], base_z=-22,
    sites=[
        Site("hall", "Town Hall", [-7, 0, -23], [(28, 20), (110, 90)]),
        Site("barracks", "Barracks", [7, 0, -23], [(90, 70)]),
        Site("workshop", "Workshop", [0, 0, -27], [(70, 100)]),
    ],
    progression_effect=25,
    nodes=OPPONENT + [node("mid.gold", "gold", mirrored(MID_GOLD))]
    + PLAYER + [node("mid.gold2", "gold", MID_GOLD)],
    middle=[
        *blocks("boulder", "boulder", [[-24, 0, 8], [24, 0, -8], [22, 0, 12], [-22, 0, -10]]),
        *blocks("wall", "wall", [[-9, 0, 0], [9, 0, 0]]),
        fallen_log([-6, 0, -2], 60),
        *bridge_sign([24, 0, -2]),
        *loose([("gold", 1, [-2, 0, -18]), ("gold", 2, [2, 0, -18]), ("stone", 1, [0, 0, -16])]),
    ],
    catapult=[-20, 0, 0],
    troops=[18, 0, -21],
    towers=[([-4, 0, -17], -1), ([4, 0, -17], 1)],
    # Straight across from the player's, numbered from the same (left) side.
    enemy_towers=[[-4, 0, 17], [4, 0, 17]],
    sword=[18, 0, -15],
    stations=([-18, 0, -15], [-18, 0, -19], [-18, 0, -23]),
    signs=[
        sign("wood", [-9, 0, -17], "Chop trees for wood"),
        sign("gold", [3, 0, -5], "Gold buys troops and towers"),
    ],
    enemy_view_z=6,
    leader_speed=3.2, leader_damage=12,
    plan=OPENING + ["GatheringGold", "GatheringWood", "Build"],
    wait_for_attack_building=40,
    opponent_names=["Rurik", "Astrid", "Bjorn", "Sigrid"],
)
