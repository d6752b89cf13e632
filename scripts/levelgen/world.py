"""What lies between the bases: resource nodes, walls and boulders, the fallen log, the bridge
sign, loose pickups, the catapult and the hint signs."""

from collections import namedtuple

from .bases import SFX, zone
from .pieces import (LayoutError, box_collider, call, comp, health_bar, mirrored, obj, placed, ref,
                     set_active, shape, world_text)

# Node kinds: the template each is a copy of. Stone, wood and gold are what the opponent's
# brain goes out for; iron and gems are for the blacksmith and the armory.
NODE_TEMPLATES = {"rock": "rock", "tree": "tree", "gold": "gold_vein", "iron": "iron_vein",
                  "gem": "gem_crystal"}
BRAIN_KINDS = ("rock", "tree", "gold")


Node = namedtuple("Node", "id kind position")


def node(id, kind, position):
    if kind not in NODE_TEMPLATES:
        raise LayoutError(f'node "{id}": unknown kind "{kind}" '
                          f'(one of {", ".join(NODE_TEMPLATES)})')
    return Node(id, kind, position)


def paired_nodes(kinds_and_points, first=None):
    """Nodes of both halves from the player's half: [(kind, point), ...] gives p.KIND1, ... on
    the player's half and e.KIND1, ... on the mirrored points; `first` may start a kind's
    numbering later ({"tree": 5}). Returns (opponent's nodes, player's nodes)."""
    counts, pairs = dict(first or {}), []
    for kind, point in kinds_and_points:
        number = counts.get(kind, 1)
        counts[kind] = number + 1
        pairs.append((f"{kind}{number}", kind, point))
    return ([node(f"e.{name}", kind, mirrored(point)) for name, kind, point in pairs],
            [node(f"p.{name}", kind, point) for name, kind, point in pairs])


def nodes_objects(nodes):
    return [placed(NODE_TEMPLATES[n.kind], n.id, n.position) for n in nodes]


def brain_resources(nodes):
    """The opponent's brain looks at the stone, wood and gold of its own half first."""
    wanted = [n.id for n in nodes if n.kind in BRAIN_KINDS]
    return [i for i in wanted if i.startswith("e.")] + [i for i in wanted if not i.startswith("e.")]


def wall_line(prefix, z, first_x, last_x, gaps=(), first=0):
    """A wall of one-unit blocks (templates/wall) along x at depth z, from first_x to last_x,
    leaving out each gap (first x, last x) as a way through. Blocks are numbered from `first`."""
    xs = [x for x in range(first_x, last_x + 1)
          if not any(lo <= x <= hi for lo, hi in gaps)]
    return [placed("wall", f"{prefix}{n}", [x, 0, z]) for n, x in enumerate(xs, first)]


def blocks(template, prefix, points, first=1):
    """Numbered copies of one template: wall1, wall2, ... or boulder1, ..."""
    return [placed(template, f"{prefix}{n}", p) for n, p in enumerate(points, first)]


def ford(id, z, width):
    """Water drawn across the field under a wall line (looks only)."""
    return obj(id, [shape("disc", "Water", [width, 0.02, 1.6])], name="Ford",
               position=[0, 0.02, z])


def fallen_log(position, yaw):
    return obj("log", [
        box_collider([3, 1, 1.2], [0, 0.4, 0]),
        comp("TreeDropEvents"),
        shape("cylinder", "Wood", [0.5, 3, 0.5], [0, 0.3, 0]),
    ], name="FallenLog", position=position, rotation=[0, yaw, 0])


def bridge_sign(position):
    """The sign that asks for wood for the bridge, and the script that flips it once the
    player carries enough."""
    def line(id, text, active=None, color=None):
        return obj(id, [world_text(text, [3, 0.5], 36, color)], active=active, position=[0, 2, 0])
    return [
        obj("bridge.sign", [], [line("bridge.need", "Bring 30 wood for a bridge"),
                                line("bridge.ready", "Bridge ready!", False, "#7CFF7C")],
            position=position),
        obj("script.bridge", [comp("BridgeIndicatorManager", backPack=ref("player", "BackPack"),
                                   bridgeIndicator=ref("bridge.ready"),
                                   woodIndicator=ref("bridge.need"))]),
    ]


