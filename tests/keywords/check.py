#!/usr/bin/env python3
"""The keyword lists outside the C++ against the statement table.

check.py FACTS SOURCE_DIR: FACTS is vx_statement_facts (tests/tools/), which
prints the table one statement a line: KEYWORD ROLE KNOWN OPCODE. Each list
below must hold exactly the keywords of the table that it is about, in the
table's order where the list is one alternation or sequence (that order also puts a keyword in front of its beginnings,
as regular expressions that take the first alternative need it). A
failure names the file, the list, and the missing or stale keyword.
Every statement vxi knows must also be run by the agreement suite (a line
of a script under examples/ or tests/agreement/ begins with it).
"""
import pathlib
import re
import subprocess
import sys

facts_tool, source = sys.argv[1], pathlib.Path(sys.argv[2])
ROWS = [line.split() for line in subprocess.run([facts_tool], check=True, capture_output=True,
                                                 text=True).stdout.splitlines()]


def keywords(roles=None, known=None):
    """The table's keywords of these roles (all when None), in its order."""
    return [k for k, role, kn, _ in ROWS if (roles is None or role in roles) and (known is None or kn == known)]


ACTION, CONDITION, JUMP, END, LABEL, COMMENT = "action", "condition", "jump", "end", "label", "comment"

# Editor grammars: (file, list, roles, pattern whose group 1 is the list,
# separator of the alternatives). Alternatives are compared in upper case;
# "=>" (the compiler's comment) and a condition's "(.not)?" are no keywords.
VIM = "editors/vim/syntax/vorlix.vim"
NANO = "editors/nano/vorlix.nanorc"
TEXTMATE = "editors/textmate/vorlix.tmLanguage.json"
GUARD_NANO = r'"\^ \*if\(\.not\)\?\..*\)\.\('  # the statement behind a condition
GRAMMARS = [
    (VIM, "statements", {ACTION}, r"^syntax match vorlixStatement /\\%\((.*?)\\\)/", r"\|"),
    (VIM, "ends", {END}, r"^syntax match vorlixEnd /\\%\((.*?)\\\)/", r"\|"),
    (VIM, "jumps", {JUMP}, r"^syntax match vorlixGoto /(\w+)/", r"\|"),
    (VIM, "conditions", {CONDITION}, r"^syntax match vorlixConditional /(\w+)", r"\|"),
    (VIM, "comments", {COMMENT}, r"^syntax match vorlixComment /\\%\((.*?)\\\)", r"\|"),
    (VIM, "labels", {LABEL}, r"^syntax match vorlixLabel /(%)", r"\|"),
    (NANO, "statements behind a condition", {ACTION}, r"^icolor brightcyan " + GUARD_NANO + r'([a-z|]+)\)"$', "|"),
    (NANO, "jumps and ends behind a condition", {JUMP, END},
     r"^icolor brightmagenta " + GUARD_NANO + r'([a-z|]+)\)"$', "|"),
    (NANO, "statements", {ACTION}, r'^icolor brightcyan "\^ \*\(([a-z|]+)\)"$', "|"),
    (NANO, "conditions, jumps and ends", {CONDITION, JUMP, END}, r'^icolor brightmagenta "\^ \*\((if.*)\)"$', "|"),
    (NANO, "comments", {COMMENT}, r'^icolor blue "\^ \*\((.*?)\)', "|"),
    (NANO, "labels", {LABEL}, r'^color brightyellow "\^ \*(%)', "|"),
    (TEXTMATE, "statements", {ACTION}, r'"begin": "\(\?i\)\(\?:\^ \*\|\\\\G\)\(([a-z|]+)\)"', "|"),
    (TEXTMATE, "conditions", {CONDITION}, r'"begin": "\(\?i\)\(\?:\^ \*\|\\\\G\)\((\w+)\(\?:\.not\)', "|"),
    (TEXTMATE, "jumps", {JUMP}, r'"match": "\(\?i\)\(\?:\^ \*\|\\\\G\)\((\w+)\)\(\?:\.', "|"),
    (TEXTMATE, "ends", {END}, r'"match": "\(\?i\)\(\?:\^ \*\|\\\\G\)\(([a-z|]+)\)\.\*\$"', "|"),
    (TEXTMATE, "comments", {COMMENT}, r'"match": "\(\?i\)\^ \*\(\?:(.*?)\)', "|"),
    (TEXTMATE, "labels", {LABEL}, r'"match": "\^ \*\((%)', "|"),
]

