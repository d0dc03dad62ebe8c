"""The block states of release 1.12 and the data value the game stores for each, written out from
the game's own 1.12 block definitions (no package lists them: minecraft-data has the 1.12 blocks
without their states, and minecraft-assets 1.12 names only the states a model file tells apart).

Each block: its legacy name, its properties (sorted by name; each value list in the order the
states are listed, the default first) and `meta`, the data value the game's
`getMetaFromState` stores for a state. A property the data value does not hold is one the game
works out from the neighbours or the block entity ("actual state"), so every value of it belongs
to the same row. `states(block)` lists a block's states, the last property changing fastest.
"""

import itertools

B = ("false", "true")
F6 = ("down", "up", "north", "south", "west", "east")  # EnumFacing index order
H4 = ("south", "west", "north", "east")  # horizontal index order
NSWE = ("north", "south", "west", "east")
COLORS = ("white", "orange", "magenta", "light_blue", "yellow", "lime", "pink", "gray", "silver", "cyan",
          "purple", "blue", "brown", "green", "red", "black")
WOODS = ("oak", "spruce", "birch", "jungle", "acacia", "dark_oak")


def t(s, key):
    return s[key] == "true"


def f6(s):
    return F6.index(s["facing"])


def h4(s):
    return H4.index(s["facing"])


BLOCKS = {}


def block(block_id, name, props=(), meta=lambda s: 0):
    BLOCKS[block_id] = (name, tuple(sorted(props)), meta)


def simple(block_id, name):
    block(block_id, name)


def variant(block_id, name, values, key="variant", extra=()):
    block(block_id, name, ((key, values), *extra), lambda s: values.index(s[key]))


def ranged(block_id, name, key, count, start=0):
    values = tuple(str(i) for i in range(start, start + count))
    block(block_id, name, ((key, values),), lambda s: int(s[key]) - start)


def stairs(block_id, name):
    # The data value holds the half and the facing (east, west, south, north); the shape is worked out.
    order = ("east", "west", "south", "north")
    block(block_id, name,
          (("facing", order), ("half", ("bottom", "top")),
           ("shape", ("straight", "inner_left", "inner_right", "outer_left", "outer_right"))),
          lambda s: order.index(s["facing"]) | (4 if s["half"] == "top" else 0))


def door(block_id, name):
    # Lower half: facing and open; upper half: hinge and powered. The other half holds the rest.
    lower = ("east", "south", "west", "north")

    def meta(s):
        if s["half"] == "upper":
            return 8 | (1 if s["hinge"] == "right" else 0) | (2 if t(s, "powered") else 0)
        return lower.index(s["facing"]) | (4 if t(s, "open") else 0)

    block(block_id, name,
          (("facing", lower), ("half", ("lower", "upper")), ("hinge", ("left", "right")), ("open", B), ("powered", B)),
          meta)


def connected(block_id, name, sides=("east", "north", "south", "west"), extra=(), meta=lambda s: 0):
    block(block_id, name, tuple((side, B) for side in sides) + tuple(extra), meta)


def facing_powered(block_id, name, key, values=F6):
    block(block_id, name, (("facing", values), (key, B)), lambda s: values.index(s["facing"]) | (8 if t(s, key) else 0))


def rail(block_id, name):
    shapes = ("north_south", "east_west", "ascending_east", "ascending_west", "ascending_north", "ascending_south")
    block(block_id, name, (("powered", B), ("shape", shapes)),
          lambda s: shapes.index(s["shape"]) | (8 if t(s, "powered") else 0))


def button(block_id, name):
    facing_powered(block_id, name, "powered", ("down", "east", "west", "south", "north", "up"))


def torch(block_id, name):
    order = ("up", "east", "west", "south", "north")
    block(block_id, name, (("facing", order),), lambda s: order.index(s["facing"]) or 5)


def horizontal(block_id, name, values=NSWE, index=lambda s: 2 + NSWE.index(s["facing"])):
    block(block_id, name, (("facing", values),), index)


def pillar(block_id, name, variants=None):
    axes = ("y", "x", "z")

    def meta(s):
        return (variants.index(s["variant"]) if variants else 0) | (axes.index(s["axis"]) << 2)

    props = [("axis", axes)]
    if variants:
        props.append(("variant", variants))
    block(block_id, name, props, meta)


