"""sensorlog against the stand-in's ADC service: pick a sensor, zoom the
graph with the mouse, its context menus, add a sensor, export a report."""

import datetime
import re
import subprocess

import a11y
from harness import ScenarioFailure, demo_settings, wait_until
from ui import Window, set_spin

TITLE = r"^sensorlog - Управление считыванием и просмотр АЦП"
KEY = r"[Software\KAVREL\SARDON\R7700\sensorlog]"
GRAPH_HEIGHT = 320          # the graph control's fixed height
PLOT_TOP, PLOT_BOTTOM, RIGHT_MARGIN = 25, 280, 30
# The sensor grid's rows, its heading row included: 11 pixels more than the
# grid font's pixel size, 22 with the fresh settings on Xvfb's 96 dpi.
GRID_ROW = 22
GRID_HEADING = 2 * GRID_ROW  # two rows: the captions wrap onto a second line
GRAPH_TOGGLES = ("Минимум - максимум", "Усредненный", "Гистограмма", "Вертикальное масштабирование",
                 "Переводить АЦП в единицы СИ")


def start(d, extra=()):
    """sensorlog on the stand-in's service, the window big enough for the
    graph and the grid, the last day shown, exports in ADC values."""
    lines = demo_settings(d.build, d.adc_port)
    at = lines.index(KEY) + 1
    lines[at:at] = ['"FORM_LEFT"=dword:00000000', '"FORM_TOP"=dword:00000000',
                    '"FORM_WIDTH"=dword:00000460', '"FORM_HEIGTH"=dword:000003a0',
                    '"PERIOD_INDEX"=dword:00000006', '"EXPORTVALUETYPE"=dword:00000001', *extra]
    d.write_settings(lines)
    d.start_program("sensorlog")
    wid = d.wait_window(TITLE, "sensorlog's main window")
    d.activate(wid)
    # The service has sent its configuration and histories, and the window
    # has taken them in: the loading window is gone.
    wait_until(lambda: "configuration sent" in d.sim_text(), "the ADC service to send its configuration")
    w = Window(d, "sensorlog")
    w.wid = wid
    wait_until(lambda: not d.windows(r"^Просмотр АЦП\. Загрузка данных"), "the loading window to close")
    wait_until(lambda: a11y.is_enabled(w.wait("menu item", r"^&?Датчик$")) and sensor_commands_enabled(w),
               "sensorlog to take the connection (adding enabled)")
    return w


def sensor_commands_enabled(w):
    """Adding a sensor is offered once the service's configuration is in."""
    w.choose("Датчик")
    add = wait_until(lambda: w.menu_item("Добавить"), "the entry Датчик > Добавить")
    enabled = a11y.is_enabled(add)
    w.d.key("Escape")
    w.wait_gone("menu item", r"^Добавить$")
    return enabled


def grid(w):
    """The sensor grid: the scroll area above the graph."""
    graph_box = a11y.extents(graph(w))
    best = None
    for node in a11y.find_all(w.root()):
        try:
            x, y, width, height = a11y.extents(node)
        except Exception:
            continue
        if height > 100 and y + height <= graph_box[1] + 2 and width > graph_box[2] * 0.8:
            if best is None or height < best[1][3]:
                best = (node, (x, y, width, height))
    if best is None:
        raise ScenarioFailure("no sensor grid above the graph")
    return best[1]


def graph(w):
    for node in a11y.find_all(w.root()):
        try:
            if a11y.extents(node)[3] == GRAPH_HEIGHT:
                return node
        except Exception:
            continue
    raise ScenarioFailure("no graph (a control 320 pixels high) on screen")


def row_point(w, row):
    """The middle of a visible row of the grid, below its heading row."""
    x, y, _, _ = grid(w)
    return x + 40, y + GRID_HEADING + GRID_ROW * row + GRID_ROW // 2


def pick_sensor(w, row=0):
    w.d.click(*row_point(w, row))


def plot_point(w, fraction_x, fraction_y=0.5):
    gx, gy, gw, gh = a11y.extents(graph(w))
    left = gx + 110   # past the value axis, whatever its texts
    right = gx + gw - RIGHT_MARGIN - 5
    return int(left + (right - left) * fraction_x), int(gy + PLOT_TOP + (PLOT_BOTTOM - PLOT_TOP) * fraction_y)


def parse_bound(text):
    return datetime.datetime.strptime(text.strip(), "%d.%m.%y %H:%M:%S")


def shown_period(w):
    """The chosen period as the settings window's page "Период" shows it:
    "от:" and "до:" for a given period, "от:" alone from a given date (then
    the period reaches now)."""
    w.choose("Настройка", "Временной период...")
    w.d.wait_window(r"^Настройка$", "the settings window")
    edits = wait_until(lambda: [e for e in a11y.find_all(w.root(), "text") if _bound_like(a11y.text_of(e))],
                       "the period bounds in the settings window (a period chosen on the graph)")
    bounds = [parse_bound(a11y.text_of(e)) for e in edits[:2]]
    w.click(w.wait("push button", r"^Закрыть$"))
    w.d.wait_no_window(r"^Настройка$")
    w.d.activate(w.wid)
    return bounds[0], bounds[1] if len(bounds) > 1 else datetime.datetime.now()


