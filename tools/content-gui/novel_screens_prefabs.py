"""Prefabs of the information portal (main-scene dialog 14) with its novel panel, and of the novel
reader (dialog 15) with its menu, contents list and tutorial. The behaviours find their parts by
name: the portal its "TabLabel<i>"/"TabMarker<i>" (i 1..4), the web tabs "TabView<i>" (1..3, each
with its own "ProgressBar" and "LoadingCover"), "PageArea" (whose anchors give the web view's
insets), "BackButton", "ProgressBar", "HiddenAtStart" and "NovelParent"/"NovelPanel" (the panel
with its "WaitLock"); the reader its "Background", "TitleText", "PageText" (whose rectangle is the
text area), "ProgressText", "StatusGraphic", "Battery", "EndNotice", "MoreToComeNotice",
"MenuPanel" with "MenuBackground" and "MenuTitleText", "ContentsPanel" with "ContentsArea", its
"ContentsScroller" and the row templates "VolumeRow" (its "VolumeHeader", "VolumeTitle" and
"VolumeBody") and "ChapterRow" (its "Label" and "Downloaded"), and "TutorialPanel"."""

import frame_prefabs
from palette import caption_on

SCRIPTS = [
    ("GuiInfoDlg", "AppLogic.MainScene.Info", "Assembly-CSharp.dll"),
    ("GuiInfoWebview", "AppLogic.MainScene.Info", "Assembly-CSharp.dll"),
    ("GUINovelPanel", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("GUINovelReaderDlg", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("CtrlFakeProgress", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("CtrlWaitLock", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RecyclingScroller", "VqGUI.Scroller", "Assembly-CSharp.dll"),
    ("GUINovelItemsLineCellView", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("GUINovelItemCellView", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("VerticalLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("CtrlCollapsableCellView", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("CtrlCollapsableCellItem", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("GUINovelReadContentItemCellView", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("GuiMsgBoxNovelNetSetting", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("Toggle", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("BatteryStat", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]

PAGE = {"r": 0.96, "g": 0.96, "b": 0.94, "a": 1}
BAR = {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}
ACCENT = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
# Secondary text on white, and an unselected tab's label on the bar: dimmed, yet at least 4.5:1.
MUTED = {"r": 0.38, "g": 0.38, "b": 0.4, "a": 1}
DIM_ON_BAR = {"r": 0.78, "g": 0.8, "b": 0.82, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
GREY = {"r": 0.6, "g": 0.6, "b": 0.6, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.6}
# Nearly clear: a graphic that is drawn at all takes taps.
CLEAR = {"r": 1, "g": 1, "b": 1, "a": 0.01}
# A reading screen's default page (sepia) and font colours; the reader recolours them at once
# from the reader settings.
SEPIA = {"r": 0.96, "g": 0.91, "b": 0.78, "a": 1}

# Canvas units of the reference screen the dialogs are laid out for.
SCREEN_HEIGHT = 1334.0
TAB_BAR = 110
# The strip under the tab bar that the page's back and reload buttons take.
PAGE_BUTTONS = 90
# The main frame's bottom tabs lie over the portal's foot.
BOTTOM_BAR = 100
# The portal's tabs: label, click method.
TABS = [("Official", "BtnGwClick"), ("Forum", "BtnLtClick"), ("Events", "BtnHdClick"), ("Novels", "BtnXsClick")]


def _button(b, name, parent, anchor, size, pos, colour, target, method, caption="", font=30, ink=INK):
    node = b.node(name, parent, anchor, anchor, size, pos)
    graphic = b.image(node, colour, raycast=True)
    b.button(node, graphic, target, method)
    if caption:
        label = b.node(name + "Text", node)
        b.text(label, caption, font, ink)
    return node


def _pivot_top(b, node):
    """The rectangle grows downwards from its top edge, as a list's content does."""
    for entry in b.objects:
        if entry["id"] == node[1]:
            entry["fields"]["m_Pivot"] = {"x": 0.5, "y": 1}


def _scroll_list(b, parent, name, content_name, anchor_min=(0, 0), anchor_max=(1, 1), colour=PAGE):
    view = b.node(name, parent, anchor_min, anchor_max)
    b.image(view, colour, raycast=True)
    content = b.node(content_name, view, (0, 1), (1, 1), (0, 0), (0, 0))
    _pivot_top(b, content)
    b.script(view, "RectMask2D")
    b.script(view, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                  ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
             {"m_Content": {"id": content[1]}, "m_Horizontal": False, "m_Vertical": True, "m_MovementType": 2,
              "m_Inertia": False})
    b.script(view, "RecyclingScroller")
    return view, content


def _progress(b, parent, y):
    bar = b.node("ProgressBar", parent, (0, 1), (1, 1), (0, 6), (0, y))
    b.image(bar, ACCENT)
    b.script(bar, "CtrlFakeProgress")
    return bar


def novel_cell(b, row):
    """A cover cell: the row sizes and places it; its parts are shown or hidden by the cell."""
    cell = b.node("NovelItemCell", row, (0.5, 0.5), (0.5, 0.5), (360, 360), (0, 20), active=False)
    view = b.script(cell, "GUINovelItemCellView")
    frame = b.node("Frame", cell, size=(8, 8))
    graphic = b.image(frame, INK, raycast=True)
    b.button(frame, graphic, view, "OnClickHandler")
    # Whichever picture shows takes the tap.
    default = b.node("DefaultCover", cell)
    b.button(default, b.image(default, GREY, raycast=True), view, "OnClickHandler")
    # The cover's sprite is made from the picture the cell loads.
    cover = b.node("Cover", cell, active=False)
    b.button(cover, b.image(cover, WHITE, raycast=True), view, "OnClickHandler")
    # A nearly clear layer over the picture takes the tap wherever the picture does not.
    tap = b.node("Tap", cell)
    b.button(tap, b.image(tap, CLEAR, raycast=True), view, "OnClickHandler")
    for name, colour, x in (("Type1", ACCENT, 0), ("Type2", BAR, 0)):
        node = b.node(name, cell, (0, 1), (0, 1), (60, 30), (34, -19), active=False)
        b.image(node, colour)
    badge = b.node("Badge", cell, (1, 1), (1, 1), (30, 30), (-19, -19), active=False)
    b.image(badge, {"r": 0.85, "g": 0.2, "b": 0.2, "a": 1})
    new = b.node("NewMark", cell, (1, 1), (1, 1), (70, 30), (-39, -55), active=False)
    b.text(new, "NEW", 22, {"r": 0.7, "g": 0.12, "b": 0.12, "a": 1})
    name = b.node("Name", cell, (0, 0), (1, 0), (40, 40), (0, -24))
    b.text(name, "", 28, INK)
    subtitle = b.node("Subtitle", cell, (0, 0), (1, 0), (40, 32), (0, -58))
    b.text(subtitle, "", 22, MUTED)
    progress = b.node("Progress", cell, (0, 0), (1, 0), (-20, 40), (0, 30), active=False)
    b.image(progress, SHADE)
    fill = b.node("ProgressFill", progress)
    b.image(fill, ACCENT)
    text = b.node("ProgressText", progress)
    b.text(text, "", 24, caption_on(ACCENT))
    _button(b, "BtnDown", cell, (1, 0), (70, 60), (-45, 40), ACCENT, view, "BtnDownClick", "v", 30)
    _button(b, "BtnStop", cell, (1, 0), (70, 60), (-45, 40), GREY, view, "BtnStopDownLoad", "x", 30)
    return cell


def novel_row(b, panel):
    """The row template the list copies: its cell template lies inside it."""
    row = b.node("NovelItemsLine", panel, (0, 1), (1, 1), (0, 480), (0, -240))
    b.script(row, "GUINovelItemsLineCellView")
    novel_cell(b, row)
    return row


def novel_panel(b, parent):
    """The novel list inside the portal: the grid's scroller and the first opening's wait lock."""
    panel = b.node("NovelPanel", parent, active=False)
    b.script(panel, "GUINovelPanel")
    _scroll_list(b, panel, "NovelScroller", "NovelContent")
    novel_row(b, panel)
    lock = b.node("WaitLock", panel, active=False)
    b.image(lock, SHADE, raycast=True)
    b.script(lock, "CtrlWaitLock")
    text = b.node("WaitText", lock, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0))
    b.text(text, "", 32, WHITE)
    return panel


def info_portal(b):
    root = b.node("GUIInfoPortalDlg")
    dialog = b.script(root, "GuiInfoDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    bottom = BOTTOM_BAR / SCREEN_HEIGHT
    top = 1 - TAB_BAR / SCREEN_HEIGHT
    # The web views cover this rectangle; its anchors give their insets.
    area = b.node("PageArea", root, (0, bottom), (1, top))
    b.image(area, WHITE)
    for tab in range(1, 4):
        view = b.node("TabView%d" % tab, root, (0, bottom), (1, top))
        b.script(view, "GuiInfoWebview")
        _progress(b, view, -3)
        cover = b.node("LoadingCover", view)
        b.image(cover, WHITE)
    # The novel list starts below the page's back and reload buttons, which would otherwise lie
    # over the first row's covers and their badges.
    list_top = 1 - (TAB_BAR + PAGE_BUTTONS) / SCREEN_HEIGHT
    parent = b.node("NovelParent", root, (0, bottom), (1, list_top))
    novel_panel(b, parent)
    bar = b.node("TabBar", root, (0, 1), (1, 1), (0, TAB_BAR), (0, -TAB_BAR / 2))
    b.image(bar, BAR, raycast=True)
    for i, (caption, method) in enumerate(TABS):
        x = (i + 0.5) / len(TABS)
        tab = _button(b, "Tab%d" % (i + 1), bar, (x, 0.5), (187.5, TAB_BAR), (0, 0), BAR, dialog, method)
        label = b.node("TabLabel%d" % (i + 1), tab)
        b.text(label, caption, 32, DIM_ON_BAR)
        marker = b.node("TabMarker%d" % (i + 1), tab, (0, 0), (1, 0), (-40, 6), (0, 6), active=False)
        b.image(marker, ACCENT)
    _progress(b, root, -TAB_BAR - 3)
    # The page's own history and reload, over the page's top corners.
    _button(b, "BackButton", root, (0, 1), (90, 70), (55, -TAB_BAR - 45), ACCENT, dialog, "BtnPreClick", "<", 40)
    _button(b, "BtnRefresh", root, (1, 1), (90, 70), (-55, -TAB_BAR - 45), ACCENT, dialog, "BtnFlash", "R", 36)
    hidden = b.node("HiddenAtStart", root, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0))
    b.text(hidden, "", 30, INK)
    hint = b.node("OfflineHint", root, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0), active=False)
    b.text(hint, "No network", 34, INK)
    b.prefab("dlg/GUIInfoPortalDlg.prefab", root)


def novel_reader(b):
    # A filled image needs a sprite; a white one takes the status colour as it is.
    bar_sprite = frame_prefabs.solid_sprite(b, "novel/BatteryBar.png", (255, 255, 255, 255), 8, 8, 8)
    root = b.node("GUINovelReaderDlg")
    dialog = b.script(root, "GUINovelReaderDlg")
    background = b.node("Background", root)
    b.image(background, SEPIA, raycast=True)
    title = b.node("TitleText", root, (0, 1), (1, 1), (-60, 60), (0, -40))
    b.text(title, "", 36, INK, alignment=3)
    # The text area: its rectangle is what a page is fitted into.
    page = b.node("PageText", root, (0, 0), (1, 1), (-60, -200), (0, 10))
    b.text(page, "", 32, INK, alignment=0)
    status = b.node("StatusGraphic", root, (0, 0), (1, 0), (-60, 2), (0, 80))
    b.image(status, INK)
    # The battery: a box, and inside it a bar filled from the left to the device's level. Both take
    # the font colour at part alpha, so the bar shows darker over the box where it is filled.
    battery = b.node("Battery", root, (0, 0), (0, 0), (48, 22), (54, 45))
    outline = b.image(battery, INK)
    fill_node = b.node("Fill", battery, size=(-8, -8))
    b.script(fill_node, "CanvasRenderer")
    fill = b.script(fill_node, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"], ["m_Sprite", "PPtr<$Sprite>"],
                                         ["m_Type", "int"], ["m_FillMethod", "int"], ["m_FillAmount", "float"],
                                         ["m_FillOrigin", "int"]],
                    {"m_Color": INK, "m_RaycastTarget": False, "m_Sprite": {"id": bar_sprite}, "m_Type": 3,
                     "m_FillMethod": 0, "m_FillAmount": 1, "m_FillOrigin": 0})
    b.script(battery, "BatteryStat", [["m_Outline", "PPtr<$Image>"], ["m_Fill", "PPtr<$Image>"]],
             {"m_Outline": {"id": outline}, "m_Fill": {"id": fill}})
    progress = b.node("ProgressText", root, (1, 0), (1, 0), (300, 40), (-180, 45))
    b.text(progress, "", 24, INK, alignment=5)
    # Taps on the page's sides turn it; the menu lies over the middle only as bars.
    _button(b, "BtnPrevPage", root, (0, 0.5), (250, 900), (125, 0), CLEAR, dialog, "BtnPrevPageClick")
    _button(b, "BtnNextPage", root, (1, 0.5), (250, 900), (-125, 0), CLEAR, dialog, "BtnNextPageClick")
    for name, caption in (("EndNotice", "The end"), ("MoreToComeNotice", "More chapters are coming")):
        node = b.node(name, root, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, -500), active=False)
        b.text(node, caption, 30, INK)

    # A tap on the page's middle brings the menu; with the menu up, a tap beside its bars puts it away.
    _button(b, "BtnShowMenu", root, (0.5, 0.5), (250, 900), (0, 0), CLEAR, dialog, "ShowMenuPanel")
    menu = b.node("MenuPanel", root)
    b.button(menu, b.image(menu, CLEAR, raycast=True), dialog, "BtnHideMenuClikc")
    top = b.node("MenuBackground", menu, (0, 1), (1, 1), (0, 120), (0, -60))
    b.image(top, SEPIA, raycast=True)
    menu_title = b.node("MenuTitleText", top, size=(-400, 0))
    b.text(menu_title, "", 36, INK)
    _button(b, "BtnReturn", top, (0, 0.5), (110, 90), (70, 0), ACCENT, dialog, "BtnReturnClick", "<", 44)
    _button(b, "BtnContents", top, (1, 0.5), (170, 90), (-100, 0), ACCENT, dialog, "ShowContentsListPanel",
            "Contents", 28)
    foot = b.node("MenuFoot", menu, (0, 0), (1, 0), (0, 120), (0, 60))
    b.image(foot, BAR, raycast=True)
    _button(b, "BtnPrevChapter", foot, (0.2, 0.5), (240, 90), (0, 0), ACCENT, dialog, "BtnPrevChapterClick",
            "Previous chapter", 26)
    _button(b, "BtnSettings", foot, (0.5, 0.5), (180, 90), (0, 0), ACCENT, dialog, "BtnShowSettingDlg", "Settings", 26)
    _button(b, "BtnNextChapter", foot, (0.8, 0.5), (240, 90), (0, 0), ACCENT, dialog, "BtnNextChapterClick",
            "Next chapter", 26)

    # A tap on the shade beside the list puts the contents away; one inside the list does not.
    contents = b.node("ContentsPanel", root, active=False)
    b.button(contents, b.image(contents, SHADE, raycast=True), dialog, "BtnHideContentsListPanel")
    area = b.node("ContentsArea", contents, (0, 0), (0.8, 1))
    _scroll_list(b, area, "ContentsScroller", "ContentsContent", colour=SEPIA)
    contents_rows(b, contents)

    tutorial = b.node("TutorialPanel", root, active=False)
    graphic = b.image(tutorial, SHADE, raycast=True)
    b.button(tutorial, graphic, dialog, "BtnHideTeachPanelClick")
    for name, caption, x in (("TutorialPrev", "Tap here: previous page", -200),
                             ("TutorialNext", "Tap here: next page", 200)):
        node = b.node(name, tutorial, (0.5, 0.5), (0.5, 0.5), (300, 200), (x, 0))
        b.text(node, caption, 30, WHITE)
    hint = b.node("TutorialHint", tutorial, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, -300))
    b.text(hint, "Tap to start reading", 32, ACCENT)
    b.prefab("dlg/GUINovelReaderDlg.prefab", root)


def contents_rows(b, parent):
    """The contents list's row templates: a volume's row folds its chapter rows under its header."""
    width = 600
    volume = b.node("VolumeRow", parent, (0, 1), (0, 1), (width, 80), (width / 2, -40), active=False)
    view = b.script(volume, "CtrlCollapsableCellView")
    b.script(volume, "CtrlCollapsableCellItem")
    header = b.node("VolumeHeader", volume, (0, 1), (1, 1), (0, 80), (0, -40))
    b.button(header, b.image(header, {"r": 0.86, "g": 0.8, "b": 0.66, "a": 1}, raycast=True), view,
             "BtnCollapseClick")
    b.script(header, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 80})
    title = b.node("VolumeTitle", header, size=(-40, 0))
    b.text(title, "", 32, INK, alignment=3)
    body = b.node("VolumeBody", volume, (0, 0), (1, 1), (0, -80), (0, -40))
    b.script(body, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 0})
    b.script(body, "VerticalLayoutGroup", [["m_ChildForceExpandWidth", "bool"], ["m_ChildForceExpandHeight", "bool"]],
             {"m_ChildForceExpandWidth": True, "m_ChildForceExpandHeight": False})
    chapter = b.node("ChapterRow", parent, (0, 1), (0, 1), (width, 70), (width / 2, -35), active=False)
    graphic = b.image(chapter, CLEAR, raycast=True)
    cell = b.script(chapter, "GUINovelReadContentItemCellView")
    b.button(chapter, graphic, cell, "OnClickedHandler")
    b.script(chapter, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 70})
    label = b.node("Label", chapter, size=(-110, 0), pos=(-15, 0))
    b.text(label, "", 28, INK, alignment=3)
    mark = b.node("Downloaded", chapter, (1, 0.5), (1, 0.5), (24, 24), (-40, 0), active=False)
    b.image(mark, BAR)


def net_setting_box(b):
    """The mobile-data question: its behaviour finds the "Toggle" by name."""
    root = b.node("GuiMsgBoxNovelNetSetting")
    b.image(root, SHADE, raycast=True)
    box = b.script(root, "GuiMsgBoxNovelNetSetting")
    panel = b.node("Panel", root, (0.5, 0.5), (0.5, 0.5), (640, 420), (0, 0))
    b.image(panel, WHITE, raycast=True)
    message = b.node("Message", panel, (0.5, 1), (0.5, 1), (560, 150), (0, -100))
    b.text(message, "You are on mobile data. Download anyway?", 32, INK)
    toggle = b.node("Toggle", panel, (0.5, 0.5), (0.5, 0.5), (560, 70), (0, -10))
    back = b.image(toggle, {"r": 0.92, "g": 0.92, "b": 0.92, "a": 1}, raycast=True)
    mark = b.node("Checkmark", toggle, (0, 0.5), (0, 0.5), (44, 44), (40, 0))
    check = b.image(mark, ACCENT)
    label = b.node("ToggleLabel", toggle, (0, 0), (1, 1), (-100, 0), (40, 0))
    b.text(label, "Also on mobile data from now on", 28, INK, alignment=3)
    b.script(toggle, "Toggle", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                ["m_Graphic", "PPtr<$Graphic>"], ["m_IsOn", "bool"],
                                ["m_OnValueChanged", "Toggle/ToggleEvent"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": back}, "m_Graphic": {"id": check}, "m_IsOn": False,
              "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": []}}})
    _button(b, "BtnOk", panel, (0.5, 0), (240, 80), (-140, 70), ACCENT, box, "OnBtnOkClick", "OK", 32)
    _button(b, "BtnCancel", panel, (0.5, 0), (240, 80), (140, 70), GREY, box, "OnBtnCancelClick", "Cancel", 32)
    b.prefab("novel/GuiMsgBoxNovelNetSetting.prefab", root)


def build(b):
    info_portal(b)
    novel_reader(b)
    net_setting_box(b)
