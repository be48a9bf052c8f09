"""The viewer under a random-input run: its process, its log, what it holds,
and what is left when it dies."""
import glob
import os
import re
import resource
import signal
import subprocess
import time

# What a sanitizer prints when it finds something.
SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|AddressSanitizer:DEADLYSIGNAL")


def only_wayland_clipboard_leak(log_text):
    """Whether the leak report in `log_text` holds only what the toolkit's
    Wayland clipboard keeps of the last copy past exit: its mime data and the
    text in it, allocated in the toolkit's own libraries, and nothing else.
    No suppression can name that narrowly (its stacks end in the toolkit),
    so the driver reads the report itself."""
    start = log_text.find("ERROR: LeakSanitizer")
    if start < 0 or "QClipboard::setText" not in log_text[start:]:
        return False
    for block in log_text[start:].split("\n\n")[1:]:
        if "leak of" not in block:
            continue
        frames = [line for line in block.splitlines()[1:] if line.strip().startswith("#")][1:]
        # The fast unwinder loses its way in the toolkit's frameless code:
        # past a frame of no module, what it reads is the stack's data taken
        # for return addresses, which can point anywhere, into the viewer too.
        lost = next((i for i, frame in enumerate(frames) if "<unknown module>" in frame), len(frames))
        frames = frames[:lost + 1]
        if not frames or not all("libQt6Core.so" in frame or "libQt6Gui.so" in frame or "<unknown module>" in frame
                                 for frame in frames):
            return False
    return True


def _allow_core_dump():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def _children(pid):
    """Every process below `pid`, by /proc."""
    parents = {}
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as handle:
                text = handle.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        parents.setdefault(int(fields[1]), []).append((int(stat.split("/")[2]), name))
    found, queue = [], [pid]
    while queue:
        for child, name in parents.get(queue.pop(), []):
            found.append((child, name))
            queue.append(child)
    return found


class Viewer:
    def __init__(self, program, run_dir, environment, arguments=()):
        self.program = program
        self.run_dir = run_dir
        self.generation = getattr(Viewer, "_started", 0) + 1
        Viewer._started = self.generation
        self.log_path = os.path.join(run_dir, "viewer-%d.log" % self.generation)
        self.log = open(self.log_path, "wb")
        self.read_at = 0
        self.frames = 0
        self.report = None
        # The same process all along: the wrapper and unshare exec it.
        wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "read-only-root.sh")
        self.process = subprocess.Popen([wrapper, run_dir, program, *arguments], cwd=run_dir, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=_allow_core_dump)
        self.pid = self.process.pid

    def poll_log(self):
        """Reads what the viewer wrote since the last call: counts its frames
        and keeps the first sanitizer report."""
        with open(self.log_path, "rb") as handle:
            handle.seek(self.read_at)
            text = handle.read()
        # Only whole lines; the rest comes with the next call.
        end = text.rfind(b"\n") + 1
        self.read_at += end
        lines = text[:end].decode(errors="replace")
        self.frames += sum(1 for line in lines.splitlines() if line.startswith("frame "))
        if self.report is None:
            found = SANITIZER_REPORT.search(lines)
            if found:
                self.report = lines[found.start():].splitlines()[0]
        return self.report

    def both_panes_drew(self):
        with open(self.log_path, "rb") as handle:
            text = handle.read()
        return b"Image10BWidget" in text and b"Image8BWidget" in text

    def await_frame(self, frames_before, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.poll_log()
            if self.frames > frames_before:
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.02)
        return False

    def alive(self):
        return self.process.poll() is None

    def exit_description(self):
        code = self.process.returncode
        if code is None:
            return "running"
        if code < 0:
            return "killed by %s" % signal.Signals(-code).name
        return "exit code %d" % code

    def figures(self):
        """Resident MiB, open descriptors and decoder processes."""
        try:
            with open("/proc/%d/status" % self.pid) as handle:
                rss = next(int(line.split()[1]) for line in handle if line.startswith("VmRSS:")) / 1024
            descriptors = len(os.listdir("/proc/%d/fd" % self.pid))
        except (OSError, StopIteration):
            return None
        decoders = sum(1 for _, name in _children(self.pid) if name.startswith("corvane-decod"))
        return rss, descriptors, decoders

    def wait(self, seconds):
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def close_log(self):
        self.poll_log()
        self.log.close()

    def _stacks(self, out_path, *target):
        # The thread that died or waits, then where every thread was.
        with open(out_path, "w") as out:
            subprocess.run(["gdb", "-batch", "-nx", "-ex", "bt 40", "-ex", "echo \\n--- every thread:\\n",
                            "-ex", "thread apply all bt 8", *target],
                           stdout=out, stderr=subprocess.DEVNULL, timeout=180)
        return out_path

    def live_backtrace(self):
        """Where a viewer that no longer answers is stuck, before it is killed."""
        return self._stacks(os.path.join(self.run_dir, "stuck-%d.txt" % self.generation), "-p", str(self.pid))

    def backtrace(self):
        """The dead viewer's threads' stacks from its core dump, where it left
        one; the sanitizer's own stack is in the log instead."""
        cores = [path for path in glob.glob(os.path.join(self.run_dir, "core*"))
                 if os.path.getmtime(path) >= os.path.getmtime(self.log_path) - 1]
        if not cores:
            return None
        core = max(cores, key=os.path.getmtime)
        out_path = self._stacks(os.path.join(self.run_dir, "backtrace-%d.txt" % self.generation), self.program, core)
        return core, out_path
