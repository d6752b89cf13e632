"""Checks of what a level module gives the generator: the kinds of its values, and its mistakes
told as the module's file and line rather than as a Python traceback."""

import builtins
import difflib
import inspect
import os
import re
import traceback

from . import source
from .pieces import LayoutError


def _kind(value):
    if isinstance(value, bool):
        return "a truth value"
    if isinstance(value, int):
        return "a whole number"
    if isinstance(value, float):
        return "a number with a fraction"
    if isinstance(value, str):
        return "a text"
    if isinstance(value, (list, tuple)):
        return "a list"
    if isinstance(value, dict):
        return "an object"
    if value is None:
        return "None"
    return f"a {type(value).__name__}"


def _shown(value):
    return f"{value!r} ({_kind(value)})"


class Checker:
    """Collects the first problem with the line it belongs to."""

    def __init__(self, path, keyword_lines, item_lines, call_line):
        self.path, self.keyword_lines, self.item_lines = path, keyword_lines, item_lines
        self.call_line = call_line

    def line(self, field, index=None):
        items = self.item_lines.get(field)
        if index is not None and items and index < len(items):
            return items[index]
        return self.keyword_lines.get(field, self.call_line)

    def fail(self, field, message, index=None):
        raise LayoutError(f"{source.shown(self.path, self.line(field, index))}: {field}: {message}")

    def number(self, field, value, what, index=None):
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            self.fail(field, f"{what} is {_shown(value)}, expected a number", index)

    def text(self, field, value, what, index=None):
        if not isinstance(value, str):
            self.fail(field, f"{what} is {_shown(value)}, expected a text", index)

    def point(self, field, value, what=None, index=None):
        what = what or "the point"
        if not isinstance(value, (list, tuple)) or len(value) != 3:
            self.fail(field, f"{what} is {_shown(value)}, expected [x, y, z]", index)
        for axis, v in zip("xyz", value):
            self.number(field, v, f"{what}'s {axis}", index)


