#!/usr/bin/env python3
"""Every ```cpp block of a guide must appear word for word in the test file that compiles it.

   check_guide_examples.py GUIDE.md EXAMPLES.cpp
"""
import sys


def blocks(text):
    out, current = [], None
    for line in text.splitlines():
        if current is None and line.strip() == "```cpp":
            current = []
        elif current is not None and line.strip() == "```":
            out.append("\n".join(current))
            current = None
        elif current is not None:
            current.append(line)
    return out


def main():
    guide_path, examples_path = sys.argv[1], sys.argv[2]
    guide = open(guide_path, encoding="utf-8").read()
    examples = open(examples_path, encoding="utf-8").read()
    found = blocks(guide)
    missing = [b for b in found if b not in examples]
    for b in missing:
        first = b.strip().splitlines()[0] if b.strip() else "(empty)"
        print(f"{guide_path}: example not compiled by {examples_path}: {first}")
    print(f"{len(found)} example(s), {len(missing)} not compiled")
    return 1 if missing or not found else 0


if __name__ == "__main__":
    sys.exit(main())
