"""Prefabs of the account screens: the phone login (main-scene dialog 0), the main dialog (1)
with its passport panel, row template and account drop-down, the security tools tab (13), the
settings dialog (app-common 4), and the frame the screens carry (top bar, bottom tab bar,
no-passport panel). Called from gui_bundle.py; parts are found by name."""

from palette import caption_on

SCRIPTS = [
    ("GUIAppLoginDlg", "", "Assembly-CSharp.dll"),
    ("GUIAppMainDlg", "AppLogic.MainScene", "Assembly-CSharp.dll"),
    ("GuiPassportInfoPanel", "AppLogic.MainScene", "Assembly-CSharp.dll"),
    ("GuiAppMainPassportListItem", "AppLogic.MainScene", "Assembly-CSharp.dll"),
    ("AppSettingsDlg", "AppLogic.MainScene.Settings", "Assembly-CSharp.dll"),
    ("GuiSecretToolMainDlg", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("AccountSelect", "AppLogic.MainScene", "Assembly-CSharp.dll"),
]
TYPES = {"InputField/OnChangeEvent": "event"}

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
PAGE = {"r": 0.94, "g": 0.95, "b": 0.96, "a": 1}
SEA = {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}
ORANGE = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
GREEN = {"r": 0.2, "g": 0.68, "b": 0.32, "a": 1}
RED = {"r": 0.85, "g": 0.2, "b": 0.2, "a": 1}
GREY = {"r": 0.6, "g": 0.6, "b": 0.62, "a": 1}
CARD = {"r": 1, "g": 1, "b": 1, "a": 1}
LEVELS = {2: GREEN, 1: ORANGE, 0: RED}


def centred(b, name, parent, size, pos, active=True):
    return b.node(name, parent, (0.5, 0.5), (0.5, 0.5), size, pos, active=active)


def button(b, name, parent, size, pos, colour, target, method, caption=None, caption_part=None, font=36):
    node = centred(b, name, parent, size, pos)
    graphic = b.image(node, colour, raycast=True)
    b.button(node, graphic, target, method)
    if caption is not None:
        label = b.node(caption_part or (name + "Text"), node)
        b.text(label, caption, font, caption_on(colour))
    return node


def text_field(b, name, parent, size, pos, target, method, limit):
    node = centred(b, name, parent, size, pos)
    graphic = b.image(node, WHITE, raycast=True)
    label = b.node(name + "Text", node, size=(-24, -10))
    text = b.text(label, "", 40, INK, alignment=3)
    b.script(node, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                  ["m_TextComponent", "PPtr<$Text>"], ["m_CharacterLimit", "int"],
                                  ["m_OnValueChanged", "InputField/OnChangeEvent"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": graphic}, "m_TextComponent": {"id": text},
              "m_CharacterLimit": limit,
              "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": [
                  {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 1}]}}})
    return node


