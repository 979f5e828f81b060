"""Prefabs of the content screens: the notice list (app-common dialog 1) with its row, the
notice information dialog (2), the web page dialog (3), the points mall (7) with its goods row
and the balance dialog (8). Each row prefab lies inactive inside its dialog; the dialogs find their parts by name."""

SCRIPTS = [
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RecyclingScroller", "VqGUI.Scroller", "Assembly-CSharp.dll"),
    ("SafetyNoticeDlg", "AppLogic.MainScene.SafetyNotice", "Assembly-CSharp.dll"),
    ("SafetyNoticeItem", "AppLogic.MainScene.SafetyNotice", "Assembly-CSharp.dll"),
    ("NoticeInfoDlg", "AppLogic.MainScene.SafetyNotice", "Assembly-CSharp.dll"),
    ("GUIScoreMall", "AppLogic.MainScene.ScoreMall", "Assembly-CSharp.dll"),
    ("ScoreMallItemCellView", "AppLogic.MainScene.ScoreMall", "Assembly-CSharp.dll"),
    ("GUIVqScore", "AppLogic.MainScene.ScoreMall", "Assembly-CSharp.dll"),
    ("ScoreInfoListItemCellView", "AppLogic.MainScene.ScoreMall", "Assembly-CSharp.dll"),
    ("GuiWebView", "AppLogic.MainScene.WebPage", "Assembly-CSharp.dll"),
    ("CtrlFakeProgress", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]

PAGE = {"r": 0.95, "g": 0.95, "b": 0.93, "a": 1}
BAR = {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}
ROW = {"r": 1, "g": 1, "b": 1, "a": 1}
UNREAD = {"r": 0.86, "g": 0.93, "b": 0.98, "a": 1}
SEPARATOR = {"r": 0.88, "g": 0.88, "b": 0.86, "a": 1}
DOT = {"r": 0.85, "g": 0.2, "b": 0.2, "a": 1}
ACCENT = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}


def _title_bar(b, root, dialog, title):
    bar = b.node("TitleBar", root, (0, 1), (1, 1), (0, 110), (0, -55))
    b.image(bar, BAR, raycast=True)
    label = b.node("TitleText", bar, size=(-240, 0))
    b.text(label, title, 40)
    back = b.node("BtnReturn", bar, (0, 0.5), (0, 0.5), (110, 90), (70, 0))
    graphic = b.image(back, ACCENT, raycast=True)
    b.button(back, graphic, dialog, "BtnReturnClick")
    arrow = b.node("BtnReturnText", back)
    b.text(arrow, "<", 44, INK)


def _pivot_top(b, node):
    """The rectangle grows downwards from its top edge: a list's content gains height below its
    first row, which stays under the top of the view."""
    for entry in b.objects:
        if entry["id"] == node[1]:
            entry["fields"]["m_Pivot"] = {"x": 0.5, "y": 1}


def _scroll_list(b, parent, name, content_name, top=110):
    view = b.node(name, parent, (0, 0), (1, 1), (0, -top), (0, -top / 2))
    b.image(view, PAGE, raycast=True)
    content = b.node(content_name, view, (0, 1), (1, 1), (0, 0), (0, 0))
    _pivot_top(b, content)
    b.script(view, "RectMask2D")
    b.script(view, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                  ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
             {"m_Content": {"id": content[1]}, "m_Horizontal": False, "m_Vertical": True, "m_MovementType": 2,
              "m_Inertia": False})
    b.script(view, "RecyclingScroller")
    return view, content


def _top_anchored(b, name, parent, height, y, width=0, x=0, active=True):
    """A child along the top of its parent: y is the distance of its centre from the top."""
    return b.node(name, parent, (0, 1) if width == 0 else (0.5, 1), (1, 1) if width == 0 else (0.5, 1),
                  (width, height), (x, -y), active=active)


