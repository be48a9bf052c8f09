#!/usr/bin/python3
"""The random-input driver's own tests, on depth-30 X servers of their own:
a seed gives the same actions every run, a viewer that aborts on a key
is caught, with the seed and the actions that led there, and a leak report
of the toolkit's Wayland clipboard alone is told from one with a leak of
the viewer's.

  monkey_test.py VIEWER BROKEN_VIEWER DRIVER_OPTIONS...
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
VIEWER, BROKEN, TOOLS = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from monkey_viewer import only_wayland_clipboard_leak  # noqa: E402


def drive(*arguments, viewer=VIEWER, environment=None):
    out = tempfile.mkdtemp(prefix="corvane-monkey-test-")
    command = [os.path.join(HERE, "monkey.py"), "--viewer", viewer, "--own-x11", "--out", out, *TOOLS, *arguments]
    done = subprocess.run(command, capture_output=True, text=True, timeout=500,
                          env=dict(os.environ, **(environment or {})))
    return done.returncode, done.stdout + done.stderr


def actions_of(output):
    """The actions a run printed as it sent them, in order."""
    return [line for line in output.splitlines()
            if re.match(r"^[a-z-]+( |$)", line) and not line.startswith(("monkey:", "seed:", "note:"))]


def listed(seed, count):
    code, output = drive("--seed", str(seed), "--list", str(count))
    assert code == 0, output
    return output.splitlines()


def leak_report(*stacks):
    """A LeakSanitizer report of one indirect leak a stack, each stack a list
    of (function, module) frames below the allocator's own."""
    blocks = []
    for stack in stacks:
        lines = ["Indirect leak of 16 byte(s) in 1 object(s) allocated from:",
                 "    #0 0x7f0000000001 in operator new(unsigned long) asan_new_delete.cpp:95"]
        for number, (function, module) in enumerate(stack, 1):
            lines.append("    #%d 0x7f00000000%02x %s (%s+0x10)" % (number, number, function, module)
                         if module != "<unknown module>" else "    #%d 0x42c4910549434eff  (<unknown module>)" % number)
        blocks.append("\n".join(lines))
    return ("==1==ERROR: LeakSanitizer: detected memory leaks\n\n" + "\n\n".join(blocks)
            + "\n\nSUMMARY: AddressSanitizer: 16 byte(s) leaked in 1 allocation(s).\n")


CLIPBOARD = [("QClipboard::setText(QString const&, QClipboard::Mode)", "/lib/x86_64-linux-gnu/libQt6Gui.so.6")]
MIME = [("QMimeData::QMimeData()", "/lib/x86_64-linux-gnu/libQt6Core.so.6")]
VIEWER_FRAME = ("zpvViewer::setImage", "/build/bin/corvane")
LOST = ("", "<unknown module>")


class ClipboardLeakIsTold(unittest.TestCase):
    def test_only_the_toolkits_kept_copy_passes_and_any_stack_of_ours_fails(self):
        cases = [
            ("the kept copy alone", leak_report(CLIPBOARD, MIME), True),
            # A frame read after the unwinder lost its way names nothing.
            ("the kept copy, a lost unwind landing in the viewer", leak_report(CLIPBOARD, MIME + [LOST, VIEWER_FRAME]),
             True),
            ("a leak of the viewer's beside it", leak_report(CLIPBOARD, [VIEWER_FRAME]), False),
            ("the viewer's frame before the unwind is lost", leak_report(CLIPBOARD, [VIEWER_FRAME, LOST]), False),
            ("no clipboard at all", leak_report(MIME), False),
            ("no report", "frame 1 2 Image10BWidget\n", False),
        ]
        for name, report, verdict in cases:
            with self.subTest(name):
                self.assertEqual(only_wayland_clipboard_leak(report), verdict)


class SameSeedSameActions(unittest.TestCase):
    def test_a_seed_lists_the_same_actions_every_time_and_another_seed_others(self):
        first = listed(35, 500)
        self.assertEqual(len(first), 500)
        self.assertEqual(first, listed(35, 500))
        self.assertNotEqual(first, listed(36, 500))
        # Every kind of action comes up in a sequence that long.
        kinds = {line.split()[0] for line in first}
        for kind in ("key", "menu-click", "menu-keys", "drag", "wheel", "click", "type", "resize", "open",
                     "drop", "check", "pause"):
            self.assertIn(kind, kinds)

    def test_two_real_runs_of_a_seed_send_the_same_actions(self):
        runs = []
        for _ in range(2):
            code, output = drive("--seed", "35", "--actions", "30", "--seconds", "240")
            self.assertEqual(code, 0, output)
            runs.append(actions_of(output))
        self.assertEqual(len(runs[0]), 30)
        self.assertEqual(runs[0], runs[1])
        self.assertEqual(runs[0], listed(35, 30))


class BrokenViewerIsCaught(unittest.TestCase):
    def test_an_abort_on_a_key_is_reported_with_its_seed_and_actions(self):
        # A key no typed path holds, pressed early by a seed found from the
        # sequences themselves, so that a change to the key table does not
        # lose it.
        seed = next(seed for seed in range(1, 500) if "key F5 @" in " ".join(listed(seed, 25)))
        code, output = drive("--seed", str(seed), "--seconds", "240", viewer=BROKEN,
                             environment={"CORVANE_ABORT_ON_KEY": "F5"})
        self.assertEqual(code, 1, output)
        self.assertIn("MONKEY FAULT", output)
        self.assertIn("seed: %d" % seed, output)
        listing = output[output.index("last "):]
        self.assertRegex(listing, r"\n  key F5 @\d+\n")
        # The abort itself, in the core dump's stacks or the sanitizer's.
        self.assertRegex(output, r"SIGABRT|AddressSanitizer: ABRT")
        self.assertRegex(output, r"\| .*\babort\b")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
