"""Real input through an X server's XTest extension, and where the viewer's
windows are on that server's screen.

XSeat drives a viewer that is a client of that X server itself and reads its
windows from the server. WestonSeat drives weston's seat through the X server
weston's X11 backend runs in: the viewer's windows are Wayland surfaces
there, so the seat finds the main window on a screenshot of the compositor's
output.
"""
import re
import time

from Xlib import X, XK, Xatom, display
from Xlib.ext import xtest
from Xlib.protocol import event

# Qt's key names where X names the key otherwise.
_KEYSYM_NAMES = {
    "Ctrl": "Control_L", "Shift": "Shift_L", "Alt": "Alt_L", "Meta": "Super_L", "Esc": "Escape",
    "PgDown": "Next", "PgUp": "Prior", "Space": "space", "Backspace": "BackSpace", "Del": "Delete",
    "Ins": "Insert", "+": "plus", "=": "equal", "-": "minus", ".": "period", ",": "comma",
}
# The height of a menu bar, and the room a popup menu takes below its title
# where the seat cannot see the popup itself.
MENU_BAR_HEIGHT = 19
POPUP_GUESS = (240, 300)


def key_chord(text):
    """"Ctrl+Shift+C" -> ["Control_L", "Shift_L", "c"]; "+" and "Ctrl++" keep their plus."""
    parts = text.split("+")
    if text.endswith("+"):
        parts = parts[:-2] + ["+"] if len(parts) > 2 else ["+"]
    names = []
    for part in parts:
        name = _KEYSYM_NAMES.get(part, part)
        names.append(name.lower() if len(name) == 1 else name)
    return names


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def at(self, fx, fy):
        return (self.x + min(int(fx * self.width), self.width - 1),
                self.y + min(int(fy * self.height), self.height - 1))

    def __eq__(self, other):
        return isinstance(other, Rect) and vars(self) == vars(other)

    def __repr__(self):
        return "%dx%d+%d+%d" % (self.width, self.height, self.x, self.y)


