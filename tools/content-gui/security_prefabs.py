"""Prefabs of the security tools: the game and logon lock dialog (main-scene dialog 11), the
safety check (12) with its item row and the instructions dialog (app-common 5) of eight pages,
and the connection log (10) with its login row, separator and information view. The art is
flat: pictures of one colour. Called from gui_bundle.py; parts are found by name."""

from palette import caption_on
import frame_prefabs

SCRIPTS = [
    ("GuiSecretLockDlg", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("GuiGameLockPanel", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("GuiLogonLockPanel", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("CtrlSwitch", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("AppSafetyCheckDlg", "", "Assembly-CSharp.dll"),
    ("AppSafetyCheckItem", "", "Assembly-CSharp.dll"),
    ("InstructionsDlg", "", "Assembly-CSharp.dll"),
    ("AppConnectionLogDlg", "", "Assembly-CSharp.dll"),
    ("AppConnectionLogItem", "", "Assembly-CSharp.dll"),
    ("AppConnectionLogSpliter", "", "Assembly-CSharp.dll"),
    ("AppConnectionLogInformationDlg", "", "Assembly-CSharp.dll"),
    ("ScrollRectDelegate", "", "Assembly-CSharp.dll"),
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("LayoutElement", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("ContentSizeFitter", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("GuiSecretLockCurrPassportInfo", "", "Assembly-CSharp.dll"),
    ("GuiSecretLockPassportList", "", "Assembly-CSharp.dll"),
    ("GuiSecretLockPassportListItem", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
]

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
PAGE = {"r": 0.94, "g": 0.95, "b": 0.96, "a": 1}
CARD = {"r": 1, "g": 1, "b": 1, "a": 1}
BAR = {"r": 0.16, "g": 0.18, "b": 0.22, "a": 1}
SEA = {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}
ORANGE = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
GREEN = {"r": 0.2, "g": 0.68, "b": 0.32, "a": 1}
RED = {"r": 0.85, "g": 0.2, "b": 0.2, "a": 1}
GREY = {"r": 0.7, "g": 0.7, "b": 0.72, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.55}
# Item rows are dark: a passed check's status is written in white.
ROW = {"r": 0.2, "g": 0.24, "b": 0.3, "a": 1}
BADGES = [RED, ORANGE, GREEN]
# The item icons (one colour each) and the four backgrounds of an item's place in its group.
ICON_COLOURS = [(240, 120, 60, 255), (80, 150, 220, 255), (150, 100, 200, 255), (60, 180, 120, 255),
                (220, 80, 90, 255), (40, 120, 160, 255), (200, 170, 40, 255)]
ITEM_BGS = [("safetycheck/ItemBgLast.png", (44, 52, 64, 255)), ("safetycheck/ItemBgMiddle.png", (51, 61, 77, 255)),
            ("safetycheck/ItemBgFirst.png", (58, 70, 88, 255)), ("safetycheck/ItemBgOnly.png", (64, 78, 98, 255))]
PAGE_COLOURS = [(250, 236, 220), (220, 236, 250), (236, 220, 250), (220, 250, 232), (250, 220, 226),
                (220, 244, 250), (250, 246, 214), (232, 232, 232)]


def node(b, name, parent, size, pos, anchor=(0.5, 0.5), active=True):
    return b.node(name, parent, anchor, anchor, size, pos, active=active)


def label(b, name, parent, size, pos, value, font=32, colour=INK, alignment=4, anchor=(0.5, 0.5), active=True,
          clip=False):
    n = node(b, name, parent, size, pos, anchor, active)
    b.text(n, value, font, colour, alignment=alignment, clip=clip)
    return n


def button(b, name, parent, size, pos, colour, target, method, caption=None, font=32, active=True):
    n = node(b, name, parent, size, pos, active=active)
    graphic = b.image(n, colour, raycast=True)
    b.button(n, graphic, target, method)
    if caption is not None:
        label(b, name + "Text", n, size, (0, 0), caption, font, caption_on(colour))
    return n


def title_bar(b, root, dialog, title):
    bar = b.node("TitleBar", root, (0, 1), (1, 1), (0, 110), (0, -55))
    b.image(bar, BAR, raycast=True)
    text = b.node("TitleText", bar, size=(-240, 0))
    b.text(text, title, 40, WHITE)
    back = b.node("BtnReturn", bar, (0, 0.5), (0, 0.5), (110, 90), (70, 0))
    graphic = b.image(back, ORANGE, raycast=True)
    b.button(back, graphic, dialog, "BtnReturnClick")
    b.text(b.node("BtnReturnText", back), "<", 44, INK)


def header_slot(b, root):
    """Where the dialog puts the frame's passport header when it wakes."""
    return b.node("HeaderSlot", root, (0, 1), (1, 1), (0, 120), (0, -170))


# ---- The game and logon lock dialog ----

def lock_panel(b, parent, name, script, caption, y):
    panel = node(b, name, parent, (690, 140), (0, y))
    b.image(panel, ROW)
    behaviour = b.script(panel, script)
    label(b, "Caption", panel, (300, 60), (-170, 25), caption, 36, WHITE, alignment=3)
    status_node = node(b, "StatusText", panel, (420, 50), (-110, -35))
    b.text(status_node, "", 28, caption_on(ROW), alignment=3)
    switch = node(b, "Switch", panel, (140, 70), (250, 0))
    graphic = b.image(switch, {"r": 1, "g": 1, "b": 1, "a": 0.01}, raycast=True)
    on = node(b, "SwitchOn", switch, (140, 70), (0, 0), active=False)
    b.image(on, GREEN)
    off = node(b, "SwitchOff", switch, (140, 70), (0, 0))
    b.image(off, GREY)
    knob = node(b, "Knob", switch, (60, 60), (-35, 0))
    b.image(knob, WHITE)
    busy = node(b, "Busy", switch, (40, 40), (0, 0), active=False)
    b.image(busy, ORANGE)
    b.script(switch, "CtrlSwitch", [["m_OnBackground", "PPtr<$RectTransform>"], ["m_OffBackground", "PPtr<$RectTransform>"],
                                    ["m_Knob", "PPtr<$RectTransform>"], ["m_Waiting", "PPtr<$RectTransform>"]],
             {"m_OnBackground": {"id": on[1]}, "m_OffBackground": {"id": off[1]}, "m_Knob": {"id": knob[1]},
              "m_Waiting": {"id": busy[1]}})
    b.button(switch, graphic, behaviour, "BtnSwitchClick")
    return panel


def lock_dialog(b):
    root = b.node("GUISecretLockDlg")
    dialog = b.script(root, "GuiSecretLockDlg")
    b.image(b.node("Page", root), PAGE, raycast=True)
    title_bar(b, root, dialog, "Game and logon lock")
    header_slot(b, root)
    lock_panel(b, root, "GameLockPanel", "GuiGameLockPanel", "Game lock", 300)
    lock_panel(b, root, "LogonLockPanel", "GuiLogonLockPanel", "Logon lock", 140)
    node(b, "FurtherPanel", root, (10, 10), (0, 0), active=False)
    code = b.node("SafeCodePanel", root, active=False)
    b.image(code, SHADE, raycast=True)
    box = node(b, "SafeCodeBox", code, (640, 480), (0, 0))
    b.image(box, CARD)
    label(b, "SafeCodeCaption", box, (560, 60), (0, 170), "Safe code", 36)
    field = node(b, "SafeCodeInput", box, (520, 90), (0, 60))
    field_graphic = b.image(field, PAGE, raycast=True)
    field_label = b.node("SafeCodeInputText", field, size=(-24, -10))
    field_text = b.text(field_label, "", 40, INK, alignment=3)
    # ContentType 7: a password field; its text never shows.
    b.script(field, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                   ["m_TextComponent", "PPtr<$Text>"], ["m_CharacterLimit", "int"],
                                   ["m_ContentType", "int"], ["m_InputType", "int"],
                                   ["m_OnValueChanged", "InputField/OnChangeEvent"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": field_graphic}, "m_TextComponent": {"id": field_text},
              "m_CharacterLimit": 16, "m_ContentType": 7, "m_InputType": 2,
              "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": [
                  {"m_Target": {"id": dialog}, "m_MethodName": "EdtSecretCodeChange", "m_Mode": 1}]}}})
    label(b, "WrongCodeHint", box, (560, 50), (0, -20), "The safe code is wrong.", 28, RED, active=False)
    button(b, "SafeCodeOkBtn", box, (240, 90), (-140, -150), ORANGE, dialog, "BtnSecretCodeOkBtnClick", "Confirm")
    button(b, "SafeCodeCancelBtn", box, (240, 90), (140, -150), GREY, dialog, "BtnSecretCodeCancelBtnClick", "Cancel")
    b.prefab("dlg/GUISecretLockDlg.prefab", root)


# ---- The safety check ----

def safety_item(b, parent, dialog):
    row = b.node("AppSafetyCheckItem", parent, (0, 1), (1, 1), (0, 90), (0, -45), active=False)
    bg = b.image(row, ROW, raycast=True)
    item = b.script(row, "AppSafetyCheckItem")
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 90})
    b.button(row, bg, item, "OnClicked")
    node(b, "Bg", row, (10, 10), (0, 0), active=False)
    icon = b.node("Icon", row, (0, 0.5), (0, 0.5), (56, 56), (50, 0))
    b.image(icon, GREY)
    title = b.node("Title", row, (0, 0), (0.6, 1), (-100, 0), (100, 0))
    b.text(title, "", 30, WHITE, alignment=3)
    # Beside the title, not over it: a status of any length stays right of the title's box.
    status = b.node("StatusText", row, (0.6, 0), (1, 1), (-40, 0), (-20, 0))
    b.text(status, "", 28, WHITE, alignment=5, clip=True)
    loading = b.node("Loading", row, (1, 0.5), (1, 0.5), (36, 36), (-50, 0), active=False)
    b.image(loading, ORANGE)
    marker = b.node("Marker", row, (1, 0.5), (1, 0.5), (16, 16), (-16, 0))
    b.image(marker, GREY)
    return row


def safety_check(b):
    for i, colour in enumerate(ICON_COLOURS):
        frame_prefabs.solid_sprite(b, "safetycheck/Item%d.png" % (i + 1), colour, 8, 8, 8)
    for path, colour in ITEM_BGS:
        frame_prefabs.solid_sprite(b, path, colour, 8, 8, 8)
    bar_sprite = frame_prefabs.solid_sprite(b, "safetycheck/LevelBar.png", (60, 180, 90, 255), 8, 8, 8)
    root = b.node("GUISafetyCheckDlg")
    dialog = b.script(root, "AppSafetyCheckDlg")
    b.image(b.node("Page", root), PAGE, raycast=True)
    title_bar(b, root, dialog, "Safety check")
    header_slot(b, root)
    content = b.node("ContentPanel", root, (0, 0), (1, 1), (0, -230), (0, -115))
    top = b.node("Summary", content, (0, 1), (1, 1), (0, 300), (0, -150))
    b.image(top, SEA)
    checking = b.node("CheckingPanel", top)
    spinner = node(b, "Spinner", checking, (120, 120), (0, 40))
    b.image(spinner, ORANGE)
    label(b, "ProgressText", checking, (300, 70), (0, -90), "0", 48, WHITE)
    result = b.node("ResultPanel", top, active=False)
    for level, colour in enumerate(BADGES):
        badge = node(b, "Badge%d" % level, result, (140, 140), (0, 60), active=False)
        b.image(badge, colour)
        label(b, "BadgeText", badge, (140, 140), (0, 0), ("Low", "Medium", "High")[level], 30, caption_on(colour))
    track = node(b, "LevelTrack", result, (560, 36), (0, -80))
    b.image(track, {"r": 1, "g": 1, "b": 1, "a": 0.3})
    bar = node(b, "LevelBar", result, (560, 36), (0, -80))
    b.script(bar, "CanvasRenderer")
    b.script(bar, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"], ["m_Sprite", "PPtr<$Sprite>"],
                            ["m_Type", "int"], ["m_FillMethod", "int"], ["m_FillAmount", "float"], ["m_FillOrigin", "int"]],
             {"m_Color": WHITE, "m_RaycastTarget": False, "m_Sprite": {"id": bar_sprite}, "m_Type": 3,
              "m_FillMethod": 0, "m_FillAmount": 0, "m_FillOrigin": 0})
    items = b.node("ItemContainer", content, (0, 0), (1, 1), (-40, -320), (0, -160))
    b.script(items, "VerticalLayoutGroup", [["m_ChildControlHeight", "bool"], ["m_ChildForceExpandHeight", "bool"],
                                            ["m_Spacing", "float"]],
             {"m_ChildControlHeight": True, "m_ChildForceExpandHeight": False, "m_Spacing": 4})
    spacer = b.node("Top", items)
    b.script(spacer, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 4})
    for part in ("ResultLine", "TipLine"):
        line = b.node(part, items)
        b.text(line, "", 30, INK, alignment=3)
        b.script(line, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 60})
    safety_item(b, content, dialog)
    b.prefab("dlg/GUISafetyCheckDlg.prefab", root)


