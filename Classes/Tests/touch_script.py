"""The app's input scripts (`--input FILE`) for the app tests: taps as touch lines."""


def taps_script(taps, first_frame=3):
    """(text, next frame) of an input script tapping each (x, y) point in turn: a touch begins
    on a frame and ends two frames later, the next tap four frames after the last began."""
    lines, frame = [], first_frame
    for number, (x, y) in enumerate(taps, start=1):
        lines.append("%d began %d %d %d\n%d ended %d %d %d\n" % (frame, number, x, y, frame + 2, number, x, y))
        frame += 4
    return "".join(lines), frame
