#!/usr/bin/env python3
"""Writes content/samples/chat: a scene with the chat dialog of the gui bundle's prefab, the rows
its lists make as inactive templates beside it, and the sample's stage hand, which gives the chat
a hero, a short history with emotions and emotion frames of solid colours, and opens it on the
general channel. The scene is made by the same builders as the gui bundle.
usage: chat_sample.py OUT_FOLDER"""
import json
import os
import shutil
import sys

import chat_prefabs
import gui_bundle

SHARED = "sharedassets0.assets"
FRAME_SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "samples", "frame")
SCENE_SCRIPTS = [
    ("Canvas", "OrvaneEngine", "OrvaneEngine.dll"),
    ("GraphicRaycaster", "OrvaneEngine.UI", "OrvaneEngine.UI.dll"),
    ("EventSystem", "OrvaneEngine.EventSystems", "OrvaneEngine.UI.dll"),
    ("TouchInputModule", "OrvaneEngine.EventSystems", "OrvaneEngine.UI.dll"),
    ("SampleChatSetup", "Samples", "Assembly-CSharp.dll"),
]


def rect_of(b, node):
    return next(o for o in b.objects if o["id"] == node[1])


def build():
    for script in SCENE_SCRIPTS:
        if script not in gui_bundle.SCRIPTS:
            gui_bundle.SCRIPTS.append(script)
    b = gui_bundle.Bundle()
    canvas = b.node("Canvas")
    # The canvas covers the screen by itself.
    rect_of(b, canvas).pop("fields")
    b.script(canvas, "Canvas")
    b.script(canvas, "GraphicRaycaster")
    b.script(canvas, "SampleChatSetup")
    start = len(b.objects)
    chat_prefabs.chat_dialog(b)
    dialog = next(o for o in b.objects[start:] if o["class"] == "RectTransform" and "parent" not in o)
    dialog["parent"] = canvas[1]
    templates = b.node("Templates", canvas, active=False)
    start = len(b.objects)
    chat_prefabs.rows(b)
    for o in b.objects[start:]:
        if o["class"] == "RectTransform" and "parent" not in o:
            o["parent"] = templates[1]
    events = b.new_id()
    b.objects.append({"id": events, "class": "GameObject", "name": "EventSystem", "fields": {"m_IsActive": True}})
    b.objects.append({"id": b.new_id(), "class": "Transform", "gameObject": events})
    for name in ("EventSystem", "TouchInputModule"):
        b.objects.append({"id": b.new_id(), "class": "MonoBehaviour", "gameObject": events,
                          "fields": {"m_Enabled": True, "m_Script": {"id": b.script_ids[name]}}})
    camera = b.new_id()
    b.objects.append({"id": camera, "class": "GameObject", "name": "Main Camera",
                      "fields": {"m_IsActive": True, "m_Tag": 5}})
    b.objects.append({"id": b.new_id(), "class": "Transform", "gameObject": camera})
    b.objects.append({"id": b.new_id(), "class": "Camera", "gameObject": camera, "fields": {
        "m_Enabled": True, "m_ClearFlags": 2, "m_BackGroundColor": {"r": 0.1, "g": 0.1, "b": 0.15, "a": 1}}})
    return b


def scene_files(b):
    scripts = [o for o in b.objects if o["class"] == "MonoScript"]
    level = []
    for o in b.objects:
        if o["class"] == "MonoScript":
            continue
        fields = o.get("fields", {})
        if "m_Script" in fields:
            fields["m_Script"] = {"file": SHARED, "id": fields["m_Script"]["id"]}
        level.append(o)
    shared = {"file": SHARED, "objects": [{"id": 1, "class": "PreloadData", "fields": {
        "m_Assets": [{"id": o["id"]} for o in scripts]}}] + scripts}
    return {"file": "level0", "types": gui_bundle.TYPES, "objects": level}, shared


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    level, shared = scene_files(build())
    for name, doc in (("level0.json", level), ("sharedassets0.json", shared)):
        with open(os.path.join(out, name), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
    for name in ("globalgamemanagers.json", "globalgamemanagers.assets.json"):
        shutil.copyfile(os.path.join(FRAME_SAMPLE, name), os.path.join(out, name))


if __name__ == "__main__":
    main()
