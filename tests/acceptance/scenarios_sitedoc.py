"""sitedoc on the demo graphic base and the stand-in's console: the plan and
the object tree follow each other, a report from the menu writes its file."""

import re

import a11y
from harness import ScenarioFailure, demo_settings, wait_until
from ui import Window

TITLE = r"^Система Автодокументирование"
KEY = r"[SOFTWARE\KAVREL\SARDON\R7700\PlugIns\KVREPORT\settings]"
PLAN = "Корпус А, этаж 1"
# The demo plan's rooms in plan pixels (data/demo/gbase/demo_base.json):
# Вестибюль 60..480 × 60..330, Серверная 520..940 × 370..640.
VESTIBULE_POINT = (300, 200)
SERVER_ROOM_POINT = (760, 560)


def start(d, width, height):
    lines = demo_settings(d.build, d.adc_port)
    at = lines.index(KEY) + 1
    lines[at:at] = [f'"Wform"=dword:{width:08x}', f'"Hform"=dword:{height:08x}', '"pnwidth"=dword:00000140']
    d.write_settings(lines)
    d.start_program("sitedoc")
    wid = d.wait_window(TITLE, "sitedoc's main window")
    d.activate(wid)
    w = Window(d, "sitedoc")
    w.wid = wid
    # Loading ends with the tree filled from the base and the console.
    wait_until(lambda: tree_item(w, PLAN), f"the plan {PLAN!r} in the object tree")
    return w


def tree_item(w, text_regex):
    for node in a11y.find_all(w.root(), None, text_regex):
        if a11y.role(node) in ("tree item", "table cell", "list item"):
            return node
    return None


def selected_item_names(w):
    return [a11y.name(n) for n in a11y.find_all(w.root())
            if a11y.role(n) in ("tree item", "table cell") and a11y.is_selected(n)]


def show_plan(w):
    """Selects the plan's node: the page "План" comes up with the plan."""
    w.click(wait_until(lambda: tree_item(w, re.escape(PLAN)), f"the plan node {PLAN!r}"))
    wait_until(lambda: PLAN in " ".join(selected_item_names(w)), "the plan node to be selected")
    return plan_view(w)


def plan_view(w):
    """The plan: the page of the page control showing when "План" is chosen."""
    w.click(w.wait("page tab", r"^План$", "the page План"))
    pages = w.wait("layered pane", None, "the page control")
    best = None
    for node in a11y.find_all(pages):
        if a11y.role(node) == "scroll bar" or node.get_parent() != pages:
            continue
        try:
            box = a11y.extents(node)
        except Exception:
            continue
        if best is None or box[2] * box[3] > best[1][2] * best[1][3]:
            best = (node, box)
    if best is None:
        raise ScenarioFailure("no plan on the page План:\n" + w.dump())
    return best


def tree_control(w):
    tree = w.find("tree") or w.find("tree table")
    if tree is None:
        raise ScenarioFailure("no object tree on screen:\n" + w.dump())
    return tree


def scroll_values(w, view):
    values = []
    for bar in a11y.find_all(view, "scroll bar"):
        v = bar.get_value_iface()
        if v is not None:
            values.append(v.get_current_value())
    return values


def plan_click_selects_tree(d):
    """A click on a room of the plan selects its zone in the tree."""
    w = start(d, 1200, 950)
    view, (x, y, _, _) = show_plan(w)
    for point, zone in ((VESTIBULE_POINT, "Вестибюль"), (SERVER_ROOM_POINT, "Серверная")):
        d.click(x + point[0], y + point[1])
        wait_until(lambda: any(zone in n for n in selected_item_names(w)),
                   f"the tree to select the zone {zone} after a click on it "
                   f"(selected: {selected_item_names(w)})")


def tree_scrolls_plan(d):
    """With the plan bigger than its page, selecting a far zone in the tree
    scrolls the plan to it."""
    w = start(d, 640, 480)
    view, _ = show_plan(w)
    before = scroll_values(w, view)
    if not before:
        raise ScenarioFailure("the plan shows no scroll bars in a small window:\n" + w.dump())
    w.click(tree_item(w, re.escape(PLAN)))
    d.key("Right")   # opens the plan's node: its zones, devices and links
    w.click(wait_until(lambda: tree_item(w, "Серверная"), "the zone Серверная in the tree"))
    wait_until(lambda: any("Серверная" in n for n in selected_item_names(w)), "Серверная to be selected")
    view, _ = plan_view(w)
    wait_until(lambda: scroll_values(w, view) != before and max(scroll_values(w, view)) > 0,
               f"the plan to scroll to Серверная (scroll bars stay at {before})")


def report_from_menu(d):
    """Отчет > Сформировать отчет on the plan node writes the plan's report."""
    w = start(d, 1200, 950)
    show_plan(w)
    folder = d.out / "sardon/sitedoc/REPORT"
    w.choose("Отчет", "Сформировать отчет")

    def report():
        for f in sorted(folder.rglob("*.htm*")) if folder.exists() else []:
            text = f.read_bytes().decode("utf-8", errors="replace") + f.read_bytes().decode("cp1251", "replace")
            if PLAN in text:
                return f
        return None
    wait_until(report, f"a report naming {PLAN!r} under {folder}")


SCENARIOS = {
    "sitedoc_plan_click_selects_tree": plan_click_selects_tree,
    "sitedoc_tree_scrolls_plan": tree_scrolls_plan,
    "sitedoc_report_from_menu": report_from_menu,
}