def log(block_id, name, variants):
    axes = ("y", "x", "z", "none")
    block(block_id, name, (("axis", axes), ("variant", variants)),
          lambda s: variants.index(s["variant"]) | (axes.index(s["axis"]) << 2))


def leaves(block_id, name, variants):
    block(block_id, name, (("check_decay", B), ("decayable", B), ("variant", variants)),
          lambda s: variants.index(s["variant"]) | (0 if t(s, "decayable") else 4) | (8 if t(s, "check_decay") else 0))


def slab(block_id, name, variants):
    block(block_id, name, (("half", ("bottom", "top")), ("variant", variants)),
          lambda s: variants.index(s["variant"]) | (8 if s["half"] == "top" else 0))


def double_slab(block_id, name, variants):
    block(block_id, name, (("seamless", B), ("variant", variants)),
          lambda s: variants.index(s["variant"]) | (8 if t(s, "seamless") else 0))


def trapdoor(block_id, name):
    block(block_id, name, (("facing", NSWE), ("half", ("bottom", "top")), ("open", B)),
          lambda s: NSWE.index(s["facing"]) | (4 if t(s, "open") else 0) | (8 if s["half"] == "top" else 0))


def fence_gate(block_id, name):
    block(block_id, name, (("facing", H4), ("in_wall", B), ("open", B), ("powered", B)),
          lambda s: h4(s) | (4 if t(s, "open") else 0) | (8 if t(s, "powered") else 0))


def repeater(block_id, name):
    block(block_id, name, (("delay", ("1", "2", "3", "4")), ("facing", H4), ("locked", B)),
          lambda s: h4(s) | ((int(s["delay"]) - 1) << 2))


def comparator(block_id, name):
    block(block_id, name, (("facing", H4), ("mode", ("compare", "subtract")), ("powered", B)),
          lambda s: h4(s) | (4 if s["mode"] == "subtract" else 0) | (8 if t(s, "powered") else 0))


def stem(block_id, name):
    block(block_id, name, (("age", tuple(str(i) for i in range(8))), ("facing", ("up", "north", "south", "west", "east"))),
          lambda s: int(s["age"]))


def mushroom(block_id, name):
    values = {"all_inside": 0, "north_west": 1, "north": 2, "north_east": 3, "west": 4, "center": 5, "east": 6,
              "south_west": 7, "south": 8, "south_east": 9, "stem": 10, "all_outside": 14, "all_stem": 15}
    block(block_id, name, (("variant", tuple(values)),), lambda s: values[s["variant"]])


simple(0, "air")
variant(1, "stone", ("stone", "granite", "smooth_granite", "diorite", "smooth_diorite", "andesite", "smooth_andesite"))
connected(2, "grass", ("snowy",))
variant(3, "dirt", ("dirt", "coarse_dirt", "podzol"), extra=(("snowy", B),))
simple(4, "cobblestone")
variant(5, "planks", WOODS)
block(6, "sapling", (("stage", ("0", "1")), ("type", WOODS)), lambda s: WOODS.index(s["type"]) | (int(s["stage"]) << 3))
simple(7, "bedrock")
ranged(8, "flowing_water", "level", 16)
ranged(9, "water", "level", 16)
ranged(10, "flowing_lava", "level", 16)
ranged(11, "lava", "level", 16)
variant(12, "sand", ("sand", "red_sand"))
for i, n in ((13, "gravel"), (14, "gold_ore"), (15, "iron_ore"), (16, "coal_ore")):
    simple(i, n)
log(17, "log", ("oak", "spruce", "birch", "jungle"))
leaves(18, "leaves", ("oak", "spruce", "birch", "jungle"))
variant(19, "sponge", B, key="wet")
for i, n in ((20, "glass"), (21, "lapis_ore"), (22, "lapis_block")):
    simple(i, n)
facing_powered(23, "dispenser", "triggered")
variant(24, "sandstone", ("sandstone", "chiseled_sandstone", "smooth_sandstone"), key="type")
simple(25, "noteblock")
# The data value keeps "occupied" for both halves.
block(26, "bed", (("facing", H4), ("occupied", B), ("part", ("foot", "head"))),
      lambda s: h4(s) | (4 if t(s, "occupied") else 0) | (8 if s["part"] == "head" else 0))
