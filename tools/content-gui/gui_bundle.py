#!/usr/bin/env python3
"""Writes content/update/gui.json, the source of the "res/group/gui.ab" bundle: the prefabs of
the start login screen (main-scene dialog 6), the common dialogs and the update window. Each
prefab is a root game object with a rectangle that stretches over its parent, the dialog's
behaviour on it and its parts as named children; the behaviours find their parts by name.
usage: gui_bundle.py OUT.json"""
import json
import sys

import account_prefabs
import debug_prefabs
import frame_prefabs
import novel_prefabs
import content_screens_prefabs
import item_prefabs
import chat_prefabs
import pet_prefabs
import security_prefabs
import qr_login_prefabs
import passport_prefabs
import novel_screens_prefabs
import game_prefabs
import social_prefabs
import market_prefabs

FONT = {"file": "library/orvane default resources", "id": 10102}
TYPES = {
    "Button/ButtonClickedEvent": "event",
    "ColorRGBA": [["r", "float"], ["g", "float"], ["b", "float"], ["a", "float"]],
    "FontData": [
        ["m_Font", "PPtr<$Font>"], ["m_FontSize", "int"], ["m_FontStyle", "int"], ["m_BestFit", "bool"],
        ["m_MinSize", "int"], ["m_MaxSize", "int"], ["m_Alignment", "int"], ["m_AlignByGeometry", "bool"],
        ["m_RichText", "bool"], ["m_HorizontalOverflow", "int"], ["m_VerticalOverflow", "int"],
        ["m_LineSpacing", "float"]],
    "Slider/SliderEvent": "event",
}
SCRIPTS = [
    ("CanvasRenderer", "OrvaneEngine", "OrvaneEngine.dll"),
    ("Image", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("Text", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("Button", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("LayoutElement", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("GuiAppLoginDlg2", "", "Assembly-CSharp.dll"),
    ("GuiCommonDlg/Ok", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiCommonDlg/OkCancel", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiCommonDlg/Integral", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiCommonDlg/Input_OkCancel", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("GuiCommonDlg/Tip", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiCommonDlg/Wait", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiNotNetwork", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("AutoUpdateWnd", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("AutoUpdateProcessWnd", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("GuiNovelSettingDlg", "AppLogic.MainScene.Novel", "Assembly-CSharp.dll"),
    ("Slider", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("BrightnessSlider", "VqGUI.GUICtrl", "Assembly-CSharp.dll"),
]
# Each script once: the screens' modules may name the same behaviour.
# The screen areas' modules, one a line, so each area adds its own line.
SCREEN_MODULES = [
    frame_prefabs,
    account_prefabs,
    debug_prefabs,
    content_screens_prefabs,
    item_prefabs,
    chat_prefabs,
    pet_prefabs,
    security_prefabs,
    qr_login_prefabs,
    passport_prefabs,
    novel_screens_prefabs,
    game_prefabs,
    social_prefabs,
    market_prefabs,
]
for _module in SCREEN_MODULES:
    for _script in _module.SCRIPTS:
        if _script not in SCRIPTS:
            SCRIPTS.append(_script)
TYPES.update(account_prefabs.TYPES)
TYPES.update(debug_prefabs.TYPES)
TYPES.update(item_prefabs.TYPES)
TYPES.update(chat_prefabs.TYPES)
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}


class Bundle:
    def __init__(self):
        self.objects = []
        self.container = []
        # What loading an entry brings in first: the scripts, then the prefab's own objects.
        self.preload = []
        self.prefab_start = 0
        self.next_id = 1 + len(SCRIPTS) + 1
        self.script_ids = {}
        self.prefab_start = len(SCRIPTS)
        for i, (name, namespace, assembly) in enumerate(SCRIPTS):
            self.script_ids[name] = 2 + i
            self.objects.append({"id": 2 + i, "class": "MonoScript", "name": name, "fields": {
                "m_ClassName": name, "m_Namespace": namespace, "m_AssemblyName": assembly}})

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def node(self, name, parent=None, anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), pos=(0, 0),
             active=True):
        """A game object with a rectangle; its transform's id."""
        go = self.new_id()
        rt = self.new_id()
        self.objects.append({"id": go, "class": "GameObject", "name": name, "fields": {"m_IsActive": active}})
        rect = {"id": rt, "class": "RectTransform", "gameObject": go, "fields": {
            "m_AnchorMin": {"x": anchor_min[0], "y": anchor_min[1]},
            "m_AnchorMax": {"x": anchor_max[0], "y": anchor_max[1]},
            "m_SizeDelta": {"x": size[0], "y": size[1]}, "m_Pivot": {"x": 0.5, "y": 0.5},
            "m_AnchoredPosition": {"x": pos[0], "y": pos[1]}}}
        if parent is not None:
            rect["parent"] = parent[1]
        self.objects.append(rect)
        return (go, rt)

    def script(self, node, name, script_fields=None, fields=None):
        component = self.new_id()
        entry = {"id": component, "class": "MonoBehaviour", "gameObject": node[0], "fields": {
            "m_Enabled": True, "m_Script": {"id": self.script_ids[name]}}}
        if script_fields:
            entry["scriptFields"] = script_fields
        if fields:
            entry["fields"].update(fields)
        self.objects.append(entry)
        return component

    def image(self, node, colour, raycast=False):
        self.script(node, "CanvasRenderer")
        return self.script(node, "Image", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"]],
                           {"m_Color": colour, "m_RaycastTarget": raycast})

    def text(self, node, value, size, colour=WHITE, alignment=4, clip=False):
        """A text; clip drops the lines its rectangle cannot hold (for texts of any length, such
        as a server's), otherwise they run past its bottom."""
        self.script(node, "CanvasRenderer")
        return self.script(node, "Text", [["m_Color", "ColorRGBA"], ["m_RaycastTarget", "bool"],
                                          ["m_FontData", "FontData"], ["m_Text", "string"]], {
            "m_Color": colour, "m_RaycastTarget": False,
            "m_FontData": {"m_Font": FONT, "m_FontSize": size, "m_FontStyle": 0, "m_BestFit": False,
                           "m_MinSize": 10, "m_MaxSize": 64, "m_Alignment": alignment, "m_AlignByGeometry": False,
                           "m_RichText": True, "m_HorizontalOverflow": 0, "m_VerticalOverflow": 0 if clip else 1,
                           "m_LineSpacing": 1},
            "m_Text": value})

    def button(self, node, graphic, target, method):
        return self.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                            ["m_OnClick", "Button/ButtonClickedEvent"]], {
            "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
            "m_OnClick": {"m_PersistentCalls": {"m_Calls": [
                {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 1}]}}})

    def prefab(self, path, root):
        """Closes the prefab whose objects were made since the last one."""
        own = [o["id"] for o in self.objects[self.prefab_start:] if o["class"] != "MonoScript"]
        self.prefab_start = len(self.objects)
        start = len(self.preload)
        self.preload += [{"id": i} for i in list(self.script_ids.values()) + own]
        # The bundle finds its entries by lower-case path.
        self.container.append({"first": ("assets/res/group/gui/" + path).lower(), "second": {
            "preloadIndex": start, "preloadSize": len(self.preload) - start, "asset": {"id": root[0]}}})

    def document(self):
        bundle = {"id": 1, "class": "AssetBundle", "fields": {"m_PreloadTable": self.preload,
                                                              "m_Container": self.container}}
        return {"file": "CAB-res-group-gui", "types": TYPES, "objects": [bundle] + self.objects}


def start_login_screen(b):
    root = b.node("GuiAppLoginDlg2")
    dialog = b.script(root, "GuiAppLoginDlg2")
    panel = b.node("Panel", root)
    b.image(panel, {"r": 0.09, "g": 0.31, "b": 0.42, "a": 1}, raycast=True)
    title = b.node("Title", root, (0.5, 0.5), (0.5, 0.5), (640, 120), (0, 300))
    b.text(title, "Orvane", 72)
    login = b.node("BtnLogin", root, (0.5, 0.5), (0.5, 0.5), (420, 110), (0, -260))
    graphic = b.image(login, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, raycast=True)
    b.button(login, graphic, dialog, "OnBtnLoginClick")
    label = b.node("Label", login)
    b.text(label, "Log in", 44, INK)
    b.prefab("dlg/GuiAppLoginDlg2.prefab", root)


def message_box(b, name, script, buttons, title=False, labels=False, field=False):
    """A centred panel with a message and the given buttons [(part, caption part, method, caption)]."""
    root = b.node(name)
    dialog = b.script(root, script)
    shade = b.node("Shade", root)
    b.image(shade, {"r": 0, "g": 0, "b": 0, "a": 0.5}, raycast=True)
    panel = b.node("Panel", root, (0.5, 0.5), (0.5, 0.5), (600, 420), (0, 0))
    b.image(panel, {"r": 0.96, "g": 0.96, "b": 0.94, "a": 1})
    if title:
        node = b.node("Title", panel, (0.5, 1), (0.5, 1), (540, 60), (0, -50))
        b.text(node, "", 36, INK)
    if labels:
        for part, y in (("Label1", -40), ("Label2", -90)):
            node = b.node(part, panel, (0.5, 1), (0.5, 1), (540, 44), (0, y))
            b.text(node, "", 28, INK)
    msg = b.node("Msg", panel, (0.5, 0.5), (0.5, 0.5), (540, 160), (0, 60 if field else 20))
    b.text(msg, "", 30, INK)
    if field:
        node = b.node("Input", panel, (0.5, 0.5), (0.5, 0.5), (540, 64), (0, -50))
        graphic = b.image(node, WHITE, raycast=True)
        label = b.node("InputText", node, size=(-20, -10))
        text = b.text(label, "", 30, INK, alignment=3)
        b.script(node, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                      ["m_TextComponent", "PPtr<$Text>"], ["m_CharacterLimit", "int"]],
                 {"m_Interactable": True, "m_TargetGraphic": {"id": graphic}, "m_TextComponent": {"id": text},
                  "m_CharacterLimit": 64})
    b.script(msg, "LayoutElement", [["m_PreferredHeight", "float"]], {"m_PreferredHeight": 160})
    width = 240 if len(buttons) > 1 else 300
    for i, (part, caption_part, method) in enumerate(buttons):
        x = 0 if len(buttons) == 1 else (-140 if i == 0 else 140)
        node = b.node(part, panel, (0.5, 0), (0.5, 0), (width, 80), (x, 70))
        graphic = b.image(node, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, raycast=True)
        b.button(node, graphic, dialog, method)
        caption = b.node(caption_part, node)
        b.text(caption, "", 32, INK)
    return root


def tip(b, name, y):
    root = b.node(name)
    b.script(root, "GuiCommonDlg/Tip")
    bg = b.node("Bg", root, (0.5, 0.5), (0.5, 0.5), (400, 96), (0, y))
    b.image(bg, {"r": 0.1, "g": 0.1, "b": 0.1, "a": 0.85})
    msg = b.node("Msg", bg, (0.5, 0.5), (0.5, 0.5), (600, 40), (0, 0))
    b.text(msg, "", 30)
    return root


def common_dialogs(b):
    ok = message_box(b, "DlgOk", "GuiCommonDlg/Ok", [("BtnOk", "BtnOkText", "OnBtnOkClick")])
    b.prefab("common/DlgOk.prefab", ok)
    ok_cancel = message_box(b, "DlgOkCancel", "GuiCommonDlg/OkCancel",
                            [("BtnOk", "BtnOkText", "OnBtnOkClick"),
                             ("BtnCancel", "BtnCancelText", "OnBtnCancelClick")], title=True)
    b.prefab("common/DlgOkCancel.prefab", ok_cancel)
    integral = message_box(b, "DlgIntegral", "GuiCommonDlg/Integral", [("BtnOk", "BtnOkText", "OnBtnOkClick")],
                           labels=True)
    b.prefab("common/DlgIntegral.prefab", integral)
    text_input = message_box(b, "DlgInputOkCancel", "GuiCommonDlg/Input_OkCancel",
                             [("BtnOk", "BtnOkText", "OnBtnOkClick"),
                              ("BtnCancel", "BtnCancelText", "OnBtnCancelClick")], title=True, field=True)
    b.prefab("common/DlgInputOkCancel.prefab", text_input)
    for name, y in (("DlgTip", -300), ("DlgTip2", -180), ("DlgTip3", -60)):
        b.prefab("common/%s.prefab" % name, tip(b, name, y))
    wait = b.node("DlgWait")
    b.script(wait, "GuiCommonDlg/Wait")
    panel = b.node("Panel", wait, (0.5, 0.5), (0.5, 0.5), (400, 160), (0, 0), active=False)
    b.image(panel, {"r": 0.1, "g": 0.1, "b": 0.1, "a": 0.85})
    icon = b.node("Icon", panel, (0.5, 0.5), (0.5, 0.5), (64, 64), (0, 30))
    b.image(icon, WHITE)
    msg = b.node("Msg", panel, (0.5, 0.5), (0.5, 0.5), (600, 40), (0, -30))
    b.text(msg, "", 30)
    b.prefab("common/DlgWait.prefab", wait)
    no_network = b.node("GuiNotNetwork", None, (0, 1), (1, 1), (0, 80), (0, -40))
    b.script(no_network, "GuiNotNetwork")
    b.image(no_network, {"r": 0.75, "g": 0.2, "b": 0.2, "a": 0.9}, raycast=True)
    b.prefab("common/GuiNotNetwork.prefab", no_network)
    update = b.node("DlgAutoUpdate")
    window = b.script(update, "AutoUpdateWnd")
    shade = b.node("Shade", update)
    b.image(shade, {"r": 0, "g": 0, "b": 0, "a": 0.5}, raycast=True)
    page = b.node("Page", update, (0.5, 0.5), (0.5, 0.5), (660, 900), (0, 0))
    b.image(page, {"r": 0.96, "g": 0.96, "b": 0.94, "a": 1})
    notes = b.node("Notes", page, (0.5, 0.5), (0.5, 0.5), (600, 640), (0, 60))
    b.text(notes, "", 28, INK, alignment=0)
    for part, x, method, caption in (("BtnUpdate", -200, "BtnUpdate", "Update"),
                                     ("BtnIgnore", 0, "BtnIgnore", "Ignore"),
                                     ("BtnClose", 200, "BtnClose", "Close")):
        node = b.node(part, page, (0.5, 0), (0.5, 0), (180, 80), (x, 70))
        graphic = b.image(node, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, raycast=True)
        b.button(node, graphic, window, method)
        label = b.node(part + "Text", node)
        b.text(label, caption, 30, INK)
    b.prefab("common/DlgAutoUpdate.prefab", update)
    download_window(b)


def download_window(b):
    """The package download: a bar that fills as bytes arrive, the percentage, and a stop button,
    each a child of the window (it finds them by name), over a page drawn first."""
    root = b.node("DlgAutoUpdateProcess")
    window = b.script(root, "AutoUpdateProcessWnd")
    shade = b.node("Shade", root)
    b.image(shade, {"r": 0, "g": 0, "b": 0, "a": 0.5}, raycast=True)
    page = b.node("Page", root, (0.5, 0.5), (0.5, 0.5), (660, 360), (0, 0))
    b.image(page, {"r": 0.96, "g": 0.96, "b": 0.94, "a": 1})
    bar = b.node("Progress", root, (0.5, 0.5), (0.5, 0.5), (560, 40), (0, 60))
    b.image(bar, {"r": 0.8, "g": 0.8, "b": 0.8, "a": 1})
    area = b.node("Fill Area", bar)
    fill = b.node("Fill", area, (0, 0), (0, 1), (0, 0), (0, 0))
    b.image(fill, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1})
    # The bar only shows progress: it takes no drags.
    b.script(bar, "Slider", [["m_Interactable", "bool"], ["m_FillRect", "PPtr<$RectTransform>"],
                             ["m_MinValue", "float"], ["m_MaxValue", "float"], ["m_Value", "float"]],
             {"m_Interactable": False, "m_FillRect": {"id": fill[1]}, "m_MinValue": 0, "m_MaxValue": 1,
              "m_Value": 0})
    percent = b.node("Percent", root, (0.5, 0.5), (0.5, 0.5), (560, 50), (0, -10))
    b.text(percent, "", 30, INK)
    stop = b.node("BtnStop", root, (0.5, 0.5), (0.5, 0.5), (200, 80), (0, -110))
    graphic = b.image(stop, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, raycast=True)
    b.button(stop, graphic, window, "onStop")
    label = b.node("BtnStopText", stop)
    b.text(label, "Stop", 30, INK)
    b.prefab("common/DlgAutoUpdateProcess.prefab", root)


def main():
    b = Bundle()
    start_login_screen(b)
    common_dialogs(b)
    frame_prefabs.build(b)
    frame_prefabs.game_sprites(b)
    account_prefabs.build(b)
    novel_prefabs.novel_setting_panel(b)
    debug_prefabs.build(b)
    content_screens_prefabs.content_screens(b)
    item_prefabs.build(b)
    chat_prefabs.build(b)
    pet_prefabs.build(b)
    security_prefabs.build(b)
    qr_login_prefabs.build(b)
    passport_prefabs.build(b)
    novel_screens_prefabs.build(b)
    game_prefabs.build(b)
    market_prefabs.build(b)
    with open(sys.argv[1], "w") as out:
        json.dump(b.document(), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