def _plan_names():
    """The opponent's behaviour functions as the game names them (game/ai/BehaviourFunctions.h);
    None when the header cannot be read."""
    header = os.path.join(source.REPO, "game", "ai", "BehaviourFunctions.h")
    try:
        with open(header, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return None
    m = re.search(r"STONEWOOD_ENUM\(BehaviourFunctions,(.*?)\)", text, re.S)
    return re.findall(r'\{"(\w+)",\s*\d+\}', m.group(1)) if m else None


def check_level(level, path, call_line, keyword_lines, item_lines):
    """Raises a LayoutError naming the module's line of the first value of the wrong kind."""
    from .bases import Site
    from .world import Node

    c = Checker(path, keyword_lines, item_lines, call_line)
    for field in ("number", "title", "next_level"):
        c.text(field, getattr(level, field), "the value")
    for field in ("width", "depth", "base_z", "progression_effect", "enemy_view_z", "leader_damage",
                  "wait_for_attack_building"):
        value = getattr(level, field)
        if isinstance(value, bool) or not isinstance(value, int):
            c.fail(field, f"{_shown(value)}, expected a whole number")
    c.number("leader_speed", level.leader_speed, "the speed")
    for field in ("spawn", "catapult", "troops", "sword"):
        c.point(field, getattr(level, field))
    if not isinstance(level.stations, (list, tuple)) or len(level.stations) != 3:
        c.fail("stations", f"{_shown(level.stations)}, expected (axe, pickaxe, sword) points")
    for name, point in zip(("axe", "pickaxe", "sword"), level.stations):
        c.point("stations", point, f"the {name} station")
    for field in ("sites", "nodes", "middle", "towers", "enemy_towers", "signs", "plan",
                  "opponent_names"):
        if not isinstance(getattr(level, field), list):
            c.fail(field, f"{_shown(getattr(level, field))}, expected a list")
    for i, site in enumerate(level.sites):
        if not isinstance(site, Site):
            c.fail("sites", f"item {i} is {_shown(site)}, expected a Site(...)", i)
        what = f'Site "{site.key}"'
        c.text("sites", site.key, f"{what}: the key", i)
        c.text("sites", site.name, f"{what}: the name", i)
        c.point("sites", site.position, f"{what}: the point", i)
        if not isinstance(site.stages, list) or not site.stages:
            c.fail("sites", f"{what}: the stages are {_shown(site.stages)}, expected "
                   "[(stone, wood), ...]", i)
        for n, stage in enumerate(site.stages, 1):
            if not isinstance(stage, (list, tuple)) or len(stage) != 2:
                c.fail("sites", f"{what}: stage {n} is {_shown(stage)}, expected (stone, wood)", i)
            for resource, cost in zip(("stone", "wood"), stage):
                if isinstance(cost, bool) or not isinstance(cost, int):
                    c.fail("sites", f"{what}: stage {n}: the {resource} cost is {_shown(cost)}, "
                           "expected a whole number", i)
    if not any(getattr(site, "key", None) == "hall" for site in level.sites):
        c.fail("sites", 'no Site "hall" (the crowns and the hall\'s drop stand on it)')
    for node in level.nodes:
        if not isinstance(node, Node):
            c.fail("nodes", f"{_shown(node)} is no node (world.node, world.paired_nodes)")
        c.point("nodes", node.position, f'node "{node.id}"')
    for i, tower in enumerate(level.towers):
        if not isinstance(tower, (list, tuple)) or len(tower) != 2 or tower[1] not in (-1, 1):
            c.fail("towers", f"item {i} is {_shown(tower)}, expected (point, -1 or 1)", i)
        c.point("towers", tower[0], f"tower {i + 1}", i)
    for i, point in enumerate(level.enemy_towers):
        c.point("enemy_towers", point, f"tower {i + 1}", i)
    for field in ("middle", "signs"):
        for i, o in enumerate(getattr(level, field)):
            if not isinstance(o, dict):
                c.fail(field, f"item {i} is {_shown(o)}, expected an object (pieces.obj, placed, "
                       "world.*)", i)
    for field in ("plan", "opponent_names"):
        for i, value in enumerate(getattr(level, field)):
            c.text(field, value, f"item {i}", i)
    known = _plan_names()
    for i, name in enumerate(level.plan):
        if known and name not in known:
            close = difflib.get_close_matches(name, known, n=1)
            c.fail("plan", f'no behaviour function "{name}"' + (f' (did you mean "{close[0]}"?)' if close
                                                              else f" (one of {', '.join(known)})"))


# ---------------------------------------------------------------- mistakes in a module

_UNEXPECTED = re.compile(r"^(?P<callee>[\w.]+)\(\) got an unexpected keyword argument '(?P<name>\w+)'")
_CALLEE = re.compile(r"^(?P<callee>[\w.]+)\(\)")


def _parameters(callee, frame):
    """The keyword names of the function or class named in a TypeError ("Level.__init__")."""
    parts = callee.split(".")
    target = frame.f_globals.get(parts[0]) if frame is not None else None
    if target is None:
        return []
    try:
        return [p for p in inspect.signature(target).parameters if p not in ("self", "args", "kwargs")]
    except (TypeError, ValueError):
        return []


def explain(error):
    """One line for an exception raised while the level modules were read or built: the level
    module's file and line (the innermost such frame), what went wrong and, for a misspelt
    keyword, the nearest one it takes."""
    frames = [frame for frame, _ in traceback.walk_tb(error.__traceback__)]
    lines = {id(frame): line for frame, line in traceback.walk_tb(error.__traceback__)}
    where = source.level_frame(frames)
    if where is None and frames:
        # Not met in a level module: the innermost frame of the generator's own modules.
        inner = [f for f in frames if os.path.abspath(f.f_code.co_filename).startswith(source.HERE)]
        where = inner[-1] if inner else None
    message = str(error)
    if isinstance(error, LayoutError):
        if re.match(r"^\S+:\d+: ", message) or where is None:
            return message
    elif isinstance(error, SyntaxError) and error.filename:
        return f"{source.shown(error.filename, error.lineno or 0)}: {error.msg}"
    elif isinstance(error, TypeError):
        m = _UNEXPECTED.match(message)
        if m:
            known = _parameters(m.group("callee"), where)
            close = difflib.get_close_matches(m.group("name"), known, n=1, cutoff=0.6)
            callee = m.group("callee").replace(".__init__", "")
            message = f'{callee}(): no keyword "{m.group("name")}"'
            message += f' (did you mean "{close[0]}"?)' if close else \
                (f" (it takes {', '.join(known)})" if known else "")
            if where is not None:
                # The line of the misspelt keyword itself, not of the call's first line.
                _, keywords, _ = source.call_lines(where.f_code.co_filename, lines[id(where)],
                                                   callee.split(".")[-1])
                if m.group("name") in keywords:
                    lines[id(where)] = keywords[m.group("name")]
        else:
            message = message.replace(".__init__()", "()")
    elif isinstance(error, NameError) and getattr(error, "name", None) and where is not None:
        known = list(where.f_globals) + list(where.f_locals) + list(vars(builtins))
        close = difflib.get_close_matches(error.name, known, n=1, cutoff=0.6)
        message = f'no name "{error.name}" here' + (f' (did you mean "{close[0]}"?)' if close else "")
    else:
        message = f"{type(error).__name__}: {message}"
    if where is None:
        return message
    return f"{source.shown(where.f_code.co_filename, lines[id(where)])}: {message}"
