"""Prefabs of the item and creature windows' pieces for the gui bundle: the item cell, the pet
cell, the item menu, the item and creature packages and the three tips with their sections and
marks. Each behaviour's parts are wired by reference on the prefab; pictures are solid-colour
images until the icon loaders put the item's picture on them."""

from palette import caption_on
import frame_prefabs

TYPES = {"Vector2f": [["x", "float"], ["y", "float"]]}

SCRIPTS = [
    ("ImageLoading", "GameLogic", "Assembly-CSharp.dll"),
    ("GridLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("Slider", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("WndItemGrid", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("PetItemGrid", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("ItemMenu", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("VqItemPackage", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("VqPetPackage", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndEquipQuality", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndItemTip", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndEquipTip", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndXiangxing", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterIco", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTipInfo", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTipGodInfo", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTipInitInfo", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTipSkillInfo", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTip", "VqGUI.Monster", "Assembly-CSharp.dll"),
]

# The named solid colours of the pieces.
EMPTY_CELL = {"r": 0.22, "g": 0.2, "b": 0.18, "a": 1}
FRAME = {"r": 0.72, "g": 0.58, "b": 0.32, "a": 1}
SELECTED = {"r": 1, "g": 0.84, "b": 0.2, "a": 1}
ICON = {"r": 0.55, "g": 0.6, "b": 0.68, "a": 1}
MASK = {"r": 0, "g": 0, "b": 0, "a": 0.55}
BADGE = {"r": 0, "g": 0, "b": 0, "a": 0.6}
EXPIRED = {"r": 0.8, "g": 0.1, "b": 0.1, "a": 0.7}
EMPTY_TALENT = {"r": 0.3, "g": 0.3, "b": 0.3, "a": 1}
BACKDROP = {"r": 0.08, "g": 0.07, "b": 0.1, "a": 0.92}
MARK = {"r": 0.95, "g": 0.45, "b": 0.1, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
CENTRE = ((0.5, 0.5), (0.5, 0.5))
TOP = ((0.5, 1), (0.5, 1))


# The pictures of the cells' pieces, each a sprite of its named colour (filled in by cell_sprites).
SPRITE_COLOURS = {"EmptyCell": EMPTY_CELL, "Frame": FRAME, "SelectMark": SELECTED, "Mask": MASK}
SPRITE_FOLDER = "item/"
SPRITES = {}


def cell_sprites(b):
    """The named solid-colour sprites, entered in the bundle before the prefabs that show them."""
    for name, colour in SPRITE_COLOURS.items():
        rgba = [round(colour[c] * 255) for c in "rgba"]
        SPRITES[name] = frame_prefabs.solid_sprite(b, SPRITE_FOLDER + name + ".png", rgba, 4, 4, 100)


def sprite_image(b, node, sprite, raycast=False):
    """An image showing one of the named sprites as it is (a white tint)."""
    b.script(node, "CanvasRenderer")
    return b.script(node, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"], ["m_Sprite", "PPtr<$Sprite>"]],
                    {"m_Color": WHITE, "m_RaycastTarget": raycast, "m_Sprite": {"id": SPRITES[sprite]}})


def part_sprite(b, name, parent, sprite, size, pos=(0, 0)):
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos)
    return node, sprite_image(b, node, sprite)


def ref(component):
    return {"id": component}


def wire(b, node, script, parts):
    """The behaviour with its reference fields: parts is [(field, type, component id)]."""
    return b.script(node, script, [[name, "PPtr<$%s>" % kind] for name, kind, _ in parts],
                    {name: ref(component) for name, _, component in parts})


def part_image(b, name, parent, colour, size, pos=(0, 0), active=True, anchors=CENTRE):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos, active=active)
    return node, b.image(node, colour)


def part_text(b, name, parent, size, pos=(0, 0), font=24, alignment=4, anchors=CENTRE, colour=WHITE):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    return node, b.text(node, "", font, colour, alignment)


def icon(b, name, parent, size, pos=(0, 0), colour=WHITE, anchors=CENTRE):
    # White by default: the image's colour tints the picture the loader puts on it.
    node, image = part_image(b, name, parent, colour, size, pos, anchors=anchors)
    return node, b.script(node, "ImageLoading")


def item_cell(b):
    root = b.node("WndItemGrid", None, (0, 1), (0, 1), (100, 100))
    item_grid_parts(b, root)
    b.prefab("item/WndItemGrid.prefab", root)


