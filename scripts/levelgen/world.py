"""What lies between the bases: resource nodes, walls and boulders, the fallen log, the bridge
sign, loose pickups, the catapult and the hint signs."""

import difflib
from collections import namedtuple

from . import source
from .bases import SFX, zone
from .pieces import (LayoutError, box_collider, call, comp, health_bar, mirrored, obj, placed, ref,
                     set_active, shape, world_text)

# Node kinds: the template each is a copy of. Stone, wood and gold are what the opponent's
# brain goes out for; iron and gems are for the blacksmith and the armory.
NODE_TEMPLATES = {"rock": "rock", "tree": "tree", "gold": "gold_vein", "iron": "iron_vein",
                  "gem": "gem_crystal"}
BRAIN_KINDS = ("rock", "tree", "gold")


# `source`: the level module's line that placed the node.
Node = namedtuple("Node", "id kind position source", defaults=(None,))


def node(id, kind, position):
    if kind not in NODE_TEMPLATES:
        close = difflib.get_close_matches(str(kind), NODE_TEMPLATES, n=1)
        raise LayoutError(f'node "{id}": unknown kind "{kind}" '
                          + (f'(did you mean "{close[0]}"?)' if close
                             else f'(one of {", ".join(NODE_TEMPLATES)})'))
    frame = source.level_frame(source._stack())
    return Node(id, kind, position, frame and source.shown(frame.f_code.co_filename, frame.f_lineno))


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
    """A trunk lying along its x, with a broken branch and the stump it fell from."""
    return obj("log", [
        box_collider([3, 1, 1.2], [0, 0.4, 0]),
        comp("TreeDropEvents"),
    ], [
        obj("log.trunk", [shape("cylinder", "Bark", [0.55, 3, 0.55])], position=[0, 0.3, 0],
            rotation=[0, 0, 90]),
        obj("log.cut", [shape("cylinder", "Wood", [0.46, 0.03, 0.46])], position=[1.51, 0.3, 0],
            rotation=[0, 0, 90]),
        obj("log.branch", [shape("cylinder", "Bark", [0.14, 0.8, 0.14])],
            position=[-0.5, 0.55, 0.25], rotation=[40, 0, 0]),
        obj("log.leaves", [shape("sphere", "Leaf", [0.7, 0.45, 0.6])], position=[-0.5, 0.8, 0.5]),
    ], name="FallenLog", position=position, rotation=[0, yaw, 0])


def bridge_sign(position):
    """The sign that asks for wood for the bridge, and the script that flips it once the
    player carries enough."""
    def line(id, text, active=None, color=None):
        return obj(id, [world_text(text, [3, 0.5], 36, color)], active=active, position=[0, 2, 0])
    board = [
        obj("bridge.post1", [shape("cylinder", "Bark", [0.12, 1.7, 0.12], [0, 0.85, 0])],
            position=[-0.8, 0, 0.1]),
        obj("bridge.post2", [shape("cylinder", "Bark", [0.12, 1.7, 0.12], [0, 0.85, 0])],
            position=[0.8, 0, 0.1]),
        obj("bridge.board", [shape("box", "Wood", [2.0, 0.55, 0.08])], position=[0, 1.45, 0.12]),
        # The planks waiting to be laid.
        *[obj(f"bridge.plank{i}", [shape("box", "Wood", [1.6, 0.1, 0.3])],
              position=[1.6, 0.05 + 0.1 * i, -0.4 + 0.04 * i], rotation=[0, 8 * i, 0])
          for i in range(3)],
    ]
    return [
        obj("bridge.sign", [], [line("bridge.need", "Bring 30 wood for a bridge"),
                                line("bridge.ready", "Bridge ready!", False, "#7CFF7C")] + board,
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
            shape("box", "Wood", [1.5, 0.3, 2.2], [0, 0.55, 0]),
        ], [
            *[obj(f"catapult.wheel{i}", [shape("cylinder", "Bark", [0.7, 0.16, 0.7])],
                  position=[x, 0.35, z], rotation=[0, 0, 90])
              for i, (x, z) in enumerate([(-0.85, -0.7), (0.85, -0.7), (-0.85, 0.7), (0.85, 0.7)], 1)],
            *[obj(f"catapult.post{i}", [shape("box", "Wood", [0.16, 0.9, 0.16], [0, 0.45, 0])],
                  position=[x, 0.7, -0.3]) for i, x in enumerate([-0.45, 0.45], 1)],
            obj("catapult.axle", [shape("cylinder", "Iron", [0.12, 1.0, 0.12])],
                position=[0, 1.1, -0.3], rotation=[0, 0, 90]),
            # The throwing arm turns about the axle; its cup is at the back end, over the frame.
            obj("catapult.arm", [shape("box", "Wood", [0.2, 0.2, 2.0])], [
                obj("catapult.cup", [shape("cylinder", "Bark", [0.5, 0.2, 0.5])],
                    position=[0, 0.12, 0.9]),
            ], name="Arm", position=[0, 1.1, -0.3], rotation=[-30, 0, 0]),
        ], name="Model"),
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
