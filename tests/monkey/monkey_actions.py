"""The actions of a random-input run, drawn from its seed alone.

Nothing here looks at the running viewer: an action names where it acts as
fractions of a window, a menu or the screen, and what it finds there is
resolved when it runs. So a seed gives the same sequence every run, whatever
the viewer does with it, and new menu items, dialogs and keys are reached
without being listed here.
"""
import random
import re

# The keys a user presses besides the viewer's own: the ones that move
# through menus and dialogs and type into their fields.
EXTRA_KEYS = ["Return", "Tab", "Shift+Tab", "Esc", "Space", "Up", "Down", "Left", "Right", "Delete",
              "Backspace", "Alt+F4", "Ctrl+Q", "Ctrl+W", "Ctrl+C", "Ctrl+V", "Ctrl+A", "F1", "F10"]

# Typed into whatever field has the keyboard; every text a dialog's number
# and text fields could get, good and bad.
TYPED_TEXTS = ["0", "1", "10", "-3", "2.5", "65504", "1e9", "-0", "nan", "inf", "abc", "0,5", "1023", "16",
               "rgb", "x", "", "99999999999999999999"]

# Every action with its weight out of the sum; "check" is not drawn but put
# in after every CHECK_EVERY actions.
WEIGHTS = [
    ("key", 28), ("menu-click", 10), ("menu-keys", 8), ("drag", 10), ("wheel", 8), ("click", 7),
    ("type", 6), ("resize", 4), ("open", 7), ("drop", 4), ("close", 1), ("exit", 1), ("pause", 4),
    ("restart-with-file", 2),
]
CHECK_EVERY = 12


def keys_from_help(help_text):
    """The keys of the viewer's key table, as its --help lists them (the
    pointer gestures left out): "Ctrl+0", "PgDown", "Shift+E", "+", ..."""
    keys = []
    in_keys = False
    for line in help_text.splitlines():
        if line.startswith("Keys:"):
            in_keys = True
            continue
        if not in_keys:
            continue
        if not line.startswith("  "):
            break
        column = line[2:19].strip()
        for key in column.split(", "):
            if "drag" in key or "Wheel" in key or not key:
                continue
            keys.append(key)
    return keys


def shortcuts_from_forms(form_texts):
    """The shortcuts the designer forms give the menus' commands."""
    found = []
    for text in form_texts:
        found += re.findall(r'<property name="shortcut">\s*<string>([^<]+)</string>', text)
    return found


def _fraction(rng):
    return round(rng.random(), 3)


def _action(rng, kind, keys, file_count):
    if kind == "key":
        return ("key", rng.choice(keys))
    if kind == "menu-click":
        # A title, then up to two clicks in what it opened; now and then Esc.
        clicks = [(_fraction(rng), _fraction(rng)) for _ in range(rng.randint(0, 2))]
        flat = [v for xy in clicks for v in xy]
        return ("menu-click", round(rng.random() * 0.5, 3), *flat, rng.choice(["stay", "stay", "esc"]))
    if kind == "menu-keys":
        moves = [rng.choice(["Down", "Down", "Down", "Up", "Right", "Left"]) for _ in range(rng.randint(0, 8))]
        return ("menu-keys", round(rng.random() * 0.5, 3), *moves, rng.choice(["Return", "Return", "Esc"]))
    if kind == "drag":
        button, modifier = rng.choice([(1, "-"), (1, "-"), (1, "-"), (3, "-"), (1, "ctrl")])
        return ("drag", button, modifier, _fraction(rng), _fraction(rng), _fraction(rng), _fraction(rng),
                rng.randint(1, 16))
    if kind == "wheel":
        return ("wheel", rng.choice(["up", "down"]), rng.randint(1, 6), rng.choice(["-", "-", "ctrl"]),
                _fraction(rng), _fraction(rng))
    if kind == "click":
        return ("click", rng.choice([1, 1, 1, 3]), _fraction(rng), _fraction(rng))
    if kind == "type":
        return ("type", rng.choice(TYPED_TEXTS), rng.choice(["Return", "Tab", "-"]))
    if kind == "resize":
        return ("resize", round(0.2 + 0.8 * rng.random(), 3), round(0.2 + 0.8 * rng.random(), 3))
    if kind in ("open", "drop", "restart-with-file"):
        return (kind, rng.randrange(file_count))
    if kind == "pause":
        return ("pause", rng.randint(50, 1500))
    return (kind,)


def action_sequence(seed, keys, file_count):
    """Endless: the run takes as many as its time allows."""
    rng = random.Random(seed)
    kinds = [kind for kind, _ in WEIGHTS]
    weights = [weight for _, weight in WEIGHTS]
    count = 0
    while True:
        count += 1
        if count % (CHECK_EVERY + 1) == 0:
            yield ("check", round(0.4 + 0.5 * rng.random(), 3), round(0.4 + 0.5 * rng.random(), 3))
            continue
        kind = rng.choices(kinds, weights)[0]
        action = _action(rng, kind, keys, file_count)
        # Last, the time a user takes before the next action, in milliseconds.
        yield action + ("@%d" % rng.choice([0, 10, 30, 60, 120, 250]),)


def format_action(action):
    return " ".join(str(part) if part != "" else "''" for part in action)


def parse_action(line):
    """The inverse of format_action, for replaying a written-down sequence."""
    words = line.split()
    if words and words[0] in ("key", "type"):
        # Keys and texts as written: "-0" is not "0", nor the key 1 a number.
        return (words[0], "" if words[1] == "''" else words[1], *words[2:])
    parts = []
    for word in words:
        if word == "''":
            parts.append("")
            continue
        try:
            parts.append(int(word))
            continue
        except ValueError:
            pass
        parts.append(float(word) if re.fullmatch(r"-?\d+\.\d+", word) else word)
    return tuple(parts)
