#!/usr/bin/env python3
"""CI's screenshot checker (.ci/check-shot) on the flow's own pictures and on
bad ones made from them: a blank frame, the error popup drawn over a page, a
page whose panel is empty, the wrong page, a picture of another screen, a
control covered, the floating white square, a label showing an object's name,
a picture not taken, and files it cannot read.

  check_shot_test.py MTD_CLIENT SOURCE_ROOT
"""
import importlib.machinery
import importlib.util
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

client, root = sys.argv[1], sys.argv[2]
checker = os.path.join(root, ".ci", "check-shot")
loader = importlib.machinery.SourceFileLoader("check_shot", checker)
spec = importlib.util.spec_from_loader("check_shot", loader)
check_shot = importlib.util.module_from_spec(spec)
loader.exec_module(check_shot)
failures = []


def write_png(path, width, height, pixel):
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def run(path, page):
    p = subprocess.run([sys.executable, checker, path, page], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def expect(path, page, code, words=""):
    got, out = run(path, page)
    if got != code or words not in out:
        failures.append(f"{os.path.basename(path)} as {page}: exit {got}, wanted {code} with \"{words}\": {out.strip()}")


def blend(p, q, alpha):
    return tuple(round(a * (1 - alpha) + b * alpha) for a, b in zip(p, q))


with tempfile.TemporaryDirectory() as folder:
    shots = os.path.join(folder, "shots")
    journey = subprocess.run(
        [client, "--flow", "--headless", "--autoplay", "--stepped", "--no-tutorial", "--timeout", "900", "--shots",
         shots, "--player-data", os.path.join(folder, "player"), "--data", os.path.join(root, "data")],
        capture_output=True, text=True)
    if journey.returncode != 0:
        sys.exit(f"the journey ended {journey.returncode}:\n{journey.stdout[-4000:]}{journey.stderr[-4000:]}")
    pictures = sorted(f for f in os.listdir(shots) if f.endswith(".png"))
    for name in ("battle_page.png", "deck_page.png", "events_page.png", "shop_page.png", "trophy_road.png"):
        if name not in pictures:
            failures.append(f"the journey took no {name} (it took {pictures})")
    # Every picture of the journey shows its page.
    for name in pictures:
        expect(os.path.join(shots, name), name, 0, "shows")
    bad = lambda name: os.path.join(folder, name)
    # A menu page is not another one.
    expect(os.path.join(shots, "battle_page.png"), "shop_page", 1, "current tab is battle, not shop")
    expect(os.path.join(shots, "events_page.png"), "deck_page", 1, "current tab is events, not deck")
    # Nor is any picture another screen: each swapped one is told by its widgets.
    for taken, named, says in [
        ("battle_page", "season_pass", "not the season_pass screen"),
        ("page_Battle", "trophy_road", "not the trophy_road screen"),
        ("shop_page", "mail_reader", "not the mail_reader screen"),
        ("events_page", "leaderboard", "not the leaderboard screen"),
        ("settings_hub", "language_choice", "not the language_choice screen"),
        ("quest_screen", "zero_to_hero", "not the zero_to_hero screen"),
        # The chest's popup over the trophy road: the road's own control is covered.
        ("trophy_road_chest", "trophy_road", "TrophyRoad/CloseButton is covered by"),
    ]:
        expect(os.path.join(shots, taken + ".png"), named, 1, says)

    # Crafted widget lists beside a good picture: a toast over the BATTLE
    # button, the floating white square, a label showing an object's name,
    # and no list at all.
    with open(os.path.join(shots, "battle_page.json")) as f:
        listing = json.load(f)
    screen = listing["screen"]
    battle = next(w for w in listing["widgets"] if w["path"].endswith("BattlePage/PvpButton"))

    def crafted(name, change):
        shutil.copy(os.path.join(shots, "battle_page.png"), bad(name + ".png"))
        altered = json.loads(json.dumps(listing))
        change(altered["widgets"])
        with open(bad(name + ".json"), "w") as f:
            json.dump(altered, f)
        return bad(name + ".png")

    def toast(widgets):
        for w in widgets:
            if w["path"] == battle["path"]:
                w["reachable"], w["covered_by"] = False, "FloatingTextCanvas/FloatingTexts/LOCKED/Text"

    # The square as the menu tutorial leaves its hand: 90 canvas units (the
    # canvas is 1080 wide), a little below the centre.
    def square(size=90, at=(0.5, 0.54), control=None, white=True, colour=(1, 1, 1, 1)):
        def add(widgets):
            side = size * screen["width"] / 1080
            x, y = screen["width"] * at[0] - side / 2, screen["height"] * at[1] - side / 2
            w = {"path": "MainMenuCanvas/TutorialLayer/battleTutorialHand", "name": "battleTutorialHand",
                 "kind": "image", "white": white, "rect": [x, y, side, side], "size": [size, size],
                 "color": list(colour)}
            if control:
                w["control"] = control
            widgets.append(w)
        return add

    def label(widgets):
        widgets.append({"path": "MainMenuCanvas/LeftBar/SevenDay MiniIcon/Label", "name": "Label", "kind": "text",
                        "text": "SevenDay MiniIcon", "rect": [0, 0, 90, 30], "size": [90, 30], "color": [1, 1, 1, 1]})

    for name, change, code, says in [
        ("toast", toast, 1, "BattlePage/PvpButton is covered by FloatingTextCanvas"),
        ("square", square(), 1, "the floating white square"),
        ("square_89_5", square(size=89.5), 1, "the floating white square"),
        ("square_off_centre", square(at=(0.3, 0.5)), 0, "shows"),
        ("square_120", square(size=120), 0, "shows"),
        ("square_of_a_button", square(control="MainMenuCanvas/Overlays/CloseButton"), 0, "shows"),
        ("square_with_sprite", square(white=False), 0, "shows"),
        ("square_grey", square(colour=(0.5, 0.5, 0.5, 1)), 0, "shows"),
        ("label_is_name", label, 1, "a label shows an object's name"),
    ]:
        expect(crafted(name, change), "battle_page", code, says)
    shutil.copy(os.path.join(shots, "battle_page.png"), bad("no_list.png"))
    expect(bad("no_list.png"), "battle_page", 1, "no widget list")

    # A whole folder: a picture the journey was to take and did not.
    got = subprocess.run([sys.executable, checker, "--all", shots, "battle_page", "seven_day"], capture_output=True,
                         text=True)
    if got.returncode != 1 or "no picture seven_day.png" not in got.stderr or "battle_page" in got.stderr:
        failures.append(f"--all with a missing picture: exit {got.returncode}: {got.stderr.strip()}")

    width, height, page = check_shot.read_png(os.path.join(shots, "events_page.png"))
    # A blank frame, in the panels' own colour.
    write_png(bad("blank.png"), width, height, lambda x, y: check_shot.PANEL)
    expect(bad("blank.png"), "events_page", 1, "a blank frame")

    # The error popup as it draws over a page: the whole screen under black at
    # 60 %, its message box (900 x 640 of the 1080-wide reference) in the
    # panels' blue at 96 % in the middle, the yellow button in its lower part.
    scale = width / 1080
    box_w, box_h = 900 * scale / 2, 640 * scale / 2
    cx, cy = width / 2, height / 2

    def error_popup(x, y):
        p = blend(page(x, y), (0, 0, 0), 0.6)
        if abs(x - cx) < box_w and abs(y - cy) < box_h:
            p = blend(p, check_shot.PANEL, 0.96)
            if abs(x - cx) < 300 * scale / 2 and abs(y - (cy + 180 * scale)) < 70 * scale / 2:
                p = check_shot.BUTTON
            elif abs(y - (cy - 110 * scale)) < 20 * scale and abs(x - cx) < 300 * scale:
                p = (255, 255, 255) if (x // 3 + y // 5) % 2 else p  # the message's letters
        return p

    for name in ("events_page", "battle_page", "shop_page"):
        w, h, page = check_shot.read_png(os.path.join(shots, name + ".png"))
        write_png(bad(f"error_{name}.png"), w, h, error_popup)
        expect(bad(f"error_{name}.png"), name, 1, "an error popup")

    # The shop page with nothing in its panel: the middle all background.
    w, h, shop = check_shot.read_png(os.path.join(shots, "shop_page.png"))
    background = shop(w // 2, h // 10)
    write_png(bad("empty_shop.png"), w, h, lambda x, y: background if 0.12 * h < y < 0.88 * h else shop(x, y))
    expect(bad("empty_shop.png"), "shop_page", 1, "an empty panel")

    # What it cannot read, and a page it does not know.
    with open(bad("truncated.png"), "wb") as f:
        f.write(open(os.path.join(shots, "events_page.png"), "rb").read()[:2000])
    expect(bad("truncated.png"), "events_page", 2, "check-shot:")
    with open(bad("text.png"), "w") as f:
        f.write("not a picture")
    expect(bad("text.png"), "events_page", 2, "not a PNG file")
    expect(os.path.join(shots, "events_page.png"), "no_such_page", 2, "no page")

if failures:
    sys.exit("\n".join(failures))
print(f"check-shot: {len(pictures)} pictures of the journey pass, the bad ones are refused")