def login_dialog(b):
    root = b.node("GUIAppLoginDlg")
    dialog = b.script(root, "GUIAppLoginDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    band = b.node("Band", root, (0, 1), (1, 1), (0, 360), (0, -180))
    b.image(band, SEA)
    title = centred(b, "Title", band, (640, 100), (0, 0))
    b.text(title, "Phone login", 60)
    text_field(b, "EdtPhone", root, (560, 100), (-40, 220), dialog, "EdtPhoneNoChange", 11)
    valid = centred(b, "PhoneValid", root, (44, 44), (290, 220), active=False)
    b.image(valid, GREEN)
    invalid = centred(b, "PhoneInvalid", root, (44, 44), (290, 220), active=False)
    b.image(invalid, RED)
    text_field(b, "EdtCode", root, (330, 100), (-155, 70), dialog, "EdtVeriCodeChange", 16)
    button(b, "BtnGetCode", root, (230, 100), (200, 70), ORANGE, dialog, "BtnGetVeriCodeClick", "Get code",
           "BtnGetCodeText", 32)
    sent = centred(b, "CodeSent", root, (560, 50), (0, -20), active=False)
    b.text(sent, "A code is on its way", 28, INK)
    login = button(b, "BtnLogin", root, (560, 110), (0, -150), SEA, dialog, "BtnOkClick")
    label = b.node("BtnLoginText", login)
    b.text(label, "Log in", 44)
    log_path = centred(b, "LogPath", root, (700, 60), (0, -560), active=False)
    b.text(log_path, "", 22, INK)
    b.prefab("dlg/GUIAppLoginDlg.prefab", root)


def info_panel(b, parent):
    panel = b.node("InfoPanel", parent, (0, 1), (1, 1), (-40, 330), (0, -285))
    b.image(panel, CARD)
    behaviour = b.script(panel, "GuiPassportInfoPanel")
    name_bg = b.node("NameBg", panel, (0.5, 1), (0.5, 1), (300, 70), (0, -60))
    b.image(name_bg, SEA)
    name = b.node("NameText", name_bg)
    b.text(name, "", 44)
    for part, x in (("Normal1", -300), ("Normal2", 300)):
        node = b.node(part, panel, (0.5, 1), (0.5, 1), (24, 24), (x, -60))
        b.image(node, GREEN)
    normal3 = b.node("Normal3", panel, (0.5, 1), (0.5, 1), (600, 4), (0, -110))
    b.image(normal3, GREY)
    last = b.node("LastLoginText", panel, (0.5, 1), (0.5, 1), (620, 44), (0, -145))
    b.text(last, "", 28, INK)
    for part, x in (("RebindMark", 0), ("Rebind1", -300), ("Rebind2", 300)):
        node = b.node(part, panel, (0.5, 1), (0.5, 1), (24 if x else 200, 24), (x, -110), active=False)
        b.image(node, RED)
    lock = b.node("GameLockMark", panel, (0.5, 1), (0.5, 1), (36, 36), (250, -145), active=False)
    b.image(lock, RED)
    result = b.node("CheckResult", panel, (0.5, 0), (0.5, 0), (620, 110), (0, 70), active=False)
    for level, colour in LEVELS.items():
        mark = b.node("Level%d" % level, result, (0, 0.5), (0, 0.5), (150, 90), (85, 0), active=False)
        b.image(mark, colour)
        caption = b.node("Level%dText" % level, mark)
        b.text(caption, "Lv %d" % level, 34, caption_on(colour))
    risk = b.node("RiskText", result, (0, 0.5), (0, 0.5), (420, 60), (390, 0))
    b.text(risk, "", 30, INK, alignment=3)
    checking = b.node("CheckingMark", panel, (0.5, 0), (0.5, 0), (300, 60), (0, 70), active=False)
    b.text(checking, "Checking...", 30, INK)
    manage = b.node("BtnManage", panel, (1, 1), (1, 1), (150, 60), (-95, -60))
    graphic = b.image(manage, ORANGE, raycast=True)
    b.button(manage, graphic, behaviour, "BtnManageClick")
    label = b.node("BtnManageText", manage)
    b.text(label, "Manage", 28, INK)
    return panel


def row_template(b, parent):
    row = b.node("RowTemplate", parent, (0, 1), (1, 1), (0, 110), (0, -55))
    graphic = b.image(row, CARD, raycast=True)
    item = b.script(row, "GuiAppMainPassportListItem")
    b.button(row, graphic, item, "ItemClick")
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 110})
    name = b.node("NameText", row, (0, 0), (1, 1), (-120, 0), (0, 0))
    b.text(name, "", 36, INK, alignment=3)
    for part in ("Normal1", "Normal2"):
        node = b.node(part, row, (1, 0.5), (1, 0.5), (24, 24), (-40 if part == "Normal1" else -80, 0))
        b.image(node, GREEN)
    for part in ("Rebind1", "Rebind2", "Rebind3"):
        node = b.node(part, row, (1, 0.5), (1, 0.5), (24, 24), (-40, 0), active=False)
        b.image(node, RED)
    return row


def main_dialog(b):
    root = b.node("GUIAppMainDlg")
    dialog = b.script(root, "GUIAppMainDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    area = b.node("PassportArea", root)
    info_panel(b, area)
    button(b, "BtnShowList", area, (320, 70), (0, 180), SEA, dialog, "BtnShowListClick", "Other passports",
           "BtnShowListText", 30)
    companion = centred(b, "ShowListCompanion", area, (600, 4), (0, 135))
    b.image(companion, GREY)
    collapse = button(b, "BtnCollapse", area, (320, 70), (0, 180), GREY, dialog, "BtnCollapseClick", "Close list",
                      "BtnCollapseText", 30)
    b.objects[[o["id"] for o in b.objects].index(collapse[0])]["fields"]["m_IsActive"] = False
    listing = b.node("ListPanel", area, (0, 1), (1, 1), (-40, 400), (0, -700), active=False)
    b.image(listing, {"r": 0.88, "g": 0.9, "b": 0.92, "a": 1})
    b.script(listing, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 0})
    content = b.node("ListContent", listing)
    b.script(content, "VerticalLayoutGroup", [["m_ChildControlHeight", "bool"], ["m_ChildForceExpandHeight", "bool"]],
             {"m_ChildControlHeight": False, "m_ChildForceExpandHeight": False})
    row_template(b, content)
    lower = b.node("LowerContent", area, (0, 0), (1, 0), (-40, 400), (0, 340))
    b.image(lower, CARD)
    button(b, "BtnQrCode", lower, (420, 90), (0, 60), ORANGE, dialog, "BtnQrCodeClick", "Scan to log in",
           "BtnQrCodeText", 32)
    account_drop_down(b, root)
    b.prefab("dlg/GUIAppMainDlg.prefab", root)


