#!/usr/bin/python3
"""A seeded random-input run of the real viewer: keys of its key table and
its menus' shortcuts, menus opened by click and by keyboard, drags and wheel
turns, resizes, full screen, opens through the dialog, by drop and from the
command line, dialogs used and closed, exits, all sent as real input through
an X server, or through weston's seat.

Every few seconds it checks that the viewer lives, that its panes follow a
resize within a second, that its resident size, descriptors and decoder
processes stay within bounds and that no sanitizer has spoken. On a failure
it prints the seed and the last 100 actions, and keeps the viewer's log, a
screenshot and the dead viewer's stacks in the run's folder. Exit code 0: no
fault; 1: a fault; 2: the run could not be set up.

  monkey.py --viewer BIN --seconds N --seed S [--x11 DISPLAY | --own-x11 | --wayland SOCKET --seat DISPLAY
            | --own-weston]
  monkey.py --list N --seed S ...       print the first N actions and stop
  monkey.py --replay FILE ...           run the actions written in FILE, in order
"""
import argparse
import collections
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from monkey_actions import action_sequence, format_action, keys_from_help, parse_action, shortcuts_from_forms, \
    EXTRA_KEYS  # noqa: E402
from monkey_seat import WestonSeat, XSeat  # noqa: E402
from monkey_viewer import Viewer, only_wayland_clipboard_leak  # noqa: E402
from monkey_servers import OwnWeston, OwnX11  # noqa: E402


class Fault(Exception):
    pass


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--x11", help="the X server the viewer is a client of")
    parser.add_argument("--wayland", help="the compositor's socket")
    parser.add_argument("--seat", help="the X server weston's X11 backend runs in")
    parser.add_argument("--own-x11", action="store_true", help="start a depth-30 X server of the run's own")
    parser.add_argument("--own-weston", action="store_true",
                        help="start a weston of the run's own, in an X server of its own, and drive its seat")
    parser.add_argument("--actions", type=int, help="stop after this many actions, if the time has not run out")
    parser.add_argument("--forms", help="folder of the designer forms, for the menus' shortcuts")
    parser.add_argument("--files", action="append", default=[],
                        help="a folder of files to open (good and damaged); given again, one more")
    parser.add_argument("--corpus-maker", help="make_corpus, run into the run's folder for files to open")
    parser.add_argument("--xgrab", help="corvane_xgrab, for the screenshot of a failure")
    parser.add_argument("--out", help="the run's folder (default: a new one under /tmp)")
    parser.add_argument("--list", type=int, help="print the first N actions and stop")
    parser.add_argument("--replay", help="a file of actions, one a line, to run instead of the seed's")
    parser.add_argument("--screenshots", action="store_true",
                        help="keep a screenshot after every action, to see what a replay does")
    parser.add_argument("--max-rss-mib", type=float, default=3072)
    parser.add_argument("--max-descriptors", type=int, default=300)
    parser.add_argument("--max-decoders", type=int, default=3)
    parser.add_argument("--answer-seconds", type=float, default=1.0,
                        help="how soon the panes must follow a resize")
    parser.add_argument("--start-seconds", type=float, default=90,
                        help="how long a viewer may take to show its window")
    return parser.parse_args()


def key_table(options):
    help_text = subprocess.run([options.viewer, "--help"], capture_output=True, text=True, check=True).stdout
    keys = keys_from_help(help_text)
    forms = []
    if options.forms:
        for path in sorted(glob.glob(os.path.join(options.forms, "*.ui"))):
            with open(path) as handle:
                forms.append(handle.read())
    return keys + shortcuts_from_forms(forms) + EXTRA_KEYS


