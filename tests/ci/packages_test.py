#!/usr/bin/env python3
"""The container file's build stage against the one package list
(scripts/packages.txt): the packages its steps install are the list's
"build" group, read from the list itself, and scripts/deps reads the same
list; the group holds what the build's configure step needs.

  packages_test.py SOURCE_ROOT
"""
import os
import re
import shlex
import subprocess
import sys

root = sys.argv[1]
failures = []


def groups(path):
    found, group = {}, None
    for line in open(path):
        line = line.strip()
        if line.startswith("["):
            group = line.strip("[]")
            found[group] = []
        elif line and not line.startswith("#"):
            found[group].append(line.split()[0])
    return found


listed = groups(os.path.join(root, "scripts", "packages.txt"))
text = open(os.path.join(root, "deploy", "Containerfile")).read().replace("\\\n", " ")
stages = re.split(r"^FROM ", text, flags=re.M)[1:]
build = next((s for s in stages if " AS build" in s.splitlines()[0]), None)
if build is None:
    sys.exit("deploy/Containerfile has no build stage")

# The stage copies the list in and installs what its own command reads from it.
copied = re.search(r"^COPY scripts/packages\.txt (\S+)", build, re.M)
runs = [line[4:] for line in build.splitlines() if line.startswith("RUN ")]
installs = [r for r in runs if "apt-get install" in r]
if not copied:
    failures.append("the build stage does not copy scripts/packages.txt")
elif len(installs) != 1:
    failures.append(f"the build stage installs packages in {len(installs)} steps, not one: {installs}")
else:
    step = installs[0]
    awk = re.search(r"awk\s+('[^']*')", step)
    if not awk:
        failures.append(f"the install step reads no list: {step}")
    else:
        program = shlex.split(awk.group(1))[0]
        got = subprocess.run(["awk", program, os.path.join(root, "scripts", "packages.txt")], capture_output=True,
                             text=True, check=True).stdout.split()
        if got != listed.get("build"):
            failures.append(f"the build stage installs {got}, the list's build group is {listed.get('build')}")
    # No package named on the step itself, beside the list.
    named = [w for w in shlex.split(step.split("xargs", 1)[-1]) if re.fullmatch(r"[a-z0-9][a-z0-9.+-]+", w)]
    stray = [w for w in named if w not in ("apt-get", "install", "rm")]
    if stray:
        failures.append(f"the install step names packages beside the list: {stray}")

# What the configure step of any tree needs is in the build group.
for package in ("cmake", "ninja-build", "libcli11-dev", "nlohmann-json3-dev", "libsdl2-dev", "libgtest-dev"):
    if package not in listed.get("build", []):
        failures.append(f"{package} is not in the build group")

deps = open(os.path.join(root, "scripts", "deps")).read()
if "packages.txt" not in deps or re.search(r"^packages=\(\s*[a-z]", deps, re.M):
    failures.append("scripts/deps does not read its packages from scripts/packages.txt alone")

if failures:
    sys.exit("\n".join(failures))
print(f"packages: the container's build stage installs the {len(listed['build'])} packages of the build group")
