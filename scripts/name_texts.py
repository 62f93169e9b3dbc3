#!/usr/bin/env python3
"""Names the texts of the string table and puts the names into the code.

resources/strings.txt gives every text a name: "id<TAB>IDS_NAME<TAB>text". This script
is safe to run again and again (a second run changes nothing):

  1. A line still in the older form "id<TAB>text" (a text added without a name) gets a
     name made from its words ("Too many open files." -> IDS_TOO_MANY_OPEN_FILES), made
     unique with its number when another text has the same name.
  2. In the C++ sources of the program, a text number where the code names a text is
     replaced by its IDS_ name, and local constants that only gave a text number a second
     name (constexpr int kTextGroup = 1200;) are removed in favour of the IDS_ name:
       loadText(N)         getMsg(s, N, ...)      messageBox(boxes, N, M, ...)
       reportUserError(state, name, N, ...)       constexpr int kTextX = N;
     A file that uses a name gets #include "strings_ids.h".

Usage: scripts/name_texts.py [--table-only] [--check]
  --table-only  only step 1
  --check       change nothing; exit 1 when a run would change something
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "resources", "strings.txt")
CODE_DIRS = ["velmoran", "common", "pellixor", "mirtex", "bench"]
NAME_RE = re.compile(r"^IDS_[A-Z0-9_]+$")
STOP = {"A", "AN", "THE", "OF", "TO", "AND", "OR", "S"}


def words_name(text):
    plain = text.replace("\\t", " ").replace("\\n", " ").replace("\\r", " ").replace("\\\\", " ")
    words = [w for w in re.findall(r"[A-Za-z0-9]+", plain.upper()) if w not in STOP]
    return "IDS_" + "_".join(words[:5]) if words else ""


def read_table():
    rows = []  # (kind, line) or (id, name, text)
    with open(TABLE, encoding="ascii") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                rows.append(("raw", line))
                continue
            num, _, rest = line.partition("\t")
            name, sep, text = rest.partition("\t")
            if sep and NAME_RE.match(name):
                rows.append((int(num), name, text))
            else:
                rows.append((int(num), None, rest))
    return rows


def name_table(rows):
    used = {r[1] for r in rows if r[0] != "raw" and r[1]}
    changed = False
    out = []
    for r in rows:
        if r[0] != "raw" and r[1] is None:
            ident, _, text = r
            name = words_name(text) or f"IDS_TEXT_{ident}"
            if name in used:
                name = f"{name}_{ident}"
            used.add(name)
            r = (ident, name, text)
            changed = True
        out.append(r)
    return out, changed


def write_table(rows):
    lines = [r[1] if r[0] == "raw" else f"{r[0]}\t{r[1]}\t{r[2]}" for r in rows]
    with open(TABLE, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


# Where a number in the code is a text number.
CALLS = [
    re.compile(r"(\bloadText\(\s*)(\d+)(\s*\))"),
    re.compile(r"(\bgetMsg\(\s*[^,()]+,\s*)(\d+)(\s*,)"),
    re.compile(r"(\bmessageBox\(\s*[^,()]+,\s*)(\d+)(\s*,)"),
    re.compile(r"(\bmessageBox\(\s*[^,()]+,\s*(?:IDS_\w+|\d+)\s*,\s*)(\d+)(\s*,)"),
    re.compile(r"(\bmessageBox\(\s*[^,()]+,\s*[^,()]+\([^()]*\)[^,()]*,\s*)(\d+)(\s*,)"),
    re.compile(r"(\bmessageBox\(\s*[^,()]+,\s*\"[^\"]*\"\s*,\s*)(\d+)(\s*,)"),
    re.compile(r"(\breportUserError\(\s*[^,()]+,\s*[^,()]+,\s*)(\d+)(\s*,)"),
    re.compile(r"(\bcatalogue\(\s*)(\d+)(\s*\))"),
    # loadText(cond ? N : M), catalogue(cond ? N : M): both numbers
    re.compile(r"(\b(?:loadText|catalogue)\(\s*[^()?]*\?\s*)(\d+)(\s*:)"),
    re.compile(r"(\b(?:loadText|catalogue)\(\s*[^()?]*\?\s*\w+\s*:\s*)(\d+)(\s*\))"),
    # a number marked by its text in a comment: 1113 /* "YES" */
    re.compile(r"(\W)(\d+)( /\* \"[^\"]*\" \*/)"),
]
# Records whose every number is a text number: constexpr Heading kX{1715, 1716, ...};
TEXT_RECORDS = re.compile(r"(constexpr\s+Heading\s+\w+\s*\{)([\d,\s]+)(\})")
CONST = re.compile(
    r"^[ \t]*(?:static[ \t]+)?constexpr[ \t]+(?:int|int16_t|uint16_t|int32_t)[ \t]+"
    r"(k(?:Text|Title|Caption|Heading|Msg)\w*)[ \t]*=[ \t]*(\d+)[ \t]*;[^\n]*\n",
    re.M)
# Constants of these names are not text numbers although they look like them.
NOT_TEXTS = {"kMsgAppend"}


def rewrite_code(names, check):
    changed_files = []
    for d in CODE_DIRS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, d)):
            for fn in files:
                if not fn.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, fn)
                with open(path, encoding="utf-8") as f:
                    src = f.read()
                new = src
                # Local second names of text numbers: used in this file only.
                for m in list(CONST.finditer(new)):
                    cname, num = m.group(1), int(m.group(2))
                    if cname in NOT_TEXTS or num not in names or fn.endswith(".h"):
                        continue
                    new = new.replace(m.group(0), "", 1)
                    new = re.sub(r"\b%s\b" % cname, names[num], new)
                new = TEXT_RECORDS.sub(
                    lambda m: m.group(1) + re.sub(r"\d+", lambda n: names.get(int(n.group(0)), n.group(0)),
                                                  m.group(2)) + m.group(3), new)
                for pat in CALLS:
                    new = pat.sub(lambda m: m.group(1) + names.get(int(m.group(2)), m.group(2))
                                  + m.group(3), new)
                if new != src and "IDS_" in new and '#include "strings_ids.h"' not in new:
                    new = add_include(new)
                if new != src:
                    changed_files.append(os.path.relpath(path, ROOT))
                    if not check:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(new)
    return changed_files


def add_include(src):
    # After the last #include "..." of the first include block.
    incs = list(re.finditer(r'^#include "[^"]+"\n', src, re.M))
    if not incs:
        return '#include "strings_ids.h"\n' + src
    quoted = [m for m in incs if m.group(0) > '#include "strings_ids.h"\n']
    at = quoted[0].start() if quoted and quoted[0].start() > incs[0].start() else incs[-1].end()
    if quoted and quoted[0] is incs[0] and src[:incs[0].start()].count("#include") == 0:
        at = incs[-1].end()
    return src[:at] + '#include "strings_ids.h"\n' + src[at:]


def main():
    check = "--check" in sys.argv
    rows = read_table()
    rows, table_changed = name_table(rows)
    if table_changed and not check:
        write_table(rows)
    changed = ["resources/strings.txt"] if table_changed else []
    if "--table-only" not in sys.argv:
        names = {r[0]: r[1] for r in rows if r[0] != "raw"}
        changed += rewrite_code(names, check)
    for c in changed:
        print(("would change " if check else "changed ") + c)
    if check and changed:
        sys.exit(1)


if __name__ == "__main__":
    main()