def instructions(b):
    root = b.node("GUIInstructionDlg")
    dialog = b.script(root, "InstructionsDlg")
    b.image(b.node("Shade", root), SHADE, raycast=True)
    titles = ["Keeping your password safe", "Binding an e-mail", "Setting a security question", "Binding a phone",
              "Registering an ID card", "Using a security key", "Locking the game", "Checking your logins"]
    for i, (title, colour) in enumerate(zip(titles, PAGE_COLOURS)):
        page = node(b, "Page%d" % i, root, (640, 820), (0, 0), active=False)
        b.image(page, {"r": colour[0] / 255, "g": colour[1] / 255, "b": colour[2] / 255, "a": 1})
        label(b, "PageTitle", page, (580, 80), (0, 340), title, 36)
        picture = node(b, "PagePicture", page, (300, 300), (0, 80))
        b.image(picture, SEA)
        label(b, "PageStep", page, (560, 160), (0, -190), "Page %d of 8: follow the steps in the account centre." % (i + 1), 28)
    button(b, "BtnClose", root, (240, 90), (0, -470), ORANGE, dialog, "BtnReturnClick", "Close")
    b.prefab("dlg/GUIInstructionDlg.prefab", root)


# ---- The connection log ----

def log_row(b, parent):
    row = b.node("AppConnectionLogItem", parent, (0, 1), (1, 1), (0, 110), (0, -55), active=False)
    bg = b.image(row, CARD, raycast=True)
    item = b.script(row, "AppConnectionLogItem")
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 110})
    b.button(row, bg, item, "OnClick")
    server = b.node("ServerText", row, (0, 0.5), (0.5, 1), (-100, 0), (50, 0))
    b.text(server, "", 30, INK, alignment=3, clip=True)
    location = b.node("LocationText", row, (0, 0), (0, 0.5), (288, 0), (244, 0))
    b.text(location, "", 26, INK, alignment=3, clip=True)
    time = b.node("TimeText", row, (0.5, 0), (1, 1), (-40, 0), (-20, 0))
    b.text(time, "", 26, INK, alignment=5)
    for i, (part, colour) in enumerate((("DevicePhone", GREY), ("DevicePhoneOnline", GREEN), ("DeviceTablet", GREY),
                                        ("DeviceTabletOnline", GREEN))):
        size = (36, 56) if "Phone" in part else (56, 44)
        mark = b.node(part, row, (0, 0.5), (0, 0.5), size, (45, 0), active=False)
        b.image(mark, colour)


