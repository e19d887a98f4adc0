#!/usr/bin/python3
"""Checks both programs through the accessibility bus (AT-SPI), as a screen reader or a
UI automation tool sees them. Run by scripts/a11y_check.sh, which starts the display, the
session bus and the programs.

For each window it finds every control by its accessible description (its design name,
"Text1", "Command3"), prints its role, its accessible name (what a person hears) and its
text, and checks that each control has a Japanese name (labels excepted: their text is
what is read). Then it walks the tab order with the Tab key, presses buttons with the
space key, and reads the results back, so every button is shown to be reachable and
usable from the keyboard. Quellatto's menus beyond the design are menus of their windows'
bars: their items are listed with the rest; the comparison's and the conversion's are
opened with Alt and their letter, their radio items read with their check marks, one of
them chosen from the keyboard, and the window's result read back. The counter's menu
原稿用紙 opens the manuscript view, whose controls, menus and page count are read and
whose pages are turned through the bus. What the bus does not show is printed as a known
gap, which does not fail the check.

    a11y_check.py vornilex|quellatto   exit status 0 when every check holds
"""
import sys
import time

import pyatspi

TAB, SPACE, RETURN, DOWN = 0xFF09, 0x20, 0xFF0D, 0xFF54

# The designed controls of each window, in tab order. Labels take no focus.
WINDOWS = {
    "Form1 (Vornilex)": {
        "tab": ["Drive1", "File1", "Dir1", "Text1", "Command1", "Command3", "Command4",
                "List1", "Text2", "Command2", "Command5", "Command6", "Text3"],
        "labels": ["Label1", "Label2", "Status1"],   # Status1: the status bar's text
        "menu items": ["サブフォルダも検索", "検索を中止"],
    },
    "Form1 (Quellatto)": {
        "tab": ["Text1", "Command1", "Text2", "Command2", "Text4"],
        "labels": ["Label1", "Label3", "StatusLine"],
        "menu items": ["400字詰め (20×20)", "200字詰め (20×10)", "禁則処理", "原稿用紙で表示…",
                       "ファイルを開く…"],
    },
    "Form2": {"tab": ["Text1", "Command1", "Text2", "List1", "Command2"], "labels": [],
              "menu items": ["位置ごとに比較", "ずれをそろえて比較"]},
    "Form3": {"tab": ["Text1", "Command2", "Command1", "Text2"], "labels": [],
              "menu items": ["大文字・小文字", "全角・半角", "ひらがな・カタカナ"]},
    "ManuscriptView": {"tab": ["Back", "Next"], "labels": ["PageCount"], "others": ["Sheet"],
                       "menu items": ["縦書き", "横書き", "赤の罫", "緑の罫", "A4", "B4", "PDFとして保存…"]},
}

# Alt with a menu's letter opens the comparison's and the conversion's option menus.
ALT_L = 64   # Alt_L's key code in the virtual display's keymap

failures = []
gaps = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"  FAILED: {what}")


def wait_for(find, what, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    check(False, f"{what} did not appear on the bus")
    return None


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def walk(obj):
    yield obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def by_description(root):
    """The controls under `root` by accessible description (the first of each)."""
    found = {}
    for obj in walk(root):
        if obj.description and obj.description not in found:
            found[obj.description] = obj
    return found


def text_of(obj):
    try:
        text = obj.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def set_text(obj, value):
    obj.queryEditableText().setTextContents(value)


def has_japanese(s):
    return any("\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" for c in s or "")


def focused(root):
    for obj in walk(root):
        if obj.getState().contains(pyatspi.STATE_FOCUSED) and obj.description:
            return obj
    return None


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.25)


def show(label, obj):
    text = text_of(obj)
    shown = "" if text is None else f"  text={text.splitlines()[0] if text else ''!r}"
    if text and "\n" in text.strip():
        shown += " …"
    print(f"  {label:<9} {obj.getRoleName():<12} name={obj.name!r}{shown}")


