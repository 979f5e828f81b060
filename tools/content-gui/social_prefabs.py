"""Prefabs of the social windows for the gui bundle, built into the dialogs that hold them: the
pigeon composer inside the chat's world panel (its input drawn through the overlay, cost line,
link button, five picker tabs, the backpack and creature pickers, the enemy list, the booth pad,
the emotion picker, send), and the social view's group headers with their entry template, the
player pop-up menu and the legion page's parts. The behaviours find their parts by the names
given here; pictures are solid colours. Nothing here is a prefab of its own."""

from palette import caption_on
from chat_prefabs import ref, set_pivot
from frame_prefabs import GAME_SPRITES, sprite_image

SCRIPTS = [
    ("Toggle", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("GridLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("WndPigeonSend", "", "Assembly-CSharp.dll"),
    ("WndEnemy", "", "Assembly-CSharp.dll"),
    ("WndBoothInput", "", "Assembly-CSharp.dll"),
    ("TransParentFont", "", "Assembly-CSharp.dll"),
    ("VqItemPackage", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("VqPetPackage", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("GUIEmotion", "VqGUI", "Assembly-CSharp.dll"),
    ("SocialFriendButton", "", "Assembly-CSharp.dll"),
    ("SocialFriendGroupButton", "", "Assembly-CSharp.dll"),
    ("SocialSchoolMemberGroupButton", "", "Assembly-CSharp.dll"),
    ("SocialPartnerGroupButton", "", "Assembly-CSharp.dll"),
    ("SocialContactGroupButton", "", "Assembly-CSharp.dll"),
    ("SocialEnemyGroupButton", "", "Assembly-CSharp.dll"),
    ("SocialPopMenu", "", "Assembly-CSharp.dll"),
    ("SocialLegionPanel", "", "Assembly-CSharp.dll"),
]

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
PANEL = {"r": 0.98, "g": 0.97, "b": 0.94, "a": 1}
BAR = {"r": 0.86, "g": 0.82, "b": 0.75, "a": 1}
TAB = {"r": 0.8, "g": 0.78, "b": 0.72, "a": 1}
ORANGE = {"r": 0.96862745, "g": 0.5137255, "b": 0.23137255, "a": 1}
GREEN = {"r": 0.2, "g": 0.7, "b": 0.3, "a": 1}
GREY = {"r": 0.55, "g": 0.55, "b": 0.58, "a": 1}
# Secondary text: dim against white yet at least 4.5:1.
MUTED = {"r": 0.38, "g": 0.38, "b": 0.42, "a": 1}
GREEN_TEXT = {"r": 0.1, "g": 0.45, "b": 0.18, "a": 1}
POPUP = {"r": 0.16, "g": 0.15, "b": 0.18, "a": 0.95}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.01}
CENTRE = ((0.5, 0.5), (0.5, 0.5))
TOP = ((0, 1), (1, 1))
BOTTOM = ((0, 0), (1, 0))
LEFT = ((0, 0.5), (0, 0.5))
RIGHT = ((1, 0.5), (1, 0.5))


def label(b, name, parent, caption, size, font=26, colour=INK, pos=(0, 0), anchors=CENTRE, alignment=4):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    return node, b.text(node, caption, font, colour, alignment)


def clickable(b, name, parent, size, pos, colour, target, method, caption=None, arg=None, font=26):
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos)
    graphic = b.image(node, colour, raycast=True)
    call = {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 1}
    if arg is not None:
        call.update({"m_Mode": 3, "m_Arguments": {"m_IntArgument": arg}})
    b.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                              ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [call]}}})
    if caption is not None:
        label(b, "Label", node, caption, size, font, caption_on(colour))
    return node


def tab(b, name, parent, size, pos, target, method, caption):
    """A picker tab calling the composer's method with its new state; starts hidden."""
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos, active=False)
    back = b.image(node, TAB, raycast=True)
    mark_node = b.node(name + "Mark", node, BOTTOM[0], BOTTOM[1], (0, 6), (0, 3))
    mark = b.image(mark_node, ORANGE)
    b.script(node, "Toggle", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                              ["m_Graphic", "PPtr<$Graphic>"], ["m_IsOn", "bool"],
                              ["m_OnValueChanged", "Toggle/ToggleEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": ref(back), "m_Graphic": ref(mark), "m_IsOn": False,
        "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": [
            {"m_Target": ref(target), "m_MethodName": method, "m_Mode": 0}]}}})
    label(b, name + "Label", node, caption, size, 24)
    return node


