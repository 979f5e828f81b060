#!/usr/bin/env python3
"""Every text of the default content's GUI bundle stands out from what is drawn behind it: the
contrast ratio (relative luminance, (L1 + 0.05) / (L2 + 0.05)) of the text's colour, blended over
its background by its alpha, and the background is at least 4.5:1. The background is the nearest
enclosing object's opaque image (its colour times its sprite's texture colour, when the texture
is of one colour), or, for a label over sibling pictures, the last opaque image drawn before it
whose rectangle holds the label's. A text with no opaque image behind it in its prefab is
left to the screen it is shown on.
usage: gui_contrast.py GUI.json"""
import collections
import json
import os
import sys

MINIMUM = 4.5
# Images a loader fills with a picture at run time (an item's icon): what shows under their texts
# is not known from the prefab.
PICTURE_SLOTS = {"Icon"}
# The folder of the bundle source, which picture files are named from.
FOLDER = "."
# The rectangles worked out so far, by game object.
KNOWN = {}


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    high, low = max(la, lb), min(la, lb)
    return (high + 0.05) / (low + 0.05)


def blend(colour, alpha, under):
    return tuple(c * alpha + u * (1 - alpha) for c, u in zip(colour, under))


def load(path):
    with open(path) as f:
        objects = json.load(f)["objects"]
    by_id = {o["id"]: o for o in objects}
    scripts = {o["id"]: o["name"] for o in objects if o["class"] == "MonoScript"}
    rects = {o["gameObject"]: o for o in objects if o["class"] == "RectTransform"}
    owner_of_rect = {o["id"]: o["gameObject"] for o in objects if o["class"] == "RectTransform"}
    components = {}
    for o in objects:
        if o["class"] == "MonoBehaviour":
            name = scripts.get(o["fields"]["m_Script"]["id"])
            components.setdefault(o["gameObject"], {})[name] = o
    children = {}
    order = []
    for o in objects:
        if o["class"] == "RectTransform":
            order.append(o["gameObject"])
            if "parent" in o:
                children.setdefault(owner_of_rect[o["parent"]], []).append(o["gameObject"])
    return by_id, rects, owner_of_rect, components, children, order


def image_colour(by_id, image):
    """An image's drawn colour and alpha, or None when its sprite is not of one colour or a loader
    puts a picture on it at run time."""
    if by_id[image["gameObject"]]["name"] in PICTURE_SLOTS:
        return None
    f = image["fields"]
    colour = f.get("m_Color", {"r": 1, "g": 1, "b": 1, "a": 1})
    rgb, alpha = (colour["r"], colour["g"], colour["b"]), colour["a"]
    sprite = f.get("m_Sprite")
    if sprite and sprite.get("id"):
        texture = by_id[by_id[sprite["id"]]["fields"]["m_RD"]["texture"]["id"]]
        solid = texture.get("solidColour") or picture_background(texture)
        if solid is None:
            return None
        rgb = tuple(c * s / 255.0 for c, s in zip(rgb, solid[:3]))
        alpha *= solid[3] / 255.0
    return rgb, alpha


def picture_background(texture):
    """The most common texel of a drawn RGBA32 picture (its background), or None when the texture
    holds no picture read from a file."""
    data = texture.get("fields", {}).get("image data")
    if not isinstance(data, dict) or "bytesFromFile" not in data or texture["fields"].get("m_TextureFormat") != 4:
        return None
    with open(os.path.join(FOLDER, data["bytesFromFile"]), "rb") as f:
        texels = f.read()
    counts = collections.Counter(texels[i:i + 4] for i in range(0, len(texels) - 3, 4))
    return list(counts.most_common(1)[0][0])


# The screen a prefab's root stretches over, in canvas units.
SCREEN = (0.0, 0.0, 750.0, 1334.0)


