#!/usr/bin/env python3
"""Compares the include graph of src/ with the module dependencies declared in src/CMakeLists.txt.

Every `#include "folder/.../X.h"` in a module must name a header of the module itself or of a
module it declares directly (DEPS of its bex_module line), and never another module's internal
header (src/<folder>/internal/ and the browser flavours' src/<folder>/web/, seen only by the module
and its tests); apps/, bench/ and the other
modules' tests may not include internal headers either. A declared dependency on another module
that no file of the module includes is reported as unused. Exits 1 on any finding.

    scripts/check_layers.py [repository root]
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
src = root / "src"
cmake = (src / "CMakeLists.txt").read_text()

modules = {}  # target -> (folder, [deps])
for m in re.finditer(r"bex_module\(\s*(\S+)\s+(\S+)\s+DEPS\s+([^)]*)\)", cmake):
    modules[m.group(1)] = (m.group(2), m.group(3).split())
folder_of = {t: f for t, (f, _) in modules.items()}
# Longest folder first, so "level/input" wins over "level".
by_folder = sorted(((f, t) for t, f in folder_of.items()), key=lambda p: -len(p[0]))


def owner(path: str):
    for folder, target in by_folder:
        if path == folder or path.startswith(folder + "/"):
            return target
    return None


include_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems = []
for target, (folder, deps) in sorted(modules.items()):
    declared = {d for d in deps if d in modules}
    used = set()
    own = [f for sub in ("", "web", "internal") for f in sorted((src / folder / sub).glob("*"))]
    for f in own:
        if f.suffix not in (".h", ".cpp"):
            continue
        for inc in include_re.findall(f.read_text(errors="replace")):
            if "/" not in inc:
                continue  # a header beside the file
            other = owner(inc.rsplit("/", 1)[0])
            if other is None or other == target:
                continue
            if "/internal/" in inc or "/web/" in inc:
                problems.append(f"{f.relative_to(root)}: includes \"{inc}\", an internal header of {other}")
            used.add(other)
            if other not in declared:
                problems.append(f"{f.relative_to(root)}: includes \"{inc}\" of {other}, "
                                f"which {target} does not declare (add it to DEPS or remove the include)")
    for d in sorted(declared - used):
        problems.append(f"src/CMakeLists.txt: {target} declares {d} but includes none of its headers")

# Outside src/: only a module's own tests (tests/<folder>/) may reach into its internal headers.
for top in ("apps", "bench", "tests"):
    for f in sorted((root / top).rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        rel = f.relative_to(root / top).parent.as_posix()
        for inc in include_re.findall(f.read_text(errors="replace")):
            if "/internal/" not in inc and "/web/" not in inc:
                continue
            folder = inc.split("/internal/" if "/internal/" in inc else "/web/", 1)[0]
            if top == "tests" and (rel == folder or rel.startswith(folder + "/")) and owner(rel) == owner(folder):
                continue
            problems.append(f"{f.relative_to(root)}: includes \"{inc}\", an internal header of {owner(folder)}")

for p in problems:
    print(p)
print(f"layers: {len(modules)} modules, {len(problems)} problem(s)")
sys.exit(1 if problems else 0)
