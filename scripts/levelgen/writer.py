"""Writes a scene in the layout the level files keep: one-space indents, one key per line,
number lists (vectors, sizes, colours) on one line, every other list one item per line."""

import json


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _dump(value, indent):
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{pad} {json.dumps(key)}: {_dump(item, indent + 1)}"
                 for key, item in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(_is_number(item) for item in value):
            return "[" + ", ".join(json.dumps(item) for item in value) + "]"
        items = [pad + " " + _dump(item, indent + 1) for item in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    if isinstance(value, float) and value != value:
        raise ValueError("a level cannot hold NaN")
    return json.dumps(value)


def scene_text(comment, objects):
    """The whole file: {"$comment": ..., "objects": [...]}. The note is a field rather than a
    comment line, so that any JSON reader (a stock schema validator among them) takes the file."""
    return _dump({"$comment": comment, "objects": objects}, 0) + "\n"