def log_spliter(b, parent):
    row = b.node("AppConnectionLogSpliter", parent, (0, 1), (1, 1), (0, 56), (0, -28), active=False)
    b.image(row, PAGE)
    b.script(row, "AppConnectionLogSpliter")
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 56})
    for part in ("RelativeText", "MonthDayText", "YearText"):
        text = b.node(part, row, (0, 0), (1, 1), (-60, 0), (0, 0), active=False)
        b.text(text, "", 28, INK, alignment=3)


def log_info(b, root):
    view = b.node("AppConnectionLogInformationDlg", root, active=False)
    b.image(view, SHADE, raycast=True)
    info = b.script(view, "AppConnectionLogInformationDlg")
    box = node(b, "InfoBox", view, (660, 640), (0, 0))
    b.image(box, CARD)
    rows = [("InfoTime", 220), ("InfoPassport", 150), ("InfoAddress", 80), ("InfoServer", 10)]
    for part, y in rows:
        label(b, part, box, (560, 56), (40, y), "", 28, alignment=3, clip=True)
    for part, colour in (("DevicePhone", GREY), ("DevicePhoneOnline", GREEN), ("DeviceTablet", GREY),
                         ("DeviceTabletOnline", GREEN)):
        mark = node(b, part, box, (40, 50), (-280, 220), active=False)
        b.image(mark, colour)
    model = node(b, "ModelRow", box, (560, 4), (0, -40), active=False)
    b.image(model, GREY)
    name = node(b, "ModelNameRow", box, (560, 56), (0, -80), active=False)
    label(b, "ModelText", name, (560, 56), (0, 0), "", 28, alignment=3, clip=True)
    button(b, "BtnLockdown", box, (260, 90), (-150, -250), RED, info, "Lockdown", "Lock")
    button(b, "BtnInfoReturn", box, (260, 90), (150, -250), GREY, info, "OnBtnReturn", "Back")


