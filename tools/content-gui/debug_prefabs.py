"""Prefabs of the testers' tools in the common dialogs: the application-server switch
(DlgChangeServer: address and port fields, the debug switch, ok and cancel) and the command
console (WndConsole: the output, the input line and its buttons). Called from gui_bundle.py;
parts are found by name."""

SCRIPTS = [
    ("GuiCommonDlg/OkCancel_ChangeServer", "VqGUI.CommonDlg", "Assembly-CSharp.dll"),
    ("WndConsole", "", "Assembly-CSharp.dll"),
    ("Toggle", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("InputField", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
]
TYPES = {"Toggle/ToggleEvent": "event", "InputField/OnChangeEvent": "event"}

WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
SHADE = {"r": 0, "g": 0, "b": 0, "a": 0.6}
PANEL = {"r": 0.2, "g": 0.22, "b": 0.26, "a": 1}
ORANGE = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}
GREEN = {"r": 0.2, "g": 0.68, "b": 0.32, "a": 1}


def centred(b, name, parent, size, pos, active=True):
    return b.node(name, parent, (0.5, 0.5), (0.5, 0.5), size, pos, active=active)


def button(b, name, parent, size, pos, target, method, caption):
    node = centred(b, name, parent, size, pos)
    graphic = b.image(node, ORANGE, raycast=True)
    b.button(node, graphic, target, method)
    b.text(b.node(name + "Text", node), caption, 32, INK)


def field(b, name, parent, size, pos, font=34):
    node = centred(b, name, parent, size, pos)
    graphic = b.image(node, WHITE, raycast=True)
    text = b.text(b.node(name + "Text", node, size=(-20, -8)), "", font, INK, alignment=3)
    b.script(node, "InputField", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                  ["m_TextComponent", "PPtr<$Text>"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": graphic}, "m_TextComponent": {"id": text}})


def change_server(b):
    root = b.node("DlgChangeServer", active=False)
    b.image(root, SHADE, raycast=True)
    panel = centred(b, "Panel", root, (640, 560), (0, 0))
    b.image(panel, PANEL, raycast=True)
    dialog = b.script(root, "GuiCommonDlg/OkCancel_ChangeServer")
    b.text(centred(b, "Title", panel, (600, 60), (0, 220)), "Application server", 38)
    field(b, "Address", panel, (560, 80), (0, 110))
    field(b, "Port", panel, (560, 80), (0, 10))
    debug = centred(b, "Debug", panel, (560, 70), (0, -85))
    back = b.image(debug, WHITE, raycast=True)
    mark = centred(b, "Checkmark", debug, (50, 50), (-240, 0))
    check = b.image(mark, GREEN)
    b.text(centred(b, "DebugLabel", debug, (440, 60), (40, 0)), "Debug mode", 32, INK)
    b.script(debug, "Toggle", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                               ["m_Graphic", "PPtr<$Graphic>"], ["m_IsOn", "bool"],
                               ["m_OnValueChanged", "Toggle/ToggleEvent"]],
             {"m_Interactable": True, "m_TargetGraphic": {"id": back}, "m_Graphic": {"id": check}, "m_IsOn": True,
              # The dialog reads the switch each frame: a call back into it would keep it alive.
              "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": []}}})
    button(b, "BtnOk", panel, (240, 80), (-140, -200), dialog, "OnBtnOkClick", "OK")
    button(b, "BtnCancel", panel, (240, 80), (140, -200), dialog, "OnBtnCancelClick", "Cancel")
    b.prefab("common/DlgChangeServer.prefab", root)


def console(b):
    root = b.node("WndConsole", active=False)
    b.image(root, SHADE, raycast=True)
    console = b.script(root, "WndConsole")
    output = b.node("Output", root, (0, 0), (1, 1), (-40, -260), (0, 90))
    text = b.text(output, "", 28, WHITE, alignment=0)
    # Typed lines show as typed: no markup.
    b.objects[[o["id"] for o in b.objects].index(text)]["fields"]["m_FontData"]["m_RichText"] = False
    bar = b.node("Bar", root, (0, 0), (1, 0), (0, 180), (0, 90))
    b.image(bar, PANEL, raycast=True)
    field(b, "Input", bar, (700, 70), (0, 40), font=30)
    for i, (name, method, caption) in enumerate((("BtnSend", "OnBtnSender", "Send"), ("BtnPre", "OnBtnPre", "Prev"),
                                                 ("BtnNext", "OnBtnNext", "Next"),
                                                 ("BtnClean", "OnBtnClean", "Clear"),
                                                 ("BtnClose", "OnClose", "Close"))):
        button(b, name, bar, (130, 60), (-280 + 140 * i, -45), console, method, caption)
    b.prefab("common/WndConsole.prefab", root)


def build(b):
    change_server(b)
    console(b)
