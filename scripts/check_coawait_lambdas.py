#!/usr/bin/env python3
"""Fails on a capturing lambda written inside a co_await expression.

GCC 12 destroys the temporaries of such an expression twice when the awaited task is rejected or
dropped, so a lambda that captures anything (a shared_ptr, a std::function, a string) is freed
twice. Build the lambda as a named local first and await with that:

    std::function<bool()> loading = [request] { return request->Loading(); };
    co_await U::WaitWhile(loading, token);

Usage: check_coawait_lambdas.py PATH...   (folders are searched for .h/.hpp/.cpp/.cc files; files
given by name are checked whatever their extension). Exit status 1 when the pattern is found.
"""
import os
import re
import sys

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


CO_AWAIT = re.compile(r"(?<!operator )(?<!operator)\bco_await\b")
# A lambda introducer with a non-empty capture list: `[` where an expression may start, a capture
# list, `]`, then what follows a lambda's captures.
LAMBDA = re.compile(r"(?:^|(?<=[(,={}?:!&|]))\s*\[(?!\[)([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->|<)")


def expression_end(text, start):
    """Where the co_await expression starting at `start` ends (a `;` outside brackets, or the
    closing bracket of whatever encloses it)."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c == ";" and depth == 0:
            return i
        i += 1
    return i


def findings(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        original = f.read()
    text = strip_comments_and_strings(original)
    for m in CO_AWAIT.finditer(text):
        expr_start = m.end()
        expr = text[expr_start:expression_end(text, expr_start)]
        for lam in LAMBDA.finditer(expr):
            if lam.group(1).strip():
                line = text.count("\n", 0, m.start()) + 1
                snippet = original.splitlines()[line - 1].strip()
                yield line, snippet


def files_under(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs[:] = sorted(d for d in dirs if not d.startswith("."))
                for name in sorted(names):
                    if name.endswith(SOURCE_EXTENSIONS):
                        yield os.path.join(root, name)
        else:
            yield p


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = 0
    for path in files_under(argv[1:]):
        for line, snippet in findings(path):
            found += 1
            print(f"{path}:{line}: capturing lambda inside a co_await expression "
                  f"(GCC 12 destroys it twice): {snippet}")
    if found:
        print(f"{found} capturing lambda(s) inside co_await expressions: build them as named locals first.",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
