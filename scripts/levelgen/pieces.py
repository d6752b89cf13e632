"""Small builders for the parts every level is made of: objects, components, hooks, shapes and
texts. Each returns plain dicts in the key order the level files use."""

from . import source

WORLD_OFFSET = [0, 0, 0]


class LayoutError(Exception):
    """A layout the generator cannot write; the message names the level file or the piece."""


def obj(id=None, components=(), children=None, *, name=None, tag=None, active=None,
        position=None, rotation=None):
    """A scene object; fields left as None stay out of the file (the loader's defaults)."""
    o = {}
    for key, value in (("id", id), ("name", name), ("tag", tag), ("active", active),
                       ("position", position), ("rotation", rotation)):
        if value is not None:
            o[key] = value
    o["components"] = list(components)
    if children is not None:
        o["children"] = list(children)
    return source.note(o)


def placed(template, id, position, *, name=None, override=None):
    """A copy of data/templates/TEMPLATE.json placed in the scene."""
    o = {"template": "templates/" + template, "id": id}
    if name is not None:
        o["name"] = name
    o["position"] = position
    if override is not None:
        o["override"] = override
    return source.note(o)


def comp(type_, **fields):
    return {"type": type_, **fields}


def call(target, *arg):
    """One hook call: "#id:Type.Method" or "#id.SetActive", with an optional constant."""
    c = {"call": target}
    if arg:
        c["arg"] = arg[0]
    return c


def set_active(id, on):
    return call(f"#{id}.SetActive", on)


def ref(id, type_=None):
    return f"#{id}" if type_ is None else f"#{id}:{type_}"


def shape(mesh, material, size, center=None):
    s = comp("Shape", mesh=mesh, material=material, size=size)
    if center is not None:
        s["center"] = center
    return s


def box_collider(size, center=None, trigger=True):
    c = comp("BoxCollider", isTrigger=trigger, size=size)
    if center is not None:
        c["center"] = center
    return c


def world_text(text, size, font_size, color=None):
    t = comp("Text", placement="World", size=size, worldOffset=WORLD_OFFSET, text=text,
             fontSize=font_size)
    if color is not None:
        t["color"] = color
    return t


def screen(type_, anchor, offset, size, **fields):
    """A HUD element placed by anchor (0..1 of the screen) and pixel offset."""
    return comp(type_, placement="Screen", anchor=anchor, offset=offset, size=size, **fields)


def health_bar(id, position, size):
    """A world-space health bar above a character or machine."""
    return obj(id, [
        comp("Slider", placement="World", size=size, worldOffset=WORLD_OFFSET, minValue=0,
             maxValue=100, value=100),
        comp("Animator", controller="HealthBar"),
        comp("HealthBar", healthSlider=ref(id, "Slider"), healthSliderAnimator=ref(id, "Animator")),
    ], position=position)


def at_height(position, y):
    """The same ground point, lifted to height y (titles and flags over what they name)."""
    return [position[0], y, position[2]]


def offset(position, dx, dz):
    return [position[0] + dx, position[1], position[2] + dz]


def mirrored(position):
    """The opponent's counterpart of a point on the player's half: the field turned half round
    its centre, so both sides walk the same distances."""
    # 0 - v rather than -v: a float 0.0 must not turn into -0.0 in the file.
    return [0 - position[0], position[1], 0 - position[2]]
