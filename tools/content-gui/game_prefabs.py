"""Prefabs of the game side for the gui bundle: the version, section and server pages
(main-scene dialogs 21, 22 and 23) with their cells, the game main view (24) with its player,
online, offline and recent-login panels, the social view (25) with its groups and legion page,
and the loading panel. The behaviours find their parts by the names given here; pictures are
solid colours."""

from palette import caption_on
from chat_prefabs import masked_scroll, ref, rich_text, set_pivot
from frame_prefabs import GAME_SPRITES, sprite_image
import social_prefabs

SCRIPTS = [
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RecyclingScroller", "VqGUI.Scroller", "Assembly-CSharp.dll"),
    ("ServerDialogStep1b", "", "Assembly-CSharp.dll"),
    ("ServerDialogStep2", "", "Assembly-CSharp.dll"),
    ("ServerDialogStep3", "", "Assembly-CSharp.dll"),
    ("ChooseVersionButton", "", "Assembly-CSharp.dll"),
    ("ChooseSectionButtonCellView", "", "Assembly-CSharp.dll"),
    ("ChooseServerButtonCellView", "", "Assembly-CSharp.dll"),
    ("RecentButtonCellView", "", "Assembly-CSharp.dll"),
    ("MainViewCtrler", "", "Assembly-CSharp.dll"),
    ("MainPanelCtrler", "", "Assembly-CSharp.dll"),
    ("PlayerPanelCtrler", "", "Assembly-CSharp.dll"),
    ("MainViewOfflinePanel", "", "Assembly-CSharp.dll"),
    ("MainViewRecentListManager", "", "Assembly-CSharp.dll"),
    ("RollingText", "GameLogic", "Assembly-CSharp.dll"),
    ("SocialViewCtrler", "", "Assembly-CSharp.dll"),
    ("SocialViewButtonCtrler", "", "Assembly-CSharp.dll"),
    ("SocialFriendListGroupCtrler", "", "Assembly-CSharp.dll"),
    ("SocialSchoolMemberListGroupCtrler", "", "Assembly-CSharp.dll"),
    ("SocialPartnerListGroupCtrler", "", "Assembly-CSharp.dll"),
    ("SocialContactListGroupCtrler", "", "Assembly-CSharp.dll"),
    ("SocialEnemyListGroupCtrler", "", "Assembly-CSharp.dll"),
    ("LegionScrollViewCtrler", "", "Assembly-CSharp.dll"),
    ("LegionMemberButtonCellView", "", "Assembly-CSharp.dll"),
    ("AvatarCullCtrler", "", "Assembly-CSharp.dll"),
    ("GUILoadingPanel", "", "Assembly-CSharp.dll"),
    ("Slider", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
]

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
PAGE = {"r": 0.93, "g": 0.94, "b": 0.96, "a": 1}
BAND = {"r": 0.12, "g": 0.2, "b": 0.3, "a": 1}
CELL = {"r": 1, "g": 1, "b": 1, "a": 1}
BUTTON = {"r": 0.2, "g": 0.45, "b": 0.7, "a": 1}
ORANGE = {"r": 0.96862745, "g": 0.5137255, "b": 0.23137255, "a": 1}
GREY = {"r": 0.55, "g": 0.55, "b": 0.58, "a": 1}
# Secondary text: dim against white yet at least 4.5:1; a warning's red on the page.
MUTED = {"r": 0.38, "g": 0.38, "b": 0.42, "a": 1}
RED_TEXT = {"r": 0.7, "g": 0.1, "b": 0.08, "a": 1}
RED = {"r": 0.85, "g": 0.15, "b": 0.12, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.01}
# The load indicators, light to full.
LOADS = [{"r": 0.2, "g": 0.75, "b": 0.3, "a": 1}, {"r": 0.95, "g": 0.75, "b": 0.1, "a": 1},
         {"r": 0.85, "g": 0.15, "b": 0.12, "a": 1}]
CENTRE = ((0.5, 0.5), (0.5, 0.5))
TOP = ((0, 1), (1, 1))
LEFT = ((0, 0.5), (0, 0.5))
RIGHT = ((1, 0.5), (1, 0.5))


def label(b, name, parent, caption, size, font=28, colour=INK, pos=(0, 0), anchors=CENTRE, alignment=4):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    b.text(node, caption, font, colour, alignment)
    return node


def clickable(b, name, parent, size, pos, colour, target, method, caption=None, anchors=CENTRE, font=30):
    node = b.node(name, parent, anchors[0], anchors[1], size, pos)
    graphic = b.image(node, colour, raycast=True)
    b.button(node, graphic, target, method)
    if caption is not None:
        label(b, name + "Text", node, caption, size, font, caption_on(colour))
    return node


def page(b, root, title_part="Title", title=""):
    """The page background (short of the bottom bar the page adds) and the title band."""
    back = b.node("Page", root, (0, 0), (1, 1), (0, -100), (0, 50))
    b.image(back, PAGE, raycast=True)
    band = b.node("Band", root, TOP[0], TOP[1], (0, 110), (0, -55))
    b.image(band, BAND)
    if title_part:
        label(b, title_part, band, title, (600, 80), 40, WHITE)
    return band


def scroller(b, name, parent, size, pos, anchors=CENTRE):
    """A recycling list over a masked vertical scroll view; the content hangs from the top."""
    view = b.node(name, parent, anchors[0], anchors[1], size, pos)
    b.image(view, SHADE, raycast=True)
    content = b.node("ListContent", view)
    set_pivot(b, content, 0.5, 1)
    masked_scroll(b, view, content)
    b.script(view, "RecyclingScroller")
    return view


def loads(b, parent, x):
    for i, colour in enumerate(LOADS):
        node = b.node("Load%d" % i, parent, RIGHT[0], RIGHT[1], (28, 28), (x, 0), active=False)
        b.image(node, colour)


def version_page(b):
    root = b.node("GUIGameVersionDlg")
    b.script(root, "ServerDialogStep1b")
    page(b, root, title="Choose a version")
    for i in range(4):
        node = b.node("Version%d" % i, root, CENTRE[0], CENTRE[1], (600, 150), (0, 380 - i * 180))
        graphic = b.image(node, CELL, raycast=True)
        choose = b.script(node, "ChooseVersionButton")
        b.button(node, graphic, choose, "OnClick")
        label(b, "Name", node, "", (560, 60), 36, INK, (0, 25))
        label(b, "Second", node, "", (560, 44), 26, MUTED, (0, -35))
    b.prefab("dlg/GUIGameVersionDlg.prefab", root)


def section_cell(b, parent):
    cell = b.node("SectionCell", parent, TOP[0], TOP[1], (0, 76), (0, -38), active=False)
    graphic = b.image(cell, CELL, raycast=True)
    view = b.script(cell, "ChooseSectionButtonCellView")
    b.button(cell, graphic, view, "OnClicked")
    label(b, "Name", cell, "", (300, 60), 30, INK)


def section_page(b):
    root = b.node("GUIGameSectionDlg")
    b.script(root, "ServerDialogStep2")
    page(b, root)
    scroller(b, "LeftList", root, (340, 1000), (-180, -30))
    scroller(b, "RightList", root, (340, 1000), (180, -30))
    section_cell(b, root)
    b.prefab("dlg/GUIGameSectionDlg.prefab", root)


def server_cell(b, parent):
    cell = b.node("ServerCell", parent, TOP[0], TOP[1], (0, 140), (0, -70), active=False)
    graphic = b.image(cell, CELL, raycast=True)
    view = b.script(cell, "ChooseServerButtonCellView")
    b.button(cell, graphic, view, "OnClicked")
    label(b, "Name", cell, "", (520, 56), 36, INK, (-60, 30), alignment=3)
    label(b, "Second", cell, "", (520, 40), 24, MUTED, (-60, -20), alignment=3)
    label(b, "Third", cell, "", (520, 36), 22, MUTED, (-60, -52), alignment=3)
    loads(b, cell, -50)


def server_page(b):
    root = b.node("GUIGameServerDlg")
    b.script(root, "ServerDialogStep3")
    band = page(b, root, title_part=None)
    label(b, "VersionTitle", band, "", (330, 80), 36, WHITE, (-180, 0))
    label(b, "SectionTitle", band, "", (330, 80), 36, WHITE, (180, 0))
    scroller(b, "ServerList", root, (700, 1000), (0, -30))
    server_cell(b, root)
    b.prefab("dlg/GUIGameServerDlg.prefab", root)


def recent_cell(b, parent):
    cell = b.node("RecentCell", parent, TOP[0], TOP[1], (0, 150), (0, -75), active=False)
    view = b.script(cell, "RecentButtonCellView")
    # Under the sliding content: the delete button the swipe uncovers.
    clickable(b, "BtnDelete", cell, (150, 150), (-75, 0), RED, view, "OnDeleteOperate", "Delete", RIGHT)
    content = b.node("Content", cell)
    graphic = b.image(content, CELL, raycast=True)
    b.button(content, graphic, view, "OnClicked")
    avatar = b.node("Avatar", content, LEFT[0], LEFT[1], (110, 110), (70, 0))
    b.image(avatar, GREY)
    label(b, "Name", content, "", (420, 56), 34, INK, (30, 30), alignment=3)
    label(b, "Second", content, "", (420, 40), 26, MUTED, (30, -16), alignment=3)
    label(b, "Third", content, "", (420, 36), 22, MUTED, (30, -50), alignment=3)
    loads(b, content, -50)


def offline_panel(b, parent):
    offline = b.node("Offline", parent, active=False)
    panel = b.script(offline, "MainViewOfflinePanel")
    label(b, "PassportName", offline, "", (600, 50), 30, INK, (0, 385))
    first = b.node("FirstRun", offline, CENTRE[0], CENTRE[1], (600, 300), (0, 160))
    b.image(first, CELL)
    label(b, "FirstRunText", first, "Choose a server to start", (560, 60), 32, INK)
    recent = b.node("RecentList", offline, CENTRE[0], CENTRE[1], (700, 540), (0, 90), active=False)
    manager = b.script(recent, "MainViewRecentListManager")
    scroller(b, "List", recent, (700, 400), (0, 70))
    recent_cell(b, recent)
    clickable(b, "ShowAll", recent, (300, 70), (-170, -230), GREY, manager, "ShowAll", "Show all")
    clickable(b, "BtnDeleteAll", recent, (300, 70), (170, -230), GREY, manager, "OnDeleteAll", "Clear")
    login = b.node("BtnLogin", offline, CENTRE[0], CENTRE[1], (560, 110), (0, -300))
    graphic = b.image(login, ORANGE, raycast=True)
    b.button(login, graphic, panel, "OnBtnLogin")
    label(b, "LoginEnabled", login, "Enter a game server", (540, 80), 36, caption_on(ORANGE))
    disabled = b.node("LoginDisabled", login, CENTRE[0], CENTRE[1], (540, 80), (0, 0), active=False)
    b.text(disabled, "Game lock is on", 36, caption_on(ORANGE))
    lock = b.node("GameLock", offline, CENTRE[0], CENTRE[1], (560, 50), (0, -210), active=False)
    b.text(lock, "The game lock keeps this passport out", 26, RED_TEXT)


def player_panel(b, parent):
    player = b.node("Player", parent, TOP[0], TOP[1], (0, 300), (0, -260))
    b.script(player, "PlayerPanelCtrler")
    card = b.node("PlayerCard", player, (0, 0), (1, 1), (-40, 0), (0, 0))
    b.image(card, CELL)
    # The hero's head, in colour (the grey copy is for players offline).
    avatar = b.node("Avatar", player, LEFT[0], LEFT[1], (220, 220), (140, 0))
    b.script(avatar, "AvatarCullCtrler")
    sprite_image(b, b.node("Colour", avatar), GAME_SPRITES["HeadDefault"])
    grey = b.node("Grey", avatar, active=False)
    b.image(grey, GREY)
    label(b, "Name", player, "", (400, 64), 40, INK, (140, 70), alignment=3)
    label(b, "Level", player, "", (400, 50), 32, INK, (140, 10), alignment=3)
    label(b, "Profession", player, "", (200, 50), 32, INK, (300, 10), alignment=3)
    label(b, "GodLevel", player, "", (400, 44), 28, MUTED, (140, -45), alignment=3)
    vip = b.node("Vip", player, CENTRE[0], CENTRE[1], (120, 44), (60, -100), active=False)
    b.image(vip, ORANGE)
    label(b, "VipText", vip, "", (120, 44), 26, caption_on(ORANGE))
    return player


def main_view(b):
    root = b.node("GUIGameMainDlg")
    window = b.script(root, "MainViewCtrler")
    band = page(b, root, title="My game")
    clickable(b, "BtnLogout", band, (150, 70), (-100, 0), GREY, window, "OnLogout", "Leave", RIGHT, 28)
    player_panel(b, root)
    main = b.node("Main", root, (0, 0), (1, 1), (0, -510), (0, -155))
    panel = b.script(main, "MainPanelCtrler")
    online = b.node("Online", main, active=False)
    chat = clickable(b, "ChatItem", online, (680, 200), (0, 220), CELL, panel, "ShowChatPanel")
    label(b, "ChatTitle", chat, "Chat", (640, 50), 32, INK, (0, 60), alignment=3)
    # The newest line's channel, right of the title.
    icon = b.node("ChatChannelIcon", chat, CENTRE[0], CENTRE[1], (44, 44), (-200, 60))
    sprite_image(b, icon, GAME_SPRITES["MainChannelOther"])
    label(b, "ChatLine", chat, "", (640, 100), 26, MUTED, (0, -20), alignment=0)
    badge = b.node("Badge", chat, RIGHT[0], RIGHT[1], (64, 44), (-50, 60), active=False)
    b.image(badge, RED)
    label(b, "BadgeText", badge, "", (64, 44), 24, WHITE)
    clickable(b, "SocialItem", online, (680, 110), (0, 40), BUTTON, panel, "ShowSocialView", "Friends and legion")
    # The game windows: the pet backpack, the pet merge and the item package.
    for name, x, method, caption in (("PetsItem", -235, "OnShowMonsterBackpack", "Pets"),
                                     ("MergeItem", 0, "OnShowMonsterMerge", "Merge"),
                                     ("ItemsItem", 235, "OnShowMyBgPackage", "Items")):
        clickable(b, name, online, (210, 100), (x, -190), BUTTON, panel, method, caption)
    clickable(b, "MarketItem", online, (680, 90), (0, -300), BUTTON, window, "OnBtnMarket", "Market")
    tips = b.node("Tips", online, CENTRE[0], CENTRE[1], (680, 60), (0, -80), active=False)
    b.image(tips, PAGE)
    b.script(tips, "RollingText")
    label(b, "TipText", tips, "", (680, 60), 26, INK, alignment=3)
    # The newest world broadcast takes the tips' place.
    world = b.node("WorldLine", online, CENTRE[0], CENTRE[1], (680, 60), (0, -80), active=False)
    b.image(world, PAGE)
    b.script(world, "RollingText")
    world_text = b.node("WorldText", world, CENTRE[0], CENTRE[1], (680, 60))
    rich_text(b, world_text, "", 26)
    offline_panel(b, main)
    b.prefab("dlg/GUIGameMainDlg.prefab", root)


# The groups' captions; the objects keep the names the behaviours find them by.
GROUP_CAPTIONS = {"SchoolMembers": "School members"}


def social_group(b, parent, name, script, y):
    group = b.node(name, parent, TOP[0], TOP[1], (0, 90), (0, y))
    b.image(group, CELL)
    label(b, name + "Title", group, GROUP_CAPTIONS.get(name, name), (600, 60), 30, INK, alignment=3)
    social_prefabs.group_parts(b, group, name, script)


def legion_members(b, joined):
    """The legion's member list under the legion's box: the online and member counts, the
    recycled list, and the row template the list copies (hidden)."""
    members = b.node("LegionList", joined, TOP[0], TOP[1], (-50, 570), (0, -535))
    b.script(members, "LegionScrollViewCtrler")
    label(b, "OnlineCaption", members, "Online", (160, 44), 24, MUTED, (90, -22), ((0, 1), (0, 1)), 3)
    label(b, "OnlineCount", members, "-", (80, 44), 24, social_prefabs.GREEN_TEXT, (200, -22), ((0, 1), (0, 1)), 3)
    label(b, "MemberCaption", members, "Members", (160, 44), 24, MUTED, (-180, -22), ((1, 1), (1, 1)), 5)
    label(b, "MemberCount", members, "-", (80, 44), 24, MUTED, (-50, -22), ((1, 1), (1, 1)), 5)
    scroller(b, "List", members, (0, 520), (0, -310), TOP)
    cell = b.node("MemberCell", members, TOP[0], TOP[1], (0, 122), (0, -61), active=False)
    graphic = b.image(cell, CELL, raycast=True)
    view = b.script(cell, "LegionMemberButtonCellView")
    b.button(cell, graphic, view, "OnButtonClicked")
    # Between rows, the page's grey.
    b.image(b.node("Rule", cell, (0, 0), (1, 0), (0, 2), (0, 1)), PAGE)
    avatar = b.node("Avatar", cell, LEFT[0], LEFT[1], (90, 90), (65, 0))
    b.script(avatar, "AvatarCullCtrler")
    sprite_image(b, b.node("Colour", avatar), GAME_SPRITES["HeadDefault"])
    b.image(b.node("Grey", avatar, active=False), GREY)
    label(b, "Name", cell, "", (300, 48), 30, INK, (290, 22), LEFT, 3)
    label(b, "Title", cell, "", (300, 40), 24, MUTED, (290, -26), LEFT, 3)
    label(b, "Level", cell, "", (160, 44), 26, INK, (-100, 22), RIGHT, 5)
    label(b, "Value", cell, "", (200, 40), 24, MUTED, (-120, -26), RIGHT, 5)


def social_view(b):
    root = b.node("GUISocialDlg")
    window = b.script(root, "SocialViewCtrler")
    band = page(b, root, title="Social")
    tabs = b.node("Tabs", band, CENTRE[0], CENTRE[1], (1, 1), (0, 0))
    b.script(tabs, "SocialViewButtonCtrler")
    clickable(b, "BtnFriends", root, (340, 80), (-180, 500), BUTTON, window, "ShowFriendsPanel", "Friends")
    clickable(b, "BtnLegion", root, (340, 80), (180, 500), BUTTON, window, "ShowLegionPanel", "Legion")
    # The groups scroll in the page: their content hangs from the page's top and is as tall as the
    # groups with their shown lists; a list fills entries only for its rows in the page.
    friends = b.node("FriendsPage", root, (0, 0), (1, 1), (0, -340), (0, -120))
    b.image(friends, SHADE, raycast=True)
    content = b.node("Groups", friends, TOP[0], TOP[1], (0, 0), (0, 0))
    set_pivot(b, content, 0.5, 1)
    masked_scroll(b, friends, content, movement=2)
    groups = [("Friends", "SocialFriendListGroupCtrler"), ("SchoolMembers", "SocialSchoolMemberListGroupCtrler"),
              ("Partners", "SocialPartnerListGroupCtrler"), ("Contacts", "SocialContactListGroupCtrler"),
              ("Enemies", "SocialEnemyListGroupCtrler")]
    for i, (name, script) in enumerate(groups):
        social_group(b, content, name, script, -60 - i * 100)
    legion = b.node("LegionPage", root, (0, 0), (1, 1), (0, -340), (0, -120), active=False)
    joined = b.node("Joined", legion)
    legion_members(b, joined)
    not_joined = b.node("NotJoined", legion, active=False)
    label(b, "NotJoinedText", not_joined, "Not in a legion", (600, 60), 32, INK)
    social_prefabs.legion_parts(b, legion, joined)
    clickable(b, "BtnChat", root, (680, 90), (0, -500), ORANGE, window, "ShowChatPanel", "Chat")
    social_prefabs.pop_menu(b, root)
    b.prefab("dlg/GUISocialDlg.prefab", root)


def loading_panel(b):
    root = b.node("GUILoadingPanel")
    b.script(root, "GUILoadingPanel")
    back = b.node("Back", root)
    b.image(back, BAND, raycast=True)
    bar = b.node("Progress", root, CENTRE[0], CENTRE[1], (560, 36), (0, -300))
    b.image(bar, GREY)
    area = b.node("Fill Area", bar)
    fill = b.node("Fill", area, (0, 0), (0, 1), (0, 0), (0, 0))
    b.image(fill, ORANGE)
    b.script(bar, "Slider", [["m_Interactable", "bool"], ["m_FillRect", "PPtr<$RectTransform>"],
                             ["m_MinValue", "float"], ["m_MaxValue", "float"], ["m_Value", "float"]],
             {"m_Interactable": False, "m_FillRect": {"id": fill[1]}, "m_MinValue": 0, "m_MaxValue": 1,
              "m_Value": 0})
    label(b, "LoadingText", root, "Loading", (560, 50), 30, WHITE, (0, -250))
    b.prefab("game/GUILoadingPanel.prefab", root)


def build(b):
    version_page(b)
    section_page(b)
    server_page(b)
    main_view(b)
    social_view(b)
    loading_panel(b)
