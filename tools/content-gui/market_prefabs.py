"""Prefabs of the market and player windows for the gui bundle: the market dialog with its
booth panel (the page area the pages lie in and the drag detector over it, the favourites strip,
the number search), the booth page with its header, item grid, favourite marks, not-found state
and owner menu, the item cell of a page, and the player window's sheet. Parts are wired by
reference; pictures are solid colours."""

from chat_prefabs import input_field, masked_scroll, set_pivot
from frame_prefabs import GAME_SPRITES, sprite_image
from palette import caption_on
from item_prefabs import BACKDROP, CENTRE, EMPTY_CELL, FRAME, SELECTED, TOP, WHITE
from item_prefabs import icon, item_grid_parts, part_image, part_text, ref, wire
from pet_prefabs import button, grid, own_script, set_fields

SCRIPTS = [
    ("GridLayoutGroup", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("DragGestureDetector", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
    ("MarketPlayerSellItemCellView", "GameLogic.Market", "Assembly-CSharp.dll"),
    ("GUIMarketBoothResultPanelCellView", "GameLogic.Market", "Assembly-CSharp.dll"),
    ("GUIBoothPanel", "GameLogic.Market", "Assembly-CSharp.dll"),
    ("MarketBoothStandItemCellView", "GameLogic.Market", "Assembly-CSharp.dll"),
    ("ScrollRect", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RectMask2D", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("RecyclingScroller", "VqGUI.Scroller", "Assembly-CSharp.dll"),
    ("GUIBoothDlg", "GameLogic.Market", "Assembly-CSharp.dll"),
    ("PlayerPanelCtrler", "", "Assembly-CSharp.dll"),
    ("AvatarCullCtrler", "", "Assembly-CSharp.dll"),
    ("ImageLoading", "GameLogic", "Assembly-CSharp.dll"),
    ("WndEquipGrid", "VqGUI.Item", "Assembly-CSharp.dll"),
    ("WndPlayer", "VqGUI.Player", "Assembly-CSharp.dll"),
]

PAGE = {"r": 0.14, "g": 0.12, "b": 0.1, "a": 1}
STRIP = {"r": 0.2, "g": 0.18, "b": 0.15, "a": 1}
EMONEY = {"r": 0.95, "g": 0.75, "b": 0.2, "a": 1}
MONEY = {"r": 0.75, "g": 0.75, "b": 0.8, "a": 1}
FAVOURITE = {"r": 0.95, "g": 0.3, "b": 0.35, "a": 1}
NOT_FAVOURITE = {"r": 0.4, "g": 0.38, "b": 0.36, "a": 1}
MENU = {"r": 0.28, "g": 0.26, "b": 0.3, "a": 1}
CLEAR = {"r": 0, "g": 0, "b": 0, "a": 0.01}
HEAD_GREY = {"r": 0.55, "g": 0.55, "b": 0.58, "a": 1}


def sell_cell(b):
    root = b.node("MarketPlayerSellItemCell", None, (0, 1), (0, 1), (330, 120))
    b.image(root, EMPTY_CELL, raycast=True)
    _, first = part_image(b, "FirstPart", root, FRAME, (84, 84), (-115, 0))
    # The item's picture over the first part: the grid draws the item and takes its taps.
    grid_node = b.node("ItemGrid", root, CENTRE[0], CENTRE[1], (100, 100), (-115, 0))
    item_grid = item_grid_parts(b, grid_node)
    _, name = part_text(b, "ItemName", root, (200, 44), (50, 24), font=24, alignment=3)
    _, emoney = part_image(b, "EmoneyIcon", root, EMONEY, (30, 30), (-35, -26))
    _, money = part_image(b, "MoneyIcon", root, MONEY, (30, 30), (-35, -26))
    _, price = part_text(b, "Price", root, (160, 40), (70, -26), font=26, alignment=3)
    wire(b, root, "MarketPlayerSellItemCellView", [
        ("firstPart", "Component", first), ("nameLabel", "Text", name), ("emoneyIcon", "Component", emoney),
        ("moneyIcon", "Component", money), ("priceLabel", "Text", price), ("itemGrid", "Component", item_grid)])
    b.prefab("market/MarketPlayerSellItemCell.prefab", root)


def booth_page(b):
    root = b.node("GUIMarketBoothResultPanel")
    b.image(root, PAGE, raycast=True)
    page = own_script(b, root, "GUIMarketBoothResultPanelCellView")
    content = b.node("Content", root)
    content_image = b.image(content, CLEAR)
    header = b.node("Header", content, TOP[0], TOP[1], (700, 110), (0, -60))
    _, number = part_text(b, "BoothNumber", header, (160, 90), (-250, 0), font=56)
    owner_button, owner = button(b, "Owner", header, (300, 70), (0, 0), page, "ShowOwnerPopMenu")
    favourite_button, _ = button(b, "Favourite", header, (120, 70), (230, 0), page, "SwitchFavoriteStat")
    marks = [part_image(b, n, header, c, (36, 36), (p, 30))[1] for n, c, p in (
        ("NotFavourite1", NOT_FAVOURITE, 190), ("NotFavourite2", NOT_FAVOURITE, 270),
        ("Favourite1", FAVOURITE, 190), ("Favourite2", FAVOURITE, 270))]
    button(b, "Search", content, (200, 60), (250, 420), page, "OnShowChangePanel", "Search")
    view, layout = grid(b, "Items", content, (700, 700), (0, -60), 2)
    placeholder = b.node("Placeholder", root, CENTRE[0], CENTRE[1], (600, 80), (0, 0))
    placeholder_text = b.text(placeholder, "", 30, WHITE)
    not_found = b.node("NotFound", root, CENTRE[0], CENTRE[1], (600, 120), (0, 0), active=False)
    b.image(not_found, MENU)
    _, not_found_number = part_text(b, "NotFoundNumber", not_found, (600, 100), font=40)
    menu = b.node("OwnerMenu", root, TOP[0], TOP[1], (320, 160), (0, -220), active=False)
    menu_image = b.image(menu, MENU, raycast=True)
    button(b, "PrivateChat", menu, (300, 64), (0, 38), page, "PrivateChatWithOwner", "Chat")
    button(b, "Details", menu, (300, 64), (0, -38), page, "CheckPlayerInfo", "Details")
    set_fields(b, page, [
        ("ownerMenu", "Component", menu_image), ("content", "Component", content_image),
        ("placeholder", "Component", placeholder_text), ("numberLabel", "Text", number),
        ("itemGrid", "GridLayoutGroup", layout), ("viewport", "Component", view[1]),
        ("ownerLabel", "Text", owner), ("notFavorite1", "Component", marks[0]),
        ("notFavorite2", "Component", marks[1]), ("favorite1", "Component", marks[2]),
        ("favorite2", "Component", marks[3]), ("notFound", "Component", not_found[1]),
        ("notFoundLabel", "Text", not_found_number)])
    b.prefab("market/GUIMarketBoothResultPanel.prefab", root)


def market_dialog(b):
    root = b.node("GUIMarketDlg")
    b.image(root, BACKDROP, raycast=True)
    dialog = own_script(b, root, "GUIBoothDlg")
    body = b.node("Panel", root, (0, 0), (1, 1), (0, -120), (0, -60))
    panel = own_script(b, body, "GUIBoothPanel")
    booths = b.node("Booths", body)
    booths_image = b.image(booths, CLEAR)
    area = b.node("PageArea", booths)
    area_image = b.image(area, CLEAR, raycast=True)
    detector = b.script(area, "DragGestureDetector")
    strip = b.node("FavoriteStrip", booths, (0, 0), (1, 0.1), (0, 0), active=False)
    strip_image = b.image(strip, STRIP)
    button(b, "ClearFavorites", strip, (140, 60), (280, 0), panel, "ClearAllFavorites", "Clear")
    # The favourite booths' numbers in one row left of the clear button, scrolled sideways; the
    # panel's scroller fills copies of the cell below it.
    favourites = b.node("FavoriteList", strip, (0, 0), (1, 1), (-185, -10), (-87, 0))
    b.image(favourites, CLEAR, raycast=True)
    row = b.node("ListContent", favourites)
    set_pivot(b, row, 0, 0.5)
    masked_scroll(b, favourites, row, horizontal=True)
    scroller = b.script(favourites, "RecyclingScroller")
    cell = b.node("FavoriteCell", strip, CENTRE[0], CENTRE[1], (110, 80), (0, 0), active=False)
    cell_graphic = b.image(cell, FAVOURITE, raycast=True)
    cell_view = own_script(b, cell, "MarketBoothStandItemCellView")
    b.button(cell, cell_graphic, cell_view, "OnClicked")
    _, cell_number = part_text(b, "Number", cell, (110, 80), font=32, colour=caption_on(FAVOURITE))
    set_fields(b, cell_view, [("numberLabel", "Text", cell_number)])
    change = b.node("ChangePanel", body, CENTRE[0], CENTRE[1], (600, 300), (0, 0), active=False)
    b.image(change, STRIP)
    number_input = input_field(b, "BoothNumberInput", change, (300, 80), (0, 50))
    number_field = next(o["id"] for o in b.objects if o.get("gameObject") == number_input[0] and
                        o["fields"].get("m_Script", {}).get("id") == b.script_ids["InputField"])
    button(b, "ChangeBooth", change, (200, 70), (0, -70), panel, "ChangeBooth", "Go")
    button(b, "BtnReturn", root, (150, 70), (-290, 560), dialog, "BtnReturnClick", "Back")
    set_fields(b, panel, [
        ("favoriteStrip", "Component", strip_image), ("favoriteScroller", "Component", scroller),
        ("favoriteCellTemplate", "Component", cell_view), ("boothPanel", "Component", booths_image),
        ("changePanel", "Component", change[1]), ("numberInput", "InputField", number_field),
        ("pageArea", "Component", area_image), ("dragDetector", "DragGestureDetector", detector)])
    set_fields(b, dialog, [("panel", "GUIBoothPanel", panel)])
    b.prefab("dlg/GUIMarketDlg.prefab", root)


def equip_cell(b):
    """One equipment slot of the player window."""
    root = b.node("WndEquipGrid", None, (0, 1), (0, 1), (110, 110))
    b.image(root, EMPTY_CELL, raycast=True)
    _, empty = part_image(b, "EmptyImage", root, EMPTY_CELL, (104, 104))
    _, frame = part_image(b, "Frame", root, FRAME, (104, 104))
    _, loader = icon(b, "Icon", root, (90, 90))
    _, slot = part_text(b, "SlotName", root, (104, 30), (0, -36), font=20)
    _, level = part_text(b, "LevelText", root, (104, 30), (0, 36), font=20)
    wire(b, root, "WndEquipGrid", [("icon", "ImageLoading", loader), ("slotName", "Text", slot),
                                   ("levelText", "Text", level), ("emptyImage", "Component", empty),
                                   ("frame", "Component", frame)])
    b.prefab("item/WndEquipGrid.prefab", root)


# The player window is a page of its own: nothing of the window it opened over shows through.
PLAYER_PAGE = dict(BACKDROP, a=1)


def player_window(b):
    root = b.node("WndPlayer")
    b.image(root, PLAYER_PAGE, raycast=True)
    window = own_script(b, root, "WndPlayer")
    _, title = part_text(b, "Title", root, (600, 70), (0, 580), font=36)
    player = b.node("PlayerPanel", root, TOP[0], TOP[1], (700, 120), (0, -150))
    panel = b.script(player, "PlayerPanelCtrler")
    # The character's head, right of the name: in colour, the grey copy hidden.
    avatar = b.node("Avatar", player, CENTRE[0], CENTRE[1], (100, 100), (290, 0))
    b.script(avatar, "AvatarCullCtrler")
    sprite_image(b, b.node("Colour", avatar), GAME_SPRITES["HeadDefault"])
    b.image(b.node("Grey", avatar, active=False), HEAD_GREY)
    part_text(b, "Name", player, (400, 60), (0, 20), font=34)
    part_text(b, "Level", player, (400, 44), (0, -30), font=26)
    character = b.node("Character", root, CENTRE[0], CENTRE[1], (300, 500), (0, 60))
    character_image = b.image(character, CLEAR)
    columns = []
    for name, x in (("First", -260), ("Second", 260)):
        container = b.node(name + "Column", root, CENTRE[0], CENTRE[1], (130, 720), (x, 60))
        container_image = b.image(container, CLEAR)
        node = b.node(name + "Grid", container)
        layout = b.script(node, "GridLayoutGroup", [["m_Constraint", "int"], ["m_ConstraintCount", "int"],
                                                     ["m_Spacing", "Vector2f"], ["m_CellSize", "Vector2f"]],
                          {"m_Constraint": 1, "m_ConstraintCount": 1, "m_Spacing": {"x": 4, "y": 4},
                           "m_CellSize": {"x": 110, "y": 110}})
        columns.append((container_image, layout))
    texts = {}
    rows = ("Rank", "Battle", "Legion", "MemberTitle", "Mate", "Family", "Life", "Mana", "Attack", "Defence",
            "MagicAttack", "MagicDefence", "Element")
    for i, name in enumerate(rows):
        x = -170 if i % 2 == 0 else 170
        y = -360 - 40 * (i // 2)
        texts[name] = part_text(b, name, root, (330, 38), (x, y), font=22, alignment=3)[1]
    set_fields(b, window, [
        ("firstGrid", "GridLayoutGroup", columns[0][1]), ("secondGrid", "GridLayoutGroup", columns[1][1]),
        ("firstContainer", "Component", columns[0][0]), ("secondContainer", "Component", columns[1][0]),
        ("playerPanel", "PlayerPanelCtrler", panel), ("characterImage", "Component", character_image),
        ("titleText", "Text", title), ("rankText", "Text", texts["Rank"]), ("battleText", "Text", texts["Battle"]),
        ("legionText", "Text", texts["Legion"]), ("memberTitleText", "Text", texts["MemberTitle"]),
        ("mateText", "Text", texts["Mate"]), ("familyText", "Text", texts["Family"]),
        ("lifeText", "Text", texts["Life"]), ("manaText", "Text", texts["Mana"]),
        ("attackText", "Text", texts["Attack"]), ("defenceText", "Text", texts["Defence"]),
        ("magicAttackText", "Text", texts["MagicAttack"]), ("magicDefenceText", "Text", texts["MagicDefence"]),
        ("elementText", "Text", texts["Element"])])
    button(b, "BtnReturn", root, (150, 70), (-290, 580), window, "BtnReturnClick", "Back")
    b.prefab("dlg/WndPlayer.prefab", root)


def build(b):
    sell_cell(b)
    booth_page(b)
    market_dialog(b)
    equip_cell(b)
    player_window(b)
