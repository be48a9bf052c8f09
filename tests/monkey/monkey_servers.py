"""Display servers of the run's own, so that a run needs no lock on the
suite's: an X server, or a weston on its X11 backend inside an X server,
whose seat the driver works through.

Weston's panel is off: its launcher starts a terminal, and random keys must
never reach a shell. Everything started here stops with stop().
"""
import os
import shutil
import subprocess
import time

WESTON_INI = """[core]
idle-time=0
[shell]
panel-position=none
locking=false
"""
SIZE = (1280, 1024)


def start_xvfb(processes, depth, size):
    """Starts an X server, notes it in `processes` and returns its display."""
    read_end, write_end = os.pipe()
    # The server writes its display number once it accepts connections.
    processes.append(subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (size + (depth,)), "-nolisten",
         "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number.isdigit():
        raise RuntimeError("an X server of depth %d did not come up" % depth)
    return ":" + number


class Servers:
    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []


class OwnX11(Servers):
    """A depth-30 X server, as the suite's own."""

    def __init__(self):
        self.processes = []
        try:
            self.display = start_xvfb(self.processes, 30, (1600, 1200))
        except RuntimeError:
            self.stop()
            raise


class OwnWeston(Servers):
    def __init__(self, runtime_dir):
        self.runtime_dir = runtime_dir
        self.processes = []
        try:
            # Room beside weston's window: see WestonSeat.enter.
            self.display = start_xvfb(self.processes, 24, (SIZE[0] + 16, SIZE[1] + 16))
        except RuntimeError:
            self.stop()
            raise
        config = os.path.join(runtime_dir, "weston.ini")
        with open(config, "w") as handle:
            handle.write(WESTON_INI)
        self.socket = "corvane-monkey-%d" % os.getpid()
        self.log_path = os.path.join(runtime_dir, "weston.log")
        environment = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=runtime_dir)
        environment.pop("WAYLAND_DISPLAY", None)
        with open(self.log_path, "w") as log:
            self.processes.append(subprocess.Popen(
                ["weston", "--socket=" + self.socket, "--config=" + config, "--backend=x11-backend.so",
                 "--use-pixman", "--width=%d" % SIZE[0], "--height=%d" % SIZE[1]],
                env=environment, stdout=log, stderr=subprocess.STDOUT))
        end = time.monotonic() + 30
        while not self._answers():
            if time.monotonic() > end or self.processes[-1].poll() is not None:
                self.stop()
                raise RuntimeError("weston did not come up; its log is " + self.log_path)
            time.sleep(0.1)

    def _answers(self):
        environment = dict(os.environ, WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime_dir)
        return subprocess.run(["wayland-info"], env=environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def stop(self):
        super().stop()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
