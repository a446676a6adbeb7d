"""Reading what a window shows through the accessibility tree (AT-SPI), the
way a screen reader does: names, roles, states and places of the controls.

Imported only once the private session bus is up, as AT-SPI finds its bus
through it.
"""

import re

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import harness  # noqa: E402
from harness import ScenarioFailure, wait_until  # noqa: E402

MAX_NODES = 20000   # a grid of many cells must not make a walk endless


_initialised = False
_listener = None
_popups = []


def _init():
    """Once the desktop's bus is up. Popup menus are no children of their
    application in the tree: they are found by the event that shows them."""
    global _initialised, _listener
    if _initialised:
        return
    Atspi.init()
    _listener = Atspi.EventListener.new(_on_showing)
    harness.poll_hooks.append(pump)
    _initialised = True


def _listen():
    """Registered once the program is on the bus, so that it learns that
    someone listens and sends the events."""
    _listener.deregister("object:state-changed:showing")
    _listener.register("object:state-changed:showing")


def _on_showing(event):
    try:
        if event.detail1 == 1 and role(event.source) == "popup menu":
            _popups.append(event.source)
    except Exception:
        pass


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def open_popups():
    """The popup menus showing now, newest last."""
    pump()
    alive = []
    for menu in _popups:
        if is_showing(menu) and menu not in alive:
            alive.append(menu)
    _popups[:] = alive
    return alive


def application(name):
    _init()
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def wait_application(name):
    app = wait_until(lambda: application(name), f"{name} in the accessibility tree")
    _listen()
    return app


def role(acc):
    return acc.get_role_name()


def name(acc):
    return acc.get_name() or ""


def walk(root, skip=None):
    """Every node below root, parents first; skip(node) prunes a subtree."""
    stack = [root]
    seen = 0
    while stack and seen < MAX_NODES:
        node = stack.pop()
        seen += 1
        yield node
        if skip and node is not root and skip(node):
            continue
        try:
            count = node.get_child_count()
        except Exception:
            continue
        children = []
        for i in range(min(count, 2000)):
            child = node.get_child_at_index(i)
            if child is not None:
                children.append(child)
        stack.extend(reversed(children))


def matches(acc, role_name=None, name_regex=None):
    try:
        if role_name and role(acc) != role_name:
            return False
        if name_regex is not None and not re.search(name_regex, name(acc)):
            return False
        return True
    except Exception:
        return False


def find_all(root, role_name=None, name_regex=None, showing=True):
    out = []
    for node in walk(root, skip=lambda n: showing and not is_showing(n)):
        if node is root:
            continue
        if matches(node, role_name, name_regex) and (not showing or is_showing(node)):
            out.append(node)
    return out


def find(root, role_name=None, name_regex=None, showing=True):
    found = find_all(root, role_name, name_regex, showing)
    return found[0] if found else None


def wait_find(root_fn, role_name=None, name_regex=None, what=None):
    def look():
        root = root_fn()
        return find(root, role_name, name_regex) if root is not None else None
    return wait_until(look, what or f"a {role_name or 'control'} named {name_regex!r}")


def states(acc):
    return acc.get_state_set()


def is_showing(acc):
    try:
        return states(acc).contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def is_enabled(acc):
    return states(acc).contains(Atspi.StateType.ENABLED)


def is_checked(acc):
    return states(acc).contains(Atspi.StateType.CHECKED)


def is_selected(acc):
    return states(acc).contains(Atspi.StateType.SELECTED)


def is_expanded(acc):
    return states(acc).contains(Atspi.StateType.EXPANDED)


def extents(acc):
    """(x, y, width, height) on the screen."""
    r = acc.get_extents(Atspi.CoordType.SCREEN)
    if r.width <= 0 or r.height <= 0:
        raise ScenarioFailure(f"{role(acc)} {name(acc)!r} has no place on the screen")
    return r.x, r.y, r.width, r.height


def centre(acc):
    x, y, w, h = extents(acc)
    return x + w // 2, y + h // 2


def text_of(acc):
    """A label's or a line edit's text."""
    try:
        t = acc.get_text_iface()
        if t is not None:
            return t.get_text(0, t.get_character_count())
    except Exception:
        pass
    return name(acc)


def dump(root, limit=400):
    """The tree as lines, for failure messages and for writing a scenario."""
    lines = []
    for node in walk(root):
        depth = 0
        p = node
        while p is not None and p is not root and depth < 40:
            p = p.get_parent()
            depth += 1
        try:
            x, y, w, h = node.get_extents(Atspi.CoordType.SCREEN).x, 0, 0, 0
            r = node.get_extents(Atspi.CoordType.SCREEN)
            place = f"@{r.x},{r.y} {r.width}x{r.height}"
        except Exception:
            place = ""
        lines.append("  " * depth + f"{role(node)} {name(node)!r} {place}")
        if len(lines) >= limit:
            break
    return "\n".join(lines)
