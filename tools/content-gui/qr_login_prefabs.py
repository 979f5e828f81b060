"""Prefabs of the QR-code login: the scan dialog (main-scene dialog 8) with its camera preview,
scan frame and line, the passport strip and its item, and the confirmation (dialog 9) with its
countdown. Called from gui_bundle.py; the dialogs find their parts by name."""

from palette import caption_on
import frame_prefabs

SCRIPTS = [
    ("GuiQRCodeLoginDlg", "", "Assembly-CSharp.dll"),
    ("GuiQRCodeLoginConfirmDlg", "", "Assembly-CSharp.dll"),
    ("GuiQrPassportItem", "AppLogic.MainScene.QRCodeLogin", "Assembly-CSharp.dll"),
    ("RawImage", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("HorizontalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("LayoutElement", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("CtrlShowCountDown", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
PAGE = {"r": 0.94, "g": 0.95, "b": 0.96, "a": 1}
NIGHT = {"r": 0.08, "g": 0.09, "b": 0.11, "a": 1}
ORANGE = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
SEA = {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}
FRAME = {"r": 0.2, "g": 0.85, "b": 0.45, "a": 1}
SCAN_SIDE = 440
STRIP_WIDTH = 600


def centred(b, name, parent, size, pos, active=True):
    return b.node(name, parent, (0.5, 0.5), (0.5, 0.5), size, pos, active=active)


def raw_image(b, node):
    b.script(node, "CanvasRenderer")
    return b.script(node, "RawImage", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"]],
                    {"m_Color": WHITE, "m_RaycastTarget": False})


def button(b, name, parent, size, pos, colour, target, method, caption, font=34, active=True):
    node = centred(b, name, parent, size, pos, active)
    graphic = b.image(node, colour, raycast=True)
    b.button(node, graphic, target, method)
    label = b.node(name + "Text", node)
    b.text(label, caption, font, caption_on(colour))
    return node


def passport_item(b, parent):
    item = b.node("PassportItem", parent, (0, 0), (0, 1), (STRIP_WIDTH, 0), (STRIP_WIDTH / 2, 0))
    b.script(item, "LayoutElement", [["m_PreferredWidth", "float"]], {"m_PreferredWidth": STRIP_WIDTH})
    b.script(item, "GuiQrPassportItem")
    frame_prefabs.passport_head(b, item, "Head", (96, 96), (120, 0))
    name = b.node("NameText", item, (0, 0), (1, 1), (-260, 0), (60, 0))
    # Light: the strip lies over the dark camera backdrop.
    b.text(name, "", 34, WHITE, alignment=3)
    return item


def scan_dialog(b):
    root = b.node("GuiQRCodeLoginDlg")
    dialog = b.script(root, "GuiQRCodeLoginDlg")
    back = b.node("Backdrop", root)
    b.image(back, NIGHT, raycast=True)
    b.node("CameraArea", root)
    holder = centred(b, "PreviewHolder", root, (10, 10), (0, 0))
    border = centred(b, "PreviewBorder", holder, (10, 10), (0, 0))
    b.image(border, {"r": 0.3, "g": 0.3, "b": 0.32, "a": 1})
    preview = centred(b, "Preview", holder, (10, 10), (0, 0), active=False)
    raw_image(b, preview)
    frame = centred(b, "ScanFrame", root, (SCAN_SIDE, SCAN_SIDE), (0, 80))
    for part, anchor, size in (("EdgeTop", (0.5, 1), (SCAN_SIDE + 8, 4)), ("EdgeBottom", (0.5, 0), (SCAN_SIDE + 8, 4)),
                               ("EdgeLeft", (0, 0.5), (4, SCAN_SIDE + 8)), ("EdgeRight", (1, 0.5), (4, SCAN_SIDE + 8))):
        edge = b.node(part, frame, anchor, anchor, size, (0, 0))
        b.image(edge, FRAME)
    cut = b.node("CutOut", frame, (0, 0), (1, 1), (0, 0), (0, 0), active=False)
    raw_image(b, cut)
    line = b.node("ScanLine", frame, (0.5, 1), (0.5, 1), (SCAN_SIDE - 20, 6), (0, 0), active=False)
    b.image(line, FRAME)
    hint = centred(b, "ScanHint", root, (640, 60), (0, 360))
    b.text(hint, "Aim at the QR code the PC client shows", 30, WHITE)
    notice = centred(b, "RebindNotice", root, (640, 60), (0, 360), active=False)
    b.text(notice, "This passport must be bound again", 30, ORANGE)
    # The notice's second part: how to bind the passport again.
    rebind = centred(b, "BtnRebind", root, (640, 60), (0, -200), active=False)
    b.text(rebind, "Bind it again from the passport list", 28, ORANGE)
    viewport = b.node("StripViewport", root, (0.5, 0), (0.5, 0), (STRIP_WIDTH, 140), (0, 230))
    b.image(viewport, {"r": 1, "g": 1, "b": 1, "a": 0.12}, raycast=True)
    b.script(viewport, "RectMask2D")
    scroller = b.node("StripScroller", viewport)
    content = b.node("StripContent", scroller, (0, 0), (0, 1), (STRIP_WIDTH, 0), (STRIP_WIDTH / 2, 0))
    b.script(content, "HorizontalLayoutGroup")
    b.script(scroller, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                      ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
             {"m_Content": {"id": content[1]}, "m_Horizontal": True, "m_Vertical": False, "m_MovementType": 1,
              "m_Inertia": False})
    passport_item(b, content)
    button(b, "ArrowPrev", root, (70, 100), (-360, -437), WHITE, dialog, "BtnRightClick", "<", 44)
    button(b, "ArrowNext", root, (70, 100), (360, -437), WHITE, dialog, "BtnLeftClick", ">", 44)
    button(b, "SwipeTip", root, (560, 70), (0, -320), SEA, dialog, "BtnHideScroolTip",
           "Swipe to choose another passport", 28, active=False)
    paused = b.node("ScanPaused", root, active=False)
    shade = b.image(paused, {"r": 0, "g": 0, "b": 0, "a": 0.7}, raycast=True)
    b.button(paused, shade, dialog, "OnTouchStopScanTipPanel")
    label = centred(b, "ScanPausedText", paused, (600, 80), (0, 80))
    b.text(label, "Scanning has paused. Touch to scan again.", 30, WHITE)
    top = b.node("Band", root, (0, 1), (1, 1), (0, 120), (0, -60))
    b.image(top, SEA)
    title = centred(b, "Title", top, (500, 80), (0, 0))
    b.text(title, "Scan to log in", 44)
    button(b, "BtnReturn", top, (140, 70), (-300, 0), WHITE, dialog, "BtnReturnClick", "Back", 30)
    b.prefab("dlg/GuiQRCodeLoginDlg.prefab", root)


def confirm_dialog(b):
    root = b.node("GuiQRCodeLoginConfirmDlg")
    dialog = b.script(root, "GuiQRCodeLoginConfirmDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    band = b.node("Band", root, (0, 1), (1, 1), (0, 120), (0, -60))
    b.image(band, SEA)
    title = centred(b, "Title", band, (560, 80), (0, 0))
    b.text(title, "Log in to the PC client", 44)
    for part, y, size in (("TxtPassport", 300, 48), ("TxtLine", 200, 30), ("TxtRegion", 130, 30)):
        node = centred(b, part, root, (640, 70), (0, y))
        b.text(node, "", size, INK, clip=True)
    confirm = centred(b, "BtnConfirm", root, (560, 110), (0, -120))
    graphic = b.image(confirm, ORANGE, raycast=True)
    b.button(confirm, graphic, dialog, "BtnLoginConfirm")
    countdown = b.node("CountDown", confirm)
    countdown_text = b.text(countdown, "", 38, INK)
    b.script(countdown, "CtrlShowCountDown", [["m_Text", "PPtr<$Text>"]], {"m_Text": {"id": countdown_text}})
    button(b, "BtnRefuse", root, (560, 100), (0, -260), WHITE, dialog, "BtnRefuseClick", "Not me", 36)
    b.prefab("dlg/GuiQRCodeLoginConfirmDlg.prefab", root)


def build(b):
    scan_dialog(b)
    confirm_dialog(b)
