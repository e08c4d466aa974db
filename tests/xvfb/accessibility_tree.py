"""Reads the game's windows over AT-SPI, as a screen reader does.

The main window: the table is a named, described canvas of the table's size,
whose children are its 21 places named as they show; the menu bar holds the
game's menus and items, named by their captions alone, with their keys,
enabled and checked states that follow the game, and the items can be worked
through the bus. The dialogs (wmhost shows each in turn): their names, their
texts in an order that reads as the dialog shows them, the descriptions a
reader reads for Results and Score, the focused default button, which the bus
presses.
Usage: accessibility_tree.py QUORVANE WMHOST
"""

import subprocess
import sys
import time

import pyatspi

failures = 0


def check(ok, what):
    global failures
    if not ok:
        failures += 1
        print(f"FAIL {what}")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def first(node, pred):
    return next((n for n in walk(node) if pred(n)), None)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def has(node, state):
    return node.getState().contains(state)


def until(probe, what, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        got = probe()
        if got or time.monotonic() > deadline:
            if not got:
                print(f"FAIL waiting for {what}")
                sys.exit(1)
            return got
        time.sleep(0.1)


def application(pid):
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == pid and app.childCount:
                return app
        return None

    return until(probe, f"process {pid} on the accessibility bus")


def press(node, action="Press"):
    act = node.queryAction()
    names = [act.getName(i) for i in range(act.nActions)]
    check(action in names, f"{node.name!r} offers {action}: {names}")
    if action in names:
        act.doAction(names.index(action))


def shown_text(item):
    """A menu item's name is its caption alone: its keys are its key binding."""
    check("\t" not in item.name, f"menu item name {item.name!r} has no tab")
    return item.name


def main_window(game):
    proc = subprocess.Popen([game])
    try:
        app = application(proc.pid)
        frame = until(
            lambda: first(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME), "the main window"
        )
        check(frame.name == "Quorvane for Windows", f"window name {frame.name!r}")

        table = first(frame, lambda n: n.getRole() == pyatspi.ROLE_CANVAS)
        check(table is not None, "a canvas in the window")
        if table is not None:
            check(table.name == "Card table", f"table name {table.name!r}")
            check(
                "five cards" in table.description and "centre piles" in table.description,
                f"table description {table.description!r}",
            )
            box = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check((box.width, box.height) == (612, 413), f"table extents {box}")
            # Its places, each named as it shows, where it shows.
            places = children(table)
            names = [p.name for p in places]
            check(
                len(places) == 21
                and all(p.getRole() == pyatspi.ROLE_LIST_ITEM for p in places)
                and names[:2] == ["Stock: empty", "Reserve: empty, 10 cards"]
                and names[5:] == [f"Pile {n}: empty" for n in range(1, 17)],
                f"table places {names}",
            )
            if len(places) == 21:
                pile = places[5].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                check(
                    (pile.x - box.x, pile.y - box.y, pile.width, pile.height) == (37, 130, 51, 66),
                    f"pile 1 extents {pile}",
                )
        check(
            first(frame, lambda n: n.getRole() == pyatspi.ROLE_FILLER and not n.name) is None,
            "no nameless filler left in the window",
        )

        bar = first(frame, lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR)
        check(bar is not None, "a menu bar")
        if bar is None:
            return
        menus = children(bar)
        check([m.name for m in menus] == ["Game", "CPU Level", "Help"], "menu titles")
        items = {}
        for menu in menus:
            popup = first(menu, lambda n: n.getRole() == pyatspi.ROLE_POPUP_MENU)
            for item in children(popup) if popup else []:
                items[shown_text(item)] = item
        want = ["New Game", "Stop Game", "Exit"] + [str(n) for n in range(1, 11)] + ["About"]
        check(list(items) == want, f"menu items {list(items)}")
        if list(items) != want:
            return
        keys = {
            name: item.queryAction().getKeyBinding(0) for name, item in items.items()
        }
        check(
            keys["New Game"] == "F2" and keys["Stop Game"] == "Ctrl+F2" and keys["10"] == "Ctrl+0",
            f"the items' keys {keys}",
        )

        def sensitive(*names):
            nodes = {**items, **{m.name: m for m in menus}}
            return [has(nodes[n], pyatspi.STATE_SENSITIVE) for n in names]

        def ticked():
            return [n for n in map(str, range(1, 11)) if has(items[n], pyatspi.STATE_CHECKED)]

        idle = ["New Game", "Stop Game", "CPU Level", "Help"]
        check(sensitive(*idle) == [True, False, True, True], "idle states")
        check(ticked() == ["1"], f"level 1 alone checked at start: {ticked()}")

        press(items["5"])
        until(lambda: ticked() == ["5"], "level 5 checked alone after pressing it")
        press(items["New Game"])
        until(lambda: sensitive(*idle) == [False, True, False, False], "the playing states")
        press(items["Stop Game"])
        until(lambda: sensitive(*idle) == [True, False, True, True], "the idle states again")
    finally:
        proc.kill()
        proc.wait()


def dialogs(host):
    proc = subprocess.Popen([host], stdout=subprocess.PIPE, text=True)
    try:
        app = application(proc.pid)
        dialog_roles = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)

        def next_dialog(name):
            def probe():
                for d in children(app):
                    if d is not None and d.getRole() in dialog_roles and has(d, pyatspi.STATE_SHOWING):
                        return d
                return None

            d = until(probe, f"the dialog {name}")
            check(d.name == name, f"dialog name {d.name!r}, want {name!r}")
            return d

        def texts(node):
            return [n.name for n in children(node) if n.getRole() == pyatspi.ROLE_LABEL]

        def closed(d):
            try:
                return not has(d, pyatspi.STATE_SHOWING)
            except Exception:  # the last dialog's answer ends the program
                return proc.poll() is not None

        def answer(d, button, report):
            name = d.name
            b = first(d, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == button)
            check(b is not None and has(b, pyatspi.STATE_FOCUSED), f"{name}: {button} has the focus")
            if b is not None:
                press(b)
            until(lambda: closed(d), f"{name} to close")
            if report:
                line = proc.stdout.readline().strip()
                check(line.startswith(report), f"after {name}: {line!r}, want {report!r}")

        def value(text):
            return text.startswith(": ")

        d = next_dialog("About")
        check(
            sorted(texts(d))
            == sorted(
                [
                    "Quorvane for Windows",
                    "V 1.0",
                    "A real-time card race for four",
                    "One human against three CPUs",
                ]
            ),
            f"About texts {texts(d)}",
        )
        answer(d, "OK", "about:")

        for report in ("round: running=1", "game: running=0 gameover=1"):
            d = next_dialog("Results")
            check(texts(d) == ["Player ", "1", "has Quorvane"], f"Results headline {texts(d)}")
            # A reader reads no label this short; it reads the description.
            check(
                d.description.startswith("Player 1 has Quorvane. Human. Cards: ")
                and d.description.count("Total Points: ") == 4,
                f"Results description {d.description!r}",
            )
            boxes = [n for n in children(d) if n.getRole() == pyatspi.ROLE_PANEL]
            check([b.name for b in boxes] == ["Human", "CPU 1", "CPU 2", "CPU 3"], "Results boxes")
            for b in boxes:
                t = texts(b)
                # Each caption is read just before its value.
                check(
                    t[0::2] == ["Cards", "Penalty", "Points", "Total Points"]
                    and all(value(v) for v in t[1::2]),
                    f"box {b.name} reads {t}",
                )
            answer(d, "Continue", None)
            if report.startswith("round"):
                d = next_dialog("Bestätigen")
                check("Continue Game ?" in texts(d), f"the question's text {texts(d)}")
                answer(d, "Ja", report)
            else:
                d = next_dialog("Score")
                t = texts(d)
                check(
                    t[0] == "Score"
                    and t[1::2] == ["Human", "CPU 1", "CPU 2", "CPU 3"]
                    and all(value(v) for v in t[2::2]),
                    f"Score reads {t}",
                )
                check(
                    d.description.startswith("Human: ") and "CPU 3: " in d.description,
                    f"Score description {d.description!r}",
                )
                answer(d, "OK", report)
    finally:
        proc.kill()
        proc.wait()


main_window(sys.argv[1])
dialogs(sys.argv[2])
if failures:
    print(f"{failures} checks failed")
    sys.exit(1)
print("the accessibility tree reads as it should")