def area_of(rects, owner_of_rect, go, known):
    """The rectangle (left, bottom, right, top) go's transform covers, its prefab's root over the
    screen."""
    if go in known:
        return known[go]
    f = rects[go]["fields"]
    parent = rects[go].get("parent")
    x0, y0, x1, y1 = area_of(rects, owner_of_rect, owner_of_rect[parent], known) if parent is not None else SCREEN
    box = []
    for axis, (low, high) in enumerate(((x0, x1), (y0, y1))):
        key = "xy"[axis]
        a0 = low + (high - low) * f["m_AnchorMin"][key]
        a1 = low + (high - low) * f["m_AnchorMax"][key]
        size = a1 - a0 + f["m_SizeDelta"][key]
        centre = a0 + (a1 - a0) * f["m_Pivot"][key] + f["m_AnchoredPosition"][key] + (0.5 - f["m_Pivot"][key]) * size
        box.append((centre - size / 2, centre + size / 2))
    known[go] = (box[0][0], box[1][0], box[0][1], box[1][1])
    return known[go]


def covers(rects, owner_of_rect, known, under, over):
    """Whether under's rectangle holds the centre of over's."""
    ux0, uy0, ux1, uy1 = area_of(rects, owner_of_rect, under, known)
    ox0, oy0, ox1, oy1 = area_of(rects, owner_of_rect, over, known)
    cx, cy = (ox0 + ox1) / 2, (oy0 + oy1) / 2
    return ux0 <= cx <= ux1 and uy0 <= cy <= uy1


def path_of(by_id, rects, owner_of_rect, go):
    names = []
    while go is not None:
        names.append(by_id[go]["name"])
        parent = rects[go].get("parent")
        go = owner_of_rect[parent] if parent is not None else None
    return "/".join(reversed(names))


def backgrounds(by_id, rects, owner_of_rect, components, children, go):
    """The background colours a text on go is drawn over: the images of the enclosing objects (or
    of an earlier sibling of the same rectangle) blended from the nearest opaque one up, or none
    when no opaque image lies behind the text in its prefab."""
    layers = []
    current = go
    while True:
        parent = rects[current].get("parent")
        if parent is None:
            return []
        parent_go = owner_of_rect[parent]
        drawn = None
        # An earlier sibling under the text (a card or a button's picture beside its label).
        for sibling in reversed(children.get(parent_go, [])[:children[parent_go].index(current)]):
            image = components.get(sibling, {}).get("Image")
            if image and by_id[sibling]["fields"]["m_IsActive"] and covers(rects, owner_of_rect, KNOWN, sibling, go):
                drawn = (by_id[sibling]["name"], image_colour(by_id, image))
                break
        if drawn is None and components.get(parent_go, {}).get("Image"):
            drawn = (by_id[parent_go]["name"], image_colour(by_id, components[parent_go]["Image"]))
        if drawn is not None:
            name, colour = drawn
            if colour is None:
                return []
            if colour[1] >= 0.99:
                under = colour[0]
                for rgb, alpha in reversed(layers):
                    under = blend(rgb, alpha, under)
                return [(name, under)]
            if colour[1] > 0.02:
                layers.append(colour)
        current = parent_go


def failures(path):
    by_id, rects, owner_of_rect, components, children, order = load(path)
    found = []
    for go in order:
        text = components.get(go, {}).get("Text")
        if text is None:
            continue
        colour = text["fields"]["m_Color"]
        rgb, alpha = (colour["r"], colour["g"], colour["b"]), colour["a"]
        if alpha < 0.05:
            continue  # not meant to be read (a hidden copy of another text)
        for name, under in backgrounds(by_id, rects, owner_of_rect, components, children, go):
            shown = blend(rgb, alpha, under)
            got = ratio(shown, under)
            if got < MINIMUM:
                found.append("%s: %.2f:1 (text %s over %s %s)" % (
                    path_of(by_id, rects, owner_of_rect, go), got,
                    tuple(round(c * 255) for c in shown), name, tuple(round(c * 255) for c in under)))
    return found


def main():
    global FOLDER
    FOLDER = os.path.dirname(os.path.abspath(sys.argv[1]))
    found = failures(sys.argv[1])
    for line in found:
        print("low contrast: " + line)
    if found:
        print("FAIL: %d texts below %.1f:1" % (len(found), MINIMUM))
        sys.exit(1)
    print("every text at least %.1f:1" % MINIMUM)


if __name__ == "__main__":
    main()
