"""The colours the app's own screens paint, as the road tests read them back from screenshots:
one name a colour, for every script that looks for it."""

# The dark blue of the start screen's panel, the dialogs' title bands and the debug panel.
BAND = (22, 79, 107)
# The orange of the buttons and of the points mall's swatches.
ORANGE = (244, 158, 45)
