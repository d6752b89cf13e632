"""The HUD: progress bars, counters, the backpack panel, joystick, hints, respawn, opponent
profile, settings and the outcome panels. Screen elements are placed by anchor (fractions of
the screen) and pixel offset from it."""

from .pieces import call, comp, obj, ref, screen, set_active

TOP = [0.5, 1]
TOP_LEFT = [0, 1]
TOP_RIGHT = [1, 1]
MIDDLE = [0.5, 0.5]
FLAGS = ["FlagNorth", "FlagEast", "FlagSouth", "FlagWest"]


def _text(anchor, offset, size, text, font_size, color=None):
    t = screen("Text", anchor, offset, size, text=text, fontSize=font_size)
    if color is not None:
        t["color"] = color
    return t


def _image(anchor, offset, size, picture):
    return screen("Image", anchor, offset, size, picture=picture)


def _bar(anchor, offset, size, color):
    return screen("Image", anchor, offset, size, picture="Bar", color=color,
                  fillMethod="Horizontal", fillAmount=0)


def _button(id, anchor, offset, size, label, on_click):
    """A button: its hook, its back picture and its label, all on the same rectangle."""
    return obj(id, [screen("Button", anchor, offset, size, onClick=on_click),
                    _image(anchor, offset, size, "ButtonBack")],
               [obj(f"{id}.label", [_text(anchor, offset, size, label, 46)])])


def _progress(side, y, color, label, label_color):
    id = f"ui.progress.{side}"
    return [
        obj(f"{id}.back", [_image(TOP, [0, y], [1000, 46], "PanelBack")]),
        obj(id, [
            _bar(TOP, [0, y], [1000, 46], color),
            comp("CustomSlider", value=0, minValue=0, maxValue=100, convertValuesToInt=True,
                 _valueText=ref(f"{id}.value", "Text"), _additionalTextToAddAtTheEndOfTheText="%"),
        ], [
            obj(f"{id}.value", [_text(TOP, [580, y], [160, 46], "0%", 40)]),
            obj(f"{id}.label", [_text(TOP, [-600, y], [180, 46], label, 40, label_color)]),
        ]),
    ]


def _counter(side, y, text, color):
    return obj(f"ui.count.{side}", [], [
        obj(f"ui.count.{side}.text", [_text([0.5, 0.8], [0, y], [1500, 80], text, 60, color)]),
    ], active=False)


BAG = [("wood", "IconWood"), ("stone", "IconStone"), ("gold", "IconGold"), ("iron", "IconIron")]
BAG_TOP = -190
BAG_ROW = 90


