"""Prefabs of the passport screens for the gui bundle: the passport list (main-scene dialog 2)
with its row and add-row templates and the long-press menu, the add-passport dialog (3) with its
check-code rows, the bind and unbind code dialogs (4 and 5), and the passport login dialog other
screens put under themselves. The behaviours find their parts by name."""

from account_prefabs import button, centred, text_field, INK, PAGE, SEA, ORANGE, GREEN, RED, GREY, CARD, WHITE
from frame_prefabs import solid_sprite

SCRIPTS = [
    ("GuiPassportListDlg", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiPassportListItem", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiPassportAddItem", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiAddPassportDlg", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiAddPassportVericodeDlg", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiPassportUnbind", "AppLogic.MainScene.Passport", "Assembly-CSharp.dll"),
    ("GuiPassportLoginDlg", "VqGUI.PassportLogin", "Assembly-CSharp.dll"),
    ("RawImage", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("DisappearAfterTime", "VqGUI.CommonControl", "Assembly-CSharp.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("CtrlWaitLock", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]

ROW = {"r": 0.13, "g": 0.2, "b": 0.27, "a": 1}
ROW_SELECTED = {"r": 0.2, "g": 0.36, "b": 0.48, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.45}
PASSWORD = 7
PASSWORD_INPUT = 2
# The eye's two pictures: open (the password shows) and shut (it is hidden).
EYE_SHOWN = (51, 173, 82, 255)
EYE_HIDDEN = (89, 89, 97, 255)
SPRITES = {}


def page(b, root, title, dialog):
    """The page, the title band and the return button every passport dialog carries."""
    back = b.node("Page", root)
    b.image(back, PAGE, raycast=True)
    band = b.node("Band", root, (0, 1), (1, 1), (0, 120), (0, -60))
    b.image(band, SEA)
    caption = centred(b, "Title", band, (520, 80), (0, 0))
    b.text(caption, title, 44)
    button(b, "BtnReturn", band, (110, 80), (-300, 0), GREY, dialog, "BtnReturnClick", "<", "BtnReturnText", 40)


def password_field(b, name, parent, size, pos, dialog, method):
    node = text_field(b, name, parent, size, pos, dialog, method, 32)
    # The field starts hidden (password type); the eye shows it.
    for entry in reversed(b.objects):
        if entry.get("gameObject") == node[0] and entry["class"] == "MonoBehaviour" and "scriptFields" in entry:
            entry["scriptFields"] += [["m_ContentType", "int"], ["m_InputType", "int"]]
            entry["fields"]["m_ContentType"] = PASSWORD
            entry["fields"]["m_InputType"] = PASSWORD_INPUT
            break
    return node


def sprite_image(b, node, sprite, raycast=False):
    b.script(node, "CanvasRenderer")
    return b.script(node, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"], ["m_Sprite", "PPtr<$Sprite>"]],
                    {"m_Color": WHITE, "m_RaycastTarget": raycast, "m_Sprite": {"id": sprite}})


def eye(b, parent, pos, dialog):
    """The show/hide button (showing the shut eye: the field starts hidden) and the two sprite
    holders the behaviour takes its pictures from."""
    node = centred(b, "BtnEye", parent, (80, 80), pos)
    graphic = sprite_image(b, node, SPRITES["hidden"], raycast=True)
    b.button(node, graphic, dialog, "BtnHidePasswordClick")
    for part, key in (("EyeShownSprite", "shown"), ("EyeHiddenSprite", "hidden")):
        holder = centred(b, part, parent, (10, 10), pos, active=False)
        sprite_image(b, holder, SPRITES[key])
    return node


def row_template(b, parent):
    row = b.node("RowTemplate", parent, (0, 1), (1, 1), (0, 110), (0, -55))
    b.image(row, ROW, raycast=True)
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 110})
    b.script(row, "GuiPassportListItem")
    normal = b.node("BgNormal", row)
    b.image(normal, ROW)
    selected = b.node("BgSelected", row, active=False)
    b.image(selected, ROW_SELECTED)
    name = b.node("NameText", row, (0, 0), (1, 1), (-200, 0), (-60, 0))
    b.text(name, "", 36, WHITE, alignment=3)
    # Sized to the name's width by the row; nothing of it is drawn.
    b.node("NameWidth", row, (0, 0), (0, 0), (0, 4), (40, 14))
    marks = [("State0Mark1", GREEN, -40), ("State0Mark2", GREEN, -70), ("State1Mark1", RED, -40),
             ("State1Mark2", RED, -70), ("State1Mark3", RED, -100), ("CurrMark1", ORANGE, -140),
             ("CurrMark2", ORANGE, -170)]
    for part, colour, x in marks:
        node = b.node(part, row, (1, 0.5), (1, 0.5), (22, 22), (x, 0), active=part.startswith("State0"))
        b.image(node, colour)
    return row


# What the marks at a row's right end say, in the colours the row draws them.
LEGEND = [("Usable", GREEN), ("Bind again", RED), ("Current", ORANGE)]


def marks_legend(b, root):
    """Under the list: each mark's colour with what it says of the passport."""
    legend = centred(b, "MarksLegend", root, (690, 50), (0, -470))
    for i, (caption, colour) in enumerate(LEGEND):
        x = -230 + 230 * i
        b.image(b.node("LegendMark%d" % i, legend, (0.5, 0.5), (0.5, 0.5), (22, 22), (x - 80, 0)), colour)
        text = b.node("LegendText%d" % i, legend, (0.5, 0.5), (0.5, 0.5), (170, 44), (x + 30, 0))
        b.text(text, caption, 26, INK, alignment=3)


def add_row_template(b, parent):
    row = b.node("AddRowTemplate", parent, (0, 1), (1, 1), (0, 110), (0, -55))
    graphic = b.image(row, CARD, raycast=True)
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 110})
    item = b.script(row, "GuiPassportAddItem")
    b.button(row, graphic, item, "BtnAddClick")
    label = b.node("AddRowText", row)
    b.text(label, "+  Add a passport", 36, INK)
    return row


