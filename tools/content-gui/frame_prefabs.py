"""The account screens' frame for the gui bundle: the top bar, the four-tab bottom bar and its
two sets of tab pictures, the no-passport panel, the passport head, the seven tool entries, the
passport header of the safety-check and connection-log dialogs, and the PIN pad (app-common
dialog 6). Flat pictures are textures of one colour ("solidColour", filled by the content
builder) with a sprite over the whole texture."""

from palette import caption_on

SCRIPTS = [
    ("GuiMainTopPanel", "", "Assembly-CSharp.dll"),
    ("GuiMainBottomPanel", "", "Assembly-CSharp.dll"),
    ("GuiNoPassportPanel", "", "Assembly-CSharp.dll"),
    ("GuiPassportHead", "", "Assembly-CSharp.dll"),
    ("AppToolItem", "", "Assembly-CSharp.dll"),
    ("GUISafetyCheckPassportInfo", "", "Assembly-CSharp.dll"),
    ("GUISafetyCheckPassportList", "", "Assembly-CSharp.dll"),
    ("GuiSafetyCheckPassportListItem", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("GUIConnectionLogPassportInfo", "", "Assembly-CSharp.dll"),
    ("GUIConnectionLogPassportList", "", "Assembly-CSharp.dll"),
    ("GuiConnectionLogPassportListItem", "AppLogic.MainScene.SecretTool", "Assembly-CSharp.dll"),
    ("GuiSecretTokenWnd", "GameLogic.Login", "Assembly-CSharp.dll"),
    ("CtrlShowCountDown", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]

# The pictures tools/textures/frame_pictures.py and game_pictures.py draw into
# content/update/pictures/.
PICTURES = "pictures/"
ICON_SIDE = 64
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
BAR = {"r": 0.16, "g": 0.18, "b": 0.22, "a": 1}
PAGE = {"r": 0.96, "g": 0.96, "b": 0.94, "a": 1}
RED = {"r": 0.9, "g": 0.2, "b": 0.2, "a": 1}
# The tabs in order: part name, method, label, picture name.
TABS = [("BtnMain", "BtnMainClick", "Home", "TabMain"),
        ("BtnSecretTool", "BtnSecretToolClick", "Tools", "TabTools"),
        ("BtnMyGame", "BtnMyGameClick", "Game", "TabGame"),
        ("BtnInfo", "BtnInfoClick", "Info", "TabInfo")]
TAB_FOLDER = "frame/tab/"
BAR_HEIGHT = 100
# A tab picture is 187.5 x 100 canvas units: the standard set in 75 x 40 texels, the
# high-resolution set in 150 x 80.
TAB_SETS = [("", 75, 40, 40), ("_hd", 150, 80, 80)]
TOOLS = ["Safety check", "Game lock", "QR login", "Connection log", "Security centre", "Security tips", "Help"]
PIN_DIGITS = 6


def solid_sprite(b, path, colour, width, height, pixels_to_units):
    """A sprite over a texture of one colour, entered in the bundle under its path."""
    texture = b.new_id()
    name = path.rsplit("/", 1)[-1].rsplit(".", 1)[0]
    b.objects.append({"id": texture, "class": "Texture2D", "name": name, "solidColour": list(colour),
                      "fields": {"m_Width": width, "m_Height": height}})
    return _sprite(b, path, name, texture, width, height, pixels_to_units)


def picture_sprite(b, path, picture, width, height, pixels_to_units):
    """A sprite over a drawn picture (RGBA32 texels in content/update/pictures/), entered in the
    bundle under its path."""
    texture = b.new_id()
    name = path.rsplit("/", 1)[-1].rsplit(".", 1)[0]
    b.objects.append({"id": texture, "class": "Texture2D", "name": name, "fields": {
        "m_Width": width, "m_Height": height, "m_CompleteImageSize": width * height * 4, "m_TextureFormat": 4,
        "m_MipCount": 1, "m_ImageCount": 1, "m_TextureDimension": 2, "m_IsReadable": True,
        "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
        "image data": {"bytesFromFile": PICTURES + picture + ".rgba32"}}})
    return _sprite(b, path, name, texture, width, height, pixels_to_units)


def _sprite(b, path, name, texture, width, height, pixels_to_units):
    sprite = b.new_id()
    half_w, half_h = width / 2 / pixels_to_units, height / 2 / pixels_to_units
    b.objects.append({"id": sprite, "class": "Sprite", "name": name, "fields": {
        "m_Rect": {"x": 0, "y": 0, "width": width, "height": height}, "m_PixelsToUnits": pixels_to_units,
        "m_RD": {"texture": {"id": texture},
                 "vertices": [{"pos": {"x": -half_w, "y": half_h, "z": 0}}, {"pos": {"x": half_w, "y": half_h, "z": 0}},
                              {"pos": {"x": -half_w, "y": -half_h, "z": 0}},
                              {"pos": {"x": half_w, "y": -half_h, "z": 0}}],
                 "indices": [0, 1, 2, 2, 1, 3],
                 "textureRect": {"x": 0, "y": 0, "width": width, "height": height},
                 "uvTransform": {"x": pixels_to_units, "y": width / 2, "z": pixels_to_units, "w": height / 2}}}})
    b.prefab_start = len(b.objects)
    start = len(b.preload)
    b.preload += [{"id": texture}, {"id": sprite}]
    b.container.append({"first": ("assets/res/group/gui/" + path).lower(), "second": {
        "preloadIndex": start, "preloadSize": 2, "asset": {"id": sprite}}})
    return sprite


def click(b, node, graphic, target, method, argument=None):
    """A button calling the method of target; an int argument when given."""
    call = {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 1}
    if argument is not None:
        call.update({"m_Mode": 3, "m_Arguments": {"m_IntArgument": argument}})
    return b.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                     ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [call]}}})


