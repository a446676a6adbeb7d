"""devtune against the stand-in's automation server: log in, expand a device,
read it (F5), write from the inspector, write a default (F6), add a key."""

import re

import a11y
from harness import ScenarioFailure, demo_settings, wait_until
from ui import Window

TITLE = r"^Конфигурирование приборов$"
DEVICE = "Адрес : 2 Тип: СК-20"
KEY_DEVICE = "Адрес : 5 Тип: КДА-2"
INSPECTOR_ROW = 20   # rows and the heading of the inspector are 20 pixels high
# The СК-20's "Общие" group in the demo description, in the inspector's order.
COMMON_ROWS = ["Название_прибора", "Контроль_вскрытия_корпуса", "Звук", "Яркость_индикации",
               "Период_опроса", "Порог_питания", "Пароль_установщика"]


def log_in(d):
    """Starts devtune with only the login kept: it asks for the password in
    "Безопасность" at start, as for an operator who keeps none."""
    lines = [line for line in demo_settings(d.build, d.adc_port, devtune_password=False)]
    lines.insert(2, '"Flags"=dword:00000072')
    d.write_settings(lines)
    d.start_program("devtune")
    d.wait_window(TITLE, "devtune's main window")
    w = Window(d, "devtune")
    dialog = d.wait_window(r"^Безопасность$", "the dialog Безопасность")
    d.activate(dialog)
    form = w.wait("dialog", r"^Безопасность$", "the dialog Безопасность in the accessibility tree")
    login = wait_until(lambda: a11y.find(form, "text"), "the login field")
    password = wait_until(lambda: a11y.find(form, "password text"), "the password field")
    w.click(login)
    d.key("ctrl+a")
    d.type_text("VADOZADIV")
    w.click(password)
    d.type_text("1234")
    d.key("Return")
    d.wait_no_window(r"^Безопасность$")
    d.wait_request(r"Регистрация клиента.*VADOZADIV|VADOZADIV.*Регистрация клиента",
                   what="r7700sim to receive the registration of VADOZADIV")
    d.wait_request(r"Получить список приборов", what="r7700sim to be asked for the device list")
    w.wid = d.wait_window(TITLE)
    d.activate(w.wid)
    return w


def tree_item(w, text):
    return w.find(None, "^" + re.escape(text) + "$")


def expand_device(w, text=DEVICE, address=2):
    mark = w.d.sim_mark()
    item = wait_until(lambda: tree_item(w, text), f"the device {text!r} in the tree")
    w.click(item)
    w.d.key("Right")   # the keyboard's way to expand a tree node
    w.d.wait_request(rf'Запрос параметров конфигурации прибора.*адрес="{address}"', since=mark,
                     what=f"r7700sim to be asked for device {address}'s description")
    wait_until(lambda: tree_item(w, "Общие"), "the device's groups in the tree")


def read_device(w, address=2):
    """F5 on the device node: a progressive reading the stand-in receives,
    and the wait window that closes with its answer."""
    mark = w.d.sim_mark()
    w.click(tree_item(w, DEVICE))
    w.d.key("F5")
    w.d.wait_request(rf'Чтение параметра конфигурации прибора \(прогрессивное\).*адрес="{address}"', since=mark,
                     what="r7700sim to receive the reading (F5)")
    # The reading takes the stand-in two seconds: its wait window is up
    # until the answer comes.
    w.d.wait_window(r"^Чтение параметра конфигурации прибора", "the reading's wait window")
    w.d.wait_no_window(r"^Чтение параметра конфигурации прибора", "the reading's answer to close its wait window")


def inspector(w):
    """The inspector: the control right of the tree that holds the group's rows."""
    tree = w.find("tree") or w.find("tree table")
    if tree is None:
        raise ScenarioFailure("no tree on screen:\n" + w.dump())
    tx, ty, tw, th = a11y.extents(tree)
    best = None
    for node in a11y.find_all(w.root()):
        try:
            x, y, width, height = a11y.extents(node)
        except Exception:
            continue
        if x >= tx + tw - 2 and height >= INSPECTOR_ROW * (len(COMMON_ROWS) + 1) and width > 150:
            if a11y.role(node) in ("scroll pane", "panel", "filler", "unknown", "table") and \
                    (best is None or width * height < best[1][2] * best[1][3]):
                best = (node, (x, y, width, height))
    if best is None:
        raise ScenarioFailure("no inspector right of the tree:\n" + w.dump())
    return best[1]


def open_common_group(w):
    item = wait_until(lambda: tree_item(w, "Общие"), "the group Общие")
    w.click(item)
    return inspector(w)


def value_cell(box, row):
    x, y, width, _ = box
    # The frame, the heading row, then the rows; the value column is the right half.
    return x + int(width * 0.75), y + 2 + INSPECTOR_ROW + row * INSPECTOR_ROW + INSPECTOR_ROW // 2


def login_expand_read(d):
    w = log_in(d)
    expand_device(w)
    read_device(w)


def write_from_inspector(d):
    w = log_in(d)
    expand_device(w)
    read_device(w)
    box = open_common_group(w)
    row = COMMON_ROWS.index("Яркость_индикации")
    mark = d.sim_mark()
    d.click(*value_cell(box, row), double=True)   # opens the value's editor, its text selected
    d.key("ctrl+a")
    d.type_text("77")
    d.key("Return")
    d.wait_request(r'Запись параметра конфигурации прибора.*Яркость_индикации.*значение="77"', since=mark,
                   what="r7700sim to receive the write of Яркость_индикации = 77")


def default_and_key(d):
    w = log_in(d)
    expand_device(w)
    box = open_common_group(w)
    row = COMMON_ROWS.index("Период_опроса")
    mark = d.sim_mark()
    d.click(box[0] + box[2] // 4, value_cell(box, row)[1])   # the name cell selects the row
    d.key("F6")
    d.wait_request(r'Запись параметра конфигурации прибора.*Период_опроса.*значение="500"', since=mark,
                   what="r7700sim to receive the default of Период_опроса (500) after F6")
    # The write's wait window is modal: keys go to the main window once it is gone.
    d.wait_no_window(r"^Запись параметра", "the write's wait window to close")
    wait_until(lambda: d.active_window() == w.wid, "the main window to take the keyboard back")
    # Keys mode: the key tree, a key added to the КДА-2 with F5.
    d.key("ctrl+F1")
    wait_until(lambda: w.find("label", r"^Ключи$"), "the keys mode (Ctrl+F1) with its tree titled Ключи")
    item = wait_until(lambda: tree_item(w, KEY_DEVICE), f"{KEY_DEVICE!r} in the key tree")
    mark = d.sim_mark()
    w.click(item)
    d.key("Right")   # opening the device reads its key format and keys
    d.wait_request(r'Считать ключи из прибора.*адрес="5"', since=mark,
                   what="r7700sim to be asked for device 5's keys")
    wait_until(lambda: d.active_window() == w.wid and not d.windows(r"^Считать ключи|^Получить формат"),
               "the keys' wait window to close")
    wait_until(lambda: tree_item(w, "Ключ 100"), "device 5's keys in the tree")
    mark = d.sim_mark()
    w.click(item)
    d.key("F5")
    d.wait_request(r'Добавить ключ в прибор.*адрес="5"', since=mark,
                   what="r7700sim to receive Добавить ключ в прибор for device 5")


SCENARIOS = {
    "devtune_login_expand_read": login_expand_read,
    "devtune_write_from_inspector": write_from_inspector,
    "devtune_default_and_key": default_and_key,
}