class Seat:
    """What both seats share: XTest's keys, buttons and pointer."""

    def __init__(self, display_name):
        self.display = display.Display(display_name)
        self.root = self.display.screen().root
        geometry = self.root.get_geometry()
        self.screen = Rect(0, 0, geometry.width, geometry.height)
        self.pid = None
        self.last_title_at = (0, 0)

    def sync(self):
        self.display.sync()

    def move(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=int(x), y=int(y))
        self.sync()

    def button(self, number, press):
        xtest.fake_input(self.display, X.ButtonPress if press else X.ButtonRelease, number)
        self.sync()

    def click(self, x, y, number=1):
        self.move(x, y)
        time.sleep(0.02)
        self.button(number, True)
        time.sleep(0.02)
        self.button(number, False)

    def _keycode(self, name):
        # A character's keysym is its code point, in Latin-1.
        keysym = XK.string_to_keysym(name) or (ord(name) if len(name) == 1 and ord(name) < 256 else 0)
        if not keysym:
            raise ValueError("no key named %r" % name)
        keycode = self.display.keysym_to_keycode(keysym)
        if not keycode:
            raise ValueError("the server's keyboard has no %r" % name)
        # A sign on a key's shifted level is typed with Shift.
        shifted = self.display.keycode_to_keysym(keycode, 0) != keysym
        return keycode, shifted

    def _press(self, keycode, press):
        xtest.fake_input(self.display, X.KeyPress if press else X.KeyRelease, keycode)
        self.sync()

    def key(self, text):
        codes = []
        for name in key_chord(text):
            keycode, shifted = self._keycode(name)
            if shifted:
                codes.append(self._keycode("Shift_L")[0])
            codes.append(keycode)
        for keycode in codes:
            self._press(keycode, True)
            time.sleep(0.01)
        for keycode in reversed(codes):
            self._press(keycode, False)
            time.sleep(0.01)

    def type_text(self, text):
        for character in text:
            keycode, shifted = self._keycode(character)
            codes = [self._keycode("Shift_L")[0]] if shifted else []
            for code in codes + [keycode]:
                self._press(code, True)
            for code in reversed(codes + [keycode]):
                self._press(code, False)
            time.sleep(0.005)

    def hold(self, name, press):
        self._press(self._keycode(name)[0], press)

    def drag(self, button, start, end, steps, modifier=None):
        if modifier:
            self.hold(modifier, True)
        self.move(*start)
        time.sleep(0.02)
        self.button(button, True)
        for step in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * step / steps, start[1] + (end[1] - start[1]) * step / steps)
            time.sleep(0.015)
        self.button(button, False)
        if modifier:
            self.hold(modifier, False)

    def wheel(self, at, up, notches, modifier=None):
        self.move(*at)
        if modifier:
            self.hold(modifier, True)
        for _ in range(notches):
            self.button(4 if up else 5, True)
            self.button(4 if up else 5, False)
            time.sleep(0.02)
        if modifier:
            self.hold(modifier, False)

    def menu_bar(self):
        """Where the main window's menu bar is, or None when there is no main window."""
        main = self.main_rect()
        if main is None:
            return None
        return Rect(main.x, main.y, main.width, MENU_BAR_HEIGHT)

    def click_menu_title(self, fx):
        """A click on the menu bar at a fraction of its width; 0 is the first
        title (File), a few pixels in from the bar's edge."""
        bar = self.menu_bar()
        if bar is None:
            return False
        self.last_title_at = (bar.x + max(12, int(fx * bar.width)), bar.y + MENU_BAR_HEIGHT // 2)
        self.click(*self.last_title_at)
        return True

    def guessed_popup(self):
        x, y = self.last_title_at
        return Rect(max(0, x - 20), y + MENU_BAR_HEIGHT // 2 + 2, *POPUP_GUESS)

    def dismiss_popups(self):
        """Closes an open menu where Esc may not reach it."""

    def release_all(self):
        """Lets go of every modifier and button: a drag cut short must not
        leave one held for the next viewer."""
        for name in ("Control_L", "Shift_L", "Alt_L", "Super_L"):
            self._press(self._keycode(name)[0], False)
        for number in (1, 2, 3):
            self.button(number, False)


def _cardinal(window, atom):
    try:
        value = window.get_full_property(atom, Xatom.CARDINAL)
    except Exception:  # the window went while it was asked
        return None
    return value.value[0] if value and len(value.value) else None


class XSeat(Seat):
    """The viewer is a client of this X server, which has no window manager:
    the seat gives the keyboard to a window that is clicked or mapped, as a
    window manager would."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")
        self.transient_atom = self.display.intern_atom("WM_TRANSIENT_FOR")
        self.protocols_atom = self.display.intern_atom("WM_PROTOCOLS")
        self.delete_atom = self.display.intern_atom("WM_DELETE_WINDOW")
        self.source = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.xdnd = {name: self.display.intern_atom(name)
                     for name in ("XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
                                  "XdndFinished", "XdndLeave", "XdndSelection", "XdndActionCopy", "text/uri-list")}

    def _windows(self):
        """The viewer's mapped top-level windows, bottom first: (window, rect, popup, transient)."""
        found = []
        try:
            children = self.root.query_tree().children
        except Exception:
            return found
        for window in children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable or _cardinal(window, self.pid_atom) != self.pid:
                    continue
                geometry = window.get_geometry()
                transient = window.get_full_property(self.transient_atom, Xatom.WINDOW) is not None
            except Exception:
                continue
            if geometry.width <= 3 and geometry.height <= 3:
                continue
            found.append((window, Rect(geometry.x, geometry.y, geometry.width, geometry.height),
                          bool(attributes.override_redirect), transient))
        return found

    def describe_windows(self):
        """Every top-level window of the viewer, mapped or not, for a report."""
        lines = []
        for window in self.root.query_tree().children:
            try:
                if _cardinal(window, self.pid_atom) != self.pid:
                    continue
                attributes, geometry = window.get_attributes(), window.get_geometry()
                lines.append("0x%x %r %s %dx%d+%d+%d%s" % (
                    window.id, window.get_wm_name(), "mapped" if attributes.map_state == X.IsViewable else "unmapped",
                    geometry.width, geometry.height, geometry.x, geometry.y,
                    " popup" if attributes.override_redirect else ""))
            except Exception:
                continue
        return lines

    def main_window(self):
        """The first of the viewer's windows it made: dialogs made later, even
        those that name no parent, have higher ids."""
        windows = [(window, rect) for window, rect, popup, _ in self._windows() if not popup]
        if not windows:
            return None, None
        return min(windows, key=lambda found: found[0].id)

    def main_rect(self):
        return self.main_window()[1]

    def top_rect(self):
        """The topmost window that is not a popup: a dialog when one is open."""
        for _, rect, popup, _ in reversed(self._windows()):
            if not popup:
                return rect
        return None

    def popup_rect(self):
        for _, rect, popup, _ in reversed(self._windows()):
            if popup:
                return rect
        return self.guessed_popup()

    def await_popup(self, seconds):
        """Waits for a menu a title click opened; a title click that hit no
        title opens none."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if any(popup for _, _, popup, _ in self._windows()):
                return True
            time.sleep(0.02)
        return False

    def window_count(self):
        return len(self._windows())

    def focus_top(self):
        """Gives the keyboard to the topmost window, as a window manager does
        on a click or a new window."""
        for window, _, popup, _ in reversed(self._windows()):
            if not popup:
                try:
                    window.set_input_focus(X.RevertToParent, X.CurrentTime)
                    self.sync()
                except Exception:
                    pass
                return

    def ready(self):
        return self.main_rect() is not None

    def pane_sizes(self):
        """The sizes of the GL windows inside the main window (the panes)."""
        window, _ = self.main_window()
        sizes = []

        def walk(parent, level):
            try:
                children = parent.query_tree().children
            except Exception:
                return
            for child in children:
                try:
                    if child.get_attributes().map_state != X.IsViewable:
                        continue
                    if level >= 2 and child.get_wm_class() is None:
                        geometry = child.get_geometry()
                        sizes.append((geometry.width, geometry.height))
                        continue
                except Exception:
                    continue
                walk(child, level + 1)

        if window is not None:
            walk(window, 1)
        return sorted(sizes)

    def resize(self, fw, fh):
        window, rect = self.main_window()
        if window is None:
            return None
        width = max(320, int(fw * self.screen.width))
        height = max(240, int(fh * self.screen.height))
        if abs(width - rect.width) < 8 and abs(height - rect.height) < 8:
            width = max(320, rect.width - 64) if rect.width > 400 else rect.width + 64
        try:
            window.configure(width=width, height=height)
            self.sync()
        except Exception:
            return None
        return width, height

    def close(self):
        """What a window manager's close button sends."""
        window, _ = self.main_window()
        if window is None:
            return
        message = event.ClientMessage(window=window, client_type=self.protocols_atom,
                                      data=(32, [self.delete_atom, X.CurrentTime, 0, 0, 0]))
        try:
            window.send_event(message)
            self.sync()
        except Exception:
            pass

    def drop(self, path, x, y):
        """Drags `path` from a file manager over (x, y) and drops it there:
        the drag-and-drop protocol's source side, answering the viewer's
        request for the file's address. Returns whether the viewer took it."""
        window, _ = self.main_window()
        if window is None:
            return False
        atoms = self.xdnd
        uri = ("file://" + path + "\r\n").encode()
        self.source.set_selection_owner(atoms["XdndSelection"], X.CurrentTime)

        def send(kind, data):
            window.send_event(event.ClientMessage(window=window, client_type=atoms[kind],
                                                  data=(32, [self.source.id] + data)))
            self.sync()

        self.move(x, y)
        send("XdndEnter", [5 << 24, atoms["text/uri-list"], 0, 0])
        send("XdndPosition", [0, (int(x) << 16) | int(y), X.CurrentTime, atoms["XdndActionCopy"]])
        # The viewer asks for the address while it decides whether to take it.
        accepted = self._await_message(atoms["XdndStatus"], 3.0, uri)
        if accepted is None or not accepted.data[1][1] & 1:
            send("XdndLeave", [0, 0, 0, 0])
            return False
        send("XdndDrop", [0, X.CurrentTime, 0, 0])
        return self._await_message(atoms["XdndFinished"], 10.0, uri) is not None

    def _await_message(self, kind, seconds, uri=None):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.display.pending_events():
                received = self.display.next_event()
                if received.type == X.ClientMessage and received.client_type == kind:
                    return received
                if received.type == X.SelectionRequest and uri is not None:
                    self._answer(received, uri)
            time.sleep(0.01)
        return None

    def _answer(self, request, uri):
        requestor = request.requestor
        requestor.change_property(request.property, request.target, 8, uri)
        requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                   selection=request.selection, target=request.target,
                                                   property=request.property))
        self.sync()