def account_drop_down(b, parent):
    """The account drop-down, kept hidden on the main dialog: its arrow slides its panel."""
    select = b.node("AccountSelect", parent, (0.5, 0.5), (0.5, 0.5), (600, 300), (0, 0), active=False)
    behaviour = b.script(select, "AccountSelect")
    panel = centred(b, "Panel", select, (560, 200), (0, 0))
    b.image(panel, CARD)
    arrow = button(b, "Arrow", select, (80, 80), (250, 110), SEA, behaviour, "ArrowClicked")
    label = b.node("ArrowText", arrow)
    b.text(label, "\u25bc", 36)


def security_tools(b):
    root = b.node("GUISecurityToolsDlg")
    dialog = b.script(root, "GuiSecretToolMainDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    button(b, "BtnSecretLock", root, (600, 110), (0, 300), CARD, dialog, "SecretLockItemClick", "Game and logon lock",
           "BtnSecretLockText", 36)
    # The tool entries of the safety check (0) and the connection log (3).
    for tool, caption, y in ((0, "Safety check", 160), (3, "Connection log", 20)):
        entry = centred(b, "AppToolItem%d" % tool, root, (600, 110), (0, y))
        item = b.script(entry, "AppToolItem", [["m_ToolType", "int"]], {"m_ToolType": tool})
        b.button(entry, b.image(entry, CARD, raycast=True), item, "OnClicked")
        b.text(b.node("AppToolItem%dText" % tool, entry), caption, 36, INK)
    b.prefab("dlg/GUISecurityToolsDlg.prefab", root)


def settings_dialog(b):
    root = b.node("GUISettingDlg")
    dialog = b.script(root, "AppSettingsDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    band = b.node("Band", root, (0, 1), (1, 1), (0, 120), (0, -60))
    b.image(band, SEA)
    caption = centred(b, "Caption20016", band, (600, 80), (0, 0))
    b.text(caption, "", 44)
    # The account's phone and points, each under its own label, then one row per action: the
    # feedback and help pages, the version check with its state, the about panel, the
    # instructions.
    for i, (caption, value) in enumerate((("Phone", "PhoneText"), ("Points", "PointsText"))):
        row = centred(b, "InfoRow%d" % i, root, (690, 90), (0, 470 - i * 100))
        b.image(row, CARD)
        node = b.node("InfoCaption%d" % i, row, (0, 0), (0.5, 1), (0, 0), (0, 0))
        b.text(node, caption, 32, INK, alignment=3)
        node = b.node(value, row, (0.5, 0), (1, 1), (-30, 0), (0, 0))
        b.text(node, "", 32, INK, alignment=5)
    rows = [("Caption20018", None, "BtnSendReviewClic"), ("Caption20019", None, "BtnHelpClikc"),
            ("Caption20020", "UpdateText", "BtnUpdate"), ("Caption20021", None, "ShowAboutSubDlg"),
            ("Caption20039", None, "ShowInstructionsDlg")]
    for i, (label, value, method) in enumerate(rows):
        row = button(b, "Row%d" % i, root, (690, 90), (0, 250 - i * 100), CARD, dialog, method)
        node = b.node(label, row, (0, 0), (0.5, 1), (0, 0), (0, 0))
        b.text(node, "", 32, INK, alignment=3)
        if value:
            node = b.node(value, row, (0.5, 0), (1, 1), (-30, 0), (0, 0))
            b.text(node, "", 32, INK, alignment=5)
    mark = centred(b, "NewVersionMark", root, (24, 24), (320, 50 + 20), active=False)
    b.image(mark, RED)
    button(b, "BtnLogout", root, (560, 100), (0, -320), RED, dialog, "BtnLogoutClick", "Log out", "BtnLogoutText")
    about = b.node("AboutPanel", root, active=False)
    b.image(about, PAGE, raycast=True)
    for i, part in enumerate(("CopyCaption", "Caption20022", "VersionText", "Caption20024", "Caption20025")):
        node = centred(b, part, about, (640, 60), (0, 300 - i * 80))
        b.text(node, "", 30, INK)
    button(b, "BtnAboutClose", about, (300, 90), (0, -300), SEA, dialog, "HideAboutSubDlg", "Close",
           "BtnAboutCloseText")
    b.prefab("dlg/GUISettingDlg.prefab", root)


def build(b):
    login_dialog(b)
    main_dialog(b)
    security_tools(b)
    settings_dialog(b)