def item_grid_parts(b, root):
    """An item cell's parts and its WndItemGrid on a 100 x 100 node; the behaviour's id."""
    sprite_image(b, root, "EmptyCell", raycast=True)
    # The select mark lies under the frame and the icon and reaches past the frame, so the
    # chosen item stays in view inside a bright border.
    _, select = part_sprite(b, "SelectMark", root, "SelectMark", (108, 108))
    _, empty = part_sprite(b, "EmptyImage", root, "EmptyCell", (96, 96))
    _, frame = part_sprite(b, "Frame", root, "Frame", (96, 96))
    _, loader = icon(b, "Icon", root, (84, 84))
    badge, badge_image = part_image(b, "AmountBadge", root, BADGE, (44, 26), (26, -34))
    _, amount = part_text(b, "AmountText", badge, (44, 26), font=20)
    _, crystal = part_text(b, "CrystalText", root, (90, 26), (0, 34), font=18)
    _, level = part_text(b, "LevelText", root, (44, 26), (-26, 34), font=20)
    _, expired = part_image(b, "ExpiredMark", root, EXPIRED, (40, 40), (30, 30))
    return wire(b, root, "WndItemGrid", [
        ("selectMark", "Component", select), ("emptyImage", "Component", empty), ("frame", "Component", frame),
        ("icon", "ImageLoading", loader), ("amountBadge", "Component", badge_image),
        ("amountText", "Text", amount), ("crystalText", "Text", crystal), ("levelText", "Text", level),
        ("expiredMark", "Component", expired)])


def pet_cell(b):
    root = b.node("PetItemGrid", None, (0, 1), (0, 1), (100, 100))
    sprite_image(b, root, "EmptyCell", raycast=True)
    # The selected frame lies under the picture, a little larger than the normal frame it
    # replaces, so the chosen pet stays in view inside a bright border.
    _, selected = part_sprite(b, "SelectedFrame", root, "SelectMark", (100, 100))
    _, normal = part_sprite(b, "NormalFrame", root, "Frame", (96, 96))
    _, loader = icon(b, "Picture", root, (84, 84))
    _, rank = part_image(b, "RankBadge", root, MARK, (24, 24), (-34, 34))
    star_bg, star_image = part_image(b, "StarBackground", root, BADGE, (60, 24), (0, -36))
    _, star = part_text(b, "StarText", star_bg, (60, 24), font=18)
    label_bg, label_image = part_image(b, "LabelBackground", root, BADGE, (80, 26), (0, 34))
    _, label = part_text(b, "LabelText", label_bg, (80, 26), font=18)
    _, mask = part_sprite(b, "UnusableMask", root, "Mask", (96, 96))
    _, feed = part_image(b, "FeedMarker", root, MARK, (24, 24), (34, -34))
    _, soul = part_image(b, "SoulBadge", root, SELECTED, (24, 24), (34, 34))
    wire(b, root, "PetItemGrid", [
        ("selectedFrame", "Component", selected), ("normalFrame", "Component", normal),
        ("picture", "ImageLoading", loader), ("rankBadge", "Component", rank),
        ("starBackground", "Component", star_image), ("starText", "Text", star),
        ("labelBackground", "Component", label_image), ("labelText", "Text", label),
        ("unusableMask", "Component", mask), ("feedMarker", "Component", feed), ("soulBadge", "Component", soul)])
    b.prefab("item/PetItemGrid.prefab", root)


def item_menu(b):
    root = b.node("ItemMenu", None, CENTRE[0], CENTRE[1], (260, 200), active=False)
    b.image(root, BACKDROP, raycast=True)
    menu = b.script(root, "ItemMenu")
    parts = []
    for i, y in ((1, 45), (2, -45)):
        node = b.node("Button%d" % i, root, CENTRE[0], CENTRE[1], (220, 72), (0, y))
        graphic = b.image(node, FRAME, raycast=True)
        # No persistent call: the menu attaches its own handlers when it wakes.
        button = b.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"]],
                          {"m_Interactable": True, "m_TargetGraphic": ref(graphic)})
        _, label = part_text(b, "Label%d" % i, node, (220, 72), font=28, colour=caption_on(FRAME))
        parts += [("button%d" % i, "Button", button), ("label%d" % i, "Text", label)]
    # The menu's fields are set on the behaviour already made.
    entry = next(o for o in b.objects if o["id"] == menu)
    entry["scriptFields"] = [[name, "PPtr<$%s>" % kind] for name, kind, _ in parts]
    entry["fields"].update({name: ref(component) for name, _, component in parts})
    b.prefab("item/ItemMenu.prefab", root)