def entry(b, parent, name="Entry", active=True):
    """The social entry: name, head picture and the three online markers."""
    node = b.node(name, parent, TOP[0], TOP[1], (0, 100), (0, -50), active=active)
    graphic = b.image(node, WHITE, raycast=True)
    button = b.script(node, "SocialFriendButton")
    b.button(node, graphic, button, "OnButtonClick")
    avatar = b.node("Avatar", node, LEFT[0], LEFT[1], (80, 80), (60, 0))
    sprite_image(b, avatar, GAME_SPRITES["HeadDefault"])
    label(b, "Name", node, "", (400, 50), 30, INK, (330, 0), LEFT, 3)
    for marker, colour in (("Offline", GREY), ("AppOnline", ORANGE), ("GameOnline", GREEN)):
        mark = b.node(marker, node, RIGHT[0], RIGHT[1], (30, 30), (-40, 0))
        b.image(mark, colour)
    return node


def package(b, name, parent, script):
    """A backpack or creature picker: a grid the package fills with its cells."""
    root = b.node(name, parent, (0, 0), (1, 1), (0, -240), (0, -120), active=False)
    b.image(root, PANEL, raycast=True)
    view = b.node("Viewport", root)
    b.image(view, SHADE, raycast=True)
    grid = b.node("Grid", view, (0, 1), (1, 1), (0, 0))
    layout = b.script(grid, "GridLayoutGroup", [
        ["m_Constraint", "int"], ["m_ConstraintCount", "int"], ["m_Spacing", "Vector2f"],
        ["m_CellSize", "Vector2f"]], {
        "m_Constraint": 1, "m_ConstraintCount": 6, "m_Spacing": {"x": 4, "y": 4},
        "m_CellSize": {"x": 110, "y": 110}})
    b.script(root, script, [["viewport", "PPtr<$Component>"], ["grid", "PPtr<$GridLayoutGroup>"]],
             {"viewport": ref(view[1]), "grid": ref(layout)})
    return root


def booth_pad(b, parent):
    root = b.node("BoothPad", parent, (0, 0), (1, 1), (0, -240), (0, -120), active=False)
    b.image(root, PANEL, raycast=True)
    pad = b.script(root, "WndBoothInput")
    shown = b.node("Display", root, TOP[0], TOP[1], (-200, 70), (0, -50))
    b.image(shown, WHITE)
    label(b, "Number", shown, "", (300, 60), 36)
    for digit in range(10):
        row, column = (digit - 1) // 3 if digit else 3, (digit - 1) % 3 if digit else 1
        clickable(b, "Digit%d" % digit, root, (150, 70), (-170 + 170 * column, 90 - 85 * row), BAR, pad,
                  "OnNumberPress", str(digit), arg=digit)
    clickable(b, "Delete", root, (150, 70), (-170, -165), GREY, pad, "OnDelPress", "Del")
    clickable(b, "Ok", root, (150, 70), (170, -165), ORANGE, pad, "OnOk", "OK")
    clickable(b, "Cancel", root, (150, 70), (280, 90), GREY, pad, "OnCancel", "x")


def enemy_list(b, parent):
    root = b.node("EnemyPanel", parent, (0, 0), (1, 1), (0, -240), (0, -120), active=False)
    b.image(root, PANEL, raycast=True)
    b.script(root, "WndEnemy")
    items = b.node("List", root, TOP[0], TOP[1], (0, 520), (0, -260))
    entry(b, items, active=False)
    label(b, "Empty", root, "No enemies", (400, 60), 28, MUTED)


def emotion_picker(b, parent):
    root = b.node("EmotionPanel", parent, (0, 0), (1, 1), (0, -240), (0, -120), active=False)
    b.image(root, PANEL, raycast=True)
    b.script(root, "GUIEmotion")
    grid = b.node("Grid", root, size=(-20, -20))
    b.script(grid, "GridLayoutGroup", [["m_Constraint", "int"], ["m_ConstraintCount", "int"],
                                       ["m_Spacing", "Vector2f"], ["m_CellSize", "Vector2f"]], {
        "m_Constraint": 1, "m_ConstraintCount": 8, "m_Spacing": {"x": 12, "y": 12},
        "m_CellSize": {"x": 76, "y": 76}})


