"""The caption colour a coloured background reads best under: the dark ink or white, whichever
stands out more (contrast ratio of relative luminances), so a button's caption stays readable
whatever fill its screen gives it."""

INK = {"r": 0.1, "g": 0.1, "b": 0.12, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}


def _linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(colour):
    return 0.2126 * _linear(colour["r"]) + 0.7152 * _linear(colour["g"]) + 0.0722 * _linear(colour["b"])


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def caption_on(background):
    """INK or WHITE, whichever contrasts more with background."""
    return INK if contrast(INK, background) >= contrast(WHITE, background) else WHITE