def _bound_like(text):
    try:
        parse_bound(text)
        return True
    except ValueError:
        return False


def graph_toggles(w, x, y):
    """Opens the graph's context menu with a right click and reads its check marks."""
    right_click(w, x, y)
    menu = wait_until(lambda: w.menu_item(GRAPH_TOGGLES[0]), "the graph's context menu after a right click")
    del menu
    marks = {t: a11y.is_checked(w.menu_item(t)) for t in GRAPH_TOGGLES}
    w.d.key("Escape")
    wait_until(lambda: w.context_menu() is None, "the graph's context menu to close")
    return marks


def right_click(w, x, y):
    """A hand comes to the point before it clicks: the pointer moves in."""
    w.d.move(x - 15, y - 15)
    w.d.click(x, y, button=3)


def no_menu_open(w, after):
    menu = w.context_menu()
    if menu is not None:
        items = [a11y.name(menu.get_child_at_index(i)) for i in range(menu.get_child_count())]
        raise ScenarioFailure(f"a context menu is open after {after}: {items}")


def zoom_in(w):
    """A left drag over 40..80 % of the plot of the last day."""
    pick_sensor(w)
    now = datetime.datetime.now()
    before = (now - datetime.timedelta(days=1), now)
    w.d.drag(*plot_point(w, 0.4), *plot_point(w, 0.8), button=1)
    return before, shown_period(w)


def left_drag_zooms_in(d):
    w = start(d)
    (b0, e0), (b1, e1) = zoom_in(w)
    # The last day, cut to its columns 40 % .. 80 %: a period inside the old one.
    span0, span1 = (e0 - b0).total_seconds(), (e1 - b1).total_seconds()
    slack = datetime.timedelta(seconds=120)   # the last day slides on while the drag is made
    if not (b0 - slack <= b1 < e1 <= e0 + slack) or not (0.2 * span0 < span1 < 0.6 * span0):
        raise ScenarioFailure(f"a left drag over 40..80 % of the plot gave {b1}..{e1} from {b0}..{e0}")


def right_drag_zooms_out(d):
    w = start(d)
    _, (b1, e1) = zoom_in(w)
    x, y = plot_point(w, 0.5)
    marks = graph_toggles(w, x, y)
    d.drag(*plot_point(w, 0.3), *plot_point(w, 0.7), button=3)
    no_menu_open(w, "a right drag on the graph")
    b2, e2 = shown_period(w)
    span1, span2 = (e1 - b1).total_seconds(), (e2 - b2).total_seconds()
    # Columns 30 % .. 70 % take the whole period: it widens about 2.5 times.
    if not (b2 < b1 and e2 >= e1 and span2 > 1.8 * span1):
        raise ScenarioFailure(f"a right drag over 30..70 % of the plot gave {b2}..{e2} from {b1}..{e1}: "
                              "the period did not widen")
    if graph_toggles(w, x, y) != marks:
        raise ScenarioFailure("a right drag changed a graph option: a context menu entry fired")


def graph_right_click_menu(d):
    """A right click without a drag opens the graph's menu; its marks follow
    the options, and choosing one changes it."""
    w = start(d)
    pick_sensor(w)
    x, y = plot_point(w, 0.5)
    marks = graph_toggles(w, x, y)
    if not marks["Минимум - максимум"] or marks["Усредненный"]:
        raise ScenarioFailure(f"the graph menu's marks do not show the minimum-maximum graph: {marks}")
    right_click(w, x, y)
    w.click(wait_until(lambda: w.menu_item("Гистограмма"), "the graph menu"))
    wait_until(lambda: w.context_menu() is None, "the graph menu to close")
    after = graph_toggles(w, x, y)
    if after["Гистограмма"] == marks["Гистограмма"]:
        raise ScenarioFailure("choosing Гистограмма did not change its mark")


