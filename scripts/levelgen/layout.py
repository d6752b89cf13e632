"""A level in the order its file lists it: field, cameras, match, sound, the two characters,
the bases, the middle of the field, purchases, signs, scripts and the HUD."""

from dataclasses import dataclass

from . import bases, characters, checks, field, hud, match, scripts, source, world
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

    def __post_init__(self):
        # The module that wrote this Level(...), and the line of each of its keywords, for the
        # messages and for the objects' "source".
        frame = source.level_frame(source._stack())
        self._module = frame.f_code.co_filename if frame else None
        line = frame.f_lineno if frame else 0
        self._call_line, self._keyword_lines, self._item_lines = (
            source.call_lines(self._module, line, "Level") if self._module else (0, {}, {}))
        if self._module:
            checks.check_level(self, self._module, self._call_line, self._keyword_lines,
                               self._item_lines)

    def _line(self, field, index=None):
        """file:line of a keyword of this Level(...), or of one item of its list."""
        if not self._module:
            return None
        items = self._item_lines.get(field)
        line = (items[index] if index is not None and items and index < len(items)
                else self._keyword_lines.get(field, self._call_line))
        return source.shown(self._module, line)

    def _groups(self):
        """The objects in file order, in groups: (the Level field they are made from, or None
        for the pieces every level shares; objects)."""
        sites = self.sites
        spawn = self.spawn
        return [
            (None, [field.ground(self.width, self.depth)]),
            (None, field.fences(self.width, self.depth)),
            (None, field.spawns(spawn)),
            (None, field.base_grounds(self.base_z)),
            (None, field.cameras(spawn)),
            (None, [match.match(self.next_level, self.wait_for_attack_building)]),
            (None, match.audio()),
            (None, [characters.player(spawn)]),
            (None, [characters.leader(spawn, self.leader_speed, self.leader_damage,
                                      world.brain_resources(self.nodes), self.plan,
                                      [f"p.{s.key}" for s in sites], [f"e.{s.key}" for s in sites])]),
            ("sites", bases.buildings(sites, self.progression_effect)),
            ("nodes", world.nodes_objects(self.nodes)),
            ("middle", self.middle),
            ("catapult", world.catapult(self.catapult)),
            ("troops", bases.troop_zones(self.troops)),
            ("towers", bases.towers(self.towers, self.enemy_towers)),
            ("sword", bases.sword_zone(self.sword)),
            ("stations", bases.tool_stations(*self.stations)),
            ("signs", self.signs),
            (None, scripts.scripts(self.title, spawn, self.enemy_view_z)),
            (None, [hud.hud(self.opponent_names)]),
        ]

    def _source(self, group, o):
        """Where an object comes from: the level module's line that made it or the keyword it
        is made from; for the shared pieces, the line of the piece."""
        level_line, shared_line = source.of(o)
        if level_line:
            return level_line
        if group is None:
            return shared_line
        id = o.get("id", "")
        if group == "sites":
            for i, site in enumerate(self.sites):
                if any(id == f"{side}.{site.key}" or id.startswith(f"{side}.{site.key}.")
                       for side in ("p", "e")):
                    return self._line("sites", i)
        if group == "nodes":
            for n in self.nodes:
                if n.id == id and getattr(n, "source", None):
                    return n.source
        if group == "towers" and id.startswith("e.tower"):
            return self._line("enemy_towers")
        return self._line(group) or shared_line

    def objects(self):
        return [source.stamped(o, self._source(group, o))
                for group, objects in self._groups() for o in objects]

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
        comment = (f'Level {self.number} "{self.title}" - written by scripts/gen-levels from '
                   f"{self._source_name()}, do not edit; see docs/levels.md, The level generator.")
        return scene_text(comment, objects)

    def _source_name(self):
        if not self._module:
            return "scripts/levelgen"
        return source.shown(self._module, 0).rsplit(":", 1)[0]