def _backpack():
    """Four backgrounds, one per number of resource rows shown, then one row per resource."""
    out = [obj(f"ui.bag.bg{rows}", [_image(TOP_LEFT, [170, BAG_TOP - (rows - 1) * BAG_ROW // 2],
                                           [300, 110 + (rows - 1) * BAG_ROW], "PanelBack")])
           for rows in range(1, 5)]
    for row, (kind, icon) in enumerate(BAG):
        y = BAG_TOP - row * BAG_ROW
        out.append(obj(f"ui.bag.{kind}", [_image(TOP_LEFT, [90, y], [70, 70], icon)], [
            obj(f"ui.bag.{kind}.count", [_text(TOP_LEFT, [210, y], [160, 70], "0", 52)]),
        ]))
    return out


HINT_TEXTS = [
    ("move", "Drag anywhere on the lower half to walk"),
    ("stone", "Stone! Walk into a building site to build"),
    ("wood", "Wood! Keep chopping"),
    ("build", "Enough wood for your Town Hall"),
]


def _hints():
    out = [obj(f"ui.hint.{key}",
               [_text([0.5, 0.3], [0, -80 * row], [1400, 80], text, 48, "#FFFFFF")], active=False)
           for row, (key, text) in enumerate(HINT_TEXTS)]
    out.append(obj("ui.hint.enemy", [_text([0.5, 0.62], [0, 0], [1400, 80],
                                           "The enemy base - beware of its towers", 48,
                                           "#FFC0C0")], active=False))
    out.append(obj("ui.hint.again", [_text([0.5, 0.9], [0, -160], [1400, 60],
                                           "Welcome back! Try a new plan this time", 40,
                                           "#FFFFFF")], active=False))
    out.append(obj("ui.alert", [_text([0.5, 0.7], [0, 0], [1400, 90],
                                      "Your base is under attack!", 64, "#FF5040")], active=False))
    return out


def _respawn():
    return obj("ui.respawn", [_image(MIDDLE, [0, 0], [700, 260], "PanelBack")], [
        obj("ui.respawn.title", [_text(MIDDLE, [0, 70], [650, 70], "Respawning in", 52)]),
        obj("ui.respawn.count", [_text(MIDDLE, [0, 0], [200, 70], "5", 64)]),
        obj("ui.respawn.bar", [_bar(MIDDLE, [0, -70], [600, 36], "#FFE070"),
                               comp("CustomSlider", value=0, minValue=0, maxValue=5)]),
    ], active=False)


def _opponent(names):
    return obj("ui.opponent", [
        comp("OpponentProfile", _flagImage=ref("ui.opponent.flag", "Image"),
             _nameText=ref("ui.opponent.name", "Text"), _names=names, _flags=FLAGS),
    ], [
        obj("ui.opponent.flag", [_image(TOP_RIGHT, [-560, -100], [90, 60], FLAGS[0])]),
        obj("ui.opponent.name", [_text(TOP_RIGHT, [-360, -100], [300, 60], "Opponent", 42,
                                       "#FFC0C0")]),
    ])


SETTINGS = [("music", "Music"), ("audio", "Sound effects"), ("vibration", "Vibration")]


def _settings():
    toggles = []
    for row, (key, label) in enumerate(SETTINGS):
        y = 170 - 130 * row
        toggles.append(obj(f"ui.settings.{key}", [
            screen("Toggle", MIDDLE, [250, y], [120, 80], isOn=True),
        ], [obj(f"ui.settings.{key}.label", [_text(MIDDLE, [-120, y], [500, 80], label, 52)])]))
    return [
        _button("ui.settingsButton", TOP_RIGHT, [-110, -100], [160, 90], "Menu",
                [set_active("ui.settings", True)]),
        obj("ui.settings", [_image(MIDDLE, [0, 0], [900, 820], "PanelBack")], [
            obj("ui.settings.title", [_text(MIDDLE, [0, 320], [800, 90], "Settings", 64)]),
            *toggles,
            _button("ui.settings.close", MIDDLE, [0, -290], [360, 110], "Close",
                    [set_active("ui.settings", False)]),
        ], active=False),
    ]


NEXT = [call("#match:ScoreManager.LoadNewScene")]
REPLAY = [call("#match:ScoreManager.RestartScene")]


def _outcome(key, title, color, buttons):
    """The win or loss panel; `buttons`: (id suffix, x, label, hook) in order."""
    return obj(f"ui.{key}", [_image(MIDDLE, [0, 0], [1000, 620], "PanelBack")], [
        obj(f"ui.{key}.title", [_text(MIDDLE, [0, 180], [900, 120], title, 100, color)]),
        *[_button(f"ui.{key}.{suffix}", MIDDLE, [x, -150], [360, 120], label, hook)
          for suffix, x, label, hook in buttons],
    ], active=False)


def hud(opponent_names):
    """`opponent_names`: the four names the opponent profile picks from."""
    return obj("ui", [], [
        *_progress("player", -70, "#2F6BFF", "You", "#BFD4FF"),
        *_progress("enemy", -130, "#E0403A", "Enemy", "#FFC0C0"),
        # One canvas for both countdowns, so that the end of a match can hide them: the race
        # keeps counting below zero and switches the counters themselves on and off.
        obj("ui.counts", [], [
            _counter("player", 0, "Hold your base for 15 seconds", "#BFD4FF"),
            _counter("enemy", -90, "You have 15 seconds to destroy a building", "#FFC0C0"),
        ]),
        *_backpack(),
        obj("joystick", [
            screen("Joystick", [0.16, 0.22], [0, 0], [420, 420], deadZone=0.1, handleRange=0.5),
            _image([0.16, 0.22], [0, 0], [420, 420], "JoystickBase"),
        ], name="Joystick"),
        *_hints(),
        _respawn(),
        _opponent(opponent_names),
        *_settings(),
        _outcome("win", "Victory!", "#FFE070", [("next", 210, "Next level", NEXT),
                                                 ("replay", -210, "Replay", REPLAY)]),
        _outcome("lose", "Defeat", "#FF7060", [("replay", -210, "Try again", REPLAY),
                                                ("next", 210, "Skip level", NEXT)]),
    ], name="HUD")
