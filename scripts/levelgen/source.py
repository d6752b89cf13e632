"""Where each generated object comes from: a line of a level module, or of the shared piece that
built it. The level files name it in each object's "source", and the game's error messages
repeat it, so a mistake is found where it was written rather than in the generated file."""

import ast
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS_DIR = os.path.join(HERE, "levels")
REPO = os.path.dirname(os.path.dirname(HERE))
# Small builders every piece uses: an object made by one of them is the caller's.
BUILDERS = {os.path.join(HERE, "pieces.py"), os.path.abspath(__file__)}

_noted = {}


def shown(path, line):
    """A file and line as the messages write them: relative to the repository when inside it."""
    path = os.path.abspath(path)
    rel = os.path.relpath(path, REPO)
    return f"{path if rel.startswith('..') else rel}:{line}"


def is_level_module(path):
    return os.path.dirname(os.path.abspath(path)) == LEVELS_DIR


def level_frame(frames):
    """The innermost frame of a level module among `frames` (innermost last), or None."""
    for frame in reversed(frames):
        if is_level_module(frame.f_code.co_filename):
            return frame
    return None


def _stack():
    frames, frame = [], sys._getframe(2)
    while frame is not None:
        frames.append(frame)
        frame = frame.f_back
    frames.reverse()
    return frames


def note(o):
    """Remembers where the object `o` (a dict) is being made."""
    frames = _stack()
    level = level_frame(frames)
    shared = None
    for frame in reversed(frames):
        path = os.path.abspath(frame.f_code.co_filename)
        if path not in BUILDERS and path.startswith(HERE):
            # The module alone: its lines move with every edit of a piece all levels share,
            # which would rewrite every level file.
            shared = shown(path, 0).rsplit(":", 1)[0]
            break
    # The object itself is kept too, so that its id() cannot be taken by a later one.
    _noted[id(o)] = (o, level and shown(level.f_code.co_filename, level.f_lineno), shared)
    return o


def of(o):
    """(line of a level module, line of a shared piece) where `o` was made; either may be None."""
    entry = _noted.get(id(o))
    return (entry[1], entry[2]) if entry and entry[0] is o else (None, None)


def call_lines(path, line, name):
    """The lines of a call `name(...)` in the module at `path` that spans `line`: (line of the
    call, {keyword: line}, {keyword: [line of each item of a list]})."""
    try:
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
    except (OSError, SyntaxError, ValueError):
        return line, {}, {}
    best = None
    for node in ast.walk(tree):
        if (isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and node.func.id == name
                and node.lineno <= line <= (node.end_lineno or node.lineno)):
            if best is None or node.lineno >= best.lineno:
                best = node
    if best is None:
        return line, {}, {}
    keywords, items = {}, {}
    for kw in best.keywords:
        if kw.arg is None:
            continue
        keywords[kw.arg] = kw.value.lineno
        if isinstance(kw.value, (ast.List, ast.Tuple)):
            items[kw.arg] = [item.lineno for item in kw.value.elts]
    return best.lineno, keywords, items


def stamped(o, source):
    """The object with "source" after its id (or first): the key order the files keep."""
    if not source or not isinstance(o, dict) or "source" in o:
        return o
    out, placed = {}, False
    for key, value in o.items():
        out[key] = value
        if key == "id":
            out["source"], placed = source, True
    if not placed:
        out = {"source": source, **o}
    return out