def files_to_open(options, run_dir):
    folders = list(options.files)
    if options.corpus_maker:
        corpus = os.path.join(run_dir, "files")
        subprocess.run([options.corpus_maker, corpus, "1", "40"], check=True, stdout=subprocess.DEVNULL)
        folders.append(corpus)
    files = []
    for folder in folders:
        files += [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    # A file that is not there at all, and one that is not an image.
    return files + [os.path.join(run_dir, "gone.png"), options.viewer]


def print_stacks(path):
    """The first thread's stack of a gdb report, without gdb's chatter."""
    with open(path, errors="replace") as handle:
        text = handle.read()
    start = text.find("Program terminated")
    first = text[start if start >= 0 else 0:].split("--- every thread:")[0]
    for line in first.splitlines()[:60]:
        if line.startswith(("#", "Program", "[Current")):
            print("  | " + line)


def sanitizer_runtime(program):
    """The AddressSanitizer runtime `program` links, if it links one."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        if "libasan.so" in line and "=>" in line:
            return line.split("=>")[1].split()[0]
    return None


class Run:
    def __init__(self, options, run_dir, files):
        self.options = options
        self.run_dir = run_dir
        self.files = files
        self.history = collections.deque(maxlen=100)
        self.all_actions = open(os.path.join(run_dir, "actions.txt"), "w")
        self.wayland = bool(options.wayland)
        self.seat = WestonSeat(options.seat, panel=not options.own_weston) if self.wayland else XSeat(options.x11)
        self.viewer = None
        self.starts = 0

    # The viewer's life.

    def environment(self):
        env = dict(os.environ)
        env.update(CORVANE_FRAME_TIMES="1", LIBGL_ALWAYS_SOFTWARE="1", XDG_CONFIG_HOME=os.path.join(self.run_dir, "config"))
        sanitizer = sanitizer_runtime(self.options.viewer)
        if sanitizer:
            # A sanitizer's stack for an abort too.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "detect_leaks=1") + ":handle_abort=1"
            # Mesa's driver is unloaded as the display closes, before the
            # leak check at exit: what its own globals still held then reads
            # as leaked, with no module to name. Loaded from the start, it
            # stays; the sanitizer's runtime has to come first.
            drivers = sorted(glob.glob("/usr/lib/*/dri/swrast_dri.so"))
            env["LD_PRELOAD"] = ":".join([sanitizer] + drivers[:1])
        if self.wayland:
            env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=self.options.wayland)
            env.pop("DISPLAY", None)
        else:
            env.update(QT_QPA_PLATFORM="xcb", DISPLAY=self.options.x11)
            env.pop("WAYLAND_DISPLAY", None)
        return env

    def start_viewer(self, arguments=()):
        self.seat.release_all()
        self.viewer = Viewer(self.options.viewer, self.run_dir, self.environment(), arguments)
        self.seat.pid = self.viewer.pid
        self.starts += 1
        end = time.monotonic() + self.options.start_seconds
        while not (self.viewer.both_panes_drew() and self.seat.ready()):
            if not self.viewer.alive():
                raise Fault("the viewer did not start: " + self.viewer.exit_description())
            if time.monotonic() > end:
                raise Fault("the viewer showed no window within %g s" % self.options.start_seconds)
            time.sleep(0.05)
        if self.wayland:
            self.seat.window = None
            # The compositor gives the keyboard to the surface under a click.
            time.sleep(0.3)
            main = self.seat.main_rect()
            if main is None:
                raise Fault("the viewer's window is not on the compositor's output")
        self.seat.focus_top()
        self.note("# viewer %d started (pid %d)" % (self.viewer.generation, self.viewer.pid))

    def finish_viewer(self, how):
        """Closes the viewer as a user does and expects a clean exit."""
        self.close_dialogs(0.05)
        self.seat.close()
        if not self.viewer.wait(20):
            # Where the seat finds the window on a screenshot it may have
            # missed the close button; File > Exit as well, then. A box that
            # came up after the Esc presses (an open's refusal, late on a slow
            # machine) blocks the main window and drops its close, and would
            # take File > Exit's Return for its own button: closed first.
            self.note("# no exit 20 s after the close; dialogs closed again, then File > Exit")
            self.close_dialogs(0.25)
            self.perform(("exit",))
            if not self.viewer.wait(40):
                raise Fault("the viewer did not exit within 60 s of %s" % how)
        self.after_exit()

    def close_dialogs(self, gap):
        """Menus and dialogs closed by Esc, as a user closes them. Typing can
        leave a dialog behind a stack of others: a path that does not exist,
        entered, leaves the open dialog with its completer and a box saying
        so, each taking an Esc of its own. An X server lists the windows
        left; on weston the seat sees only pixels, so there it presses Esc
        more often, and slowly enough for a slow viewer to close each one;
        Esc in the main window does nothing that the check minds."""
        self.seat.release_all()
        self.seat.dismiss_popups()
        for _ in range(6 if self.wayland else 3):
            # A window manager gives the keyboard to a box that came up since.
            self.seat.focus_top()
            self.seat.key("Esc")
            time.sleep(0.25 if self.wayland else gap)

    def close_dialogs_elsewhere(self):
        """On weston, a click on the main window gives it the keyboard while
        a dialog it opened is still up, and every Esc then goes to the window
        the dialog blocks; the dialog stays, over the corner the resize drags.
        Weston's window switcher (Super+Tab) gives the keyboard to the next
        window, then Esc goes on; twice, for a dialog over a dialog."""
        for _ in range(2):
            self.seat.key("Meta+Tab")
            time.sleep(0.25)
            self.close_dialogs(0.1)

    def after_exit(self):
        """A viewer that has gone: a clean exit starts a new one, anything else is a fault."""
        self.viewer.close_log()
        clean = 0
        if self.viewer.report and self.wayland and self.viewer.report.startswith("ERROR: LeakSanitizer"):
            with open(self.viewer.log_path, errors="replace") as handle:
                if only_wayland_clipboard_leak(handle.read()):
                    self.note("# the toolkit's Wayland clipboard kept the last copy past exit, as it does")
                    self.viewer.report = None
                    # The sanitizer's exit code for a leak.
                    clean = 1
        if self.viewer.report:
            raise Fault("the sanitizer reported: " + self.viewer.report)
        if self.viewer.process.returncode not in (0, clean):
            raise Fault("the viewer died: " + self.viewer.exit_description())
        self.note("# viewer %d exited with code 0" % self.viewer.generation)

    # Actions.

    def note(self, line):
        self.history.append(line)
        self.all_actions.write(line + "\n")
        self.all_actions.flush()

    def in_window(self, fx, fy, rect=None):
        rect = rect or self.seat.top_rect() or self.seat.screen
        return rect.at(fx, fy)

    def perform(self, action):
        kind, args = action[0], list(action[1:])
        gap = 0
        if args and isinstance(args[-1], str) and args[-1].startswith("@"):
            gap = int(args.pop()[1:])
        seat = self.seat
        if kind == "key":
            seat.key(args[0])
        elif kind == "menu-click":
            seat.click_menu_title(args[0])
            seat.await_popup(1.0)
            points = args[1:-1]
            for index in range(0, len(points), 2):
                seat.click(*seat.popup_rect().at(points[index], points[index + 1]))
                time.sleep(0.2)
            if args[-1] == "esc":
                seat.key("Esc")
        elif kind == "menu-keys":
            seat.click_menu_title(args[0])
            seat.await_popup(1.0)
            for key in args[1:]:
                seat.key(key)
                time.sleep(0.05)
        elif kind == "drag":
            button, modifier, fx0, fy0, fx1, fy1, steps = args
            rect = seat.main_rect() or seat.screen
            seat.drag(button, rect.at(fx0, fy0), rect.at(fx1, fy1), steps,
                      modifier="Control_L" if modifier == "ctrl" else None)
        elif kind == "wheel":
            direction, notches, modifier, fx, fy = args
            seat.wheel(self.in_window(fx, fy, seat.main_rect()), direction == "up", notches,
                       modifier="Control_L" if modifier == "ctrl" else None)
        elif kind == "click":
            seat.click(*self.in_window(args[1], args[2]), number=args[0])
        elif kind == "type":
            seat.type_text(args[0])
            if args[1] != "-":
                seat.key(args[1])
        elif kind == "resize":
            seat.resize(*args)
        elif kind == "open":
            self.open_through_dialog(self.files[args[0] % len(self.files)])
        elif kind == "drop":
            dropped = time.monotonic()
            taken = seat.drop(self.files[args[0] % len(self.files)], *self.in_window(0.3, 0.4, seat.main_rect()))
            self.note("#   drop %s in %.2f s" % ("taken" if taken else "not taken", time.monotonic() - dropped))
        elif kind == "close":
            seat.close()
        elif kind == "exit":
            # The last command of the File menu.
            seat.click_menu_title(0.0)
            seat.await_popup(3.0)
            seat.key("Up")
            seat.key("Return")
        elif kind == "restart-with-file":
            self.finish_viewer("a close")
            self.start_viewer([self.files[args[0] % len(self.files)]])
        elif kind == "pause":
            time.sleep(args[0] / 1000)
        elif kind == "check":
            self.check(*args)
        else:
            raise ValueError("no action " + kind)
        time.sleep(gap / 1000)
        seat.focus_top()

    def open_through_dialog(self, path):
        """File > Open Image...: the first command of the File menu, then the
        path typed into the dialog's file name field."""
        before = self.seat.window_count()
        self.seat.click_menu_title(0.0)
        self.seat.await_popup(3.0)
        self.seat.key("Down")
        self.seat.key("Return")
        end = time.monotonic() + 3
        while self.seat.window_count() <= before and time.monotonic() < end and not self.wayland:
            time.sleep(0.05)
        if self.wayland:
            time.sleep(1.0)
        self.seat.focus_top()
        self.seat.type_text(path)
        self.seat.key("Return")

    # Checks.

    def quick_check(self):
        viewer = self.viewer
        if viewer.poll_log():
            if not viewer.report.startswith("ERROR: LeakSanitizer"):
                raise Fault("the sanitizer reported: " + viewer.report)
            # A leak report comes as the viewer exits: judged with the exit.
            viewer.wait(60)
        if not viewer.alive():
            self.after_exit()
            self.start_viewer()

    def check(self, fw, fh):
        """The viewer lives, holds no more than its bounds and answers: with
        menus and dialogs closed and out of full screen, its panes follow a
        resize within the time allowed."""
        self.quick_check()
        figures = self.viewer.figures()
        if figures is None:
            return self.quick_check()
        rss, descriptors, decoders = figures
        self.note("#   resident %.0f MiB, %d descriptors, %d decoders" % (rss, descriptors, decoders))
        if rss > self.options.max_rss_mib:
            raise Fault("resident size %.0f MiB over the bound of %g" % (rss, self.options.max_rss_mib))
        if descriptors > self.options.max_descriptors:
            raise Fault("%d open descriptors, over the bound of %d" % (descriptors, self.options.max_descriptors))
        if decoders > self.options.max_decoders:
            raise Fault("%d decoder processes, over the bound of %d" % (decoders, self.options.max_decoders))
        self.close_dialogs(0.1)
        self.seat.focus_top()
        self.await_still_window()
        self.viewer.poll_log()
        if not self.viewer.alive():
            return self.quick_check()
        frames, panes, before = self.viewer.frames, self.seat.pane_sizes(), self.seat.main_rect()
        started = time.monotonic()
        if self.seat.resize(fw, fh) is None:
            return
        if self.wayland and not self.viewer.await_frame(frames, self.options.answer_seconds):
            # A popup menu that Esc did not reach takes weston's resize
            # click to close itself; the second drag resizes.
            self.note("#   no frame after the first resize drag; once more")
            frames, started = self.viewer.frames, time.monotonic()
            self.seat.resize(fw, fh)
        if self.wayland and not self.viewer.await_frame(frames, self.options.answer_seconds):
            self.note("#   no frame after the second; the dialogs once more, through weston's switcher")
            self.close_dialogs_elsewhere()
            frames, started = self.viewer.frames, time.monotonic()
            self.seat.resize(fw, fh)
        if not self.viewer.await_frame(frames, self.options.answer_seconds):
            self.quick_check()
            raise Fault("the panes drew nothing within %g s of a resize" % self.options.answer_seconds)
        self.note("#   the panes drew %.2f s after the resize" % (time.monotonic() - started))
        if not self.wayland:
            while self.seat.pane_sizes() == panes:
                if self.seat.main_rect() == before:
                    # Put back: no smaller than the window's minimum size.
                    self.note("#   the window kept its size %s" % before)
                    break
                if time.monotonic() - started > self.options.answer_seconds:
                    raise Fault("the panes kept their size %s for %g s after a resize"
                                % (panes, self.options.answer_seconds))
                time.sleep(0.02)

    def await_still_window(self):
        """Waits until the main window has kept its place and size for a
        moment: leaving full screen puts the window's size back a little
        later, and the check's own resize must not race with that."""
        last, since = self.seat.main_rect(), time.monotonic()
        end = since + 3
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self.seat.main_rect()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= 0.3:
                return

    # The run.

    def run(self, actions, seconds):
        self.start_viewer()
        end = time.monotonic() + seconds
        count = 0
        for action in actions:
            if time.monotonic() > end or count == self.options.actions:
                break
            line = format_action(action)
            self.note(line)
            print(line, flush=True)
            self.perform(action)
            count += 1
            if self.options.screenshots:
                self.screenshot(os.path.join(self.run_dir, "step-%04d.png" % count))
            self.quick_check()
        self.check(0.6, 0.6)
        self.finish_viewer("a close at the end of the run")
        return count

    def screenshot(self, path):
        if not self.options.xgrab:
            return False
        display = self.options.seat if self.wayland else self.options.x11
        subprocess.run([self.options.xgrab, path], env=dict(os.environ, DISPLAY=display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return True

    def report_failure(self, fault):
        print("\nMONKEY FAULT: %s" % fault)
        print("seed: %d" % self.options.seed)
        print("last %d actions (all in %s):" % (len(self.history), self.all_actions.name))
        for line in self.history:
            print("  " + line)
        if self.viewer:
            screenshot = os.path.join(self.run_dir, "screenshot.png")
            if self.screenshot(screenshot):
                print("screenshot: %s" % screenshot)
            if self.viewer.alive():
                print("the viewer's windows:")
                for line in self.seat.describe_windows():
                    print("  " + line)
            stuck = self.viewer.live_backtrace() if self.viewer.alive() else None
            self.viewer.kill()
            self.viewer.close_log()
            print("viewer log: %s; its end:" % self.viewer.log_path)
            with open(self.viewer.log_path, errors="replace") as handle:
                lines = [line for line in handle if not line.startswith("frame ")]
            for line in lines[-80:]:
                print("  | " + line.rstrip())
            stacks = self.viewer.backtrace()
            if stuck:
                print("the viewer still ran; where it was, in %s:" % stuck)
                print_stacks(stuck)
            elif stacks:
                core, path = stacks
                print("core dump: %s; its stacks, in %s:" % (core, path))
                print_stacks(path)
            elif not self.viewer.report:
                print("no core dump was left in %s" % self.run_dir)


def main():
    # Stopped from outside, it still stops the servers it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    options = parse_arguments()
    servers = None
    if options.list:
        pass  # a listing drives nothing
    elif options.own_weston:
        servers = OwnWeston(tempfile.mkdtemp(prefix="corvane-monkey-weston-"))
        options.wayland, options.seat = servers.socket, servers.display
        os.environ["XDG_RUNTIME_DIR"] = servers.runtime_dir
    elif options.own_x11:
        servers = OwnX11()
        options.x11 = servers.display
    try:
        return run_with(options)
    finally:
        if servers:
            servers.stop()


def run_with(options):
    # The viewer runs in the run's folder, where it leaves its core dump.
    for name in ("viewer", "corpus_maker", "xgrab", "forms", "replay"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    options.files = [os.path.abspath(folder) for folder in options.files]
    if not options.list and (bool(options.x11) == bool(options.wayland) or (options.wayland and not options.seat)):
        print("give one of --x11 DISPLAY, --own-x11, --wayland SOCKET with --seat DISPLAY or --own-weston",
              file=sys.stderr)
        return 2
    if shutil.which("gdb") is None:
        print("note: no gdb, so no stacks from a core dump", file=sys.stderr)
    keys = key_table(options)
    run_dir = options.out or tempfile.mkdtemp(prefix="corvane-monkey-")
    os.makedirs(run_dir, exist_ok=True)
    files = files_to_open(options, run_dir)
    if options.replay:
        with open(options.replay) as handle:
            actions = [parse_action(line) for line in handle if line.strip() and not line.startswith("#")]
        seconds = float("inf")
    else:
        actions = action_sequence(options.seed, keys, len(files))
        seconds = options.seconds
    if options.list:
        for _, action in zip(range(options.list), actions):
            print(format_action(action))
        return 0
    print("monkey: seed %d, %s, %d keys, %d files, run folder %s"
          % (options.seed, "Wayland " + options.wayland if options.wayland else "X11 " + options.x11,
             len(keys), len(files), run_dir), flush=True)
    run = Run(options, run_dir, files)
    started = time.monotonic()
    try:
        count = run.run(actions, seconds)
    except Fault as fault:
        run.report_failure(fault)
        return 1
    finally:
        run.seat.release_all()
    print("monkey: %d actions in %.0f s, %d viewers, no fault (seed %d)"
          % (count, time.monotonic() - started, run.starts, options.seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
