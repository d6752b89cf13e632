"""The level's scripted moments (intro, hints, start banner, the enemy-base view), the escape
points and the cloud."""

from .match import HINTS
from .pieces import box_collider, call, comp, mirrored, obj, ref, set_active, shape, world_text

HIDE_HINTS = call("#script.hideHints:DelayedEvent.PerformEvent")


def scripts(title, spawn, enemy_view_z):
    """`title`: the level's name on the start banner, which floats ahead of the spawn point;
    `enemy_view_z`: where the camera crossing into the opponent's half shows the enemy hint."""
    def delayed(id, on_start, delay, events):
        return obj(id, [comp("DelayedEvent", _executeOnStart=on_start, _delay=delay,
                             _events=events)])
    return [
        delayed("script.intro", True, 2.5, [set_active("introCam", False)]),
        delayed("script.hideHints", False, 5, [set_active(f"ui.hint.{h}", False) for h in HINTS]),
        obj("script.banner", [
            comp("AutoDistruct", delayedDistroy=8),
            world_text(title, [8, 1], 120, "#FFFFFF"),
        ], name="StartBanner", position=[0, 6, spawn[2] + 4]),
        obj("script.introDone", [comp("FuckingFix", fuckingObject=ref("introCam"),
                                      onFuckingEventTriggered=[set_active("ui.hint.move", True)])]),
        obj("script.wood", [comp("GatheringWoodEvent", totalRequiredWoods=10,
                                 playerBackPack=ref("player", "BackPack"),
                                 onGatheredFirstWood=[set_active("ui.hint.wood", True), HIDE_HINTS],
                                 onGatheredAllRequiredWoods=[set_active("ui.hint.wood", False)])]),
        obj("script.wood20", [comp("CustomWoodEvent", backPack=ref("player", "BackPack"),
                                   requiredWoods=20,
                                   hasRequired=[set_active("ui.hint.build", True), HIDE_HINTS])]),
        obj("script.enemyView", [
            box_collider([60, 30, 4]),
            comp("CameraEnteredEventTrigger", triggerOnStart=False,
                 onCameraEntered=[set_active("ui.hint.enemy", True)], delayedEvent=3,
                 onDelayedEvent=[set_active("ui.hint.enemy", False)]),
        ], name="EnemyBaseView", position=[0, 10, enemy_view_z]),
        obj("escape.player", [comp("EscapePoint", raidus=3)], position=spawn),
        obj("escape.enemy", [comp("EscapePoint", raidus=3)], position=mirrored(spawn)),
        obj("cloud", [comp("Move", speed=1.5, spacing=1),
                      shape("sphere", "White", [5, 1.5, 3])], name="Cloud", position=[0, 18, 0]),
    ]
