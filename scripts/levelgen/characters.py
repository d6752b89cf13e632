"""The player and the opponent's leader: one body plan, two teams."""

from .pieces import box_collider, call, comp, health_bar, mirrored, obj, ref, set_active, shape

TOOLS = ["pickaxe", "axe", "sword"]
# What the tool in hand looks like, and where the hit effect of each tool shows.
TOOL_SHAPES = {"pickaxe": ("Iron", [0.5, 0.1, 0.1]), "axe": ("Wood", [0.15, 0.35, 0.1]),
               "sword": ("White", [0.08, 0.8, 0.08])}
HAND = [0.45, 1.0, 0.3]
EFFECTS = [("dust", [0, 0.2, 1.1], "Sand", 0.3), ("chips", [0.2, 0.4, 1.1], "Wood", 0.2),
           ("spark", [-0.2, 1.0, 1.0], "White", 0.15)]
HEIGHT = 1.8
RADIUS = 0.35
BODY_CENTER = [0, 0.9, 0]


def _sensor(who, damage):
    return obj(f"{who}.sensor", [
        box_collider([1.6, 1.8, 1.8]),
        comp("CollectingSensor", dontUseSword=False, _damage=damage,
             _collecter=ref(who, "Collector"), _animator=ref(who, "Animator"),
             _toolManager=ref(who, "ToolManager"), pickAxeEffect=ref(f"{who}.fx.dust"),
             axeEffect=ref(f"{who}.fx.chips"), swordEffect=ref(f"{who}.fx.spark")),
    ], name="Sensor", position=[0, 0.9, 0.8])


def _looks(who, team_light, top_id, top_material):
    """Hit effects, the three tools (pickaxe in hand), the shield bubble and the hat or crown."""
    parts = [obj(f"{who}.fx.{fx}", [shape("sphere", material, [size, size, size])],
                 active=False, position=position) for fx, position, material, size in EFFECTS]
    for tool in TOOLS:
        material, size = TOOL_SHAPES[tool]
        parts.append(obj(f"{who}.tool.{tool}", [shape("box", material, size)],
                         active=None if tool == "pickaxe" else False, position=HAND))
    parts.append(obj(f"{who}.shield", [shape("sphere", team_light, [1.6, 2.1, 1.6])],
                     active=False, position=BODY_CENTER))
    parts.append(obj(top_id, [shape("cone", top_material, [0.6, 0.4, 0.6])],
                     position=[0, 1.95, 0]))
    parts.append(health_bar(f"{who}.hb", [0, 2.4, 0], [1.2, 0.14]))
    return parts


def _body(team_material):
    return shape("capsule", team_material, [0.7, HEIGHT, 0.7], BODY_CENTER)


def _shield_hooks(who):
    return {"onShieldingStarts": [set_active(f"{who}.shield", True)],
            "onShieldingEnds": [set_active(f"{who}.shield", False)]}


def player(spawn):
    def take(tool, reset_cool_down=True):
        hooks = [set_active(f"player.tool.{tool}", True)]
        hooks += [set_active(f"player.tool.{t}", False) for t in TOOLS if t != tool]
        if reset_cool_down:
            hooks.append(call("#player.cool:CollectingCoolDown.ResetCoolDown"))
        return hooks

    bag = {f"_{r}Text": ref(f"ui.bag.{r}.count", "Text") for r in ("stone", "wood", "gold", "iron")}
    bag.update({f"_{r}InfoObj": ref(f"ui.bag.{r}") for r in ("stone", "wood", "gold", "iron")})
    bag.update({f"_backGround{i}": ref(f"ui.bag.bg{i}") for i in range(1, 5)})
    components = [
        comp("CharacterController", radius=RADIUS, height=HEIGHT, center=BODY_CENTER),
        _body("Blue"),
        comp("Animator", controller="Character"),
        comp("Collector", teamId=0, backpack=ref("player", "BackPack"),
             playerController=ref("player", "PlayerMovement"),
             onPurchase=[call("#audio.sfx:RandomAudio.PlayRandomSound")]),
        comp("BackPack", teamId=0, dontUpdateUi=False, resourceGatheringCustomEvents=[{
            "resourceType": "Stone", "triggerOnEvent": 5,
            "onTriggered": [set_active("ui.hint.stone", True),
                            call("#script.hideHints:DelayedEvent.PerformEvent")]}],
             **bag, _animator=ref("player", "Animator")),
        comp("ToolManager", tool="PickAxe", onChangingToPickAxe=take("pickaxe"),
             onChangingToAxe=take("axe"), onChangingToSword=take("sword", False)),
        comp("PlayerMovement", startingMotionCamera=ref("introCam"),
             ignorePlayerMovementToStartingTheGame=True, teamId=0,
             respawnTimerObject=ref("ui.respawn"), respawnTime=5,
             respawnTimeSlider=ref("ui.respawn.bar", "CustomSlider"),
             respawnTimeText=ref("ui.respawn.count", "Text"), _rotationOffset=[0, 90, 0],
             _movementSpeed=6, _collectingSensor=ref("player.sensor", "CollectingSensor"),
             shield=0, _heathSlider=ref("player.hb", "HealthBar"),
             _joyStick=ref("joystick", "Joystick"), _animator=ref("player", "Animator"),
             _teamMaterial="Blue", DeathMotion=["Death"],
             onStart=[call("#match:ScoreManager.StartGame")],
             onTakeDamage=[call("#audio.sfx:RandomAudio.PlayRandomSound")],
             onDeath=[call("#player.drop:DropingResources.DropBackPackMaterials")],
             **_shield_hooks("player"), spawnPoint=ref("spawn.player")),
    ]
    children = [_sensor("player", 10)] + _looks("player", "BlueLight", "player.hat", "Blue") + [
        obj("player.cool", [
            comp("Image", placement="World", size=[0.8, 0.08], worldOffset=[0, 0, 0],
                 picture="Bar", color="#FFE070", fillMethod="Horizontal", fillAmount=0),
            comp("CustomSlider", value=0, minValue=0, maxValue=1),
            comp("CollectingCoolDown", _fillSpeed=1.25),
        ], position=[0, 2.15, 0]),
        obj("player.drop", [drops(2, backPack=ref("player", "BackPack"))], position=[0, 0, 0]),
    ]
    return obj("player", components, children, name="Player", tag="Player", position=spawn)


