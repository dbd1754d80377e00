/*
 * Builds the manual page of the checker's diagnostics as one string of man(7) source: a fixed
 * head, a section for each entry in the order of diagnostic_entries(), and a fixed tail. An
 * entry's prose is escaped first and wrapped second, so that the width counts the escapes too.
 * Example lines are escaped, and shortened if long, but not wrapped, since they stand between .EX
 * and .EE, where line breaks show. Head and tail are ready-made source and skip these steps.
 */
#include "language/diagnostic_manual.h"

#include "language/diagnostic_reference.h"

namespace vx {

namespace {

// Text for a roff line: backslashes and hyphens escaped, a control
// character at the start kept from acting, one sentence a line.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // "\&" prints nothing but takes the first place in the line, so roff does not read the period
    // or apostrophe as the start of a request.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = false;
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == ' ' && i > 0 && (text[i - 1] == '.' || text[i - 1] == ':' || text[i - 1] == ';') &&
               i + 1 < text.size() && text[i + 1] >= 'A' && text[i + 1] <= 'Z' && text[i - 1] == '.') {
      // Replaces the blank, so "Stop here. Then go on." becomes two lines and the second does not
      // begin with a blank. The condition's last test admits the period alone; after a colon or
      // semicolon the blank stays.
      out += '\n';
      line_start = true;
    } else {
      out += c;
    }
  }
  return out;
}

// The lines of `text` broken at blanks so that none is longer than 78 bytes.
std::string wrapped(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t from = start;
    while (end - from > 78) {
      const std::size_t blank = text.rfind(' ', from + 78);
      // A blank at from + 78 still gives a line of 78 bytes. If none is found past `from`, the
      // next word is longer than the limit and the rest of the line goes out uncut; breaking at
      // `from` itself would put out an empty line.
      if (blank == std::string::npos || blank <= from) break;
      out.append(text, from, blank - from).push_back('\n');
      from = blank + 1;
    }
    out.append(text, from, end - from).push_back('\n');
    start = end + 1;
  }
  // The callers add their own newline, so the last one goes; empty text has none to drop.
  if (!out.empty()) out.pop_back();
  return out;
}

// A line of an example: a long one shortened, with its length said.
std::string example_line(std::string_view line) {
  if (line.size() <= 76) return roff(line);
  // Cuts before escaping, so that no escape is split. A line of 300 bytes shows its first 30 and
  // last 20, and a second line gives the 300.
  return roff(line.substr(0, 30)) + " ... " + roff(line.substr(line.size() - 20)) + "\n(that line has " +
         std::to_string(line.size()) + " characters)";
}

// A raw string, so its backslashes reach the page as written; roff() would turn "\-" into "\e\-".
// It ends with a newline, so that the first .SS starts a line, as a request must.
constexpr std::string_view kHead = R"(.\" vorlix-diagnostics(7), in man(7) macros. Made from the diagnostics
.\" reference of the language core (language/diagnostic_reference.cpp):
.\" change the entries there and print this page anew with
.\" vx_diagnostics_page (in the build's tests folder).
.TH VORLIX-DIAGNOSTICS 7 2026-12-21 "Vorlix PL 1.0" "Vorlix PL tool chain"
.SH NAME
vorlix\-diagnostics \- the numbered findings of the Vorlix PL script checker
.SH SYNOPSIS
.B vxc \-\-check
.RB [ \-\-format=json ]
.I script.vx
.br
.B vxi \-\-check
.RB [ \-\-format=json ]
.I script.vx
.br
.B vxc \-\-explain
.I VXnnnn
.SH DESCRIPTION
One checker reads a whole script before it runs and reports what breaks a
statement's rules, what fails when it runs and what is legal but very
likely not meant.
.B vxc
writes its findings on standard error while it compiles (its statement
error reports on standard output stay as they are),
.B vxi
writes on standard error what it meets while it runs (lines no keyword
matches, a failure that ends the run, a label no line defines), and
.B \-\-check
runs the checker alone: nothing is compiled or run, the findings go to
standard output.
.PP
Each finding is one line in the form that editors and build tools read:
.PP
.EX
FILE:LINE:COLUMN: SEVERITY: MESSAGE [VXnnnn]
.EE
.PP
LINE and COLUMN count from 1, the column in characters of the line as
written.
SEVERITY is
.B error
(the statement is refused, or fails when it runs),
.B warning
(legal, but very likely not what the writer meant) or
.B note
(an explanation of the finding before it).
The message says what was expected and what was found.
Bytes of the script are shown so that they cannot act on the terminal:
control characters as ^X (ESC as ^[), other bytes that are no UTF\-8 as
their code page 850 characters.
.PP
With
.BR \-\-format=json ,
.B \-\-check
prints one JSON object: the file and its findings, each with line, column,
end_column, severity, code, message and, where the checker has one, the
replacement suggested for the columns it marks.
.B \-\-check
exits with status 0 when there is no finding, 1 when there is one, and 2
when the script cannot be read.
.B vxc \-\-explain
prints the entry of one code, as below.
.PP
The codes are grouped by their hundreds: VX01xx statements, VX02xx
variables, VX03xx labels and flow, VX04xx values, VX05xx what a compiled
program does differently from
.BR vxi .
A code keeps its meaning for good.
.SH CODES
)";

constexpr std::string_view kTail = R"(.SH EXAMPLES
Check a script without running it:
.PP
.EX
$ vxc \-\-check wait.vx
wait.vx:3:7: warning: PAUSE waits whole seconds: 2.5 is taken as 2 [VX0408]
.EE
.PP
Read an entry:
.PP
.EX
$ vxc \-\-explain VX0201
.EE
.PP
In Vim,
.B :compiler vxc
and
.B :make
fill the quickfix list from
.BR "vxc \-\-check" .
.SH SEE ALSO
.BR vorlix (7),
.BR vxc (1),
.BR vxi (1)
)";

}  // namespace

std::string diagnostics_manual_page() {
  std::string page(kHead);
  for (const DiagnosticEntry& entry : diagnostic_entries()) {
    page += ".SS " + std::string(entry.code) + " (" + std::string(severity_name(entry.severity)) + ")\n";
    page += wrapped(roff(entry.title)) + "\n.PP\n" + wrapped(roff(entry.meaning)) + "\n.PP\nFor example:\n.PP\n.EX\n";
    std::string_view example = entry.example;
    while (true) {
      const std::size_t end = example.find('\n');
      page += example_line(example.substr(0, end)) + "\n";
      // Has to come before remove_prefix: with no newline left, end + 1 wraps to 0, nothing would
      // be removed and the loop would not end.
      if (end == std::string_view::npos) break;
      example.remove_prefix(end + 1);
    }
    // "Why: " and "Fix: " go in before wrapping, so that they count towards the 78 bytes.
    page += ".EE\n.PP\n" + wrapped("Why: " + roff(entry.why)) + "\n.PP\n" + wrapped("Fix: " + roff(entry.fix)) + "\n";
  }
  page += kTail;
  return page;
}

}  // namespace vx