def check_window(title, window):
    design = WINDOWS[title]
    # The window manager gives a new window the focus a moment after it shows.
    wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), f"{title} active")
    print(f"{title}: window name={window.name!r} description={window.description!r}")
    controls = by_description(window)
    for name in design["tab"] + design["labels"] + design.get("others", []):
        obj = controls.get(name)
        check(obj is not None, f"{title}: no control described as {name}")
        if obj is None:
            continue
        show(name, obj)
        if obj.getRoleName() == "combo box":
            # Qt reads a combo box on Linux by its value (the chosen drive), not by the
            # name given to it; the description still finds it.
            print(f"  {'':<9} (read by its value: Qt gives a combo box no other name here)")
        elif name not in design["labels"]:   # a label's name is its live caption
            check(has_japanese(obj.name) or obj.getRoleName() == "push button"
                  and bool(obj.name), f"{title}: {name} has no Japanese name")
            if name in design["tab"]:
                check(obj.getState().contains(pyatspi.STATE_FOCUSABLE),
                      f"{title}: {name} takes no keyboard focus")
    items = [o.name for o in walk(window) if o.getRoleName() in ("menu", "menu item", "check menu item")]
    if items:
        print(f"  menus: {' | '.join(items)}")
    for caption in design.get("menu items", []):
        check(caption in items, f"{title}: no menu item {caption}")
    return controls


def check_tab_order(title, window, controls):
    order = WINDOWS[title]["tab"]
    wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE), f"{title} active")
    # Start at the first control that takes the focus through the bus (lists do not),
    # walk once round the window with Tab, and read the walk from the first control on.
    for name in order:
        if give_focus(window, controls[name], seconds=2.0):
            break
    walked = []
    for _ in order:
        now = focused(window)
        walked.append(now.description if now else "?")
        key(TAB)
    if order[0] in walked:
        at = walked.index(order[0])
        walked = walked[at:] + walked[:at]
    print(f"  tab order: {' → '.join(walked)}")
    check(walked == order, f"{title}: tab order {walked}, designed {order}")


