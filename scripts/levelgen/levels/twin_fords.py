"""002 Twin Fords: two walls across the field with three fords each, four buildings a side,
a third enemy tower in front of the opponent's base, a quicker, harder-hitting leader."""

from ..bases import Site
from ..characters import OPENING
from ..forges import forge
from ..pieces import mirrored
from ..world import bridge_sign, fallen_log, ford, loose, node, paired_nodes, sign, wall_line
from ..layout import Level

WIDTH, DEPTH = 60, 66
# Both walls run fence to fence; the gaps are the fords (left, middle, right).
WALL_FROM, WALL_TO = -27, 27
FORDS = [(-22, -14), (-6, 6), (14, 22)]
FAR_WALL_Z, NEAR_WALL_Z = 5, -3

OPPONENT, PLAYER = paired_nodes([
    ("rock", [20, 0, -14]), ("rock", [-20, 0, -14]), ("rock", [0, 0, -16]),
    ("tree", [8, 0, -14]), ("tree", [-8, 0, -13]), ("tree", [24, 0, -20]),
    ("tree", [-24, 0, -20]),
    ("gold", [14, 0, -8]),
])
# Two more trees a side, just in front of the towers.
OPPONENT_TREES, PLAYER_TREES = paired_nodes([("tree", [-4, 0, -19]), ("tree", [4, 0, -17])],
                                            first={"tree": 5})
MID_GOLD = [-20, 0, 0]

LEVEL = Level(
    number="002", title="Twin Fords", next_level="000",
    width=WIDTH, depth=DEPTH,
    spawn=[0, 0, -24], base_z=-26,
    sites=[
        Site("hall", "Town Hall", [0, 0, -28], [(32, 24), (70, 70)]),
        Site("barracks", "Barracks", [-10, 0, -26], [(63, 56)]),
        Site("workshop", "Workshop", [10, 0, -26], [(49, 77)]),
        Site("granary", "Granary", [-18, 0, -22], [(42, 63)]),
    ],
    progression_effect=20,
    # The gems sit on the right flank of both halves (reflected across the centre line, not
    # turned round it); the only iron vein is the player's.
    nodes=OPPONENT + [node("e.gem1", "gem", [26, 0, 8])] + PLAYER + [
        node("mid.gold", "gold", MID_GOLD), node("mid.gold2", "gold", mirrored(MID_GOLD)),
        node("p.iron1", "iron", [-26, 0, -8]), node("p.gem1", "gem", [26, 0, -8]),
    ] + PLAYER_TREES + OPPONENT_TREES,
    middle=[
        *wall_line("wallA", FAR_WALL_Z, WALL_FROM, WALL_TO, FORDS),
        *wall_line("wallB", NEAR_WALL_Z, WALL_FROM, WALL_TO, FORDS),
        ford("river0", FAR_WALL_Z, WIDTH - 2),
        ford("river1", NEAR_WALL_Z, WIDTH - 2),
        fallen_log([18, 0, 2], 90),
        *bridge_sign([-2, 0, 1]),
        *loose([("wood", 1, [4, 0, -22])]),
        *forge("blacksmith", [-26, 0, -16], [(20, 10), (35, 20)]),
        *forge("armory", [26, 0, -16], [(5, 5), (12, 10)]),
    ],
    catapult=[0, 0, -4],
    troops=[18, 0, -28],
    towers=[([-6, 0, -20], -1), ([6, 0, -20], 1)],
    # Straight across from the player's; the third stands in front of the opponent's base.
    enemy_towers=[[-6, 0, 20], [6, 0, 20], [0, 0, 12]],
    sword=[-26, 0, -28],
    stations=([26, 0, -28], [26, 0, -24], [-26, 0, -24]),
    signs=[
        sign("ford", [-10, 0, -6], "Cross at the fords"),
        sign("gold", [14, 0, -6], "Gold buys the catapult"),
    ],
    enemy_view_z=10,
    leader_speed=3.3, leader_damage=15,
    plan=OPENING + ["Build", "GatheringWood", "GatheringStone"],
    wait_for_attack_building=30,
    opponent_names=["Gudrun", "Leif", "Thyra", "Orm"],
)