def notice_list(b):
    root = b.node("GUINoticeListDlg")
    dialog = b.script(root, "SafetyNoticeDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    _title_bar(b, root, dialog, "Notices")
    _scroll_list(b, root, "NoticeScroller", "NoticeContent")
    hint = b.node("EmptyHint", root, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0))
    b.text(hint, "No notices yet", 34, INK)
    # The row: a notice (134 high) or a day separator (74 high).
    row = b.node("SafetyNoticeItem", root, (0, 1), (1, 1), (0, 134), (0, -67))
    graphic = b.image(row, ROW, raycast=True)
    item = b.script(row, "SafetyNoticeItem")
    b.button(row, graphic, item, "OnPointerClick")
    b.script(row, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 134})
    bg_read = b.node("BgRead", row, size=(0, -4))
    b.image(bg_read, ROW)
    bg_unread = b.node("BgUnread", row, size=(0, -4))
    b.image(bg_unread, UNREAD)
    date = b.node("Date", row, (0, 0), (1, 1), (-40, 0), (0, 0))
    b.text(date, "", 28, INK, alignment=3)
    # The reason holds two lines of a server's text; what runs longer is cut at the row's bottom.
    for name, size, y, x, height in (("Title", 32, 40, 40, 44), ("Reason", 26, 98, 40, 64)):
        node = _top_anchored(b, name, row, height, y, width=600, x=x)
        b.text(node, "", size, INK, alignment=3, clip=True)
    # Both time texts show the notice's time: they share the corner above the reason, which
    # may run the width of the row.
    for name in ("Time1", "Time2"):
        node = _top_anchored(b, name, row, 40, 40, width=260, x=230)
        b.text(node, "", 22, INK, alignment=5)
    for name in ("TitleCopy", "ReasonCopy"):
        node = b.node(name, row, (0, 0), (0, 0), (0, 0), (0, 0))
        b.text(node, "", 2, INK)
    for name, colour in (("SecurityIcon1", DOT), ("GeneralIcon1", ACCENT)):
        node = b.node(name, row, (0, 1), (0, 1), (16, 16), (18, -40))
        b.image(node, colour)
    for name in ("SecurityIcon2", "GeneralIcon2"):
        b.node(name, row, (0, 1), (0, 1), (1, 1), (0, 0))
    b.prefab("dlg/GUINoticeListDlg.prefab", root)


def notice_info(b):
    root = b.node("GUINoticeInfoDlg")
    dialog = b.script(root, "NoticeInfoDlg")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    _title_bar(b, root, dialog, "Notice")
    title = _top_anchored(b, "Title", root, 60, 170, width=680)
    b.text(title, "", 36, INK, clip=True)
    security = _top_anchored(b, "SecurityPanel", root, 900, 650, width=700)
    for name, y in (("Header", 50), ("Passport", 110), ("Time", 170)):
        node = _top_anchored(b, name, security, 50, y, width=660)
        b.text(node, "", 28, INK, alignment=3)
    body = _top_anchored(b, "Body", security, 400, 420, width=660)
    b.text(body, "", 28, INK, alignment=0)
    b.script(body, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 400})
    general = _top_anchored(b, "GeneralPanel", root, 900, 650, width=700, active=False)
    text = _top_anchored(b, "GeneralText", general, 800, 420, width=660)
    b.text(text, "", 28, INK, alignment=0)
    for name in ("BtnOk", "BtnAlt"):
        node = b.node(name, root, (0.5, 0), (0.5, 0), (300, 90), (0, 120), active=False)
        graphic = b.image(node, ACCENT, raycast=True)
        b.button(node, graphic, dialog, "BtnReturnClick")
        label = b.node(name + "Text", node)
        b.text(label, "OK" if name == "BtnOk" else "Review", 34, INK)
    b.prefab("dlg/GUINoticeInfoDlg.prefab", root)