def package(b, name, script):
    root = b.node(name)
    view = b.node("Viewport", root)
    b.image(view, {"r": 0, "g": 0, "b": 0, "a": 0.01}, raycast=True)
    grid = b.node("Grid", view, (0, 1), (1, 1), (0, 0))
    layout = b.script(grid, "GridLayoutGroup", [
        ["m_Constraint", "int"], ["m_ConstraintCount", "int"], ["m_Spacing", "Vector2f"],
        ["m_CellSize", "Vector2f"]], {
        "m_Constraint": 1, "m_ConstraintCount": 5, "m_Spacing": {"x": 4, "y": 4},
        "m_CellSize": {"x": 100, "y": 100}})
    b.script(root, script, [["viewport", "PPtr<$Component>"], ["grid", "PPtr<$GridLayoutGroup>"]],
             {"viewport": ref(view[1]), "grid": ref(layout)})
    b.prefab("item/%s.prefab" % name, root)


def tip_frame(b, name):
    """The shared frame of a tip: a full-screen catcher, the backdrop, anchor, title, icon, body
    and time line; returns the nodes and components."""
    root = b.node(name, active=False)
    b.image(root, {"r": 0, "g": 0, "b": 0, "a": 0.3}, raycast=True)
    anchor = b.node("Anchor", root, TOP[0], TOP[1], (10, 10), (0, -300))
    backdrop = b.node("Background", root, TOP[0], TOP[1], (560, 400), (0, 0))
    b.image(backdrop, BACKDROP)
    _, title = part_text(b, "Title", backdrop, (400, 44), (40, -40), font=30, alignment=3, anchors=TOP)
    # Beside the title at the backdrop's top, which grows downwards with the body.
    _, loader = icon(b, "Icon", backdrop, (72, 72), (-230, -50), anchors=TOP)
    _, body = part_text(b, "Body", backdrop, (500, 300), (0, -260), font=24, alignment=0, anchors=TOP)
    _, dead_line = part_text(b, "DeadLine", backdrop, (500, 32), (0, -440), font=22, alignment=3, anchors=TOP)
    return root, backdrop, anchor, {"title": title, "icon": loader, "body": body, "deadLine": dead_line}


def shared_tip_fields(backdrop, anchor, parts):
    return [("title", "Text", parts["title"]), ("body", "Text", parts["body"]),
            ("deadLine", "Text", parts["deadLine"]), ("background", "RectTransform", backdrop[1]),
            ("anchor", "RectTransform", anchor[1]), ("icon", "ImageLoading", parts["icon"])]


def item_tips(b):
    root, backdrop, anchor, parts = tip_frame(b, "WndItemTip")
    wire(b, root, "WndItemTip", shared_tip_fields(backdrop, anchor, parts))
    b.prefab("tips/WndItemTip.prefab", root)

    root, backdrop, anchor, parts = tip_frame(b, "WndEquipTip")
    quality = b.node("Quality", backdrop, TOP[0], TOP[1], (120, 30), (200, -90))
    marks = [part_image(b, "QualityMark%d" % q, quality, MARK, (30, 30), (x, 0))[1]
             for q, x in ((5, -40), (6, 0), (7, 40))]
    quality_script = wire(b, quality, "WndEquipQuality",
                          [("qualityMark%d" % q, "Component", mark) for q, mark in zip((5, 6, 7), marks)])
    bar = b.node("ExpBar", backdrop, TOP[0], TOP[1], (300, 16), (0, -100))
    b.image(bar, BADGE)
    slider = b.script(bar, "Slider")
    _, bar_text = part_text(b, "ExpBarText", bar, (300, 16), font=14)
    wire(b, root, "WndEquipTip", shared_tip_fields(backdrop, anchor, parts) + [
        ("quality", "WndEquipQuality", quality_script), ("expBar", "Slider", slider),
        ("expBarText", "Text", bar_text)])
    b.prefab("tips/WndEquipTip.prefab", root)