def list_dialog(b):
    root = b.node("GUIPassportListDlg")
    dialog = b.script(root, "GuiPassportListDlg")
    page(b, root, "My passports", dialog)
    content = b.node("Content", root, (0, 1), (1, 1), (-40, 900), (0, -600))
    b.script(content, "VerticalLayoutGroup", [["m_ChildControlHeight", "bool"], ["m_ChildForceExpandHeight", "bool"],
                                              ["m_Spacing", "float"]],
             {"m_ChildControlHeight": False, "m_ChildForceExpandHeight": False, "m_Spacing": 12})
    row_template(b, content)
    add_row_template(b, content)
    marks_legend(b, root)
    hint = centred(b, "LongPressHint", root, (680, 60), (0, -560))
    b.text(hint, "Hold a passport for its menu", 28, INK)
    menu = b.node("Menu", root, active=False)
    shade = b.node("MenuBg", menu)
    graphic = b.image(shade, SHADE, raycast=True)
    b.button(shade, graphic, dialog, "MenuBgClick")
    area = centred(b, "MenuArea", menu, (520, 520), (0, 0))
    b.image(area, CARD, raycast=True)
    entries = [("BtnSwitch", "Make current", "MenuBtnSwitchClick", SEA),
               ("BtnRebind", "Bind again", "MenuBtnRebindClicK", ORANGE),
               ("BtnUnBind", "Unbind", "MenuBtnUnBindClick", RED),
               ("BtnClose", "Close", "MenuBtnCloseClick", GREY)]
    for i, (part, caption, method, colour) in enumerate(entries):
        button(b, part, area, (440, 96), (0, 180 - i * 120), colour, dialog, method, caption, part + "Text", 34)
    b.prefab("dlg/GUIPassportListDlg.prefab", root)


def add_dialog(b):
    root = b.node("GUIAddPassportDlg")
    dialog = b.script(root, "GuiAddPassportDlg")
    page(b, root, "Add a passport", dialog)
    for i, caption in enumerate(("Account", "Password")):
        node = centred(b, "Caption%d" % i, root, (560, 44), (0, 470 - i * 150))
        b.text(node, caption, 28, INK, alignment=3)
    text_field(b, "EdtAccount", root, (560, 96), (0, 410), dialog, "EdtPassportNameChange", 64)
    password_field(b, "EdtPassword", root, (460, 96), (-50, 260), dialog, "EdtPasswordChange")
    eye(b, root, (240, 260), dialog)
    row1 = centred(b, "CheckCodeRow1", root, (560, 96), (0, 110), active=False)
    text_field(b, "EdtCheckCode", row1, (300, 96), (-130, 0), dialog, "EdtCheckCodeChange", 8)
    row2 = centred(b, "CheckCodeRow2", root, (560, 96), (0, 110), active=False)
    picture = b.node("CheckCodeImage", row2, (1, 0.5), (1, 0.5), (160, 64), (-170, 0))
    b.script(picture, "CanvasRenderer")
    b.script(picture, "RawImage")
    button(b, "BtnReflashCheckCode", row2, (70, 70), (-40, 0), GREY, dialog, "BtnReflashCheckCode", "\u21bb",
           "BtnReflashCheckCodeText", 32)
    row3 = centred(b, "CheckCodeRow3", root, (560, 40), (0, 180), active=False)
    b.text(row3, "Type the code in the picture", 26, INK, alignment=3)
    none = centred(b, "NoCheckCodeRow", root, (560, 60), (0, 110))
    b.text(none, "", 26, INK)
    button(b, "BtnNext", root, (560, 110), (0, -60), SEA, dialog, "BtnNextClick", "Next", "BtnNextText", 44)
    button(b, "BtnForgetPassword", root, (360, 60), (0, -190), PAGE, dialog, "OnBtnForgetPassword",
           "Forgot the password?", "BtnForgetPasswordText", 28)
    b.prefab("dlg/GUIAddPassportDlg.prefab", root)