rail(27, "golden_rail")
rail(28, "detector_rail")
facing_powered(29, "sticky_piston", "extended")
simple(30, "web")
variant(31, "tallgrass", ("dead_bush", "tall_grass", "fern"), key="type")
simple(32, "deadbush")
facing_powered(33, "piston", "extended")
block(34, "piston_head", (("facing", F6), ("short", B), ("type", ("normal", "sticky"))),
      lambda s: f6(s) | (8 if s["type"] == "sticky" else 0))
variant(35, "wool", COLORS, key="color")
block(36, "piston_extension", (("facing", F6), ("type", ("normal", "sticky"))),
      lambda s: f6(s) | (8 if s["type"] == "sticky" else 0))
variant(37, "yellow_flower", ("dandelion",), key="type")
variant(38, "red_flower", ("poppy", "blue_orchid", "allium", "houstonia", "red_tulip", "orange_tulip", "white_tulip",
                           "pink_tulip", "oxeye_daisy"), key="type")
for i, n in ((39, "brown_mushroom"), (40, "red_mushroom"), (41, "gold_block"), (42, "iron_block")):
    simple(i, n)
STONE_SLABS = ("stone", "sand", "wood", "cobblestone", "brick", "smoothbrick", "netherbrick", "quartz")
double_slab(43, "double_stone_slab", STONE_SLABS)
slab(44, "stone_slab", STONE_SLABS)
simple(45, "brick_block")
variant(46, "tnt", B, key="explode")
for i, n in ((47, "bookshelf"), (48, "mossy_cobblestone"), (49, "obsidian")):
    simple(i, n)
torch(50, "torch")
connected(51, "fire", ("east", "north", "south", "up", "west"), (("age", tuple(str(i) for i in range(16))),),
          lambda s: int(s["age"]))
simple(52, "mob_spawner")
stairs(53, "oak_stairs")
horizontal(54, "chest")
SIDE = ("none", "side", "up")
block(55, "redstone_wire", (("east", SIDE), ("north", SIDE), ("power", tuple(str(i) for i in range(16))), ("south", SIDE),
                            ("west", SIDE)), lambda s: int(s["power"]))
for i, n in ((56, "diamond_ore"), (57, "diamond_block"), (58, "crafting_table")):
    simple(i, n)
ranged(59, "wheat", "age", 8)
ranged(60, "farmland", "moisture", 8)
horizontal(61, "furnace")
horizontal(62, "lit_furnace")
ranged(63, "standing_sign", "rotation", 16)
door(64, "wooden_door")
horizontal(65, "ladder")
variant(66, "rail", ("north_south", "east_west", "ascending_east", "ascending_west", "ascending_north", "ascending_south",
                     "south_east", "south_west", "north_west", "north_east"), key="shape")
stairs(67, "stone_stairs")
horizontal(68, "wall_sign")
facing_powered(69, "lever", "powered", ("down_x", "east", "west", "south", "north", "up_z", "up_x", "down_z"))
variant(70, "stone_pressure_plate", B, key="powered")
door(71, "iron_door")
variant(72, "wooden_pressure_plate", B, key="powered")
simple(73, "redstone_ore")
simple(74, "lit_redstone_ore")
torch(75, "unlit_redstone_torch")
torch(76, "redstone_torch")
button(77, "stone_button")
ranged(78, "snow_layer", "layers", 8, start=1)
simple(79, "ice")
simple(80, "snow")
ranged(81, "cactus", "age", 16)
simple(82, "clay")
ranged(83, "reeds", "age", 16)
variant(84, "jukebox", B, key="has_record")
connected(85, "fence")
horizontal(86, "pumpkin", H4, h4)
for i, n in ((87, "netherrack"), (88, "soul_sand"), (89, "glowstone")):
    simple(i, n)
