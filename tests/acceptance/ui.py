"""What a person does with any window: find a control on screen, click it,
open a menu path, fill a field. Controls are found through the
accessibility tree; the input goes through the X server."""

import re

import a11y
from harness import ScenarioFailure, wait_until

MENU_ROLES = ("menu item", "menu", "check menu item", "radio menu item")


class Window:
    """One program's windows as a person sees them."""

    def __init__(self, desktop, app_name):
        self.d = desktop
        self.app_name = app_name
        self.app = a11y.wait_application(app_name)

    def root(self):
        self.d.ensure_running()
        return self.app

    def find(self, role_name=None, name_regex=None):
        return a11y.find(self.root(), role_name, name_regex)

    def wait(self, role_name=None, name_regex=None, what=None):
        return wait_until(lambda: self.find(role_name, name_regex),
                          what or f"{role_name or 'a control'} {name_regex!r} on screen")

    def wait_gone(self, role_name=None, name_regex=None, what=None):
        wait_until(lambda: self.find(role_name, name_regex) is None,
                   what or f"{role_name or 'a control'} {name_regex!r} to go")

    def click(self, acc, button=1, double=False):
        x, y = a11y.centre(acc)
        self.d.click(x, y, button=button, double=double)

    def menu_item(self, text, within=None, showing=True):
        """A menu entry with exactly this text (accelerator marks aside),
        showing unless told otherwise."""
        rx = "^&?" + re.escape(text) + r"\s*$"
        roots = [within] if within is not None else a11y.open_popups()[::-1] + [self.root()]
        for root in roots:
            for node in a11y.find_all(root, None, rx, showing=showing):
                if a11y.role(node) in MENU_ROLES:
                    return node
        return None

    def context_menu(self):
        """The newest popup menu showing, or None."""
        menus = a11y.open_popups()
        return menus[-1] if menus else None

    def choose(self, *path):
        """Opens a menu path with the mouse: "Файл", "Экспорт в ...", "HTML браузер"."""
        for i, text in enumerate(path):
            item = wait_until(lambda: self.menu_item(text), f"the menu entry {' > '.join(path[:i + 1])!r}")
            if i < len(path) - 1 or a11y.is_enabled(item):
                self.click(item)
            else:
                raise ScenarioFailure(f"the menu entry {' > '.join(path)!r} is disabled")

    def dump(self):
        return a11y.dump(self.root())


def set_spin(window, spin, value):
    """Types a value into a spin box the way a person does: click, select all, type."""
    window.click(spin)
    window.d.key("ctrl+a")
    window.d.type_text(str(value))
    wait_until(lambda: a11y.text_of(spin).strip() == str(value) or _spin_value(spin) == value,
               f"the spin box to show {value}")


def _spin_value(spin):
    try:
        v = spin.get_value_iface()
        return int(round(v.get_current_value())) if v is not None else None
    except Exception:
        return None