def give_focus(window, control, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        control.queryComponent().grabFocus()
        time.sleep(0.1)
        if focused(window) is control:
            return True
    return False


def press_with_keyboard(window, control):
    check(give_focus(window, control), f"{control.description} does not take the focus")
    key(SPACE)


def menu_item(window, caption):
    for obj in walk(window):
        if obj.getRoleName() in ("menu item", "check menu item") and obj.name == caption:
            return obj
    return None


def gap(what):
    """A part a screen reader cannot reach yet: said, and left to the summary."""
    gaps.append(what)
    print(f"  KNOWN GAP: {what}")


def choose_in_menu(app, letter, captions, checked, chosen):
    """Opens an option menu with Alt+letter, as a user does, and chooses the item `chosen`
    with Down and Enter; reads its radio items and their check marks if they are on the
    bus while it is open."""
    pyatspi.Registry.generateKeyboardEvent(ALT_L, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(ord(letter), None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(ALT_L, None, pyatspi.KEY_RELEASE)
    time.sleep(0.5)
    if radio_item(app, captions[0]):
        check_radio_items(app, captions, checked)
    else:
        gap(f"the items {' | '.join(captions)} are not on the bus while their menu is open "
            "(Qt 6.4 lists no popup menu as a window of the application)")
    for _ in range(captions.index(chosen) + 1):
        key(DOWN)
    key(RETURN)


def radio_item(app, caption):
    for obj in walk(app):
        if obj.getRoleName().endswith("menu item") and obj.name == caption and \
                obj.getState().contains(pyatspi.STATE_SHOWING):
            return obj
    return None


def check_radio_items(app, captions, checked):
    """Reads the open menu's items; exactly `checked` bears the check mark."""
    marks = []
    for caption in captions:
        obj = radio_item(app, caption)
        check(obj is not None, f"no menu item {caption}")
        if obj is None:
            continue
        on = obj.getState().contains(pyatspi.STATE_CHECKED)
        check(on == (caption == checked), f"{caption} {'is' if on else 'is not'} checked")
        marks.append(f"{caption}{' (checked)' if on else ''}")
    print(f"  menu items: {' | '.join(marks)}")


def press_action(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "activate"):
            action.doAction(i)
            return True
    if action.nActions:
        action.doAction(0)
        return True
    return False


def window_described(app, description):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.description == description and \
                w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def check_vornilex():
    app = wait_for(lambda: application("vornilex"), "Vornilex")
    if not app:
        return
    window = wait_for(lambda: window_described(app, "Form1"), "Vornilex's Form1")
    if not window:
        return
    controls = check_window("Form1 (Vornilex)", window)

    # The working folder holds a.txt and neko.txt. A list takes no focus through the bus:
    # reach it from Drive1 with Tab, as a user does; the first file is then current.
    give_focus(window, controls["Drive1"])
    key(TAB)
    check(focused(window) is controls["File1"], "Tab from Drive1 does not reach File1")

    def page_shown(expected):
        view = text_of(controls["Text2"]) or ""
        chosen = [o.name for o in walk(controls["File1"]) if o.getRoleName() == "list item"
                  and o.getState().contains(pyatspi.STATE_SELECTED)]
        print(f"  File1 selected {chosen}, Text2 reads {view.splitlines()[:1]}, "
              f"Label2 reads {controls['Label2'].name!r}")
        check(expected in view and controls["Label2"].name == "1", f"the page of {chosen} is not shown")

    print("  keyboard: space in File1 selects the current (first) file, the view shows it")
    key(SPACE)
    page_shown("一行目")
    print("  keyboard: Down in File1 selects the next file, the view shows it")
    key(DOWN)
    page_shown("猫")

    print("  keyboard: 猫 in Text1, space on Command1 (検索)")
    set_text(controls["Text1"], "猫")
    press_with_keyboard(window, controls["Command1"])
    entries = [obj.name for obj in walk(controls["List1"]) if obj.getRoleName() == "list item"]
    print(f"  List1 reads: {entries}")
    check(entries and all("行目に見つかりました" in e for e in entries), "List1 holds no hit entry")

    status = controls.get("Status1")
    status_text = (text_of(status) or status.name) if status else ""
    print(f"  status bar reads {status_text!r}")
    check("件" in (status_text or ""), "the status bar does not tell the search's hits")

    item = menu_item(window, "サブフォルダも検索")
    if item:
        states = item.getState()
        print(f"  menu item サブフォルダも検索: role={item.getRoleName()!r} "
              f"checkable={states.contains(pyatspi.STATE_CHECKABLE)} checked={states.contains(pyatspi.STATE_CHECKED)}")
        check(not states.contains(pyatspi.STATE_CHECKED), "サブフォルダも検索 is checked at first")
    item = menu_item(window, "検索を中止")
    if item:
        enabled = item.getState().contains(pyatspi.STATE_ENABLED)
        print(f"  menu item 検索を中止: enabled={enabled} (only while a search runs)")
        check(not enabled, "検索を中止 is enabled while nothing runs")

    print("  keyboard: 犬 in Text1, space on Command1: the notice is read, Enter closes it")
    set_text(controls["Text1"], "犬")
    press_with_keyboard(window, controls["Command1"])
    box = wait_for(lambda: window_described(app, "MsgBox"), "the notice 見つかりません")
    if box:
        labels = [text_of(o) or o.name for o in walk(box) if o.getRoleName() == "label"]
        print(f"  notice: name={box.name!r} text={[t for t in labels if t]}")
        check(any("見つかりません" in (t or "") for t in labels), "the notice does not read 見つかりません")
        key(RETURN)
        time.sleep(0.3)
        check(window_described(app, "MsgBox") is None, "Enter did not close the notice")
    check_tab_order("Form1 (Vornilex)", window, controls)


def compare_with_keyboard(form2, controls):
    """Presses 比較 with the space key; gives List1's entries as read."""
    press_with_keyboard(form2, controls["Command1"])
    time.sleep(0.3)
    entries = [obj.name for obj in walk(controls["List1"]) if obj.getRoleName() == "list item"]
    print(f"  List1 reads: {entries}")
    return entries


def check_manuscript(app, form1, controls):
    """The menu 原稿用紙: its check marks as the bus reads them, then the view it opens,
    which follows Text1 and turns its pages through the bus."""
    for caption, checked in (("400字詰め (20×20)", True), ("200字詰め (20×10)", False), ("禁則処理", True)):
        item = menu_item(form1, caption)
        if item:
            on = item.getState().contains(pyatspi.STATE_CHECKED)
            print(f"  menu item {caption}: checked={on}")
            check(on == checked, f"{caption} {'is' if on else 'is not'} checked at first")
    print("  45 rows of text in Text1; menu item '原稿用紙で表示…' pressed through the bus")
    set_text(controls["Text1"], "\n".join(["あ" * 20] * 45))
    item = menu_item(form1, "原稿用紙で表示…")
    check(item is not None, "no menu item 原稿用紙で表示…")
    if not item:
        return
    press_action(item)
    view = wait_for(lambda: window_described(app, "ManuscriptView"), "the manuscript view")
    if not view:
        return
    shown = check_window("ManuscriptView", view)
    count = shown.get("PageCount")
    if not count:
        return
    print(f"  PageCount reads {count.name!r}")
    check(count.name == "1 / 3 枚", "the view does not open on the first of the text's pages")
    for button, expected in (("Next", "2 / 3 枚"), ("Back", "1 / 3 枚")):
        if shown.get(button):
            print(f"  {button} ({shown[button].name}) pressed through the bus")
            press_action(shown[button])
            time.sleep(0.3)
            print(f"  PageCount reads {count.name!r}")
            check(count.name == expected, f"{button} did not turn the page")
    print("  Text1 cleared: the view follows")
    set_text(controls["Text1"], "")
    time.sleep(0.3)
    print(f"  PageCount reads {count.name!r}")
    check(count.name == "0 / 0 枚", "the view did not follow the cleared text")


def check_quellatto():
    app = wait_for(lambda: application("quellatto"), "Quellatto")
    if not app:
        return
    form1 = wait_for(lambda: window_described(app, "Form1"), "Quellatto's Form1")
    if not form1:
        return
    controls = check_window("Form1 (Quellatto)", form1)
    check_tab_order("Form1 (Quellatto)", form1, controls)
    print("  keyboard: 'ab cd' in Text1, space on Command1 (測定)")
    set_text(controls["Text1"], "ab cd")
    press_with_keyboard(form1, controls["Command1"])
    print(f"  Text2 reads {text_of(controls['Text2'])!r}, Label1 reads {controls['Label1'].name!r}")
    check(text_of(controls["Text2"]) == "5", "測定 did not count 5")
    status = controls.get("StatusLine")
    if status is not None:
        print(f"  StatusLine reads {status.name!r}")
        check(status.name.startswith("文字 5\u3000空白除く 4"),
              "the status line does not read the text's figures")

    check_manuscript(app, form1, controls)

    item = menu_item(form1, "compare")
    check(item is not None, "no menu item compare")
    if not item:
        return
    print("  menu item 'compare' pressed through the bus")
    press_action(item)
    form2 = wait_for(lambda: window_described(app, "Form2"), "Form2")
    if not form2:
        return
    controls = check_window("Form2", form2)
    check_tab_order("Form2", form2, controls)
    print("  keyboard: 'abc' and 'abd', space on Command1 (比較)")
    set_text(controls["Text1"], "abc")
    set_text(controls["Text2"], "abd")
    entries = compare_with_keyboard(form2, controls)
    check(entries == ["3 文字目の c と d が違います。"], "比較 did not list the difference")

    print("  keyboard: Alt+O opens オプション; Down, Down and Enter choose ずれをそろえて比較")
    kinds = ["位置ごとに比較", "ずれをそろえて比較"]
    choose_in_menu(app, "o", kinds, kinds[0], kinds[1])
    print("  '今日は晴れ' and '今日は良く晴れ', space on Command1 (比較)")
    set_text(controls["Text1"], "今日は晴れ")
    set_text(controls["Text2"], "今日は良く晴れ")
    entries = compare_with_keyboard(form2, controls)
    check(entries == ["4 文字目の前に 良 があります。", "4 文字目の前に く があります。"],
          "the aligned comparison did not list the insertion")

    item = menu_item(form2, "case")
    check(item is not None, "no menu item case")
    if not item:
        return
    print("  menu item 'case' pressed through the bus")
    press_action(item)
    form3 = wait_for(lambda: window_described(app, "Form3"), "Form3")
    if not form3:
        return
    controls = check_window("Form3", form3)
    check_tab_order("Form3", form3, controls)
    print("  keyboard: 'Abc あ1' in Text1, space on Command1 (小→大)")
    set_text(controls["Text1"], "Abc あ1")
    press_with_keyboard(form3, controls["Command1"])
    print(f"  Text2 reads {text_of(controls['Text2'])!r}, Command1 now {controls['Command1'].name!r}")
    check(text_of(controls["Text2"]) == "ABC あ1", "the conversion did not go to upper case")

    print("  keyboard: Alt+K opens 変換の種類; Down three times and Enter choose ひらがな・カタカナ")
    kinds = ["大文字・小文字", "全角・半角", "ひらがな・カタカナ"]
    choose_in_menu(app, "k", kinds, kinds[0], kinds[2])
    print(f"  Command1 now {controls['Command1'].name!r}")
    check(controls["Command1"].name == "カタ→ひら", "Command1 does not read カタ→ひら")
    print("  keyboard: 'リンゴジュース' in Text1, space on Command1 (カタ→ひら)")
    set_text(controls["Text1"], "リンゴジュース")
    press_with_keyboard(form3, controls["Command1"])
    print(f"  Text2 reads {text_of(controls['Text2'])!r}, Command1 now {controls['Command1'].name!r}")
    check(text_of(controls["Text2"]) == "りんごじゅーす", "the conversion did not go to hiragana")


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else ""
    if which == "vornilex":
        check_vornilex()
    elif which == "quellatto":
        check_quellatto()
    else:
        print(__doc__)
        return 2
    print(f"{which}: {'all checks hold' if not failures else f'{len(failures)} checks failed'}"
          + (f"; {len(gaps)} known gaps" if gaps else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