def button(b, name, parent, size, pos, colour, target, method, caption="", argument=None, anchor=(0.5, 0.5)):
    node = b.node(name, parent, anchor, anchor, size, pos)
    graphic = b.image(node, colour, raycast=True)
    click(b, node, graphic, target, method, argument)
    if caption:
        label = b.node(name + "Text", node)
        b.text(label, caption, 30, caption_on(colour))
    return node


def tab_pictures(b):
    """The tab pictures of both sets; the standard set's unselected sprites, in tab order."""
    normal = []
    for suffix, width, height, ppu in TAB_SETS:
        for _, _, _, picture in TABS:
            sprite = picture_sprite(b, TAB_FOLDER + picture + suffix + ".png", picture + suffix, width, height, ppu)
            if not suffix:
                normal.append(sprite)
            picture_sprite(b, TAB_FOLDER + picture + "Sel" + suffix + ".png", picture + "Sel" + suffix, width,
                           height, ppu)
    return normal


# The game side's head pictures and chat channel icons, under the names the game looks them up
# by (a head: head/<look / 100000>/<look>.png; a channel: the prefix, then its suffix, or the
# bare prefix for a channel without an icon of its own). Name -> sprite id, for the prefabs.
GAME_SPRITES = {}
HEADS = [("head/12/1240017.png", "Head1240017"), ("head/Default.png", "HeadDefault")]
CHANNEL_ICONS = [("chat/ChannelSystem.png", "ChatChannelSystem"), ("chat/ChannelTalk.png", "ChatChannelTalk"),
                 ("chat/ChannelPrivate.png", "ChatChannelPrivate"), ("chat/ChannelLegion.png", "ChatChannelLegion"),
                 ("chat/Channel", "ChatChannelOther")]
MAIN_VIEW_CHANNEL_ICONS = [("mainview/ChannelSystem.png", "MainChannelSystem"),
                           ("mainview/ChannelMainTalk.png", "MainChannelTalk"),
                           ("mainview/ChannelMainPrivate.png", "MainChannelPrivate"),
                           ("mainview/ChannelMainLegion.png", "MainChannelLegion"),
                           ("mainview/Channel", "MainChannelOther")]


def game_sprites(b):
    for path, picture in HEADS:
        GAME_SPRITES[picture] = picture_sprite(b, path, picture, 128, 128, 100)
    for path, picture in CHANNEL_ICONS:
        GAME_SPRITES[picture] = picture_sprite(b, path, picture, 80, 40, 100)
    for path, picture in MAIN_VIEW_CHANNEL_ICONS:
        GAME_SPRITES[picture] = picture_sprite(b, path, picture, 48, 48, 100)


def sprite_image(b, node, sprite, raycast=False):
    """A white image showing sprite."""
    b.script(node, "CanvasRenderer")
    return b.script(node, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"], ["m_Sprite", "PPtr<$Sprite>"]],
                    {"m_Color": WHITE, "m_RaycastTarget": raycast, "m_Sprite": {"id": sprite}})


def icon_image(b, node, sprite):
    """A white image showing sprite, which takes clicks."""
    return sprite_image(b, node, sprite, raycast=True)