def loose(items):
    """Pickups lying on the ground from the start: [(resource, id number, point), ...]."""
    return [placed(f"loose_{kind}", f"loose.{kind}{n}", p) for kind, n, p in items]


CATAPULT_GOLD = 60


def catapult(position):
    """The catapult, its zone (whoever buys it, its flag shows) and the zone's marker."""
    def flag(colour):
        return obj(f"catapult.flag.{colour.lower()}", [shape("box", colour, [0.5, 0.3, 0.05])],
                   active=False, position=[0.8, 1.6, -0.8])
    machine = obj("catapult", [
        box_collider([2, 1.5, 2.4], [0, 0.75, 0]),
        comp("Catapult", active=False, teamId=0, healthBar=ref("catapult.hb", "HealthBar"),
             countDownTimer=ref("catapult.counter.text", "Text"),
             counterObj=ref("catapult.counter"), _fireballPrefab="templates/fireball",
             _firingTransform=ref("catapult.launch"),
             _catapultAnimator=ref("catapult.model", "Animator"), _lookSpeed=2,
             onFiring=[SFX],
             onDeath=[set_active("catapult.flag.blue", False),
                      set_active("catapult.flag.red", False)],
             onBeingReset=[call("#zone.catapult:PurchasingTrigger.ResetCatapult"),
                           call("#zone.catapult:PurchasingTrigger.ResetUi")]),
    ], [
        obj("catapult.model", [
            comp("Animator", controller="Catapult"),
            comp("CatapultFireEvent", catapult=ref("catapult", "Catapult")),
            shape("box", "Wood", [1.8, 0.6, 2.2], [0, 0.5, 0]),
        ], name="Model"),
        obj("catapult.arm", [shape("box", "Wood", [0.2, 0.2, 2.0])], position=[0, 1.1, -0.3],
            rotation=[-30, 0, 0]),
        obj("catapult.launch", position=[0, 1.8, 0.6]),
        flag("Blue"),
        flag("Red"),
        health_bar("catapult.hb", [0, 2.6, 0], [1.4, 0.16]),
        obj("catapult.counter", [], [
            obj("catapult.counter.text", [world_text("7", [1, 0.5], 60, "#FF8060")]),
        ], active=False, position=[0, 2.2, 0]),
    ], name="Catapult", position=position)
    purchase = zone("zone.catapult", "Catapult", position, CATAPULT_GOLD,
                    catapult=ref("catapult", "Catapult"),
                    onPurchasedByBlueTeam=[set_active("catapult.flag.blue", True),
                                           set_active("catapult.flag.red", False)],
                    onPurchasedByRedTeam=[set_active("catapult.flag.red", True),
                                          set_active("catapult.flag.blue", False)])
    marker = obj("zone.catapult.marker", [comp("CatapultPurchasingTrigger")])
    return [machine] + purchase + [marker]


def sign(key, position, text):
    """A hint sign whose board pops up when the player comes near."""
    id = f"sign.{key}"
    return obj(id, [
        comp("SphereCollider", isTrigger=True, radius=3),
        comp("_3dPopUp", ignoreDistance=False),
    ], [
        obj(f"{id}.pivot", [], [
            obj(f"{id}.pivot.board", [
                comp("Animator", controller="PopUp"),
                world_text(text, [3, 0.5], 40, "#FFF4C0"),
                shape("box", "Panel", [3.2, 0.7, 0.05]),
            ]),
        ], position=[0, 2.2, 0]),
        obj(f"{id}.post", [shape("cylinder", "Wood", [0.12, 1.9, 0.12], [0, 0.95, 0])]),
    ], name="HintSign", position=position)
