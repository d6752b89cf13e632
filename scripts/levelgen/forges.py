"""The blacksmith (iron for sword damage) and the armory (gems for armour): a block with an
anvil, one requirements panel and one level marker per upgrade, and a title."""

from .bases import SFX
from .pieces import at_height, box_collider, comp, obj, ref, set_active, shape, world_text

FORGES = {
    "blacksmith": {"name": "Blacksmith", "armory": False, "resource": "Iron", "material": "Iron",
                   "flying": "templates/flying_iron", "title": "Blacksmith - iron for swords"},
    "armory": {"name": "Armory", "armory": True, "resource": "Gem", "material": "Gem",
               "flying": "templates/flying_gem", "title": "Armory - gems for armour"},
}
MARKER_SPACING = 0.7


def _label(id, position, text, size, font_size, color=None, active=None):
    return obj(id, [world_text(text, [size, 0.35], font_size, color)], active=active,
               position=position)


def _panel(id, position, resource):
    face = f"{id}.face"
    panel = obj(id, [
        comp("SphereCollider", isTrigger=True, radius=4),
        comp("Animator", controller="PopUp"),
        comp("BuildingRequirements", _woods=ref(f"{face}.wood", "Text"),
             _stones=ref(f"{face}.stone", "Text"), _inprogress=ref(f"{face}.todo"),
             _completed=ref(f"{face}.done"), _animator=ref(id, "Animator")),
    ], [
        obj(face, [], [
            _label(f"{face}.woodLabel", [-0.6, 0.35, 0], resource, 1.0, 30, "#E8C9A0"),
            _label(f"{face}.wood", [0.5, 0.35, 0], "0/0", 1.0, 34),
            _label(f"{face}.stoneLabel", [-0.6, -0.05, 0], resource, 1.0, 30, "#D0D0D0"),
            _label(f"{face}.stone", [0.5, -0.05, 0], "0/0", 1.0, 34),
            _label(f"{face}.todo", [0, 0.75, 0], "Build here", 1.8, 30, "#FFE070"),
            _label(f"{face}.done", [0, 0.75, 0], "Done!", 1.8, 34, "#7CFF7C", active=False),
        ]),
    ], name="Requirements", position=at_height(position, 3.0))
    # The panels start hidden; the forge shows the one of the upgrade in hand.
    panel["active"] = False
    return panel


def forge(key, position, upgrades):
    """`upgrades`: (damage or armour it gives, resources it takes) per level, in order."""
    f = FORGES[key]
    levels = []
    for number, (gain, cost) in enumerate(upgrades, 1):
        levels.append({"requiredResourceType": f["resource"], "spendingMaterialObj": f["flying"],
                       "buildingRequirementUi": ref(f"{key}.panel{number}",
                                                    "BuildingRequirements"),
                       "upgradeDamage": gain, "requiredResources": cost,
                       "onUpgradeDone": [set_active(f"{key}.level{number}", True)]})
    out = [obj(key, [
        box_collider([3.5, 2.5, 3.5], [0, 1.25, 0]),
        comp("BlackSmith", armory=f["armory"], teamId=0, upgradeLevel=0, swordUpgrades=levels,
             onUpgraded=[SFX]),
        shape("box", "Dark", [2.6, 1.6, 2.6], [0, 0.8, 0]),
    ], [
        obj(f"{key}.anvil", [shape("box", f["material"], [0.8, 0.4, 0.4])], position=[0, 1.8, 0]),
    ], name=f["name"], position=position)]
    out += [_panel(f"{key}.panel{n}", position, f["resource"]) for n in range(1, len(upgrades) + 1)]
    # The level markers: a row of spheres over the front left corner, lit one per upgrade.
    for n in range(len(upgrades)):
        out.append(obj(f"{key}.level{n + 1}", [shape("sphere", f["material"], [0.4, 0.4, 0.4])],
                       active=False, position=[position[0] - 1.0 + n * MARKER_SPACING, 2.2,
                                               position[2] - 1.6]))
    out.append(obj(f"{key}.title", [world_text(f["title"], [4, 0.45], 40, "#FFFFFF")],
                   position=at_height(position, 4.4)))
    return out