def score_mall(b):
    root = b.node("GUIScoreMall")
    dialog = b.script(root, "GUIScoreMall")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    _title_bar(b, root, dialog, "Points mall")
    score = _top_anchored(b, "ScoreText", root, 60, 150, width=600)
    b.text(score, "0", 40, INK)
    listing = b.node("ListPanel", root, (0, 0), (1, 1), (0, -80), (0, -40))
    _scroll_list(b, listing, "MallScroller", "MallContent", top=110)
    row = b.node("ScoreMallItemCellView", listing, (0, 1), (1, 1), (0, 228), (0, -114))
    graphic = b.image(row, ROW, raycast=True)
    cell = b.script(row, "ScoreMallItemCellView")
    b.button(row, graphic, cell, "OnClicked")
    swatch = b.node("Swatch", row, (0, 0.5), (0, 0.5), (160, 160), (110, 0))
    b.image(swatch, ACCENT)
    for name, y in (("ItemId", 50), ("Price", 114), ("Stock", 178)):
        node = _top_anchored(b, name, row, 50, y, width=420, x=80)
        b.text(node, "", 30, INK, alignment=3)
    detail = b.node("DetailPanel", root, (0, 0), (1, 1), (0, -190), (0, -95), active=False)
    b.image(detail, WHITE, raycast=True)
    for name, y in (("DetailIdText", 80), ("DetailPriceText", 160)):
        node = _top_anchored(b, name, detail, 60, y, width=600)
        b.text(node, "", 34, INK)
    close = b.node("BtnCloseDetail", detail, (0.5, 0), (0.5, 0), (300, 90), (0, 120))
    graphic = b.image(close, ACCENT, raycast=True)
    b.button(close, graphic, dialog, "CloseDetailPanel")
    label = b.node("BtnCloseDetailText", close)
    b.text(label, "Back", 34, INK)
    b.prefab("dlg/GUIScoreMall.prefab", root)


def my_points(b):
    root = b.node("GUIMyScoreDlg")
    dialog = b.script(root, "GUIVqScore")
    page = b.node("Page", root)
    b.image(page, PAGE, raycast=True)
    _title_bar(b, root, dialog, "My points")
    score = _top_anchored(b, "ScoreText", root, 80, 190, width=600)
    b.text(score, "0", 56, INK)
    mall = _top_anchored(b, "BtnMall", root, 90, 300, width=360)
    graphic = b.image(mall, ACCENT, raycast=True)
    b.button(mall, graphic, dialog, "ShowScoreMall")
    label = b.node("BtnMallText", mall)
    b.text(label, "Points mall", 34, INK)
    _scroll_list(b, root, "ScoreScroller", "ScoreContent", top=360)
    row = b.node("ScoreInfoListItemCellView", root, (0, 1), (1, 1), (0, 122), (0, -61))
    b.image(row, ROW)
    b.script(row, "ScoreInfoListItemCellView")
    for name, x in (("Description", -180), ("Time", 120), ("Points", 300)):
        node = b.node(name, row, (0.5, 0.5), (0.5, 0.5), (280, 50), (x, 0))
        b.text(node, "", 26, INK)
    b.prefab("dlg/GUIMyScoreDlg.prefab", root)


def web_page(b):
    root = b.node("GUIWebDlg")
    dialog = b.script(root, "GuiWebView")
    # The web view covers the page area; its top anchor sets the view's inset.
    area = b.node("PageArea", root, (0, 0), (1, 0.9175))
    b.image(area, WHITE)
    _title_bar(b, root, dialog, "")
    close = b.node("BtnClose", root, (1, 1), (1, 1), (110, 90), (-70, -55), active=False)
    graphic = b.image(close, ACCENT, raycast=True)
    b.button(close, graphic, dialog, "BtnCloseClick")
    label = b.node("BtnCloseText", close)
    b.text(label, "x", 40, INK)
    progress = b.node("ProgressBar", root, (0, 1), (1, 1), (0, 6), (0, -113))
    b.image(progress, ACCENT)
    b.script(progress, "CtrlFakeProgress")
    hint = b.node("OfflineHint", root, (0.5, 0.5), (0.5, 0.5), (600, 80), (0, 0), active=False)
    b.text(hint, "No network", 34, INK)
    b.prefab("dlg/GUIWebDlg.prefab", root)


def content_screens(b):
    notice_list(b)
    notice_info(b)
    web_page(b)
    score_mall(b)
    my_points(b)
