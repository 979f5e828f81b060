#!/usr/bin/env python3
"""The settings dialog of the default content's GUI bundle labels what it shows: the masked phone
and the points each sit on a row beside a caption that names them ("Phone", "Points"), and the
rows captioned by the string table's feedback and help texts (Caption20018, Caption20019) hold
no value of their own, so "Feedback" is never read beside the phone number.
usage: settings_rows.py GUI.json"""
import json
import sys

EXPECTED = {"PhoneText": "Phone", "PointsText": "Points"}


def main():
    with open(sys.argv[1]) as f:
        objects = json.load(f)["objects"]
    scripts = {o["id"]: o["name"] for o in objects if o["class"] == "MonoScript"}
    names = {o["id"]: o["name"] for o in objects if o["class"] == "GameObject"}
    parent_of, owner = {}, {}
    for o in objects:
        if o["class"] == "RectTransform":
            owner[o["id"]] = o["gameObject"]
            if "parent" in o:
                parent_of[o["gameObject"]] = o["parent"]
    texts = {o["gameObject"]: o["fields"].get("m_Text", "") for o in objects
             if o["class"] == "MonoBehaviour" and scripts.get(o["fields"]["m_Script"]["id"]) == "Text"}
    children = {}
    for go, rect in parent_of.items():
        children.setdefault(owner[rect], []).append(go)

    def root_of(go):
        while go in parent_of:
            go = owner[parent_of[go]]
        return go

    settings = [go for go in names if names[go] == "GUISettingDlg" and go not in parent_of]
    if len(settings) != 1:
        print("FAIL: %d settings dialogs in the bundle" % len(settings))
        sys.exit(1)
    failed = False
    for go in names:
        if root_of(go) != settings[0]:
            continue
        row = owner[parent_of[go]] if go in parent_of else None
        siblings = [s for s in children.get(row, []) if s != go and s in texts]
        if names[go] in EXPECTED:
            captions = [texts[s] for s in siblings]
            if captions != [EXPECTED[names[go]]]:
                print("%s sits beside %s, not a caption %r" % (names[go], captions, EXPECTED[names[go]]))
                failed = True
        if names[go] in ("Caption20018", "Caption20019") and siblings:
            print("%s's row also shows %s" % (names[go], [names[s] for s in siblings]))
            failed = True
    if failed:
        print("FAIL")
        sys.exit(1)
    print("the phone and the points are labelled; feedback and help rows hold no value")


if __name__ == "__main__":
    main()
