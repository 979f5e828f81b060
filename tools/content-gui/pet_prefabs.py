"""Prefabs of the pet and item windows for the gui bundle: the egg cell, the pet dialog (its
backpack page with the brooder, and its repository page), the merge and feeding dialog with its
luck widget, and the backpack and storage window with its info panel. Parts are wired by
reference; pictures are solid colours until the icon loaders put the item's picture on them;
the pet and item cells are the item windows' own prefabs."""

from item_prefabs import BACKDROP, BADGE, CENTRE, EMPTY_CELL, FRAME, ICON, MARK, MASK, SELECTED, TOP, WHITE
from item_prefabs import icon, part_image, part_text, ref, section, wire
from chat_prefabs import set_pivot

SCRIPTS = [
    ("ImageLoading", "GameLogic", "Assembly-CSharp.dll"),
    ("GridLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("Toggle", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("VqText", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndEggGrid", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndBrooder", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("MonsterBackpack", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("GameMonsterRepository", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("GameMonsterPackageMain", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("LuckItem", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("HelpTextBtn", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("MonsterMergeDlg", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("ItemInfo", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("BackPackage", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("HorizontalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("LayoutElement", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("ContentSizeFitter", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("WndMonsterTipMini", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndXiangxing", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterIco", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("WndMonsterTipInfo", "VqGUI.Monster", "Assembly-CSharp.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
]

PAGE = {"r": 0.12, "g": 0.11, "b": 0.14, "a": 0.96}
# The windows cover the screen: the scene behind them does not show through.
WINDOW = dict(BACKDROP, a=1)
BUTTON = {"r": 0.62, "g": 0.42, "b": 0.18, "a": 1}
TAB = {"r": 0.3, "g": 0.26, "b": 0.22, "a": 1}
LOCK = {"r": 0.4, "g": 0.4, "b": 0.44, "a": 1}
HATCHED = {"r": 0.3, "g": 0.85, "b": 0.35, "a": 1}


def caption(b, label, text):
    """The text a label shows until its window sets one."""
    next(o for o in b.objects if o["id"] == label)["fields"]["m_Text"] = text


def button(b, name, parent, size, pos, target, method, text=""):
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos)
    graphic = b.image(node, BUTTON, raycast=True)
    b.button(node, graphic, target, method)
    _, label = part_text(b, name + "Label", node, size, font=26)
    if text:
        caption(b, label, text)
    # The window wires the button's rectangle, not the button: the button's call already holds
    # the window, and a reference back would keep both alive.
    return node[1], label


def toggle(b, name, parent, size, pos, target, method, on=False):
    """A tab toggle calling the method with its new state."""
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos)
    back = b.image(node, TAB, raycast=True)
    _, mark = part_image(b, name + "Mark", node, SELECTED, (size[0], 6), (0, -size[1] / 2 + 3))
    b.script(node, "Toggle", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                          ["m_Graphic", "PPtr<$Graphic>"], ["m_IsOn", "bool"],
                                          ["m_OnValueChanged", "Toggle/ToggleEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": ref(back), "m_Graphic": ref(mark), "m_IsOn": on,
        "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": [
            {"m_Target": ref(target), "m_MethodName": method, "m_Mode": 0}]}}})
    _, label = part_text(b, name + "Label", node, size, font=24)
    # Wired by its rectangle, as the buttons are.
    return node[1], label


def return_button(b, root, window):
    """The way back to the dialog the window was opened from, along the screen's bottom edge."""
    button(b, "BtnReturn", root, (300, 40), (0, -645), window, "BtnReturnClick", "Back")


def grid(b, name, parent, size, pos, columns, scroll_out=None):
    """A grid of cells in a clipped vertical scroll view; the grid grows down from the view's
    top with its rows. scroll_out, when given, receives the scroll view's component."""
    view = b.node(name + "View", parent, CENTRE[0], CENTRE[1], size, pos)
    b.image(view, {"r": 0, "g": 0, "b": 0, "a": 0.01}, raycast=True)
    b.script(view, "RectMask2D")
    node = b.node(name, view, (0, 1), (1, 1), (0, 0))
    set_pivot(b, node, 0.5, 1)
    layout = b.script(node, "GridLayoutGroup", [
        ["m_Constraint", "int"], ["m_ConstraintCount", "int"], ["m_Spacing", "Vector2f"], ["m_CellSize", "Vector2f"]],
        {"m_Constraint": 1, "m_ConstraintCount": columns, "m_Spacing": {"x": 6, "y": 6},
         "m_CellSize": {"x": 100, "y": 100}})
    b.script(node, "ContentSizeFitter", [["m_VerticalFit", "int"]], {"m_VerticalFit": 2})
    scroll = b.script(view, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                           ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
                      {"m_Content": ref(node[1]), "m_Horizontal": False, "m_Vertical": True, "m_MovementType": 2,
                       "m_Inertia": False})
    if scroll_out is not None:
        scroll_out.append(scroll)
    return view, layout


def egg_parts(b, root, size):
    _, empty = part_image(b, "EmptyFrame", root, EMPTY_CELL, (size - 4, size - 4))
    _, frame = part_image(b, "ItemFrame", root, FRAME, (size - 4, size - 4))
    _, loader = icon(b, "Picture", root, (size - 16, size - 16))
    _, lock = part_image(b, "LockPicture", root, LOCK, (size - 4, size - 4))
    _, hatched = part_image(b, "HatchedMarker", root, HATCHED, (size / 4, size / 4), (size / 3, size / 3))
    _, selected = part_image(b, "SelectedFrame", root, SELECTED, (size, 6), (0, -size / 2 + 3))
    return wire(b, root, "WndEggGrid", [
        ("selectedFrame", "Component", selected), ("emptyFrame", "Component", empty),
        ("itemFrame", "Component", frame), ("picture", "ImageLoading", loader),
        ("lockPicture", "Component", lock), ("hatchedMarker", "Component", hatched)])


def egg_cell(b):
    root = b.node("WndEggGrid", None, (0, 1), (0, 1), (100, 100))
    b.image(root, EMPTY_CELL, raycast=True)
    egg_parts(b, root, 100)
    b.prefab("monster/WndEggGrid.prefab", root)


def brooder(b, parent, owner_later):
    root = b.node("Brooder", parent, CENTRE[0], CENTRE[1], (680, 1000), (0, -60), active=False)
    b.image(root, PAGE)
    brood_view, brood_grid = grid(b, "BroodGrid", root, (640, 230), (0, 330), 6)
    egg_view, egg_grid = grid(b, "EggGrid", root, (640, 230), (0, 60), 6)
    detail = b.node("DetailCell", root, CENTRE[0], CENTRE[1], (140, 140), (-240, -160))
    b.image(detail, EMPTY_CELL)
    detail_cell = egg_parts(b, detail, 140)
    texts = {n: part_text(b, n, root, (440, 40), (90, y), font=26, alignment=3)[1]
             for n, y in (("NameText", -110), ("StatusText", -160), ("TimeText", -210))}
    _, brood_count = part_text(b, "BroodCountText", root, (640, 36), (0, 470), font=24)
    _, egg_count = part_text(b, "EggCountText", root, (640, 36), (0, 200), font=24)
    component = b.new_id()  # the brooder's own id, for the buttons' calls
    check_in, _ = button(b, "CheckInButton", root, (200, 70), (-220, -340), component, "CheckInTvrItem",
                          "Check in")
    check_out, _ = button(b, "CheckOutButton", root, (200, 70), (-220, -340), component, "CheckOutTvrItem",
                           "Take out")
    button(b, "CheckInAllButton", root, (200, 70), (0, -340), component, "CheckInTvrItemAll", "All in")
    button(b, "CheckOutAllButton", root, (200, 70), (220, -340), component, "CheckOutTvrItemAll", "All out")
    fields = [("panel", "Component", brood_view[1]), ("broodGrid", "GridLayoutGroup", brood_grid),
              ("eggGrid", "GridLayoutGroup", egg_grid), ("detailCell", "Component", detail_cell),
              ("nameText", "Text", texts["NameText"]), ("statusText", "Text", texts["StatusText"]),
              ("timeText", "Text", texts["TimeText"]), ("broodCountText", "Text", brood_count),
              ("eggCountText", "Text", egg_count), ("checkInButton", "Component", check_in),
              ("checkOutButton", "Component", check_out)]
    b.objects.append({"id": component, "class": "MonoBehaviour", "gameObject": root[0], "fields": {
        "m_Enabled": True, "m_Script": {"id": b.script_ids["WndBrooder"]}, **{n: ref(c) for n, _, c in fields}},
        "scriptFields": [[n, "PPtr<$%s>" % k] for n, k, _ in fields]})
    return root, component


def mini_tip(b, parent, pos):
    """The chosen pet's summary under the pet grid: picture, name, level, life, species, loyalty,
    card and quality, its element and status marks, and for an evolved or reborn pet its current
    attributes below, the backdrop following the content's height. A tap on it hides it; its
    button opens the full tip."""
    root = b.node("MiniTip", parent, CENTRE[0], CENTRE[1], (640, 360), pos)
    backdrop = b.node("Background", root, TOP[0], TOP[1], (640, 360), (0, 0))
    set_pivot(b, backdrop, 0.5, 1)
    b.image(backdrop, {"r": 0.2, "g": 0.18, "b": 0.16, "a": 1}, raycast=True)
    _, loader = icon(b, "Picture", root, (110, 110), (-250, 105))
    # Loyalty and card belong to pets only: they lie on the pet panel.
    pet_panel = b.node("PetPanel", root, (0, 0), (1, 1))
    texts = {}
    for x, names in ((-40, ("Name", "Level", "Life", "Species")), (200, ("Loyalty", "Card", "Quality"))):
        for i, name in enumerate(names):
            owner = pet_panel if name in ("Loyalty", "Card") else root
            texts[name] = part_text(b, name + "Text", owner, (240, 30), (x, 150 - 34 * i), font=22, alignment=3)[1]
    pet_object = b.node("PetMarks", root, (0, 0), (1, 1))
    element = b.node("Element", pet_object, CENTRE[0], CENTRE[1], (30, 30), (280, 150))
    element_marks = [part_image(b, "ElementMark%d" % i, element, MARK, (30, 30))[1] for i in range(1, 6)]
    element_script = wire(b, element, "WndXiangxing",
                          [("elementMark%d" % i, "Component", m) for i, m in enumerate(element_marks, 1)])
    status = b.node("Marks", pet_object, CENTRE[0], CENTRE[1], (90, 30), (250, 110))
    status_marks = [part_image(b, n, status, SELECTED, (26, 26), (x, 0))[1]
                    for n, x in (("RankMark", -30), ("SoulMark", 0), ("FlagMark", 30))]
    marks_script = wire(b, status, "WndMonsterIco", list(zip(("rankMark", "soulMark", "flagMark"),
                                                             ("Component",) * 3, status_marks)))
    content = b.node("Content", root, (0, 1), (1, 1), (0, 0), (0, -150))
    set_pivot(b, content, 0.5, 1)
    b.script(content, "VerticalLayoutGroup")
    info = section(b, "Info", content, "WndMonsterTipInfo",
                   ["attackText", "magicAttackText", "defenceText", "magicDefenceText", "luckText", "rebornText",
                    "neiDanText", "lianDanText"], 224)
    component = own_script(b, root, "WndMonsterTipMini")
    button(b, "BtnDetail", root, (110, 36), (255, 50), component, "ShowDetail", "Details")
    set_fields(b, component, [
        ("info", "WndMonsterTipInfo", info), ("element", "WndXiangxing", element_script),
        ("marks", "WndMonsterIco", marks_script), ("picture", "ImageLoading", loader),
        ("petPanel", "Component", pet_panel[1]),
        ("petObject", "Component", pet_object[1]),
        ("nameText", "Text", texts["Name"]), ("levelText", "Text", texts["Level"]), ("lifeText", "Text", texts["Life"]),
        ("typeNameText", "Text", texts["Species"]), ("fidelityText", "Text", texts["Loyalty"]),
        ("cardText", "Text", texts["Card"]), ("qualityText", "Text", texts["Quality"]),
        ("content", "RectTransform", content[1]), ("background", "RectTransform", backdrop[1])])
    return component


def own_script(b, node, script):
    """An id reserved for a behaviour whose fields are set once its parts exist."""
    component = b.new_id()
    b.objects.append({"id": component, "class": "MonoBehaviour", "gameObject": node[0], "fields": {
        "m_Enabled": True, "m_Script": {"id": b.script_ids[script]}}})
    return component


def set_fields(b, component, fields):
    entry = next(o for o in b.objects if o["id"] == component)
    entry["scriptFields"] = [[n, "PPtr<$%s>" % k] for n, k, _ in fields]
    entry["fields"].update({n: ref(c) for n, _, c in fields})


def pet_dialog(b):
    root = b.node("GUIPetPackDlg")
    b.image(root, WINDOW, raycast=True)
    main = own_script(b, root, "GameMonsterPackageMain")
    top = b.node("TopBar", root, TOP[0], TOP[1], (700, 90), (0, -60))
    bag_button, _ = button(b, "BagTabButton", top, (320, 80), (-170, 0), main, "OnBtnBgPackage")
    store_button, _ = button(b, "StorageTabButton", top, (320, 80), (170, 0), main, "OnBtnStorgePackage")
    _, bag_mark = part_image(b, "BagTabMark", top, SELECTED, (320, 8), (-170, -40))
    _, store_mark = part_image(b, "StorageTabMark", top, SELECTED, (320, 8), (170, -40))
    _, top1 = part_text(b, "TopText1", top, (300, 60), (-170, 0), font=30)
    _, top2 = part_text(b, "TopText2", top, (300, 60), (170, 0), font=30)

    # The backpack page: the pets tab (the carried pets) and the brooder tab.
    page = b.node("MonsterBackpack", root, CENTRE[0], CENTRE[1], (700, 1160), (0, -40))
    backpack = own_script(b, page, "MonsterBackpack")
    pets_tab, pets_label = toggle(b, "PetsTab", page, (320, 70), (-170, 520), backpack, "CheckMain", on=True)
    brood_tab, brood_label = toggle(b, "BrooderTab", page, (320, 70), (170, 520), backpack, "CheckGod")
    caption(b, pets_label, "Pets")
    caption(b, brood_label, "Brooder")
    panel = b.node("PetPanel", page, CENTRE[0], CENTRE[1], (680, 1000), (0, -60))
    b.image(panel, PAGE)
    view, layout = grid(b, "PetGrid", panel, (640, 490), (0, 225), 4)
    _, count = part_text(b, "CountText", panel, (640, 40), (0, -45), font=26)
    tip = mini_tip(b, panel, (0, -265))
    brooder_node, brooder_script = brooder(b, page, backpack)
    set_fields(b, backpack, [("petsToggle", "Component", pets_tab), ("brooderToggle", "Component", brood_tab),
                             ("petPanel", "Component", panel[1]), ("brooder", "Component", brooder_script),
                             ("grid", "GridLayoutGroup", layout), ("view", "Component", view[1]),
                             ("countText", "Text", count), ("miniTip", "Component", tip)])

    # The repository page: the carried pets beside one of six storages.
    repo_node = b.node("GameMonsterRepository", root, CENTRE[0], CENTRE[1], (700, 1160), (0, -40), active=False)
    b.image(repo_node, PAGE)
    repo = own_script(b, repo_node, "GameMonsterRepository")
    scrolls = []
    pack_view, pack_grid = grid(b, "PackageGrid", repo_node, (640, 400), (0, 300), 4, scrolls)
    _, pack_count = part_text(b, "PackageCountText", repo_node, (640, 36), (0, 520), font=24)
    # Six tabs in a row, three of them in view: the window gives each a third of the strip as
    # its preferred width, and the arrow moves the row left by one tab.
    strip = b.node("TabStrip", repo_node, CENTRE[0], CENTRE[1], (660, 70), (0, 40))
    b.script(strip, "RectMask2D")
    content = b.node("TabContent", strip, (0, 0), (0, 1), (1320, 0), (660, 0))
    b.script(content, "HorizontalLayoutGroup", [["m_Spacing", "float"], ["m_ChildForceExpandWidth", "bool"]],
             {"m_Spacing": 10, "m_ChildForceExpandWidth": False})
    tabs = []
    for i in range(6):
        last = i == 5
        node_id = len(b.objects)
        t, label = toggle(b, "StorageVIP" if last else "Storage%d" % (i + 1), content, (200, 64), (0, 0), repo,
                          "ToggleStorageVIP" if last else "ToggleStorage%d" % (i + 1), on=(i == 0))
        tab_node = next(o for o in b.objects[node_id:] if o.get("class") == "GameObject")
        b.script((tab_node["id"], t), "LayoutElement", [["m_PreferredWidth", "float"]], {"m_PreferredWidth": 200})
        caption(b, label, "VIP" if last else "Storage %d" % (i + 1))
        if last:
            vip, vip_label = t, label
        else:
            tabs.append(t)
    arrow = b.node("RightArrow", strip, CENTRE[0], CENTRE[1], (40, 70), (310, 0))
    b.button(arrow, b.image(arrow, MARK, raycast=True), repo, "ScrollRight")
    arrow_node = (None, arrow[1])
    store_view, store_grid = grid(b, "StorageGrid", repo_node, (640, 330), (0, -200), 4, scrolls)
    _, store_count = part_text(b, "StorageCountText", repo_node, (640, 36), (0, -20), font=24)
    check_in, in_label = button(b, "CheckInButton", repo_node, (240, 70), (0, -420), repo, "CheckIn", "Check in")
    check_out, out_label = button(b, "CheckOutButton", repo_node, (240, 70), (0, -420), repo, "CheckOut",
                                  "Check out")
    set_fields(b, repo, [("packageView", "Component", pack_view[1]), ("packageGrid", "GridLayoutGroup", pack_grid),
                         ("storageView", "Component", store_view[1]), ("storageGrid", "GridLayoutGroup", store_grid),
                         ("tabStrip", "Component", strip[1]), ("tabContent", "Component", content[1]),
                         ("rightArrow", "Component", arrow_node[1])] +
               [("storageToggle%d" % (i + 1), "Component", t) for i, t in enumerate(tabs)] +
               [("vipToggle", "Component", vip), ("vipLabel", "Component", vip_label),
                ("checkInButton", "Component", check_in), ("checkInLabel", "Component", in_label),
                ("checkOutButton", "Component", check_out), ("checkOutLabel", "Component", out_label),
                ("packageCountText", "Text", pack_count), ("storageCountText", "Text", store_count),
                ("packageScroll", "Component", scrolls[0]), ("storageScroll", "Component", scrolls[1])])
    set_fields(b, main, [("backpack", "Component", backpack), ("repository", "Component", repo),
                         ("bagTab", "Component", bag_mark), ("storageTab", "Component", store_mark),
                         ("topText1", "Text", top1), ("topText2", "Text", top2)])
    return_button(b, root, main)
    del bag_button, store_button, brooder_node
    # The main scene's dialog manager opens it by this name.
    b.prefab("dlg/GUIPetPackDlg.prefab", root)


def merge_dialog(b):
    root = b.node("GUIPetMergeDlg")
    b.image(root, WINDOW, raycast=True)
    dialog = own_script(b, root, "MonsterMergeDlg")
    kinds = []
    for i, (n, x, m, text) in enumerate((("MainKind", -230, "CheckMain", "Merge"), ("GodKind", 0, "CheckGod", "God"),
                                         ("PetKind", 230, "CheckPet", "Pet"))):
        kind, label = toggle(b, n, root, (220, 70), (x, 560), dialog, m, on=(i == 0))
        caption(b, label, text)
        kinds.append(kind)
    slots = {}
    for name, x, method in (("Main", -180, "InitInfo"), ("Sub", 180, "FlushMainInfo")):
        slot = b.node(name + "Slot", root, CENTRE[0], CENTRE[1], (150, 150), (x, 380))
        graphic = b.image(slot, EMPTY_CELL, raycast=True)
        b.button(slot, graphic, dialog, method)
        _, frame = part_image(b, name + "Frame", slot, FRAME, (146, 146))
        _, picture = icon(b, name + "Picture", slot, (130, 130))
        slots[name] = (slot, frame, picture)
    badges = [part_image(b, "Badge%d" % i, slots["Main"][0], MARK, (30, 30), (-60 + 30 * (i - 1), -60))[1]
              for i in range(1, 6)]
    _, soul = part_image(b, "SoulMarker", slots["Main"][0], SELECTED, (30, 30), (60, 60))
    hints = [part_text(b, "SubHint%d" % i, root, (300, 30), (180, 300 - 30 * i), font=20)[1] for i in range(1, 4)]
    texts = {n: part_text(b, n, root, (640, 36), (0, y), font=24)[1]
             for n, y in (("TitleText", 250), ("BloodText", 200), ("QualityText", 160), ("SubQualityText", 120),
                          ("GodRankText", 80), ("ResultText", 40), ("EMoneyText", 0), ("TokenMoneyText", -40))}
    _, blood1 = part_image(b, "BloodPanel1", root, BADGE, (660, 40), (0, 200))
    _, blood2 = part_image(b, "BloodPanel2", root, BADGE, (660, 40), (0, 200))
    _, result1 = part_image(b, "ResultPanel1", root, BADGE, (660, 40), (0, 40))
    _, result2 = part_image(b, "ResultPanel2", root, BADGE, (660, 40), (0, 40))
    view, layout = grid(b, "PetGrid", root, (640, 420), (0, -290), 5)
    evo1, _ = button(b, "EvoBatchButton", root, (200, 70), (-220, -550), dialog, "BtnEvoBatch", "Evolve all")
    evo2, _ = button(b, "Evo2BatchButton", root, (200, 70), (-220, -550), dialog, "BtnEvo2Batch", "Evolve all")
    merge, _ = button(b, "MergeButton", root, (200, 70), (0, -550), dialog, "BtnDisillusionTavrel", "Merge")
    button(b, "SoulButton", root, (200, 70), (220, -550), dialog, "BtnPetEatSoul", "Soul feed")
    luck_node = b.node("LuckItem", root, CENTRE[0], CENTRE[1], (120, 120), (0, 380))
    b.image(luck_node, EMPTY_CELL, raycast=True)
    luck_parts = {n: part_image(b, n, luck_node, c, s, p)[1]
                  for n, c, s, p in (("OwnedPicture", ICON, (100, 100), (0, 0)), ("NoLuckPicture", MASK, (100, 100), (0, 0)),
                                     ("CheckedMark", SELECTED, (30, 30), (40, 40)),
                                     ("UncheckedMark", EMPTY_CELL, (30, 30), (40, 40)))}
    labels = {n: part_text(b, n, luck_node, (160, 26), (0, -75), font=18)[1]
              for n in ("TokenMoneyLabel", "EMoneyLabel", "NoMoneyLabel", "OwnedLabel")}
    _, luck_count = part_text(b, "LuckCount", luck_node, (60, 26), (-40, -40), font=20)
    luck = wire(b, luck_node, "LuckItem", [
        ("countText", "Text", luck_count), ("ownedPicture", "Component", luck_parts["OwnedPicture"]),
        ("noLuckPicture", "Component", luck_parts["NoLuckPicture"]),
        ("checkedMark", "Component", luck_parts["CheckedMark"]),
        ("uncheckedMark", "Component", luck_parts["UncheckedMark"]),
        ("tokenMoneyLabel", "Component", labels["TokenMoneyLabel"]), ("eMoneyLabel", "Component", labels["EMoneyLabel"]),
        ("noMoneyLabel", "Component", labels["NoMoneyLabel"]), ("ownedLabel", "Component", labels["OwnedLabel"])])
    set_fields(b, dialog, [
        ("mainToggle", "Component", kinds[0]), ("godToggle", "Component", kinds[1]), ("petToggle", "Component", kinds[2]),
        ("mainSlot", "Component", slots["Main"][0][1]), ("mainFrame", "Component", slots["Main"][1]),
        ("mainPicture", "ImageLoading", slots["Main"][2]), ("subSlot", "Component", slots["Sub"][0][1]),
        ("subFrame", "Component", slots["Sub"][1]), ("subPicture", "ImageLoading", slots["Sub"][2])] +
        [("badge%d" % i, "Component", c) for i, c in enumerate(badges, 1)] +
        [("soulMarker", "Component", soul)] + [("subHint%d" % i, "Component", h) for i, h in enumerate(hints, 1)] +
        [("titleText", "Text", texts["TitleText"]), ("bloodText", "Text", texts["BloodText"]),
         ("qualityText", "Text", texts["QualityText"]), ("subQualityText", "Text", texts["SubQualityText"]),
         ("godRankText", "Text", texts["GodRankText"]), ("resultText", "Text", texts["ResultText"]),
         ("eMoneyText", "Text", texts["EMoneyText"]), ("tokenMoneyText", "Text", texts["TokenMoneyText"]),
         ("bloodPanel1", "Component", blood1), ("bloodPanel2", "Component", blood2),
         ("resultPanel1", "Component", result1), ("resultPanel2", "Component", result2),
         ("evoBatchButton", "Component", evo1), ("evo2BatchButton", "Component", evo2),
         ("mergeButton", "Component", merge), ("grid", "GridLayoutGroup", layout),
         ("scrollView", "Component", view[1]), ("luckItem", "Component", luck)])
    return_button(b, root, dialog)
    b.prefab("dlg/GUIPetMergeDlg.prefab", root)


def back_package(b):
    root = b.node("GUIItemPackDlg")
    b.image(root, WINDOW, raycast=True)
    window = own_script(b, root, "BackPackage")
    button(b, "BagTabButton", root, (320, 80), (-170, 600), window, "OnBtnBgPackage")
    button(b, "StorageTabButton", root, (320, 80), (170, 600), window, "OnBtnStorgePackage")
    _, bag_mark = part_image(b, "BagTabMark", root, SELECTED, (320, 8), (-170, 558))
    _, store_mark = part_image(b, "StorageTabMark", root, SELECTED, (320, 8), (170, 558))
    _, label1 = part_text(b, "TabLabel1", root, (300, 60), (-170, 600), font=30)
    _, label2 = part_text(b, "TabLabel2", root, (300, 60), (170, 600), font=30)
    view, layout = grid(b, "ItemGrid", root, (640, 640), (0, 180), 5)
    _, capacity = part_text(b, "CapacityText", root, (640, 36), (0, -160), font=24)
    info_node = b.node("ItemInfo", root, CENTRE[0], CENTRE[1], (640, 240), (0, -310))
    b.image(info_node, BADGE)
    _, placeholder = part_image(b, "Placeholder", info_node, EMPTY_CELL, (120, 120), (-250, 40))
    _, frame = part_image(b, "InfoFrame", info_node, FRAME, (120, 120), (-250, 40))
    _, loader = icon(b, "InfoIcon", info_node, (104, 104), (-250, 40))
    body_node, body_text = part_text(b, "InfoText", info_node, (460, 220), (80, 0), font=22, alignment=0)
    body = wire(b, body_node, "VqText", [("text", "Text", body_text)])
    info = wire(b, info_node, "ItemInfo", [("placeholder", "Component", placeholder), ("frame", "Component", frame),
                                           ("icon", "ImageLoading", loader), ("text", "Component", body)])
    money = []
    for i, name in enumerate(("MoneyText", "EMoneyText", "TokenMoneyText")):
        row, _ = part_image(b, "MoneyRow%d" % (i + 1), root, BADGE, (200, 40), (-220 + 220 * i, -470))
        money.append((row, part_text(b, name, row, (200, 40), font=22)[1]))
    buttons = {m: button(b, n, root, (150, 70), (x, -560), window, m, t)[0]
               for n, x, m, t in (("BtnUse", -240, "UseItem", "Use"), ("BtnCheckIn", -80, "CheckIn", "Store"),
                                  ("BtnCheckOut", -80, "CheckOut", "Take"), ("BtnCompose", 80, "BtnComItem", "Merge"))}
    button(b, "BtnTips", root, (150, 70), (240, -560), window, "OpenTips", "Details")
    set_fields(b, window, [
        ("itemInfo", "Component", info), ("bagTabMark", "Component", bag_mark),
        ("storageTabMark", "Component", store_mark), ("tabLabel1", "Text", label1), ("tabLabel2", "Text", label2),
        ("grid", "GridLayoutGroup", layout), ("viewport", "Component", view[1]), ("capacityText", "Text", capacity),
        ("moneyText", "Text", money[0][1]), ("eMoneyText", "Text", money[1][1]),
        ("tokenMoneyText", "Text", money[2][1])] +
        [("moneyRow%d" % (i + 1), "Component", m[0][1]) for i, m in enumerate(money)] +
        [("btnUse", "Component", buttons["UseItem"]), ("btnCheckIn", "Component", buttons["CheckIn"]),
         ("btnCheckOut", "Component", buttons["CheckOut"]), ("btnCompose", "Component", buttons["BtnComItem"])])
    return_button(b, root, window)
    b.prefab("dlg/GUIItemPackDlg.prefab", root)


def build(b):
    egg_cell(b)
    pet_dialog(b)
    merge_dialog(b)
    back_package(b)
