"""The match object (score, progress, settings, army power, base alert) and the sound sources."""

from .pieces import call, comp, obj, ref, set_active

HINTS = ["move", "stone", "wood", "build", "enemy", "again"]
BUTTONS = ["ui.settingsButton", "ui.settings.close", "ui.win.next", "ui.win.replay",
           "ui.lose.replay", "ui.lose.next"]


def _match_over():
    """What the end of a match hides: the countdowns and every hint behind the outcome panel."""
    return [set_active("ui.counts", False), *[set_active(f"ui.hint.{key}", False) for key in HINTS]]


def match(next_level, wait_for_attack_building):
    crown_p, crown_e = "p.hall.crown", "e.hall.crown"
    return obj("match", [
        comp("ScoreManager", sceneToLoad=next_level,
             onStart=[set_active("ui.hint.move", True),
                      call("#script.hideHints:DelayedEvent.PerformEvent")],
             onWin=[*_match_over(), set_active("ui.win", True), call("#camRig:CameraZoomOut.ZoomOut"),
                    call("#audio.outcome:AudioSource.Play")],
             onLost=[*_match_over(), set_active("ui.lose", True), call("#camRig:CameraZoomOut.ZoomOut")],
             onPlayedMoreThanOnce=[set_active("ui.hint.again", True)]),
        comp("GameProgress", waitForAttackBuilding=wait_for_attack_building,
             playerSlider=ref("ui.progress.player", "CustomSlider"),
             enemySlider=ref("ui.progress.enemy", "CustomSlider"),
             _playerCounterTextObj=ref("ui.count.player"),
             _enemyCounterTextObj=ref("ui.count.enemy"),
             _playerCounterText=ref("ui.count.player.text", "Text"),
             _enemyCounterText=ref("ui.count.enemy.text", "Text"),
             onPorgressCompletedPlayer=[set_active(crown_p, True)],
             onPorgressFailedPlayer=[set_active(crown_p, False)],
             onPorgressCompletedEnemy=[set_active(crown_e, True)],
             onPorgressFailedEnemy=[set_active(crown_e, False)]),
        comp("SettingsManager", audio_on_off=ref("ui.settings.audio", "Toggle"),
             music_on_off=ref("ui.settings.music", "Toggle"),
             vibration_on_off=ref("ui.settings.vibration", "Toggle"),
             onMusicOn=[call("#audio.music:FadeAudio.FadeIn")],
             onMusicOff=[call("#audio.music:FadeAudio.FadeOut")],
             buttons=[ref(b, "Button") for b in BUTTONS],
             audioSource=ref("audio.click", "AudioSource"), clickButton="Click"),
        comp("ArmyPowerInfoHolder", teams=[
            {"teamId": team, "numberOfFollowers": 0, "armyPower": 0} for team in (0, 1)]),
        comp("BaseAttackAlert", m_remainingTime=0, _alertObject=ref("ui.alert")),
    ], name="Match")


def _source(clip, volume, loop=False, play_on_awake=False):
    return comp("AudioSource", clip=clip, volume=volume, loop=loop, playOnAwake=play_on_awake)


def _effect(id, name, clip, volume, random_clips=None, random_pick=False):
    components = [_source(clip, volume), comp("GameSound", audioType="AudioEffect")]
    if random_clips is not None:
        components.append(comp("RandomAudio", setRandomClip=random_pick, clips=random_clips))
    return obj(id, components, name=name)


def audio():
    music = obj("audio.music", [
        _source("Music", 0, loop=True, play_on_awake=True),
        comp("GameSound", audioType="Music"),
        comp("FadeAudio", fadeSpeed=0.25, _maxVolume=0.5),
    ], name="Music")
    return [
        music,
        _effect("audio.sfx", "Effects", "Hit", 0.8, ["Hit", "Chop", "Pickup", "Build"]),
        _effect("audio.ambient", "Ambient", "Build", 0.3, ["Pickup", "Build", "Click"], True),
        _effect("audio.outcome", "OutcomeSound", "Win", 0.8),
        _effect("audio.click", "Click", "Click", 0.8),
    ]
