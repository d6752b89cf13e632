"""The ground, its fences, the spawn points, the base discs and the cameras."""

from .pieces import box_collider, comp, mirrored, obj, ref, shape

FENCE_HEIGHT = 1.2


def ground(width, depth):
    return obj("ground", [
        comp("NavMeshSurface", size=[width, 0, depth], agentRadius=0.35, agentHeight=1.8,
             cellSize=0.25, cellHeight=0.1),
        shape("box", "Ground", [width, 0.1, depth], [0, -0.05, 0]),
    ], name="Ground")


def _fence(id, position, size):
    return obj(id, [
        box_collider(size, [0, FENCE_HEIGHT / 2, 0], trigger=False),
        comp("NavMeshObstacle"),
        shape("box", "Wood", size, [0, FENCE_HEIGHT / 2, 0]),
    ], name="Fence", position=position)


def fences(width, depth):
    """Four fences on the edges of the field: far, near, right, left."""
    return [
        _fence("fence0", [0, 0, depth / 2], [width, FENCE_HEIGHT, 1]),
        _fence("fence1", [0, 0, -depth / 2], [width, FENCE_HEIGHT, 1]),
        _fence("fence2", [width / 2, 0, 0], [1, FENCE_HEIGHT, depth]),
        _fence("fence3", [-width / 2, 0, 0], [1, FENCE_HEIGHT, depth]),
    ]


def spawns(spawn):
    return [obj("spawn.player", position=spawn), obj("spawn.enemy", position=mirrored(spawn))]


def base_grounds(base_z):
    """The tinted discs under each side's base."""
    def disc(id, name, z, material):
        return obj(id, [shape("disc", material, [24, 0.02, 14])], name=name, position=[0, 0.01, z])
    return [disc("base.player", "PlayerBaseGround", base_z, "BlueLight"),
            disc("base.enemy", "EnemyBaseGround", -base_z, "RedLight")]


def cameras(spawn):
    """The intro view over the player's end, the zoomed-out view for the outcome, and the rig
    that follows the player (starting on the spawn point)."""
    intro = obj("introCam", [comp("Camera", fieldOfView=55)], name="IntroCamera", tag="MainCamera",
                position=[0, 34, -46], rotation=[42, 0, 0])
    zoom = obj("zoomCam", [comp("Camera", fieldOfView=55)], name="ZoomedOutCamera",
               tag="MainCamera", active=False, position=[0, 52, -40], rotation=[52, 0, 0])
    main = obj("mainCamera", [
        comp("Camera", fieldOfView=50, nearClipPlane=0.3, farClipPlane=200,
             backgroundColor="#9CC8E8"),
        comp("SphereCollider", isTrigger=True, radius=0.5),
    ], name="MainCamera", tag="MainCamera", position=[0, 15, -11], rotation=[52, 0, 0])
    shake = obj("camRig.shake", [comp("CameraShake")], [main], name="Shake")
    rig = obj("camRig", [
        comp("PlayerCamera", _target=ref("player"), _speed=4),
        comp("CameraZoomOut", zoomedOutCamera=ref("zoomCam")),
    ], [shake], name="CameraRig", position=spawn)
    return [intro, zoom, rig]