block(90, "portal", (("axis", ("x", "z")),), lambda s: 1 if s["axis"] == "x" else 2)
horizontal(91, "lit_pumpkin", H4, h4)
ranged(92, "cake", "bites", 7)
repeater(93, "unpowered_repeater")
repeater(94, "powered_repeater")
variant(95, "stained_glass", COLORS, key="color")
trapdoor(96, "trapdoor")
variant(97, "monster_egg", ("stone", "cobblestone", "stone_brick", "mossy_brick", "cracked_brick", "chiseled_brick"))
variant(98, "stonebrick", ("stonebrick", "mossy_stonebrick", "cracked_stonebrick", "chiseled_stonebrick"))
mushroom(99, "brown_mushroom_block")
mushroom(100, "red_mushroom_block")
connected(101, "iron_bars")
connected(102, "glass_pane")
simple(103, "melon_block")
stem(104, "pumpkin_stem")
stem(105, "melon_stem")
connected(106, "vine", ("east", "north", "south", "up", "west"),
          meta=lambda s: (1 if t(s, "south") else 0) | (2 if t(s, "west") else 0) | (4 if t(s, "north") else 0)
          | (8 if t(s, "east") else 0))
fence_gate(107, "fence_gate")
stairs(108, "brick_stairs")
stairs(109, "stone_brick_stairs")
connected(110, "mycelium", ("snowy",))
simple(111, "waterlily")
simple(112, "nether_brick")
connected(113, "nether_brick_fence")
stairs(114, "nether_brick_stairs")
ranged(115, "nether_wart", "age", 4)
simple(116, "enchanting_table")
connected(117, "brewing_stand", ("has_bottle_0", "has_bottle_1", "has_bottle_2"),
          meta=lambda s: (1 if t(s, "has_bottle_0") else 0) | (2 if t(s, "has_bottle_1") else 0)
          | (4 if t(s, "has_bottle_2") else 0))
ranged(118, "cauldron", "level", 4)
simple(119, "end_portal")
block(120, "end_portal_frame", (("eye", B), ("facing", H4)), lambda s: h4(s) | (4 if t(s, "eye") else 0))
for i, n in ((121, "end_stone"), (122, "dragon_egg"), (123, "redstone_lamp"), (124, "lit_redstone_lamp")):
    simple(i, n)
variant(125, "double_wooden_slab", WOODS)
slab(126, "wooden_slab", WOODS)
block(127, "cocoa", (("age", ("0", "1", "2")), ("facing", H4)), lambda s: h4(s) | (int(s["age"]) << 2))
stairs(128, "sandstone_stairs")
simple(129, "emerald_ore")
horizontal(130, "ender_chest")
block(131, "tripwire_hook", (("attached", B), ("facing", H4), ("powered", B)),
      lambda s: h4(s) | (4 if t(s, "attached") else 0) | (8 if t(s, "powered") else 0))
connected(132, "tripwire", ("attached", "disarmed", "east", "north", "powered", "south", "west"),
          meta=lambda s: (1 if t(s, "powered") else 0) | (4 if t(s, "attached") else 0) | (8 if t(s, "disarmed") else 0))
simple(133, "emerald_block")
stairs(134, "spruce_stairs")
stairs(135, "birch_stairs")
stairs(136, "jungle_stairs")
facing_powered(137, "command_block", "conditional")
simple(138, "beacon")
connected(139, "cobblestone_wall", ("east", "north", "south", "up", "west"),
          (("variant", ("cobblestone", "mossy_cobblestone")),), lambda s: 0 if s["variant"] == "cobblestone" else 1)
# FLOWER_POT is set in legacy_rows: its rows follow the plant the block entity holds.
ranged(141, "carrots", "age", 8)
ranged(142, "potatoes", "age", 8)
button(143, "wooden_button")
facing_powered(144, "skull", "nodrop")
block(145, "anvil", (("damage", ("0", "1", "2")), ("facing", H4)), lambda s: h4(s) | (int(s["damage"]) << 2))
horizontal(146, "trapped_chest")
ranged(147, "light_weighted_pressure_plate", "power", 16)
ranged(148, "heavy_weighted_pressure_plate", "power", 16)
comparator(149, "unpowered_comparator")
comparator(150, "powered_comparator")
ranged(151, "daylight_detector", "power", 16)
simple(152, "redstone_block")
simple(153, "quartz_ore")
block(154, "hopper", (("enabled", B), ("facing", ("down", "north", "south", "west", "east"))),
      lambda s: f6(s) | (0 if t(s, "enabled") else 8))
