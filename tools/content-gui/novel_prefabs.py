"""The novel reader's prefabs for the gui bundle: the settings panel, placed under the reader
dialog. The panel's behaviour finds its parts by name: "Background", "Caption<i>", "Theme<i>"
(its colour is the theme it stands for) with "ThemeFrame<i>", "Size<i>" with "SizeFrame<i>" and
a label, "WifiOnly" and "Always" with labels, and "Brightness" (the slider)."""

INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
FRAME = {"r": 0.96, "g": 0.62, "b": 0.18, "a": 0.6}
# Page colours; the panel's behaviour holds the font colour of each, in this order.
THEMES = [{"r": 1, "g": 1, "b": 1, "a": 1}, {"r": 0.96, "g": 0.91, "b": 0.78, "a": 1},
          {"r": 0.8, "g": 0.91, "b": 0.8, "a": 1}, {"r": 0.15, "g": 0.15, "b": 0.17, "a": 1}]
# The behaviour's font sizes, in this order.
SIZES = [24, 28, 32, 36]


def choice(b, node, graphic, target, method, argument):
    """A button that calls method(argument) on the panel (an int argument: mode 3)."""
    call = {"m_Target": {"id": target}, "m_MethodName": method, "m_Mode": 3,
            "m_Arguments": {"m_IntArgument": argument}}
    return b.script(node, "Button", [["m_Interactable", "bool"], ["m_TargetGraphic", "PPtr<$Graphic>"],
                                     ["m_OnClick", "Button/ButtonClickedEvent"]], {
        "m_Interactable": True, "m_TargetGraphic": {"id": graphic},
        "m_OnClick": {"m_PersistentCalls": {"m_Calls": [call]}}})


def novel_setting_panel(b):
    root = b.node("GuiNovelSettingDlg")
    panel = b.script(root, "GuiNovelSettingDlg")
    background = b.node("Background", root, (0, 0), (1, 0), (0, 640), (0, 320))
    b.image(background, {"r": 1, "g": 1, "b": 1, "a": 0.96}, raycast=True)
    for i, (caption, y) in enumerate((("Brightness", -60), ("Theme", -180), ("Font size", -320),
                                      ("Download", -460))):
        node = b.node("Caption%d" % i, background, (0, 1), (0, 1), (200, 50), (130, y))
        b.text(node, caption, 30, INK, alignment=3)
    bar = b.node("Brightness", background, (0, 1), (0, 1), (420, 40), (480, -60))
    b.image(bar, {"r": 0.8, "g": 0.8, "b": 0.8, "a": 1}, raycast=True)
    brightness = b.script(bar, "BrightnessSlider")
    # Each move of the slider sets the screen's brightness at once (a dynamic float call).
    b.script(bar, "Slider", [["m_Interactable", "bool"], ["m_MinValue", "float"], ["m_MaxValue", "float"],
                             ["m_Value", "float"], ["m_OnValueChanged", "Slider/SliderEvent"]],
             {"m_Interactable": True, "m_MinValue": 0, "m_MaxValue": 1, "m_Value": 0.5,
              "m_OnValueChanged": {"m_PersistentCalls": {"m_Calls": [
                  {"m_Target": {"id": brightness}, "m_MethodName": "DoValueChange", "m_Mode": 0}]}}})
    for i, colour in enumerate(THEMES):
        node = b.node("Theme%d" % i, background, (0, 1), (0, 1), (96, 96), (300 + 120 * i, -180))
        graphic = b.image(node, colour, raycast=True)
        frame = b.node("ThemeFrame%d" % i, node, size=(12, 12))
        b.image(frame, FRAME)
        choice(b, node, graphic, panel, "BtnThemeColorClick", i)
    for i, size in enumerate(SIZES):
        node = b.node("Size%d" % i, background, (0, 1), (0, 1), (96, 80), (300 + 120 * i, -320))
        graphic = b.image(node, {"r": 0.94, "g": 0.94, "b": 0.94, "a": 1}, raycast=True)
        frame = b.node("SizeFrame%d" % i, node, size=(8, 8))
        b.image(frame, FRAME)
        label = b.node("SizeLabel%d" % i, node)
        b.text(label, "A", size, INK)
        choice(b, node, graphic, panel, "BtnFontSizeClick", i)
    for part, x, method, caption in (("WifiOnly", 360, "BtnWifiOnlyClick", "Wi-Fi only"),
                                     ("Always", 600, "BtnDownloadAlway", "Always")):
        node = b.node(part, background, (0, 1), (0, 1), (220, 80), (x, -460))
        graphic = b.image(node, {"r": 0.94, "g": 0.94, "b": 0.94, "a": 1}, raycast=True)
        label = b.node(part + "Label", node)
        b.text(label, caption, 28, INK)
        b.button(node, graphic, panel, method)
    close = b.node("BtnClose", background, (0.5, 0), (0.5, 0), (300, 80), (0, 60))
    graphic = b.image(close, {"r": 0.96, "g": 0.62, "b": 0.18, "a": 1}, raycast=True)
    b.button(close, graphic, panel, "BtnCloseClick")
    label = b.node("BtnCloseText", close)
    b.text(label, "Close", 32, INK)
    b.prefab("novel/GuiNovelSettingDlg.prefab", root)
