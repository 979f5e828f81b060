"""Prefabs of the chat for the gui bundle: the chat dialog (main-scene dialog 28) with its channel
view, normal, world and partner panels, the conversation, the name popup, the emotion picker; the
system tip; and the rows its lists make (normal line, world post, partner, conversation
message), the channel flag and the emotion button, under chat/. The behaviours find their parts
by the names given here; pictures are solid colours."""

from frame_prefabs import GAME_SPRITES, sprite_image
from palette import caption_on

SCRIPTS = [
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("GridLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("ZqTextRich", "VqGUI", "Assembly-CSharp.dll"),
    ("ZqScrollViewList", "VqGUI", "Assembly-CSharp.dll"),
    ("ImageAni", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("GUIChatArray", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChat", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChatNormalChannel", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChatWorldChannel", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChatPrivateChannelPlayerView", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChatPrivateMain", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIPrivateChannelTip", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIEmotion", "VqGUI", "Assembly-CSharp.dll"),
    ("GUISystemTip", "VqGUI", "Assembly-CSharp.dll"),
    ("GUIChatNormalChannelView", "VqGUI", "Assembly-CSharp.dll"),
    ("ChatNormalChannelContentItem", "VqGUI", "Assembly-CSharp.dll"),
    ("ChatWorldChannelTextItem", "VqGUI", "Assembly-CSharp.dll"),
    ("ChatPrivateChannelPlayerItem", "VqGUI", "Assembly-CSharp.dll"),
    ("ChatPrivateContentItem", "VqGUI", "Assembly-CSharp.dll"),
    ("ChatEmotionItem", "VqGUI", "Assembly-CSharp.dll"),
]
TYPES = {"Vector2f": [["x", "float"], ["y", "float"]]}

FONT = {"file": "library/orvane default resources", "id": 10102}
PAGE = {"r": 0.95, "g": 0.93, "b": 0.89, "a": 1}
BAR = {"r": 0.86, "g": 0.82, "b": 0.75, "a": 1}
BUTTON = {"r": 0.98, "g": 0.97, "b": 0.94, "a": 1}
ORANGE = {"r": 0.96862745, "g": 0.5137255, "b": 0.23137255, "a": 1}
BADGE = {"r": 0.85, "g": 0.15, "b": 0.12, "a": 1}
BLACK = {"r": 0, "g": 0, "b": 0, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
OWN_BUBBLE = {"r": 0.62, "g": 0.85, "b": 0.55, "a": 1}
OTHER_BUBBLE = {"r": 1, "g": 1, "b": 1, "a": 1}
FLAG = {"r": 0.25, "g": 0.45, "b": 0.8, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.01}
POPUP = {"r": 0.16, "g": 0.15, "b": 0.18, "a": 0.95}
TIP = {"r": 0, "g": 0, "b": 0, "a": 0.7}
CENTRE = ((0.5, 0.5), (0.5, 0.5))
TOP = ((0, 1), (1, 1))
BOTTOM = ((0, 0), (1, 0))
LEFT = ((0, 0.5), (0, 0.5))
RIGHT = ((1, 0.5), (1, 0.5))
# The channel buttons in order, with their captions.
CHANNELS = [(7, "All"), (3, "World"), (4, "General"), (6, "Legion"), (1, "System"), (5, "Private")]


def ref(component):
    return {"id": component}


def rich_text(b, node, value, size, colour=INK, alignment=3):
    """A chat rich-text widget (the engine text's fields)."""
    b.script(node, "CanvasRenderer")
    return b.script(node, "ZqTextRich", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"],
                                         ["m_FontData", "FontData"], ["m_Text", "string"]], {
        "m_Color": colour, "m_RaycastTarget": True,
        "m_FontData": {"m_Font": FONT, "m_FontSize": size, "m_FontStyle": 0, "m_BestFit": False,
                       "m_MinSize": 10, "m_MaxSize": 64, "m_Alignment": alignment, "m_AlignByGeometry": False,
                       "m_RichText": True, "m_HorizontalOverflow": 0, "m_VerticalOverflow": 1,
                       "m_LineSpacing": 1},
        "m_Text": value})


def set_pivot(b, node, x, y):
    rect = next(o for o in b.objects if o["id"] == node[1])
    rect["fields"]["m_Pivot"] = {"x": x, "y": y}


def label(b, name, parent, caption, size, font=26, colour=INK, pos=(0, 0), anchors=CENTRE, alignment=4):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    return node, b.text(node, caption, font, colour, alignment)


def button(b, name, parent, size, pos, target, method, colour=BUTTON, caption=None, anchors=CENTRE, arg=None):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    graphic = b.image(node, colour, raycast=True)
    call = {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 1}
    if arg is not None:
        call.update({"m_Mode": 3, "m_Arguments": {"m_IntArgument": arg}})
    b.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                              ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [call]}}})
    if caption is not None:
        label(b, "Label", node, caption, size, colour=caption_on(colour))
    return node