variant(155, "quartz_block", ("default", "chiseled", "lines_y", "lines_x", "lines_z"))
stairs(156, "quartz_stairs")
rail(157, "activator_rail")
facing_powered(158, "dropper", "triggered")
variant(159, "stained_hardened_clay", COLORS, key="color")
connected(160, "stained_glass_pane", extra=(("color", COLORS),), meta=lambda s: COLORS.index(s["color"]))
leaves(161, "leaves2", ("acacia", "dark_oak"))
log(162, "log2", ("acacia", "dark_oak"))
stairs(163, "acacia_stairs")
stairs(164, "dark_oak_stairs")
simple(165, "slime")
simple(166, "barrier")
trapdoor(167, "iron_trapdoor")
variant(168, "prismarine", ("prismarine", "prismarine_bricks", "dark_prismarine"))
simple(169, "sea_lantern")
pillar(170, "hay_block")
variant(171, "carpet", COLORS, key="color")
for i, n in ((172, "hardened_clay"), (173, "coal_block"), (174, "packed_ice")):
    simple(i, n)
PLANTS = ("sunflower", "syringa", "double_grass", "double_fern", "double_rose", "paeonia")
# The lower half keeps the plant, the upper half only that it is the upper half (and a facing the
# game never reads back); the plant of the upper half is the one below it.
block(175, "double_plant", (("facing", H4), ("half", ("lower", "upper")), ("variant", PLANTS)),
      lambda s: (8 | h4(s)) if s["half"] == "upper" else PLANTS.index(s["variant"]))
ranged(176, "standing_banner", "rotation", 16)
horizontal(177, "wall_banner")
ranged(178, "daylight_detector_inverted", "power", 16)
variant(179, "red_sandstone", ("red_sandstone", "chiseled_red_sandstone", "smooth_red_sandstone"), key="type")
stairs(180, "red_sandstone_stairs")
double_slab(181, "double_stone_slab2", ("red_sandstone",))
slab(182, "stone_slab2", ("red_sandstone",))
for i, wood in enumerate(("spruce", "birch", "jungle", "dark_oak", "acacia")):
    fence_gate(183 + i, f"{wood}_fence_gate")
    connected(188 + i, f"{wood}_fence")
for i, wood in enumerate(("spruce", "birch", "jungle", "acacia", "dark_oak")):
    door(193 + i, f"{wood}_door")
horizontal(198, "end_rod", F6, f6)
connected(199, "chorus_plant", ("down", "east", "north", "south", "up", "west"))
ranged(200, "chorus_flower", "age", 6)
simple(201, "purpur_block")
pillar(202, "purpur_pillar")
stairs(203, "purpur_stairs")
variant(204, "purpur_double_slab", ("default",))
slab(205, "purpur_slab", ("default",))
simple(206, "end_bricks")
ranged(207, "beetroots", "age", 4)
simple(208, "grass_path")
simple(209, "end_gateway")
facing_powered(210, "repeating_command_block", "conditional")
facing_powered(211, "chain_command_block", "conditional")
ranged(212, "frosted_ice", "age", 4)
for i, n in ((213, "magma"), (214, "nether_wart_block"), (215, "red_nether_brick")):
    simple(i, n)
pillar(216, "bone_block")
simple(217, "structure_void")
facing_powered(218, "observer", "powered")
SHULKER_COLORS = COLORS[:8] + ("silver",) + COLORS[9:]
for i, color in enumerate(SHULKER_COLORS):
    horizontal(219 + i, f"{color}_shulker_box", F6, f6)
for i, color in enumerate(SHULKER_COLORS):
    horizontal(235 + i, f"{color}_glazed_terracotta", H4, h4)
variant(251, "concrete", COLORS, key="color")
variant(252, "concrete_powder", COLORS, key="color")
variant(255, "structure_block", ("save", "load", "corner", "data"), key="mode")


def states(block_id):
    name, props, meta = BLOCKS[block_id]
    keys = [k for k, _ in props]
    for values in itertools.product(*(v for _, v in props)):
        state = dict(zip(keys, values))
        yield meta(state), list(zip(keys, values))