def drops(spawn_range, **owner):
    """Drops what a backpack or a building holds as pickups around it."""
    return comp("DropingResources", active=True, _droppingWood="templates/pickup_wood",
                _droppingStone="templates/pickup_stone", _droppingGold="templates/pickup_gold",
                _spawnOffset=[0, 0.5, 0], _spawnRange=spawn_range, **owner)


# How every leader opens: build, gather each resource, build again, raid the player's
# buildings, hire the catapult. Each level adds its own closing moves.
OPENING = ["Build", "GatheringStone", "GatheringGold", "GatheringWood", "Build",
           "AttackPlayerBuildings", "HireCatapult"]


def leader(spawn, speed, damage, resources, plan, player_buildings, own_buildings):
    """The opponent, starting on the mirror of the player's spawn and facing the player.
    `plan` is the AiBrain's list of functions, run in turn."""
    def take(tool):
        return [set_active(f"leader.tool.{t}", t == tool) for t in TOOLS]

    components = [
        comp("NavMeshAgent", speed=speed, angularSpeed=360, acceleration=16,
             stoppingDistance=0.5, radius=RADIUS, height=HEIGHT),
        comp("CapsuleCollider", isTrigger=False, radius=RADIUS, height=HEIGHT, center=BODY_CENTER),
        _body("Red"),
        comp("Animator", controller="Character"),
        comp("Collector", teamId=1, backpack=ref("leader", "BackPack"),
             enemyController=ref("leader", "EnemyController")),
        comp("BackPack", teamId=1, dontUpdateUi=True, _animator=ref("leader", "Animator")),
        comp("ToolManager", tool="PickAxe", onChangingToPickAxe=take("pickaxe"),
             onChangingToAxe=take("axe"), onChangingToSword=take("sword")),
        comp("AiBrain", resources=[ref(r, "Resource") for r in resources], functions=plan,
             backpack=ref("leader", "BackPack"),
             playerBuildings=[ref(b, "Building") for b in player_buildings],
             _buildings=[ref(b, "Building") for b in own_buildings]),
        comp("EnemyController", teamId=1, respawnTime=6, _animator=ref("leader", "Animator"),
             _teamMaterial="Red", _heathSlider=ref("leader.hb", "HealthBar"),
             DeathMotion=["Death"],
             bodyParts=[ref("leader.body", "CapsuleCollider"),
                        ref("leader.head", "SphereCollider")],
             spawnPoint=ref("spawn.enemy"), **_shield_hooks("leader")),
    ]
    hit_zones = [
        obj("leader.body", [comp("CapsuleCollider", isTrigger=True, radius=0.3, height=1.2)],
            position=BODY_CENTER),
        obj("leader.head", [comp("SphereCollider", isTrigger=True, radius=0.2)],
            position=[0, 1.6, 0]),
    ]
    children = [_sensor("leader", damage)] + hit_zones + _looks("leader", "RedLight",
                                                                "leader.crown", "Gold")
    return obj("leader", components, children, name="EnemyLeader", position=mirrored(spawn),
               rotation=[0, 180, 0])
