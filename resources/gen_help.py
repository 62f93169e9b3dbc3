#!/usr/bin/env python3
"""Turns resources/help.txt, the one source of the program's help, into the topic table
compiled into the program (help_topics.inc): {context, "title", "text"}.

  gen_help.py help.txt help_topics.inc
"""
import sys


def c_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\r\\n") + '"'


def main():
    src, out = sys.argv[1:3]
    topics = []
    seen = set()
    with open(src, encoding="ascii") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") and not topics:
                continue
            if line.startswith("@"):
                num, sep, title = line[1:].partition("\t")
                if not sep or not num.isdigit() or not title:
                    sys.exit(f"{src}:{lineno}: expected '@<context><TAB><title>'")
                if int(num) in seen:
                    sys.exit(f"{src}:{lineno}: context {num} appears twice")
                seen.add(int(num))
                topics.append([int(num), title, []])
            elif topics:
                topics[-1][2].append(line)
            elif line.strip():
                sys.exit(f"{src}:{lineno}: text before the first topic")
    with open(out, "w", encoding="ascii") as f:
        f.write("// Generated from resources/help.txt; do not edit.\n")
        for num, title, lines in sorted(topics):
            f.write(f"{{{num}, {c_literal(title)}, {c_literal(chr(10).join(lines).strip())}}},\n")


if __name__ == "__main__":
    main()