failures = 0


def compare(file, what, expected, found):
    global failures
    problems = [f"missing {k}" for k in expected if k not in found]
    problems += [f"stale {k}" for k in found if k not in expected]
    if not problems and found != expected:
        problems = ["not in the statement table's order: " + " ".join(found) + " (the table: " +
                    " ".join(expected) + ")"]
    if problems:
        failures += 1
        for problem in problems:
            print(f"FAIL {file}: {what}: {problem}")
    else:
        print(f"ok   {file}: {what}")


def section_missing(file, what):
    global failures
    failures += 1
    print(f"FAIL {file}: {what}: not found")


def list_in(file, what, pattern):
    """Group 1 of the only line of `file` that matches `pattern`."""
    global failures
    matches = [m for m in (re.search(pattern, line) for line in (source / file).read_text().splitlines()) if m]
    if len(matches) != 1:
        failures += 1
        print(f"FAIL {file}: {what}: {len(matches)} lines hold the list, 1 should")
        return None
    return matches[0].group(1)


for file, what, roles, pattern, separator in GRAMMARS:
    text = list_in(file, what, pattern)
    if text is None:
        continue
    found = [re.sub(r"\(\.not\)\?$", "", word).upper() for word in text.split(separator) if word != "=>"]
    compare(file, what, keywords(roles), found)

# The manual: the order in which vxi tests the keywords, an entry for each
# in STATEMENTS, and the statements only compiled programs know in COMPILED
# PROGRAMS.
MAN = "man/vorlix.7"
man = (source / MAN).read_text()
order = re.search(r"The keywords are tested in this order.*?\n(.*?)\nAn empty line", man, re.S)
compare(MAN, "the order vxi tests keywords in", keywords(known="vxi"),
        re.findall(r"^\.BR (\S+) [,.]$", order.group(1) if order else "", re.M))


def section(name):
    match = re.search(r"^\.SH " + name + r"\n(.*?)(?=^\.SH )", man, re.S | re.M)
    return match.group(1) if match else ""


headings = re.findall(r'^\.T[PQ]\n\.BI? "?([A-Z%]+)', section("STATEMENTS"), re.M)
# The entries stand by topic, not in the table's order.
compare(MAN, "entries in STATEMENTS", keywords(known="vxi"),
        [k for k in keywords(known="vxi") if k in headings] + sorted(set(headings) - set(keywords(known="vxi"))))
compiled_section = section("COMPILED PROGRAMS")
compare(MAN, "statements of compiled programs in COMPILED PROGRAMS", keywords(known="compiled"),
        [k for k in keywords(known="compiled") if re.search(r"^\.B " + k + "$", compiled_section, re.M)])

# The README's language in brief: a statement an indented line (or one of
# the forms an indented line joins with " / "), by topic.
README = "README.md"
brief = re.search(r"^## The language in brief\n(.*?)(?=^## )", (source / README).read_text(), re.S | re.M)
if brief:
    forms = [form.strip() for line in re.findall(r"^    (.*?)(?:  |$)", brief.group(1), re.M)
             for form in line.split(" / ")]
    named = {re.match(r"%|[A-Z]+", form).group(0) for form in forms if re.match(r"%|[A-Z]+", form)}
    compare(README, "the language in brief", keywords(),
            [k for k in keywords() if k in named] + sorted(named - set(keywords())))
else:
    section_missing(README, "the section \"The language in brief\"")

# The fuzz dictionary: the keywords, then their opcodes, each under its
# comment line.
DICT = "fuzz/vx.dict"
dictionary = (source / DICT).read_text()


def block(title):
    match = re.search(r"^# " + title + r".*\n((?:[^#].*\n)*)", dictionary, re.M)
    return [line.strip()[1:-1] for line in match.group(1).splitlines()] if match else []


compare(DICT, "keywords", keywords(), block("Keywords"))
compare(DICT, "opcodes", [f"\\x{op}" for _, _, _, op in ROWS if op != "-"], block("Their opcodes"))

# The agreement suite runs every statement vxi knows.
scripts = sorted((source / "examples").glob("*.vx")) + sorted((source / "tests/agreement").glob("*.vx"))
starts = {line.lstrip(" ").upper() for script in scripts for line in script.read_text(errors="replace").splitlines()}
run = [k for k in keywords(known="vxi") if any(start.startswith(k) for start in starts)]
compare("tests/agreement", "statements run by a script", keywords(known="vxi"), run)

sys.exit(1 if failures else 0)
