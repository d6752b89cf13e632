"""A level in the order its file lists it: field, cameras, match, sound, the two characters,
the bases, the middle of the field, purchases, signs, scripts and the HUD."""

from dataclasses import dataclass

from . import bases, characters, field, hud, match, scripts, world
from .pieces import LayoutError
from .writer import scene_text


def _ids(objects):
    for o in objects:
        if "id" in o:
            yield o["id"]
        yield from _ids(o.get("children", []))


@dataclass(kw_only=True)
class Level:
    """What one level says about itself. Points are [x, y, z]; the player's half is negative z,
    and most of the opponent's side is the mirror of the player's (pieces.mirrored).

    number, title, next_level     file name, name on the start banner, the level after a win
    width, depth                  the fenced field
    spawn, base_z                 the player's spawn point and the centre of its base disc
    sites, progression_effect     the player's building sites (bases.Site), mirrored for the
                                  opponent, and the share of the progress bar each stage gives
    nodes                         resource nodes in file order (world.node, world.paired_nodes)
    middle                        the objects between the nodes and the catapult: walls,
                                  boulders, the fallen log, the bridge sign, loose pickups, forges
    catapult, troops, sword       the catapult, the player's troop zone (mirrored for the
                                  opponent) and the sword zone
    towers, enemy_towers          see bases.towers
    stations                      the axe, pickaxe and sword stations
    signs                         hint signs (world.sign)
    enemy_view_z                  depth of the camera trigger that shows the enemy-base hint
    leader_speed, leader_damage, plan, wait_for_attack_building, opponent_names
                                  how the opponent plays and what it is called
    """

    number: str
    title: str
    next_level: str
    width: int
    depth: int
    spawn: list
    base_z: int
    sites: list
    progression_effect: int
    nodes: list
    middle: list
    catapult: list
    troops: list
    towers: list
    enemy_towers: list
    sword: list
    stations: tuple
    signs: list
    enemy_view_z: int
    leader_speed: float
    leader_damage: int
    plan: list
    wait_for_attack_building: int
    opponent_names: list

    def objects(self):
        sites = self.sites
        spawn = self.spawn
        return [
            field.ground(self.width, self.depth),
            *field.fences(self.width, self.depth),
            *field.spawns(spawn),
            *field.base_grounds(self.base_z),
            *field.cameras(spawn),
            match.match(self.next_level, self.wait_for_attack_building),
            *match.audio(),
            characters.player(spawn),
            characters.leader(spawn, self.leader_speed, self.leader_damage,
                              world.brain_resources(self.nodes), self.plan,
                              [f"p.{s.key}" for s in sites], [f"e.{s.key}" for s in sites]),
            *bases.buildings(sites, self.progression_effect),
            *world.nodes_objects(self.nodes),
            *self.middle,
            *world.catapult(self.catapult),
            *bases.troop_zones(self.troops),
            *bases.towers(self.towers, self.enemy_towers),
            *bases.sword_zone(self.sword),
            *bases.tool_stations(*self.stations),
            *self.signs,
            *scripts.scripts(self.title, spawn, self.enemy_view_z),
            hud.hud(self.opponent_names),
        ]

    def file_name(self):
        return f"data/scenes/{self.number}.json"

    def text(self):
        """The file as written; a LayoutError when two objects of the level share an id."""
        objects = self.objects()
        seen = set()
        for id in _ids(objects):
            if id in seen:
                raise LayoutError(f'{self.file_name()}: two objects have the id "{id}"')
            seen.add(id)
        first_line = (f'Level {self.number} "{self.title}" - written by scripts/gen-levels, '
                      "do not edit; see docs/levels.md, The level generator.")
        return scene_text(first_line, objects)