def scroll_list(b, name, parent, content_name, size, pos, anchors=CENTRE):
    view = b.node(name, parent, anchors[0], anchors[1], size, pos)
    b.image(view, SHADE, raycast=True)
    # The content covers the view and grows downwards past it as the list fills.
    content = b.node(content_name, view)
    set_pivot(b, content, 0.5, 1)
    masked_scroll(b, view, content)
    b.script(view, "ZqScrollViewList")
    return view


def masked_scroll(b, view, content, horizontal=False, movement=1):
    """The view clips its content and scrolls it one way, without inertia (movement 1 springs
    back past the ends, 2 stops at them); the scroll rect's id."""
    b.script(view, "RectMask2D")
    return b.script(view, "ScrollRect", [["m_Content", "PPtr<$RectTransform>"], ["m_Horizontal", "bool"],
                                         ["m_Vertical", "bool"], ["m_MovementType", "int"], ["m_Inertia", "bool"]],
                    {"m_Content": ref(content[1]), "m_Horizontal": horizontal, "m_Vertical": not horizontal,
                     "m_MovementType": movement, "m_Inertia": False})


def input_field(b, name, parent, size, pos):
    """An input whose change event the chat behaviour holding it listens to from code (a stored call
    would make the field hold the behaviour that holds the field)."""
    node = b.node(name, parent, CENTRE[0], CENTRE[1], size, pos)
    graphic = b.image(node, WHITE, raycast=True)
    text_node = b.node(name + "Text", node, size=(-20, -8))
    text = b.text(text_node, "", 28, INK, alignment=3)
    b.script(node, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                  ["m_TextComponent", "PPtr<$Text>"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": graphic}, "m_TextComponent": {"id": text}})
    return node


def channel_buttons(b, chat, parent):
    bar = b.node("Channels", parent, TOP[0], TOP[1], (0, 90), (0, -45))
    b.image(bar, BAR)
    width = 750 / len(CHANNELS)
    for i, (channel, caption) in enumerate(CHANNELS):
        node = button(b, "Channel%d" % channel, bar, (width - 6, 84), (-375 + width * (i + 0.5), 0), chat,
                      "OnBtnChannelFilter", arg=channel)
        label(b, "Label", node, caption, (width - 6, 84), font=26, colour=BLACK)
        selected = b.node("Selected", node, BOTTOM[0], BOTTOM[1], (0, 8), (0, 4), active=False)
        b.image(selected, ORANGE)
        badge = b.node("Badge", node, (1, 1), (1, 1), (40, 30), (-22, -16), active=False)
        b.image(badge, BADGE)
        label(b, "Count", badge, "", (40, 30), font=20, colour=WHITE)


def normal_panel(b, chat, parent):
    panel = b.node("Normal", parent, (0, 0), (1, 1), (0, -160), (0, -80))
    b.script(panel, "GUIChatNormalChannel")
    scroll_list(b, "NormalList", panel, "NormalContent", (750, 1054), (0, 0))
    inputs = b.node("InputPanel", panel, BOTTOM[0], BOTTOM[1], (0, 100), (0, 50), active=False)
    b.image(inputs, BAR)
    # The channel a line goes to: its icon, set with the channel.
    icon = b.node("ChannelIcon", inputs, LEFT[0], LEFT[1], (80, 40), (45, 0))
    sprite_image(b, icon, GAME_SPRITES["ChatChannelOther"])
    input_field(b, "Input", inputs, (460, 70), (-20, 0))
    button(b, "EmotionButton", inputs, (70, 70), (215, 0), chat, "OnBtnEmotion", colour=ORANGE, caption=":)")
    button(b, "SendButton", inputs, (90, 70), (310, 0), chat, "OnBtnSend", colour=ORANGE, caption="Send")
    return panel


def world_panel(b, parent):
    panel = b.node("World", parent, (0, 0), (1, 1), (0, -160), (0, -80), active=False)
    world = b.script(panel, "GUIChatWorldChannel")
    tabs = b.node("Tabs", panel, TOP[0], TOP[1], (0, 70), (0, -35))
    b.image(tabs, BAR)
    for i, (name, method, caption) in enumerate((("Waiting", "OnBtnUnPost", "Waiting"),
                                                 ("Posted", "OnBtnPosted", "Posted"),
                                                 ("Write", "OpenSend", "Write"))):
        node = button(b, name, tabs, (240, 64), (-250 + 250 * i, 0), world, method)
        label(b, "Label", node, caption, (240, 64), colour=BLACK)
    pages = b.node("Pages", panel, (0, 0), (1, 1), (0, -70), (0, -35))
    for name in ("Waiting", "Posted", "Write"):
        node = b.node(name, pages)
        if name == "Write":
            import social_prefabs  # it builds on this module's helpers
            social_prefabs.composer(b, node)
    top = b.node("TopMarker", panel, TOP[0], TOP[1], (0, 30), (0, -85), active=False)
    label(b, "TopMarkerText", top, "Release for the page before", (600, 30), font=22)
    bottom = b.node("BottomMarker", panel, BOTTOM[0], BOTTOM[1], (0, 30), (0, 15), active=False)
    label(b, "BottomMarkerText", bottom, "Release for the next page", (600, 30), font=22)
    scroll_list(b, "WorldList", panel, "WorldContent", (750, 984), (0, -35))
    return panel


def partner_panel(b, parent):
    panel = b.node("Private", parent, (0, 0), (1, 1), (0, -160), (0, -80), active=False)
    b.script(panel, "GUIChatPrivateChannelPlayerView")
    scroll_list(b, "PartnerList", panel, "PartnerContent", (750, 1054), (0, 0))
    return panel


def channel_view(b, dialog_root):
    node = b.node("Chat", dialog_root)
    chat = b.script(node, "GUIChat")
    channel_buttons(b, chat, node)
    # Two lines high: a world post's sender and its text are two lines.
    top = b.node("TopLine", node, TOP[0], TOP[1], (0, 70), (0, -125))
    b.image(top, BUTTON)
    viewport = b.node("Viewport", top, size=(-20, 0))
    b.script(viewport, "RectMask2D")
    text = b.node("TopText", viewport, size=(0, 0))
    rich_text(b, text, "", 26)
    extra = b.node("Extra", node, BOTTOM[0], BOTTOM[1], (0, 0), (0, 0))
    normal_panel(b, chat, node)
    world_panel(b, node)
    partner_panel(b, node)
    return node


def conversation(b, dialog_root):
    node = b.node("PrivateMain", dialog_root, active=False)
    b.image(node, PAGE, raycast=True)
    main = b.script(node, "GUIChatPrivateMain")
    bar = b.node("TitleBar", node, TOP[0], TOP[1], (0, 90), (0, -45))
    b.image(bar, BAR)
    button(b, "ReturnButton", bar, (120, 70), (-300, 0), main, "OnBtnReturn", caption="Back")
    label(b, "Title", node, "", (400, 60), font=30, pos=(0, -45), anchors=((0.5, 1), (0.5, 1)))
    scroll_list(b, "MessageList", node, "MessageContent", (750, 1144), (0, 5))
    inputs = b.node("PrivateInputBar", node, BOTTOM[0], BOTTOM[1], (0, 100), (0, 50))
    b.image(inputs, BAR)
    input_field(b, "PrivateInput", inputs, (500, 70), (-60, 0))
    button(b, "PrivateEmotionButton", inputs, (70, 70), (230, 0), main, "OnBtnEmotion", colour=ORANGE,
           caption=":)")
    button(b, "PrivateSendButton", inputs, (90, 70), (320, 0), main, "OnBtnSendMsg", colour=ORANGE, caption="Send")


def name_popup(b, dialog_root):
    holder = b.node("TipHolder", dialog_root, active=False)
    popup = b.node("NameTip", holder, CENTRE[0], CENTRE[1], (260, 250))
    b.image(popup, POPUP, raycast=True)
    tip = b.script(popup, "GUIPrivateChannelTip")
    label(b, "Name", popup, "", (240, 50), font=28, colour=WHITE, pos=(0, 90))
    for i, (name, method) in enumerate((("PrivateChatButton", "OnBtnPrivateChat"),
                                        ("CopyButton", "OnBtnCopyToClipboard"),
                                        ("PlayerInfoButton", "BtnPlayerInfo"))):
        node = button(b, name, popup, (220, 52), (0, 30 - 60 * i), tip, method, colour=BUTTON)
        label(b, "Label", node, "Copy name" if name == "CopyButton" else "", (220, 52), font=24)


def emotion_picker(b, dialog_root):
    node = b.node("Emotion", dialog_root, BOTTOM[0], BOTTOM[1], (0, 300), (0, 250), active=False)
    b.image(node, BUTTON, raycast=True)
    picker = b.script(node, "GUIEmotion")
    grid = b.node("Grid", node, size=(-20, -20))
    b.script(grid, "GridLayoutGroup", [["m_Constraint", "int"], ["m_ConstraintCount", "int"],
                                       ["m_Spacing", "Vector2f"], ["m_CellSize", "Vector2f"]], {
        "m_Constraint": 1, "m_ConstraintCount": 8, "m_Spacing": {"x": 12, "y": 12},
        "m_CellSize": {"x": 76, "y": 76}})
    button(b, "CloseButton", node, (60, 40), (340, 125), picker, "OnClose", caption="x")


def system_tip(b):
    """A prefab of its own: the tip answers the back key as every window does, and inside the chat
    dialog it would answer it a second time."""
    node = b.node("GUISystemTip", None, CENTRE[0], CENTRE[1], (600, 80), (0, 200))
    b.image(node, TIP)
    b.script(node, "GUISystemTip")
    label(b, "Text", node, "", (580, 70), font=26, colour=WHITE)
    b.prefab("chat/GUISystemTip.prefab", node)


def chat_dialog(b):
    root = b.node("GUIChatDlg")
    b.image(root, PAGE, raycast=True)
    b.script(root, "GUIChatArray")
    channel_view(b, root)
    conversation(b, root)
    emotion_picker(b, root)
    name_popup(b, root)
    b.prefab("dlg/GUIChatDlg.prefab", root)


def row_root(b, name, height):
    """A row of a chat list: the list stacks its rows from the content's top edge by their top
    edge and gives them the content's width."""
    root = b.node(name, None, (0.5, 1), (0.5, 1), (750, height))
    set_pivot(b, root, 0.5, 1)
    return root


def rows(b):
    root = row_root(b, "ChatNormalContentItem", 80)
    item = b.script(root, "ChatNormalChannelContentItem")
    # The line's channel label shows the channel's icon; a tap addresses a reply.
    flag = b.node("ChannelLabel", root, (0, 1), (0, 1), (80, 40), (55, -24))
    graphic = sprite_image(b, flag, GAME_SPRITES["ChatChannelOther"], raycast=True)
    b.button(flag, graphic, item, "OnBtnChannel")
    text = b.node("RowText", root, size=(-130, -10), pos=(55, 0))
    rich_text(b, text, "", 26)
    b.prefab("chat/ChatNormalContentItem.prefab", root)

    root = row_root(b, "ChatWorldTextItem", 90)
    b.script(root, "ChatWorldChannelTextItem")
    label(b, "PostNumber", root, "", (60, 40), font=22, pos=(40, -24), anchors=((0, 1), (0, 1)))
    label(b, "PostCost", root, "", (80, 40), font=22, colour=ORANGE, pos=(-50, -24), anchors=((1, 1), (1, 1)))
    text = b.node("PostText", root, size=(-200, -10))
    rich_text(b, text, "", 26)
    b.prefab("chat/ChatWorldTextItem.prefab", root)

    root = row_root(b, "ChatPartnerItem", 120)
    graphic = b.image(root, BUTTON, raycast=True)
    partner = b.script(root, "ChatPrivateChannelPlayerItem")
    b.script(root, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                              ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [
            {"m_Target": {"id": partner}, "m_MethodName": "OnClick", "m_Mode": 1}]}}})
    head = b.node("PartnerHead", root, LEFT[0], LEFT[1], (96, 96), (60, 0))
    sprite_image(b, head, GAME_SPRITES["HeadDefault"])
    label(b, "PartnerName", root, "", (300, 40), font=28, pos=(280, 24), anchors=LEFT, alignment=3)
    label(b, "PartnerTime", root, "", (200, 36), font=22, pos=(-110, 24), anchors=RIGHT, alignment=5)
    text = b.node("LastMessage", root, LEFT[0], LEFT[1], (520, 40), (390, -22))
    rich_text(b, text, "", 24)
    badge = b.node("PartnerBadge", root, RIGHT[0], RIGHT[1], (48, 34), (-40, -22), active=False)
    b.image(badge, BADGE)
    label(b, "PartnerCount", badge, "", (48, 34), font=20, colour=WHITE)
    b.prefab("chat/ChatPartnerItem.prefab", root)

    root = row_root(b, "ChatPrivateContentItem", 150)
    b.script(root, "ChatPrivateContentItem")
    label(b, "TimeLine", root, "", (300, 36), font=20, pos=(0, -18), anchors=((0.5, 1), (0.5, 1)))
    for side, bubble_colour, x, head_x in (("Own", OWN_BUBBLE, -60, -50), ("Other", OTHER_BUBBLE, 60, 50)):
        node = b.node(side, root, TOP[0], TOP[1], (0, 110), (0, -55))
        set_pivot(b, node, 0.5, 1)
        anchors = RIGHT if side == "Own" else LEFT
        head = b.node(side + "Head", node, anchors[0], anchors[1], (80, 80), (head_x, 0))
        sprite_image(b, head, GAME_SPRITES["HeadDefault"])
        bubble = b.node(side + "Bubble", node, anchors[0], anchors[1], (520, 90), (x * 2 + (-260 if side == "Own" else 260), 0))
        b.image(bubble, bubble_colour)
        text = b.node(side + "Text", bubble, size=(-40, -20))
        rich_text(b, text, "", 26)
    b.prefab("chat/ChatPrivateContentItem.prefab", root)

    root = b.node("ChannelFlag", None, CENTRE[0], CENTRE[1], (80, 32))
    b.image(root, FLAG)
    label(b, "FlagText", root, "", (80, 32), font=20, colour=WHITE)
    b.prefab("chat/ChannelFlag.prefab", root)

    root = b.node("ChatEmotionItem", None, CENTRE[0], CENTRE[1], (76, 76))
    graphic = b.image(root, BUTTON, raycast=True)
    item = b.script(root, "ChatEmotionItem")
    b.script(root, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                              ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [
            {"m_Target": {"id": item}, "m_MethodName": "OnClick", "m_Mode": 1}]}}})
    face = b.node("Face", root, CENTRE[0], CENTRE[1], (64, 64))
    b.image(face, WHITE)
    b.script(face, "ImageAni")
    b.prefab("chat/ChatEmotionItem.prefab", root)


def build(b):
    chat_dialog(b)
    rows(b)
    system_tip(b)