def composer(b, parent):
    """The composer in the world panel's write page. It is active in the prefab so that it wakes
    with the panel; the panel hides it until the write tab opens it."""
    root = b.node("Composer", parent)
    b.image(root, PANEL, raycast=True)
    window = b.script(root, "WndPigeonSend")
    bar = b.node("InputBar", root, TOP[0], TOP[1], (0, 110), (0, -55))
    b.image(bar, BAR)
    field = b.node("Input", root, TOP[0], TOP[1], (-280, 80), (-125, -55))
    graphic = b.image(field, WHITE, raycast=True)
    text_node = b.node("InputText", field, size=(-20, -8))
    text = b.text(text_node, "", 28, INK, alignment=3)
    b.script(text_node, "TransParentFont")
    b.script(field, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                   ["m_TextComponent", "PPtr<$Text>"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": graphic}, "m_TextComponent": {"id": text}})
    # Over the input's text, the same size and style: it draws what the input hides.
    overlay = b.node("Overlay", field, size=(-20, -8))
    b.text(overlay, "", 28, INK, alignment=3)
    clickable(b, "LinkButton", bar, (90, 80), (185, 0), ORANGE, window, "OpenTogs", "+")
    clickable(b, "SendButton", bar, (120, 80), (300, 0), ORANGE, window, "BtnSend", "Send")
    label(b, "Cost", root, "", (700, 44), 24, MUTED, (0, -140), TOP, 3)
    tabs = b.node("Tabs", root, TOP[0], TOP[1], (0, 70), (0, -200))
    for i, (method, caption) in enumerate((("OpenPet", "Pets"), ("OpenItem", "Items"), ("OpenEnemy", "Enemies"),
                                           ("OpenBooth", "Booth"), ("OpenEmotion", "Faces"))):
        tab(b, "Tab%d" % i, tabs, (140, 64), (-300 + 150 * i, 0), window, method, caption)
    # The pickers fill the rest, under the tabs.
    package(b, "PetPanel", root, "VqPetPackage")
    package(b, "ItemPanel", root, "VqItemPackage")
    enemy_list(b, root)
    booth_pad(b, root)
    emotion_picker(b, root)
    return root


# ---- The social view ----

GROUP_BUTTONS = {
    "Friends": "SocialFriendGroupButton",
    "SchoolMembers": "SocialSchoolMemberGroupButton",
    "Partners": "SocialPartnerGroupButton",
    "Contacts": "SocialContactGroupButton",
    "Enemies": "SocialEnemyGroupButton",
}


def group_parts(b, group, name, list_script):
    """A group header's counts and arrows, and its list with the entry template under it."""
    header = b.script(group, GROUP_BUTTONS[name])
    hit = b.node("Header", group)
    b.button(hit, b.image(hit, SHADE, raycast=True), header, "ButtonClicked")
    label(b, "OnlineCount", group, "0", (80, 50), 26, GREEN_TEXT, (-150, 0), RIGHT)
    label(b, "TotalCount", group, "0", (80, 50), 26, MUTED, (-70, 0), RIGHT)
    b.image(b.node("Collapsed", group, LEFT[0], LEFT[1], (24, 24), (30, 0)), GREY)
    b.image(b.node("Expanded", group, LEFT[0], LEFT[1], (24, 24), (30, 0), active=False), ORANGE)
    # Right under the header; the list stacks its entries and takes their height.
    items = b.node("List", group, BOTTOM[0], BOTTOM[1], (0, 0), (0, 0), active=False)
    set_pivot(b, items, 0.5, 1)
    b.script(items, list_script)
    entry(b, items)


def pop_menu(b, parent):
    root = b.node("PopMenu", parent, CENTRE[0], CENTRE[1], (260, 250), active=False)
    b.image(root, POPUP, raycast=True)
    menu = b.script(root, "SocialPopMenu")
    label(b, "Name", root, "", (240, 50), 28, WHITE, (0, 90))
    for i, (name, method, caption) in enumerate((("PrivateChatButton", "PrivateChat", None),
                                                 ("CopyButton", "CopyNameToClipboard", "Copy name"),
                                                 ("PlayerInfoButton", "BtnPlayerInfo", None))):
        node = clickable(b, name, root, (220, 52), (0, 30 - 60 * i), PANEL, menu, method)
        text = "Label1" if i == 0 else "Label2" if i == 2 else "CopyLabel"
        label(b, text, node, caption or "", (220, 52), 24)


def legion_parts(b, legion_page, joined):
    b.script(legion_page, "SocialLegionPanel")
    info = b.node("LegionInfo", joined, TOP[0], TOP[1], (0, 240), (0, -120))
    b.image(info, WHITE)
    for i, name in enumerate(("SynName", "SynRank", "Leader", "Title", "Fixed", "Proffer")):
        label(b, name, info, "", (320, 40), 24, INK, (-170 + 340 * (i % 2), 90 - 45 * (i // 2)), alignment=3)
    root = b.node("AnnounceRoot", info, BOTTOM[0], BOTTOM[1], (0, 60), (0, 30))
    label(b, "Announce", root, "", (680, 56), 22, INK, alignment=0)
    label(b, "Announce2", joined, "", (1, 1), 2, SHADE)
