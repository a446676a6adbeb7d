"""A private desktop for one program: X server, window manager, session bus,
the workstation stand-in and the program, driven by real input events.

Every wait is for a condition a person would wait for (a window, a file, a
line in the stand-in's log, a text on screen), bounded by a limit that only
ends a run that went wrong; nothing sleeps for a fixed time.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

# Whatever the harness runs; each is checked before anything starts, so a
# machine without one fails with its name rather than skipping.
REQUIRED_TOOLS = {
    "Xvfb": "xvfb",
    "openbox": "openbox",
    "xdotool": "xdotool",
    "xprop": "x11-utils",
    "import": "imagemagick",
    "dbus-daemon": "dbus",
}

# A limit for one wait: generous, as the machine may be busy; a run that
# works never comes near it.
WAIT_LIMIT = float(os.environ.get("SARDON_ACCEPTANCE_WAIT", "40"))
POLL = 0.1
# Called on every poll of a wait (the accessibility events are taken in there).
poll_hooks = []


class ScenarioFailure(Exception):
    """What the user would have seen go wrong."""


def check_tools():
    missing = [f"{tool} (Debian package {pkg})" for tool, pkg in REQUIRED_TOOLS.items()
               if shutil.which(tool) is None]
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError):
        missing.append("the AT-SPI bindings (Debian packages python3-gi, gir1.2-atspi-2.0)")
    if missing:
        raise ScenarioFailure("acceptance: missing " + ", ".join(missing) + "; run ./run setup")


def wait_until(condition, what, limit=None):
    """Polls condition() until it gives something true and returns that."""
    deadline = time.monotonic() + (limit or WAIT_LIMIT)
    last_error = None
    while True:
        for hook in poll_hooks:
            hook()
        try:
            value = condition()
            if value:
                return value
        except ScenarioFailure:
            raise
        except Exception as e:  # a window or element that is not there yet
            last_error = e
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise ScenarioFailure(f"waited in vain for {what}{detail}")
        time.sleep(POLL)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line_from(fd, what):
    """The first line a child writes to the pipe fd (a display number, an address)."""
    data = b""
    deadline = time.monotonic() + WAIT_LIMIT
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        try:
            chunk = os.read(fd, 256)
            if not chunk:
                break
            data += chunk
        except BlockingIOError:
            if time.monotonic() > deadline:
                break
            time.sleep(POLL)
    os.close(fd)
    if not data.strip():
        raise ScenarioFailure(f"{what} did not start")
    return data.decode().strip()


class Desktop:
    """The private X server, window manager, session bus and stand-in."""

    def __init__(self, build: Path, source: Path, out: Path):
        self.build = build
        self.source = source
        self.out = out
        self.home = out / "home"
        self.processes = []   # (name, Popen), ended in reverse order
        self.env = {}
        self.program_log = None
        self.sim_log = out / "r7700sim.log"
        self.adc_port = free_port()
        self.registry = out / "registry.ini"

    # -------------------------------------------------------------- start

    def start(self):
        check_tools()
        if self.out.exists():
            shutil.rmtree(self.out)
        (self.home / "run").mkdir(parents=True)
        os.chmod(self.home / "run", 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "QT_", "SARDON_", "XDG_", "WAYLAND"))}
        env.update({
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.home / "run"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # The accessibility tree is how the harness reads what is shown.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "SARDON_REGISTRY": str(self.registry),
            "SARDON_NO_KEYRING": "1",
            "SARDON_NO_SHELL_OPEN": "1",
        })
        env.pop("DISPLAY", None)
        self.env = env
        self._start_x()
        self._start_bus()
        self._start_window_manager()
        self._start_sim()

    def _spawn(self, name, argv, log=None, pass_fds=(), own_group=True):
        stdout = open(log, "ab") if log else subprocess.DEVNULL
        p = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                             stderr=subprocess.STDOUT, pass_fds=pass_fds,
                             start_new_session=own_group)
        if log:
            stdout.close()
        self.processes.append((name, p))
        return p

    def _start_x(self):
        r, w = os.pipe()
        self._spawn("Xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"],
                    log=self.out / "xvfb.log", pass_fds=(w,))
        os.close(w)
        self.env["DISPLAY"] = ":" + read_line_from(r, "Xvfb")

    def _start_bus(self):
        r, w = os.pipe()
        conf = self.build / "dbus" / "session.conf"
        # Its own process group: the accessibility bus it activates ends with it.
        self._spawn("dbus-daemon", ["dbus-daemon", f"--config-file={conf}", "--nofork",
                                    f"--print-address={w}"],
                    log=self.out / "dbus.log", pass_fds=(w,))
        os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line_from(r, "the session bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.env["DISPLAY"]

    def _start_window_manager(self):
        self._spawn("openbox", ["openbox", "--sm-disable"], log=self.out / "openbox.log")
        wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                   "the window manager")

    def _start_sim(self):
        self._spawn("r7700sim", [str(self.build / "bin/r7700sim"), "-v", "2",
                                 "--fixture", str(self.source / "data/demo/installation.xml"),
                                 "--adc-port", str(self.adc_port), "--msg-port", "0"],
                    log=self.sim_log)
        wait_until(lambda: "serving " in self.sim_text(), "r7700sim to serve")

    def write_settings(self, lines):
        """A fresh settings file, as `./run demo` writes its own."""
        self.registry.write_text("\n".join(lines) + "\n", encoding="utf-8")
        os.chmod(self.registry, 0o600)

    def sardon_home(self):
        """The programs' own folders (reports, symbol sheets, help), as
        `./run demo` lays them out, under this run's output."""
        home = self.out / "sardon"
        (home / "data").mkdir(parents=True, exist_ok=True)
        for name, target in (("demo", self.build / "data/demo"), ("help", self.source / "data/help")):
            link = home / "data" / name
            if not link.exists():
                link.symlink_to(target)
        return home

    def start_program(self, name, args=(), extra_env=None):
        self.program_log = self.out / f"{name}.log"
        env_before = self.env
        self.env = dict(self.env, SARDON_HOME=str(self.sardon_home()), **(extra_env or {}))
        try:
            self.program = self._spawn(name, [str(self.build / "bin" / name), "-v", "2", *args],
                                       log=self.program_log)
        finally:
            self.env = env_before
        return self.program

    # -------------------------------------------------------------- stop

    def stop(self):
        for name, p in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        self.processes.clear()

    def save_failure(self):
        """A picture of the screen beside the logs, for whoever reads the failure."""
        shot = self.out / "failure.png"
        try:
            subprocess.run(["import", "-window", "root", str(shot)], env=self.env,
                           timeout=30, check=True, capture_output=True)
        except Exception as e:
            print(f"acceptance: no screenshot: {e}", file=sys.stderr)
        return shot

    # -------------------------------------------------------------- reading

    def run(self, argv, check=False):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise ScenarioFailure(f"{' '.join(argv)} failed: {r.stderr.strip()}")
        return r.stdout

    def sim_text(self):
        return self.sim_log.read_text(encoding="utf-8", errors="replace") if self.sim_log.exists() else ""

    def program_text(self):
        if not self.program_log or not self.program_log.exists():
            return ""
        return self.program_log.read_text(encoding="utf-8", errors="replace")

    def sim_mark(self):
        """Where the stand-in's log ends now: later waits look only past it."""
        return len(self.sim_text())

    def wait_request(self, pattern, since=0, what=None):
        """A request the stand-in received (its log at level 2 holds the whole text)."""
        rx = re.compile(pattern)

        def received():
            for line in self.sim_text()[since:].splitlines():
                if " -> " in line and rx.search(line):
                    return line
            return None
        return wait_until(received, what or f"r7700sim to receive {pattern!r}")

    def requests(self, pattern, since=0):
        rx = re.compile(pattern)
        return [line for line in self.sim_text()[since:].splitlines() if " -> " in line and rx.search(line)]

    def ensure_running(self):
        if self.program.poll() is not None:
            raise ScenarioFailure(f"the program ended with status {self.program.returncode}")

    # -------------------------------------------------------------- windows

    def windows(self, title_regex):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", title_regex])
        return [int(w) for w in out.split()]

    def wait_window(self, title_regex, what=None):
        def found():
            self.ensure_running()
            return self.windows(title_regex)
        return wait_until(found, what or f"a window titled {title_regex!r}")[0]

    def wait_no_window(self, title_regex, what=None):
        wait_until(lambda: not self.windows(title_regex), what or f"the window {title_regex!r} to close")

    def window_name(self, wid):
        return self.run(["xdotool", "getwindowname", str(wid)]).strip()

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).strip()
        return int(out) if out else None

    def activate(self, wid):
        self.run(["xdotool", "windowactivate", "--sync", str(wid)])
        wait_until(lambda: self.active_window() == wid, f"window {wid} to take the focus")

    # -------------------------------------------------------------- input

    def xdotool(self, *args):
        self.run(["xdotool", *[str(a) for a in args]], check=True)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def move(self, x, y):
        # Not xdotool's --sync: it waits for a motion that never comes when
        # the pointer is already there.
        target = (int(x), int(y))
        self.xdotool("mousemove", *target)
        wait_until(lambda: self.pointer() == target, f"the pointer to reach {target}")

    def click(self, x, y, button=1, double=False):
        self.move(x, y)
        if double:
            self.xdotool("click", "--repeat", 2, "--delay", 80, button)
        else:
            self.xdotool("click", button)

    def drag(self, x1, y1, x2, y2, button=1):
        """Press, move in steps as a hand would, release."""
        self.move(x1, y1)
        self.xdotool("mousedown", button)
        steps = 8
        for i in range(1, steps + 1):
            self.move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)
        self.xdotool("mouseup", button)


def demo_settings(build: Path, adc_port: int, devtune_password=True):
    """The settings `./run demo` writes: the demo operator, sensorlog on the
    stand-in's ADC service, sitedoc on the demo graphic base."""
    lines = [r"[Software\KAVREL\SARDON\R7700\PlugIns\Devtune]", '"Login"="VADOZADIV"']
    if devtune_password:
        lines += ['"PassWord"="1234"', '"Flags"=dword:00000072']
    lines += [r"[Software\KAVREL\SARDON\R7700\sensorlog]", '"ACP_SOURCE"=dword:00000001',
              '"IP_ADDRESS"="127.0.0.1"', f'"IPORT_R7700"=dword:{adc_port:08x}',
              r"[SOFTWARE\KAVREL\SARDON\R7700\PlugIns\KVREPORT\settings]",
              f'"GPath"="{build}/data/demo/gbase/"']
    return lines