def section(b, name, parent, script, texts, size):
    node = b.node(name, parent, size=(0, size))
    b.script(node, "VerticalLayoutGroup")
    fields = []
    for i, text in enumerate(texts):
        _, label = part_text(b, text[0].upper() + text[1:], node, (500, 28), (0, -14 - 28 * i), font=22,
                             alignment=3, anchors=TOP)
        fields.append((text, "Text", label))
    return wire(b, node, script, fields)


def monster_tip(b):
    root = b.node("WndMonsterTip", active=False)
    b.image(root, {"r": 0, "g": 0, "b": 0, "a": 0.3}, raycast=True)
    anchor = b.node("Anchor", root, TOP[0], TOP[1], (10, 10), (0, -300))
    backdrop = b.node("Background", root, TOP[0], TOP[1], (560, 600), (0, 0))
    b.image(backdrop, BACKDROP)
    _, loader = icon(b, "Picture", backdrop, (96, 96), (-220, -60))
    head = [part_text(b, name, backdrop, (300, 30), (40, -30 - 32 * i), font=22, alignment=3, anchors=TOP)[1]
            for i, name in enumerate(("Name", "Level", "Species", "Life", "Loyalty", "Card", "QualityLevel",
                                      "Quality"))]
    element = b.node("Element", backdrop, TOP[0], TOP[1], (30, 30), (220, -30))
    element_marks = [part_image(b, "ElementMark%d" % i, element, MARK, (30, 30))[1] for i in range(1, 6)]
    element_script = wire(b, element, "WndXiangxing",
                          [("elementMark%d" % i, "Component", m) for i, m in enumerate(element_marks, 1)])
    status = b.node("Marks", backdrop, TOP[0], TOP[1], (90, 30), (200, -70))
    status_marks = [part_image(b, n, status, SELECTED, (26, 26), (x, 0))[1]
                    for n, x in (("RankMark", -30), ("SoulMark", 0), ("FlagMark", 30))]
    marks_script = wire(b, status, "WndMonsterIco", list(zip(("rankMark", "soulMark", "flagMark"),
                                                             ("Component",) * 3, status_marks)))
    content = b.node("Content", backdrop, (0, 1), (1, 1), (0, 300), (0, -420))
    b.script(content, "VerticalLayoutGroup")
    info = section(b, "Info", content, "WndMonsterTipInfo",
                   ["attackText", "magicAttackText", "defenceText", "magicDefenceText", "luckText", "rebornText",
                    "neiDanText", "lianDanText"], 224)
    god = section(b, "GodInfo", content, "WndMonsterTipGodInfo",
                  ["godLevelText", "godRankText", "secKillText", "godSoulText", "sagacityText", "wisdomText"], 168)
    init = section(b, "InitInfo", content, "WndMonsterTipInitInfo",
                   ["initLifeText", "initPhyText", "initMagicText", "initPhyDefText", "initMagicDefText"], 140)
    skills = b.node("SkillInfo", content, size=(0, 60))
    talents = [icon(b, "TalentIcon%d" % i, skills, (48, 48), (-120 + 60 * (i - 1), 0), EMPTY_TALENT)[1]
               for i in range(1, 6)]
    skill_script = wire(b, skills, "WndMonsterTipSkillInfo",
                        [("talentIcon%d" % i, "ImageLoading", t) for i, t in enumerate(talents, 1)])
    names = ("nameText", "levelText", "speciesText", "lifeText", "loyaltyText", "cardText", "qualityLevelText",
             "qualityText")
    wire(b, root, "WndMonsterTip", [
        ("info", "WndMonsterTipInfo", info), ("godInfo", "WndMonsterTipGodInfo", god),
        ("initInfo", "WndMonsterTipInitInfo", init), ("skillInfo", "WndMonsterTipSkillInfo", skill_script),
        ("element", "WndXiangxing", element_script), ("marks", "WndMonsterIco", marks_script)] +
        [(n, "Text", t) for n, t in zip(names, head)] + [
        ("picture", "ImageLoading", loader), ("content", "RectTransform", content[1]),
        ("background", "RectTransform", backdrop[1]), ("anchor", "RectTransform", anchor[1])])
    b.prefab("tips/WndMonsterTip.prefab", root)


def build(b):
    cell_sprites(b)
    item_cell(b)
    pet_cell(b)
    item_menu(b)
    package(b, "VqItemPackage", "VqItemPackage")
    package(b, "VqPetPackage", "VqPetPackage")
    item_tips(b)
    monster_tip(b)
