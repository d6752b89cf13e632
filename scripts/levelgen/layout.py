"""A level in the order its file lists it: field, cameras, match, sound, the two characters,
the bases, the middle of the field, purchases, signs, scripts and the HUD."""

from . import bases, characters, field, hud, match, scripts, world
from .writer import scene_text


class Level:
    """What one level says about itself. Points are [x, y, z] on the player's half (negative
    z) unless told otherwise; the opponent's side is the mirror of the player's.

    number, title, next_level     file name, name on the banner, the level loaded after a win
    width, depth                  the fenced field
    spawn, base_z                 the player's spawn point and the centre of its base disc
    sites, progression_effect     the building sites (bases.Site) and each stage's share
    nodes                         resource nodes in file order (world.node, world.paired_nodes)
    middle                        the objects between the nodes and the catapult: walls,
                                  boulders, the fallen log, the bridge sign, loose pickups, forges
    catapult, troops, sword       where the catapult, the player's troop zone and sword zone are
    towers, enemy_towers          see bases.towers
    stations                      axe, pickaxe and sword stations
    signs                         hint signs (world.sign)
    enemy_view_z                  depth of the camera trigger that shows the enemy-base hint
    leader_speed, leader_damage, plan, wait_for_attack_building, opponent_names
                                  how the opponent plays
    """

    def __init__(self, **fields):
        self.__dict__.update(fields)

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
        first_line = (f'Level {self.number} "{self.title}" - written by the level generator; '
                      "see docs/levels.md, Levels.")
        return scene_text(first_line, self.objects())
