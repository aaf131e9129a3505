#!/usr/bin/env python3
"""CI's step checker (.ci/check-steps) on crafted journeys: lines a journey
prints when it did what it should pass, and lines that only look like it (a
step in its "not" form, a claim that moved nothing or printed no balances)
are refused.

  check_steps_test.py SOURCE_ROOT
"""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile

root = sys.argv[1]
checker = os.path.join(root, ".ci", "check-steps")
loader = importlib.machinery.SourceFileLoader("check_steps", checker)
module_spec = importlib.util.spec_from_loader("check_steps", loader)
check_steps = importlib.util.module_from_spec(module_spec)
loader.exec_module(check_steps)
failures = []

# (expected step, printed line, passes): the line alone against the expectation.
CASES = [
    # Done forms, as journeys print them.
    ("licence accepted", "licence accepted", True),
    ("deck page: deck ->", "deck page: deck 1 -> 2 chosen", True),
    ("shop purchase: ->", 'shop purchase: gold pack 0 confirmed "150 Gold" for 10; gems 40 -> 30, gold 1080 -> 1230; '
     "confirmation closed", True),
    ("daily login: day ... claimed ->", "daily login: day 1 claimed, gold 500 -> 600, gems 50 -> 50, badge off, "
     "settings pin on", True),
    ("card upgrade: copies ... ->", "card upgrade: copies 16/16 -> 0/24, level 1 -> 2, gold 1130 -> 1080", True),
    ("mail claim: ... ->", "mail claim: Claimed, gold 1030 -> 1130, gems 30 -> 40, pass tokens 0 -> 0", True),
    ("challenge match: recorded ->", "challenge match: recorded, wins 0 -> 0, losses 0 -> 1, score 0; state 2", True),
    ("trophy road shown:", "trophy road shown: 24 levels, 0 claimable", True),
    ("pages: bar to Battle, now on Battle", "pages: bar to Battle, now on Battle", True),
    # A "not" form the journey's fixture expects, named by the expectation.
    ("career strip: not shown (the career tab holds the beginner quests)",
     "career strip: not shown (the career tab holds the beginner quests)", True),
    ("quest screen: opened on the beginner quests, the daily and seasonal lists locked",
     "quest screen: opened on the beginner quests, the daily and seasonal lists locked", True),
    # Not done, though each starts with the expected words.
    ("career strip:", "career strip: not shown (the career tab holds the beginner quests)", False),
    ("card upgrade:", "card upgrade: the menu tutorial's power-up stands; no card holds the copies for another", False),
    ("card upgrade: copies ... ->", "card upgrade: the menu tutorial's power-up stands; no card holds the copies for "
     "another", False),
    ("shop purchase: ->", "shop purchase: not offered", False),
    ("shop purchase: ->", "shop purchase: no gold pack the gems cover", False),
    ("challenge match: recorded ->", "challenge match: recorded, wins 0 -> 0", False),
    ("challenge match: recorded ->", "challenge match: recorded 0 wins, 1 losses, score 0; state 2", False),
    ("mail claim: ... ->", "mail claim: Claimed", False),
    ("deck page: deck ->", "deck page: deck 1 -> 1 chosen", False),
    ("quest screen:", "quest screen: opened on the beginner quests, the daily and seasonal lists locked", False),
    ("trophy road shown:", "trophy road not shown: 24 levels, 0 claimable", False),
    ("season pass seen:", "season pass: nothing claimable yet, the first tier takes 10 tokens", False),
]

for expected, line, passes in CASES:
    problems = check_steps.check([f"step: {line}\n"], [expected])
    if (not problems) != passes:
        failures.append(f"\"{line}\" against \"{expected}\": {'refused' if problems else 'passed'}, "
                        f"wanted {'pass' if passes else 'refusal'} ({problems})")

# Lines wrong whatever is expected: a claim without its balances, a change that changed nothing, an error popup.
for line in ["mail claim: Claimed", "knowledge claim: collected", "level road: level 2 reward claimed",
             "themed quests claim: \"tq_welcome\" claimed, pin off; 11 tokens, 1 spins, 680 gold -> 11 tokens, "
             "1 spins, 680 gold", "shop purchase: gold pack 0 confirmed; gems 40 -> 40, gold 1080 -> 1080",
             "error popup: the connection was lost"]:
    if not check_steps.check([f"step: {line}\n"], []):
        failures.append(f"\"{line}\" passed; wanted a refusal")
for line in ["knowledge claim: collected, gold 1 -> 51, gems 0 -> 0, pass tokens 0 -> 0",
             "daily quest claim: the daily list is locked while the beginner quests run; \"Play a match\" at 0/1",
             "trophy road shown: 24 levels, 0 claimable", "zero-to-hero: mission \"Log in\" claimed, points 0 -> 10"]:
    if check_steps.check([f"step: {line}\n"], []):
        failures.append(f"\"{line}\" refused; wanted a pass")

# The program: a missed condition, a phone that missed a step, and a good journey.
with tempfile.TemporaryDirectory() as folder:
    def run(lines, *words):
        path = os.path.join(folder, "journey.out")
        with open(path, "w") as f:
            f.write("".join(line + "\n" for line in lines))
        return subprocess.run([sys.executable, checker, path, *words], capture_output=True, text=True)

    good = ["step: licence accepted", "[warning] something", "step: deck page: deck 1 -> 2 chosen"]
    for lines, words, code, says in [
        (good, ["--expect", "licence accepted", "deck page: deck ->"], 0, ""),
        (good + ["step FAILED: mail: its reader did not open"], [], 1, "did not reach its condition"),
        (good, ["--expect", "battle button"], 1, "\"battle button\" was not printed"),
        (["phone a: step: main menu again", "phone b: step: main menu after"],
         ["--speakers", "phone a", "phone b", "--expect", "main menu again"], 1, "phone b: the step"),
        (["phone a: step: main menu again", "phone b: step: main menu again"],
         ["--speakers", "phone a", "phone b", "--expect", "main menu again"], 0, ""),
        (["no steps at all"], [], 1, "no steps printed"),
    ] + [
        (good + [line], [], 1, "a missing asset")
        for line in ["[2027-01-03 10:00:00.000] [warning] AudioManager: no clip 'battle_action_merge'",
                     "[warning] audio: no clip file data/Sounds/hit_01.wav",
                     "[warning] art: no picture for 'unit_archer'; drawing generic",
                     "phone a: [warning] tutorial: no text for step 3 sub-state 1",
                     "[2027-01-03 10:00:00.000] [warning] localization: no text for key 'purchased'"]
    ]:
        p = run(lines, *words)
        if p.returncode != code or says not in p.stderr:
            failures.append(f"{lines} {words}: exit {p.returncode}, wanted {code} saying \"{says}\": {p.stderr}")

if failures:
    sys.exit("\n".join(failures))
print(f"check-steps: {len(CASES)} expectation cases and the program's cases hold")