def grid_menu_follows_state(d):
    """The grid's context menu offers what the sensor's state allows, as the
    menu "Датчик" does: a running sensor can be edited and deleted, a deleted
    one only restored. The demo's fifth sensor (3:2) is deleted, the sixth runs."""
    w = start(d)
    pick_sensor(w, 0)
    d.key("Home")   # the grid's first rows
    seen = {}
    for row in (4, 5):
        pick_sensor(w, row)
        w.choose("Датчик")
        entries = wait_until(lambda: [w.menu_item(t) for t in ("Править", "Удалить")]
                             if w.menu_item("Править") and w.menu_item("Удалить") else None, "the menu Датчик")
        wanted = tuple(a11y.is_enabled(item) for item in entries)
        d.key("Escape")
        wait_until(lambda: w.context_menu() is None, "the menu Датчик to close")
        deleted = wanted == (False, False)
        d.click(*row_point(w, row), button=3)
        # The popup shows in the accessibility tree before its entries do.
        items = ("Править", "Удалить", "Восстановить")

        def menu_with_items():
            # Disabled entries of a popup are not "showing" to AT-SPI, and the
            # popup's entries arrive after the popup: look inside it for all.
            menu = w.context_menu()
            if menu is None:
                return None
            found = [w.menu_item(t, within=menu, showing=False) for t in items]
            return found if all(found) else None
        got = tuple(a11y.is_enabled(item) for item in wait_until(menu_with_items, "the grid's context menu"))
        d.key("Escape")
        wait_until(lambda: w.context_menu() is None, "the grid's context menu to close")
        seen[row] = ("deleted" if deleted else "not deleted", got)
    expected = {True: (False, False, True), False: (True, True, False)}
    if sorted(state for state, _ in seen.values()) != ["deleted", "not deleted"] or \
            any(got != expected[state == "deleted"] for state, got in seen.values()):
        raise ScenarioFailure("the grid's context menu does not follow the sensors' states "
                              f"(row: state, Править/Удалить/Восстановить enabled): {seen}")


def export_to_file(d, sensor):
    """The same sensor's report as another client of the stand-in reads it."""
    out = d.out / f"peer-{sensor.replace(':', '-')}.txt"
    now = datetime.datetime.now()
    r = subprocess.run([str(d.build / "bin/sensorlog"), "--export", "txt", "--sensor", sensor,
                        "--from", (now - datetime.timedelta(days=5)).strftime("%d.%m.%Y"),
                        "--to", (now + datetime.timedelta(days=1)).strftime("%d.%m.%Y"),
                        "--server", f"127.0.0.1:{d.adc_port}", "--timeout", "30", "--output", str(out)],
                       env=d.env, capture_output=True, timeout=60)
    return r.returncode, out


def add_sensor(d):
    """Датчик > Добавить: the stand-in takes the new sensor (a second client
    of its service finds it) and the window gets it back."""
    w = start(d)
    sensor = "10:9"
    code, _ = export_to_file(d, sensor)
    if code != 4:
        raise ScenarioFailure(f"the stand-in already knew sensor {sensor} (export status {code})")
    w.choose("Датчик", "Добавить")
    d.wait_window(r"^Добавление датчика$", "the dialog Добавление датчика")
    spins = wait_until(lambda: a11y.find_all(w.root(), "spin button"), "the dialog's fields")
    set_spin(w, spins[0], 10)
    set_spin(w, spins[1], 9)
    w.click(w.wait("push button", r"^Принять$"))
    d.wait_no_window(r"^Добавление датчика$")
    wait_until(lambda: export_to_file(d, sensor)[0] == 0, f"the stand-in to serve the added sensor {sensor}")


def export_report(d):
    """Файл > Экспорт в ... > Текст с разделителями writes the picked
    sensor's rows into reports/tmp.txt."""
    w = start(d)
    pick_sensor(w)
    report = d.out / "sardon/sensorlog/reports/tmp.txt"
    w.choose("Файл", "Экспорт в ...", "Текст с разделителями")
    text = wait_until(lambda: report.exists() and report.read_bytes().decode("cp1251"), f"the report {report}")
    lines = text.splitlines()
    if not lines or lines[0].strip() != "ACP DATA":
        raise ScenarioFailure(f"{report} does not start with ACP DATA: {lines[:3]}")
    rows = [line for line in lines if ", \t" in line]
    sensor = re.search(r"^Датчик: (\d+)\s*$", text, re.M), re.search(r"^Шлейф: (\d+)\s*$", text, re.M)
    if not all(sensor) or len(rows) < 200:
        raise ScenarioFailure(f"{report} names no sensor or holds too few of its rows ({len(rows)}; the last "
                              "day at 5-minute steps has 288):\n" + "\n".join(lines[:20]))
    # The same rows as another client of the stand-in reads them.
    name = f"{sensor[0].group(1)}:{sensor[1].group(1)}"
    code, peer = export_to_file(d, name)
    if code != 0:
        raise ScenarioFailure(f"a second client could not export sensor {name} (status {code})")
    peer_rows = set(peer.read_bytes().decode("cp1251").splitlines())
    missing = [row for row in rows[:50] if row not in peer_rows]
    if missing:
        raise ScenarioFailure(f"rows of {report} that the stand-in does not hold for sensor {name}: {missing[:5]}")


SCENARIOS = {
    "sensorlog_left_drag_zooms_in": left_drag_zooms_in,
    "sensorlog_right_drag_zooms_out": right_drag_zooms_out,
    "sensorlog_graph_right_click_menu": graph_right_click_menu,
    "sensorlog_grid_menu_follows_state": grid_menu_follows_state,
    "sensorlog_add_sensor": add_sensor,
    "sensorlog_export_report": export_report,
}
