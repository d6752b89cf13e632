"""What stands on each side's base: building sites, arrow towers, hiring zones, tool stations."""

from .characters import drops
from .pieces import (at_height, call, comp, mirrored, obj, offset, placed, ref, set_active,
                     shape, world_text)

SIDES = {"p": {"team": 0, "material": "Blue", "text": "#BFD4FF"},
         "e": {"team": 1, "material": "Red", "text": "#FFC0C0"}}
SFX = call("#audio.sfx:RandomAudio.PlayRandomSound")
BANNER_OFFSET = 2.7
TITLE_HEIGHT = 5.6
CROWN_HEIGHT = 6.6
ZONE_TITLE_HEIGHT = 3.0


class Site:
    """A building site of the player's side: `key` (hall, barracks, ...), the name shown,
    where it stands, and the stone/wood cost of each stage. The opponent's copy stands on the
    mirrored point."""

    def __init__(self, key, name, position, stages):
        self.key, self.name, self.position, self.stages = key, name, position, stages


def _building(side, site, position, progression_effect):
    id = f"{side}.{site.key}"
    stages = []
    for number, (stone, wood) in enumerate(site.stages, 1):
        done = [set_active(f"{id}.building.stage{number}", True)]
        if number == len(site.stages):
            done.append(set_active(f"{id}.building.roof", True))
        stages.append({"requiredStone": stone, "requiredWood": wood, "onDone": done + [SFX]})
    ruin = [set_active(f"{id}.building.{part}", False) for part in ("stage1", "stage2", "roof")]
    fields = {"teamId": SIDES[side]["team"], "health": 0, "progressionEffect": progression_effect,
              "upgrades": stages,
              "customHealthEvent": [{"triggerOnThisValue": 0,
                                     "_event": ruin + [call(f"#{id}:Building.Explode")]}]}
    if side == "e":
        # The opponent builds without the progress pop-ups over its sites.
        fields["buildingProgressVisualizer"] = None
    banner = obj(f"{id}.banner", [shape("cylinder", "Wood", [0.1, 3, 0.1], [0, 1.5, 0])], [
        obj(f"{id}.banner.flag", [
            comp("Animator", controller="Flag"),
            comp("RandomStartMotionFrame", _startMotionName="Wave"),
            shape("box", SIDES[side]["material"], [0.7, 0.45, 0.05]),
        ], position=[0.35, 2.6, 0]),
    ], name="Banner", position=offset(position, BANNER_OFFSET, BANNER_OFFSET))
    title = obj(f"{id}.title", [world_text(site.name, [3, 0.5], 40, SIDES[side]["text"])],
                position=at_height(position, TITLE_HEIGHT))
    return [placed("building", id, position, name=site.name, override={"Building": fields}),
            banner, title]


def buildings(sites, progression_effect):
    """Both sides' sites (player's first), then the crowns over the halls and the hall's drop."""
    out = []
    for site in sites:
        out += _building("p", site, site.position, progression_effect)
    for site in sites:
        out += _building("e", site, mirrored(site.position), progression_effect)
    hall = next(site.position for site in sites if site.key == "hall")
    for side, position in (("p", hall), ("e", mirrored(hall))):
        out.append(obj(f"{side}.hall.crown", [
            comp("rotate", XSpeed=0, YSpeed=3, ZSpeed=0),
            shape("cone", "Gold", [1, 0.8, 1]),
        ], name="WinningCrown", active=False, position=at_height(position, CROWN_HEIGHT)))
    out.append(obj("p.hall.drop", [drops(3, building=ref("p.hall", "Building"))], position=hall))
    return out


def zone(id, name, position, gold, **purchase):
    """A gold zone (templates/zone) and the title over it."""
    trigger = {"_requiredGold": gold, **purchase}
    title = obj(f"{id}.title", [world_text(f"{name} - {gold} gold", [3.6, 0.45], 40, "#FFFFFF")],
                position=at_height(position, ZONE_TITLE_HEIGHT))
    return [placed("zone", id, position, name=name, override={"PurchasingTrigger": trigger}),
            title]


TROOP_SPACING = 0.8
TROOP_ROW = 0.3
TROOP_GOLD = 15


def troop_zones(position):
    """Each side's troop zone with its three troops standing in a row at the back of it."""
    out = []
    for side, at in (("p", position), ("e", mirrored(position))):
        out += zone(f"zone.troops.{side}", "Hire troops", at, TROOP_GOLD)
        for number in (1, 2, 3):
            out.append(placed("troop", f"{side}.troop{number}",
                              offset(at, (number - 2) * TROOP_SPACING, TROOP_ROW), name="Troop"))
    return out


TOWER_GOLD = 15
FLAG_HEIGHT = 3.9


def _tower(side, number, position, hired):
    id = f"{side}.tower{number}"
    fields = {"teamId": SIDES[side]["team"], "hired": hired, "active": hired}
    if hired:
        fields["onBeingReset"] = [call(f"#{id}:ArrowTower2.Activate")]
    return [placed("tower", id, position, name="ArrowTower", override={"ArrowTower2": fields}),
            obj(f"{id}.flag", [shape("box", SIDES[side]["material"], [0.6, 0.3, 0.06])],
                position=at_height(position, FLAG_HEIGHT))]


def towers(player_towers, enemy_towers):
    """The player's towers, each hired in a zone beside it: (position, zone side: -1 left or
    +1 right). The opponent's towers (positions) are hired from the start."""
    out = []
    for number, (position, zone_side) in enumerate(player_towers, 1):
        out += _tower("p", number, position, False)
        out += zone(f"zone.p.tower{number}", "Arrow tower",
                    offset(position, zone_side * 2.5, -1.5), TOWER_GOLD,
                    onDone=[call(f"#p.tower{number}:ArrowTower2.Hire"),
                            call(f"#p.tower{number}:ArrowTower2.Activate"), SFX])
    for number, position in enumerate(enemy_towers, 1):
        out += _tower("e", number, position, True)
    return out


def sword_zone(position):
    """Sword upgrade: can be bought again, each time the zone opens anew."""
    return zone("zone.sword", "Sword upgrade", position, 25, upgrade=True,
                onUpgrade=[set_active("player.tool.sword", True)],
                onDone=[call("#zone.sword:PurchasingTrigger.ResetCatapult"),
                        call("#zone.sword:PurchasingTrigger.ResetUi")])


STATIONS = [("axe", "Axe", "AxeStation"), ("pickaxe", "PickAxe", "PickaxeStation"),
            ("sword", "Sword", "SwordStation")]


def tool_stations(axe, pickaxe, sword):
    out = []
    for (key, tool, name), position in zip(STATIONS, (axe, pickaxe, sword)):
        id = f"station.{key}"
        out.append(placed("tool_station", id, position, name=name,
                          override={"ToolTrigger": {"tool": tool, "_pickingUpSpeed": 1}}))
        out.append(obj(f"{id}.title", [world_text(f"Take the {key}", [3, 0.4], 40, "#FFFFFF")],
                       position=at_height(position, 2.8)))
    return out