def code_dialog(b, prefab, script, title, change_phone):
    root = b.node(prefab)
    dialog = b.script(root, script)
    page(b, root, title, dialog)
    caption = centred(b, "PhoneCaption", root, (560, 44), (0, 470))
    b.text(caption, "The code goes to", 28, INK, alignment=3)
    text_field(b, "EdtPhone", root, (560, 96), (0, 410), dialog, "EdtVericodeChange", 20)
    text_field(b, "EdtCode", root, (330, 96), (-115, 260), dialog, "EdtVericodeChange", 16)
    button(b, "BtnGetCode", root, (210, 96), (175, 260), ORANGE, dialog, "BtnGetVeriCodeClick", "Get code",
           "BtnGetCodeText", 30)
    hint = centred(b, "Hint", root, (560, 50), (0, 180), active=False)
    b.text(hint, "A new code is on its way", 26, INK)
    b.script(hint, "DisappearAfterTime")
    button(b, "BtnOk", root, (560, 110), (0, 60), SEA, dialog, "BtnOkClick", "OK", "BtnOkText", 44)
    if change_phone:
        button(b, "BtnChangePhone", root, (360, 60), (0, -70), PAGE, dialog, "OnBtnChangePhoneNumber",
               "Changed your phone?", "BtnChangePhoneText", 28)
    b.prefab("dlg/%s.prefab" % prefab, root)


def login_dialog(b):
    root = b.node("GuiPassportLoginDlg")
    dialog = b.script(root, "GuiPassportLoginDlg")
    shade = b.node("Shade", root)
    b.image(shade, SHADE, raycast=True)
    box = centred(b, "Box", root, (640, 700), (0, 0))
    b.image(box, CARD)
    title = b.node("Title", box, (0, 1), (1, 1), (-40, 70), (0, -50))
    b.text(title, "", 34, INK)
    body = b.node("Body", box, (0, 1), (1, 1), (-40, 420), (0, -310))
    b.script(body, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 420})
    upper = b.node("UpperPart", body, (0, 1), (1, 1), (0, 150), (0, -75))
    password_field(b, "EdtPassword", upper, (460, 90), (-50, 0), dialog, "EdtPasswordChange")
    eye(b, upper, (250, 0), dialog)
    panel = b.node("CheckCodePanel", body, (0, 0.5), (1, 0.5), (0, 120), (0, 0), active=False)
    text_field(b, "EdtCheckCode", panel, (300, 90), (-130, 0), dialog, "EdtCheckCodeChange", 8)
    picture = b.node("CheckCodeImage", panel, (1, 0.5), (1, 0.5), (160, 64), (-170, 0))
    b.script(picture, "CanvasRenderer")
    b.script(picture, "RawImage")
    button(b, "BtnReflashCheckCode", panel, (70, 70), (-40, 0), GREY, dialog, "BtnReflashCheckCode", "\u21bb",
           "BtnReflashCheckCodeText", 32)
    companion = centred(b, "CheckCodeCompanion", box, (560, 4), (0, 40), active=False)
    b.image(companion, GREY)
    lower = b.node("LowerPart", body, (0, 0), (1, 0), (0, 150), (0, 75))
    error = b.node("ErrorText", lower, (0, 1), (1, 1), (0, 60), (0, -30), active=False)
    b.text(error, "", 26, RED)
    button(b, "BtnForgetPassword", lower, (320, 50), (0, -20), CARD, dialog, "OnBtnForgetPassword",
           "Forgot the password?", "BtnForgetPasswordText", 24)
    button(b, "BtnCancel", box, (260, 90), (-150, -290), GREY, dialog, "BtnCancelClick", "Cancel", "BtnCancelText", 34)
    button(b, "BtnNext", box, (260, 90), (150, -290), SEA, dialog, "BtnNextClick", "Sign in", "BtnNextText", 34)
    for part in ("InitWaitLock", "LoginWaitLock", "CheckCodeWaitLock"):
        lock = b.node(part, box, active=False)
        b.script(lock, "CtrlWaitLock")
    b.prefab("dlg/GuiPassportLoginDlg.prefab", root)


def build(b):
    # Entries of their own, made before any prefab's objects start.
    SPRITES["shown"] = solid_sprite(b, "passport/EyeShown.png", EYE_SHOWN, 8, 8, 8)
    SPRITES["hidden"] = solid_sprite(b, "passport/EyeHidden.png", EYE_HIDDEN, 8, 8, 8)
    list_dialog(b)
    add_dialog(b)
    code_dialog(b, "GUIAddPassportVeriCodeDlg", "GuiAddPassportVericodeDlg", "Bind: SMS code", True)
    code_dialog(b, "GUIPassportUnbindDlg", "GuiPassportUnbind", "Unbind: SMS code", False)
    login_dialog(b)
