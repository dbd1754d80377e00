#!/usr/bin/env python3
"""screen_cells.py < capture: a tmux pane, as `capture-pane -p -e -N` gives
it, cell by cell in the layout of VX_SCREEN's first 75 lines: 25 rows of
characters, 25 of foreground colours (DOS numbers 0-F) and 25 of background
colours (0-7). The terminal's own colours count as 7 on 0, as on the DOS
console; bold and blinking are left out (a Windows console has no blink), so
that two terminals that show the same characters in the same colours give
the same text, however their programs spelled the colours. tmux leaves out
the blank cells at a row's end that nothing was written to (a clear or a
scroll blanked them): their colours are "." here.

screen_cells.py --compare REFERENCE OTHER: the two cell files agree, a "."
of the reference matching any colour, and the foreground of a blank, which
shows none, any other; else the rows that differ, status 1."""
import re
import sys

COLUMNS, ROWS = 80, 25
DOS = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI colour numbers as DOS ones (its own inverse)
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def cells(text):
    fg, bg = None, None  # None: the terminal's own
    rows = []
    for line in text.split("\n")[:ROWS]:
        row = []
        pos = 0
        for match in SGR.finditer(line):
            row += [(ch, fg, bg) for ch in line[pos:match.start()]]
            pos = match.end()
            codes = [int(c) if c else 0 for c in re.split("[;:]", match.group(1))]
            i = 0
            while i < len(codes):
                n = codes[i]
                if n == 0:
                    fg = bg = None
                elif 30 <= n <= 37:
                    fg = DOS[n - 30]
                elif 90 <= n <= 97:
                    fg = DOS[n - 90] + 8
                elif n == 39:
                    fg = None
                elif 40 <= n <= 47:
                    bg = DOS[n - 40]
                elif 100 <= n <= 107:
                    bg = DOS[n - 100]
                elif n == 49:
                    bg = None
                elif n in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    value = codes[i + 2]
                    value = DOS[value] if value < 8 else DOS[value - 8] + 8 if value < 16 else 7
                    if n == 38:
                        fg = value
                    else:
                        bg = value & 7
                    i += 2
                i += 1
        row += [(ch, fg, bg) for ch in line[pos:]]
        row = (row + [(" ", "unset", "unset")] * COLUMNS)[:COLUMNS]
        rows.append(row)
    while len(rows) < ROWS:
        rows.append([(" ", "unset", "unset")] * COLUMNS)
    return rows


def colour_digit(value, own):
    if value == "unset":
        return "."
    return "0123456789ABCDEF"[own if value is None else value]


def compare(reference_file, other_file):
    with open(reference_file, encoding="utf-8") as f:
        reference = f.read().split("\n")
    with open(other_file, encoding="utf-8") as f:
        other = f.read().split("\n")
    differ = 0

    def shown(number, column, x):
        if number >= ROWS and x == ".":
            return False
        return not (ROWS <= number < 2 * ROWS and reference[number - ROWS][column] == " ")

    for number, (a, b) in enumerate(zip(reference, other)):
        what = ("row", "foreground of row", "background of row")[min(number // ROWS, 2)]
        if len(a) != len(b) or any(x != y and shown(number, i, x) for i, (x, y) in enumerate(zip(a, b))):
            print(f"{what} {number % ROWS + 1}:\n  {a}\n  {b}")
            differ = 1
    return differ


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    rows = cells(sys.stdin.buffer.read().decode("utf-8", "replace"))
    out = ["".join(ch for ch, _, _ in row) for row in rows]
    out += ["".join(colour_digit(fg, 7) for _, fg, _ in row) for row in rows]
    out += ["".join(colour_digit(bg, 0) for _, _, bg in row) for row in rows]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