# Qt's own window decoration on Wayland: its title bar, and where in it the
# close button is, from the window's top-right corner.
_TITLE_HEIGHT = 30
_CLOSE_FROM_RIGHT = (16, 14)
# Weston's panel along the output's top, where it has one.
_PANEL_HEIGHT = 32
# A window's light face against weston's dark background, at least this wide.
_LIGHT_RUN = re.compile(rb"(?:[\xd8-\xff]{3}[\x00-\xff]){160,}")


class WestonSeat(Seat):
    """Weston's seat, through the X server its X11 backend runs in."""

    def __init__(self, display_name, panel=True):
        super().__init__(display_name)
        self.window = None
        self.top = _PANEL_HEIGHT + 8 if panel else 0
        # The output is weston's window, from the X server's corner.
        for child in self.root.query_tree().children:
            geometry = child.get_geometry()
            if geometry.width >= 320 and geometry.height >= 240:
                self.screen = Rect(geometry.x, geometry.y, geometry.width, geometry.height)
                break
        self.enter()

    def enter(self):
        """Leads the pointer out of weston's window and back in. The X11
        backend takes the pointer's place from the X server only as it
        enters the window, and from then on adds up each motion's distance:
        a pointer that never entered moves weston's from the output's corner,
        and every click lands elsewhere than aimed."""
        Seat.move(self, self.screen.x + self.screen.width + 8, self.screen.y + self.screen.height + 8)
        time.sleep(0.05)
        Seat.move(self, self.screen.x + self.screen.width // 2, self.screen.y + self.screen.height // 2)
        time.sleep(0.05)

    def move(self, x, y):
        # Never onto weston's panel: its launcher starts a terminal, which
        # would then take the keys meant for the viewer.
        super().move(min(max(x, 0), self.screen.width - 1), min(max(y, self.top), self.screen.height - 1))

    def locate(self):
        """Finds the viewer's main window on the compositor's output: the
        first wide light face below the panel, down to where its left edge
        stops being light."""
        image = self.root.get_image(0, 0, self.screen.width, self.screen.height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = self.screen.width * 4
        top = None
        for y in range(self.top, self.screen.height):
            run = _LIGHT_RUN.search(data, y * stride, (y + 1) * stride)
            if run:
                top, left, right = y, (run.start() - y * stride) // 4, (run.end() - y * stride) // 4
                break
        if top is None:
            self.window = None
            return None
        bottom = top
        edge = left + 1
        while bottom + 1 < self.screen.height and min(data[(bottom + 1) * stride + edge * 4:][:3]) >= 0xD8:
            bottom += 1
        self.window = Rect(left, top, right - left, bottom - top + 1)
        return self.window

    def main_rect(self):
        """The window's client area, below Qt's title bar."""
        if self.window is None:
            self.locate()
        if self.window is None:
            return None
        w = self.window
        return Rect(w.x + 3, w.y + _TITLE_HEIGHT, w.width - 6, max(1, w.height - _TITLE_HEIGHT - 3))

    def top_rect(self):
        return self.main_rect()

    def popup_rect(self):
        return self.guessed_popup()

    def await_popup(self, seconds):
        # No way to see a popup from here but a screenshot: a user's pause.
        time.sleep(min(seconds, 0.4))
        return True

    def window_count(self):
        return 1

    def focus_top(self):
        pass  # weston gives the keyboard to what is mapped or clicked

    def ready(self):
        return True

    def pane_sizes(self):
        return []

    def release_all(self):
        """Taps every modifier: weston's X11 backend can miss a release, and
        then goes on seeing the key held, so that its move, a click on the
        close button and File > Exit all come with Ctrl. A release of a key
        the X server has up sends nothing; a press and a release do."""
        for name in ("Control_L", "Shift_L", "Alt_L"):
            self._press(self._keycode(name)[0], True)
            self._press(self._keycode(name)[0], False)
        for number in (1, 2, 3):
            self.button(number, False)
        self.enter()

    def dismiss_popups(self):
        """A click on the desktop beside the window: Esc does not always reach
        a popup menu through weston's seat, and an open popup takes the next
        click, weston's move and resize included, to close itself."""
        window = self.window or self.locate()
        corners = [(2, self.screen.height - 3), (self.screen.width - 3, self.screen.height - 3),
                   (self.screen.width - 3, self.top + 2), (2, self.top + 2)]
        for x, y in corners:
            if window is None or not (window.x <= x < window.x + window.width and window.y <= y < window.y + window.height):
                self.click(x, y)
                time.sleep(0.2)
                return

    def resize(self, fw, fh):
        """A drag on the bottom-right corner of Qt's window frame, whose
        resize the compositor carries out; weston's own Super bindings are
        left alone, as their modifier can stay held in its X11 backend."""
        window = self.locate()
        if window is None:
            return None
        start = (window.x + window.width - 2, window.y + window.height - 2)
        if start[0] >= self.screen.width - 1 or start[1] >= self.screen.height - 1:
            return None  # the corner is off the output
        end = (window.x + max(320, int(fw * (self.screen.width - window.x))),
               window.y + max(240, int(fh * (self.screen.height - window.y))))
        if abs(end[0] - start[0]) < 8 and abs(end[1] - start[1]) < 8:
            end = (start[0] - 64, start[1] - 48)
        self.drag(1, start, end, 8)
        self.window = None
        return end

    def close(self):
        """The close button of Qt's title bar, where it is on the output."""
        window = self.locate()
        if window is None or window.x + window.width >= self.screen.width - 1:
            return
        self.click(window.x + window.width - _CLOSE_FROM_RIGHT[0], window.y + _CLOSE_FROM_RIGHT[1])

    def describe_windows(self):
        return ["main window at %r on the compositor's output" % self.window]

    def drop(self, path, x, y):
        # A drag would have to come from another Wayland client.
        return False