def connection_log(b):
    root = b.node("GUIConnectionLogDlg")
    dialog = b.script(root, "AppConnectionLogDlg")
    b.image(b.node("Page", root), PAGE, raycast=True)
    title_bar(b, root, dialog, "Connection log")
    header_slot(b, root)
    panels = b.node("ContentPanel", root, (0, 0), (1, 1), (0, -230), (0, -115))
    tip = b.node("RefreshTip", panels, (0, 1), (1, 1), (0, 0), (0, 0))
    b.script(tip, "RectMask2D")
    label(b, "RefreshArrow", tip, (40, 40), (-240, 0), "v", 30)
    label(b, "RefreshTipText", tip, (400, 40), (0, 14), "", 26)
    label(b, "RefreshLastUpdateText", tip, (500, 36), (0, -20), "", 22)
    view = b.node("LogScroller", panels)
    b.image(view, PAGE, raycast=True)
    content = b.node("LogContent", view, (0, 1), (1, 1), (0, 0), (0, 0))
    # The rows grow downwards from the top edge.
    next(o for o in b.objects if o["id"] == content[1])["fields"]["m_Pivot"] = {"x": 0.5, "y": 1}
    b.script(content, "VerticalLayoutGroup", [["m_ChildControlHeight", "bool"], ["m_ChildForceExpandHeight", "bool"],
                                              ["m_Spacing", "float"]],
             {"m_ChildControlHeight": True, "m_ChildForceExpandHeight": False, "m_Spacing": 2})
    b.script(content, "ContentSizeFitter", [["m_VerticalFit", "int"]], {"m_VerticalFit": 2})
    b.script(view, "RectMask2D")
    b.script(view, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                  ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
             {"m_Content": {"id": content[1]}, "m_Horizontal": False, "m_Vertical": True, "m_MovementType": 1,
              "m_Inertia": False})
    b.script(view, "ScrollRectDelegate")
    empty = b.node("EmptyPanel", panels, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0), active=False)
    b.text(empty, "No logins yet.", 32, INK)
    log_row(b, panels)
    log_spliter(b, panels)
    log_info(b, root)
    b.prefab("dlg/GUIConnectionLogDlg.prefab", root)


def build(b):
    frame_prefabs.passport_header(b, "GuiSecretLock", "SecretLock", "GuiSecretLockCurrPassportInfo",
                                  "GuiSecretLockPassportList")
    lock_dialog(b)
    safety_check(b)
    instructions(b)
    connection_log(b)
