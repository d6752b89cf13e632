"""One module per level; LEVELS lists them in build order."""

from . import green_valley, iron_hills, twin_fords

LEVELS = [green_valley.LEVEL, iron_hills.LEVEL, twin_fords.LEVEL]