def top_panel(b):
    icons = {name: picture_sprite(b, "frame/top/" + name + ".png", name, ICON_SIDE, ICON_SIDE, ICON_SIDE)
             for name in ("Bell", "Gear", "ScanFrame")}
    root = b.node("GuiMainTopPanel")
    bar = b.node("Bar", root, (0, 1), (1, 1), (0, BAR_HEIGHT), (0, -BAR_HEIGHT / 2))
    b.image(bar, BAR)
    title = b.node("Title", bar, (0.5, 0.5), (0.5, 0.5), (400, 60), (0, 0))
    b.text(title, "Orvane", 40)
    # The behaviour comes after its parts so that its mark reference names an object made.
    notice = b.node("BtnNotice", bar, (0, 0.5), (0, 0.5), (80, 80), (60, 0))
    mark = b.node("NoticeMark", notice, (1, 1), (1, 1), (20, 20), (-6, -6), active=False)
    b.image(mark, RED)
    panel = b.script(root, "GuiMainTopPanel", [["m_NewNoticeFlag", "PPtr<$RectTransform>"]],
                     {"m_NewNoticeFlag": {"id": mark[1]}})
    click(b, notice, icon_image(b, notice, icons["Bell"]), panel, "BtnNoticeClick")
    for name, x, method, picture in (("BtnSettings", -60, "BtnShowSettingsDlg", "Gear"),
                                     ("BtnMenu", -160, "BtnMenuClick", "ScanFrame")):
        node = b.node(name, bar, (1, 0.5), (1, 0.5), (80, 80), (x, 0))
        click(b, node, icon_image(b, node, icons[picture]), panel, method)
    b.prefab("frame/GuiMainTopPanel.prefab", root)


def bottom_bar(b, parent, panel, normal_sprites=None):
    """The four tabs under parent: (picture ids, label ids, tab nodes)."""
    pictures, labels, nodes = [], [], []
    for i, (part, method, caption, _) in enumerate(TABS):
        x = (i + 0.5) / len(TABS)
        node = b.node(part, parent, (x, 0.5), (x, 0.5), (187.5, BAR_HEIGHT), (0, 0))
        fields = [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"]]
        values = {"m_Color": WHITE, "m_RaycastTarget": True}
        if normal_sprites:
            fields.append(["m_Sprite", "PPtr<$Sprite>"])
            values["m_Sprite"] = {"id": normal_sprites[i]}
        b.script(node, "CanvasRenderer")
        graphic = b.script(node, "Image", fields, values)
        click(b, node, graphic, panel, method)
        pictures.append(graphic)
        label = b.node("Label", node, (0, 0), (1, 0), (0, 36), (0, 20))
        labels.append(b.text(label, caption, 26, WHITE))
        nodes.append(node)
    return pictures, labels, nodes


def bottom_panel(b, normal_sprites):
    root = b.node("GuiMainBottomPanel")
    bar = b.node("Bar", root, (0, 0), (1, 0), (0, BAR_HEIGHT), (0, BAR_HEIGHT / 2))
    b.image(bar, BAR)
    panel = b.new_id()
    pictures, labels, _ = bottom_bar(b, bar, panel, normal_sprites)
    b.objects.append({"id": panel, "class": "MonoBehaviour", "gameObject": root[0], "fields": {
        "m_Enabled": True, "m_Script": {"id": b.script_ids["GuiMainBottomPanel"]},
        "m_TabPictures": [{"id": i} for i in pictures], "m_TabLabels": [{"id": i} for i in labels]},
        "scriptFields": [["m_TabPictures", "PPtr<$Image>[]"], ["m_TabLabels", "PPtr<$Graphic>[]"]]})
    b.prefab("frame/GuiMainBottomPanel.prefab", root)


def no_passport_panel(b):
    root = b.node("GuiNoPassportPanel")
    panel = b.script(root, "GuiNoPassportPanel")
    b.image(root, PAGE, raycast=True)
    msg = b.node("Msg", root, (0.5, 0.5), (0.5, 0.5), (600, 120), (0, 120))
    b.text(msg, "No passport is bound to this login yet.", 32, INK)
    button(b, "BtnAddPassport", root, (420, 100), (0, -60), {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, panel,
           "BtnAddPassportClick", "Add a passport")
    b.prefab("frame/GuiNoPassportPanel.prefab", root)


HEAD_ICONS = [("m_CurrNormal", "CurrNormal", (0.2, 0.7, 0.3, 1)), ("m_CurrRebind", "CurrRebind", (0.9, 0.6, 0.1, 1)),
              ("m_StateNormal1", "StateNormal1", (0.3, 0.6, 0.9, 1)),
              ("m_StateRebind1", "StateRebind1", (0.9, 0.3, 0.3, 1)),
              ("m_StateNormal2", "StateNormal2", (0.3, 0.6, 0.9, 1)),
              ("m_StateRebind2", "StateRebind2", (0.9, 0.3, 0.3, 1))]


def passport_head(b, parent=None, name="GuiPassportHead", size=(96, 96), pos=(0, 0)):
    root = b.node(name, parent, (0.5, 0.5) if parent is None else (0, 0.5), (0.5, 0.5) if parent is None else (0, 0.5),
                  size, pos)
    values, fields = {}, []
    for i, (field, part, colour) in enumerate(HEAD_ICONS):
        where = (0.25 if i < 2 else 0.75, 0.5 if i < 2 else (0.75 if i % 2 == 0 else 0.25))
        node = b.node(part, root, where, where, (40, 40), (0, 0), active=False)
        b.image(node, {"r": colour[0], "g": colour[1], "b": colour[2], "a": colour[3]})
        values[field] = {"id": node[1]}
        fields.append([field, "PPtr<$RectTransform>"])
    return root, b.script(root, "GuiPassportHead", fields, values)


def tool_entries(b):
    for tool, caption in enumerate(TOOLS):
        root = b.node("AppToolItem%d" % tool, None, (0.5, 0.5), (0.5, 0.5), (640, 120))
        item = b.script(root, "AppToolItem", [["m_ToolType", "int"]], {"m_ToolType": tool})
        click(b, root, b.image(root, PAGE, raycast=True), item, "OnClicked")
        label = b.node("Label", root, size=(-40, 0))
        b.text(label, caption, 34, INK, alignment=3)
        b.prefab("frame/tools/AppToolItem%d.prefab" % tool, root)


ROW_BACKGROUNDS = [("passport/ListBgFirst.png", (236, 236, 232, 255)), ("passport/ListBgLast.png", (226, 226, 220, 255)),
                   ("passport/ListBgMiddle.png", (231, 231, 226, 255))]
ROW_HEIGHT = 100


def passport_header(b, prefix, dialog, header_script=None, list_script=None):
    """The header, its closed list and the list's template row of one dialog."""
    header_script = header_script or "GUI%sPassportInfo" % dialog
    list_script = list_script or "GUI%sPassportList" % dialog
    root = b.node(dialog + "PassportHeader", None, (0, 1), (1, 1), (0, 120), (0, -60))
    root_graphic = b.image(root, PAGE, raycast=True)
    name = b.node("Name", root, (0, 0), (1, 1), (-240, 0), (0, 0))
    name_text = b.text(name, "", 34, INK, alignment=3)
    head, head_script = passport_head(b, root, "Head", (96, 96), (70, 0))
    down = b.node("Down", root, (1, 0.5), (1, 0.5), (40, 24), (-50, 0), active=False)
    b.image(down, INK)
    up = b.node("Up", root, (1, 0.5), (1, 0.5), (40, 24), (-50, 0), active=False)
    b.image(up, INK)
    lst = b.node("List", root, (0, 0), (1, 0), (0, 0), (0, 0), active=False)
    row = b.node("Item", lst, (0, 1), (1, 1), (0, ROW_HEIGHT), (0, -ROW_HEIGHT / 2))
    bg = b.image(row, PAGE, raycast=True)
    b.script(row, "LayoutElement", [["m_FlexibleHeight", "float"]], {"m_FlexibleHeight": ROW_HEIGHT})
    row_name = b.node("Name", row, (0, 0), (1, 1), (-240, 0), (0, 0))
    row_text = b.text(row_name, "", 32, INK, alignment=3)
    mark = b.node("StateMark", row, (1, 0.5), (1, 0.5), (24, 24), (-50, 0), active=False)
    b.image(mark, RED)
    row_fields = [["m_NameText", "PPtr<$Text>"], ["m_StateMark", "PPtr<$RectTransform>"], ["m_Bg", "PPtr<$Image>"]]
    row_values = {"m_NameText": {"id": row_text}, "m_StateMark": {"id": mark[1]}, "m_Bg": {"id": bg}}
    row_script = prefix + "PassportListItem"
    item = b.script(row, row_script, row_fields, row_values)
    click(b, row, bg, item, "ItemClick")
    lst_script = b.script(lst, list_script, [["m_Container", "PPtr<$RectTransform>"],
                                                             ["m_Template", "PPtr<$%s>" % row_script]],
                          {"m_Container": {"id": lst[1]}, "m_Template": {"id": item}})
    header = b.script(root, header_script, [
        ["m_NameText", "PPtr<$Text>"], ["m_Head", "PPtr<$GuiPassportHead>"], ["m_DownArrow", "PPtr<$RectTransform>"],
        ["m_UpArrow", "PPtr<$RectTransform>"], ["m_List", "PPtr<$%s>" % list_script]], {
        "m_NameText": {"id": name_text}, "m_Head": {"id": head_script}, "m_DownArrow": {"id": down[1]},
        "m_UpArrow": {"id": up[1]}, "m_List": {"id": lst_script}})
    click(b, root, root_graphic, header, "Click")
    b.prefab("frame/passport/%sPassportHeader.prefab" % dialog, root)


def pin_pad(b):
    root = b.node("GUISecretTokenDlg")
    shade = b.node("Shade", root)
    b.image(shade, {"r": 0, "g": 0, "b": 0, "a": 0.5}, raycast=True)
    panel = b.node("Panel", root, (0.5, 0.5), (0.5, 0.5), (640, 900), (0, 0))
    b.image(panel, PAGE)
    pad = b.new_id()
    label = b.node("Label", panel, (0.5, 1), (0.5, 1), (560, 60), (0, -60))
    label_text = b.text(label, "", 30, INK)
    countdown = b.node("CountDown", panel, (0.5, 1), (0.5, 1), (560, 50), (0, -120))
    countdown_text = b.text(countdown, "", 28, INK)
    countdown_script = b.script(countdown, "CtrlShowCountDown", [["m_Text", "PPtr<$Text>"]],
                                {"m_Text": {"id": countdown_text}})
    field = b.node("Input", panel, (0.5, 1), (0.5, 1), (0, 0), (0, -170), active=False)
    field_label = b.node("InputText", field)
    field_text = b.text(field_label, "", 30, INK)
    field_script = b.script(field, "InputField", [["m_Interactable", "bool"], ["m_TextComponent", "PPtr<$Text>"],
                                                  ["m_CharacterLimit", "int"]],
                            {"m_Interactable": False, "m_TextComponent": {"id": field_text},
                             "m_CharacterLimit": PIN_DIGITS})
    dots = []
    for i in range(PIN_DIGITS):
        slot = b.node("Slot%d" % i, panel, (0.5, 1), (0.5, 1), (60, 60), ((i - (PIN_DIGITS - 1) / 2) * 80, -230))
        b.image(slot, {"r": 0.85, "g": 0.85, "b": 0.82, "a": 1})
        dot = b.node("Dot", slot, (0.5, 0.5), (0.5, 0.5), (28, 28), (0, 0), active=False)
        b.image(dot, INK)
        dots.append(dot[1])
    keys = [str(d) for d in range(1, 10)] + ["Del", "0", "Ok"]
    for i, key in enumerate(keys):
        x, y = (i % 3 - 1) * 180, -360 - (i // 3) * 120
        if key == "Del":
            button(b, "BtnDel", panel, (160, 100), (x, y), WHITE, pad, "OnDelPress", "Del", anchor=(0.5, 1))
        elif key == "Ok":
            button(b, "BtnOk", panel, (160, 100), (x, y), {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, pad,
                   "BtnSecretTokenOkClick", "OK", anchor=(0.5, 1))
        else:
            button(b, "Btn" + key, panel, (160, 100), (x, y), WHITE, pad, "OnNumberPress", key, int(key),
                   anchor=(0.5, 1))
    button(b, "BtnReturn", panel, (120, 60), (70, -40), WHITE, pad, "BtnReturnClick", "Back", anchor=(0, 1))
    b.objects.append({"id": pad, "class": "MonoBehaviour", "gameObject": root[0], "fields": {
        "m_Enabled": True, "m_Script": {"id": b.script_ids["GuiSecretTokenWnd"]},
        "m_Indicators": [{"id": d} for d in dots], "m_Input": {"id": field_script},
        "m_CountDown": {"id": countdown_script}, "m_Label": {"id": label_text}},
        "scriptFields": [["m_Indicators", "PPtr<$RectTransform>[]"], ["m_Input", "PPtr<$InputField>"],
                         ["m_CountDown", "PPtr<$CtrlShowCountDown>"], ["m_Label", "PPtr<$Text>"]]})
    b.prefab("dlg/GUISecretTokenDlg.prefab", root)


def build(b):
    normal_tabs = tab_pictures(b)
    for path, colour in ROW_BACKGROUNDS:
        solid_sprite(b, path, colour, 8, 8, 8)
    top_panel(b)
    bottom_panel(b, normal_tabs)
    no_passport_panel(b)
    root, _ = passport_head(b)
    b.prefab("frame/GuiPassportHead.prefab", root)
    tool_entries(b)
    passport_header(b, "GuiSafetyCheck", "SafetyCheck")
    passport_header(b, "GuiConnectionLog", "ConnectionLog")
    pin_pad(b)
