// The script checker: what the whole script defines is gathered first (labels,
// declarations, the variables that hold numbers); then each line is read as
// vxi reads it (script_check_statements.cpp) and as vxc translates it
// (script_check_compiled.cpp); last, the lines no run reaches.
#include "language/script_check.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/display_text.h"
#include "language/diagnostic_reference.h"
#include "language/script_check_internal.h"

namespace vx {

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "error";
}

ScriptCheck check_script(std::span<const std::string_view> lines, Symbols symbols,
                         std::span<const KeptTranslation> translated) {
  return check::Checker(lines, symbols, translated).run();
}

ScriptCheck check_script(const std::vector<std::string>& lines, Symbols symbols) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return check_script(views, symbols);
}

void ScriptLines::expect_bytes(std::uint64_t bytes) {
  expected_bytes_ = bytes;
  try {
    text_.reserve(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
  }
}

void ScriptLines::append(std::string_view line) {
  const std::size_t start = text_.size();
  const bool moves = text_.capacity() - start < line.size();
  text_.append(line);
  if (moves) {  // the text has moved: the views follow, each line behind the one before
    std::size_t at = 0;
    for (std::string_view& kept : lines_) {
      kept = std::string_view(text_).substr(at, kept.size());
      at += kept.size();
    }
  }
  lines_.push_back(std::string_view(text_).substr(start));
  if (lines_.size() == kLinesMeasured && expected_bytes_ > 0) {
    const std::uint64_t line_size = text_.size() / lines_.size() + 1;
    try {
      lines_.reserve(static_cast<std::size_t>(expected_bytes_ / line_size * 9 / 8 + 16));
      expected_lines_ = lines_.capacity();
    } catch (const std::bad_alloc&) {
    }
  }
}

namespace check {

int column_at(std::string_view line, std::size_t index) {
  const std::size_t end = std::min(index, line.size());
  int column = 1;
  for (std::size_t i = 0; i < end; ++column)
    i += static_cast<unsigned char>(line[i]) < 0x80 ? 1 : utf8_sequence_length(line, i);
  if (index > line.size()) column += static_cast<int>(index - line.size());
  return column;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

namespace {
// The edit distance of two short words, letter case ignored; two letters
// swapped count as one edit. Past `limit` the exact figure does not matter:
// limit + 1 is returned as soon as no cell of a row is within it (a script
// with thousands of names asks this for every pair of a misspelt name).
std::size_t distance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t width = b.size() + 1;
  thread_local std::vector<std::size_t> d;  // kept between calls: no allocation per pair
  d.resize((a.size() + 1) * width);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t row_best = d[i * width];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = upper_ascii(a[i - 1]) == upper_ascii(b[j - 1]);
      std::size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                   d[(i - 1) * width + j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && upper_ascii(a[i - 1]) == upper_ascii(b[j - 2]) &&
          upper_ascii(a[i - 2]) == upper_ascii(b[j - 1]))
        best = std::min(best, d[(i - 2) * width + j - 2] + 1);
      d[i * width + j] = best;
      row_best = std::min(row_best, best);
    }
    // A swap reaches back two rows: stop only when this row and the one
    // before are both past the limit.
    if (row_best > limit && i > 1) {
      std::size_t previous_best = d[(i - 1) * width];
      for (std::size_t j = 1; j <= b.size(); ++j) previous_best = std::min(previous_best, d[(i - 1) * width + j]);
      if (previous_best > limit) return limit + 1;
    }
  }
  return d[a.size() * width + b.size()];
}
}  // namespace

std::optional<std::string> nearest(std::string_view word, std::span<const std::string_view> names) {
  if (word.empty() || word.size() > 40) return std::nullopt;
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  // One edit in a short word, about one in three in a longer one.
  const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
  // The letters of the word, counted: a name whose letters differ from them
  // in more than `allowed` places is further away than that (an edit
  // changes the count of at most one letter on each side), and is passed
  // over without the full comparison.
  std::array<int, 256> letters{};
  for (char c : word) ++letters[static_cast<unsigned char>(upper_ascii(c))];
  for (const std::string_view name : names) {
    const std::size_t longer = std::max(name.size(), word.size()), shorter = std::min(name.size(), word.size());
    if (longer - shorter > allowed) continue;
    std::size_t only_in_name = 0;
    for (char c : name)
      if (letters[static_cast<unsigned char>(upper_ascii(c))]-- <= 0) ++only_in_name;
    for (char c : name) ++letters[static_cast<unsigned char>(upper_ascii(c))];
    const std::size_t only_in_word = word.size() - (name.size() - only_in_name);
    if (std::max(only_in_name, only_in_word) > allowed) continue;
    const std::size_t d = distance(word, name, allowed);
    if (d <= allowed && d < name.size() && (!best || d < best_distance)) {
      best = std::string(name);
      best_distance = d;
    }
  }
  return best;
}

std::string quoted(std::string_view text) {
  // A long text is shown by its ends: a message stays one readable line.
  constexpr std::size_t kShown = 60;
  if (text.size() > kShown + 10)
    return "\"" + std::string(text.substr(0, kShown - 20)) + "..." + std::string(text.substr(text.size() - 17)) + "\"";
  return "\"" + std::string(text) + "\"";
}

bool is_number_text(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::string_view behind_conditions(std::string_view text) {
  while (begins_with_keyword(text, "IF")) {
    const std::size_t open = text.find(']');
    if (open == std::string_view::npos || open + 2 >= text.size()) break;
    const char close = text[open + 2] == '\'' ? '\'' : ']';
    const std::size_t end = text.find(close, open + 3);
    if (end == std::string_view::npos) break;
    text = trim_blanks(text.substr(std::min(text.size(), end + 2)));
  }
  return text;
}

namespace {
// Stably sorted (what was found at one place keeps the order it was found
// in). They come as a few runs in order, one for each look at the script
// (vxi's reading, vxc's, the unreached lines): the runs are merged rather
// than everything sorted anew.
template <class T, class Less>
void put_in_order(std::vector<T>& items, Less less) {
  constexpr std::size_t kMostRunsMerged = 16;
  std::vector<std::size_t> run_ends;
  for (std::size_t i = 1; i < items.size() && run_ends.size() <= kMostRunsMerged; ++i)
    if (less(items[i], items[i - 1])) run_ends.push_back(i);
  if (run_ends.size() > kMostRunsMerged) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  run_ends.push_back(items.size());
  for (std::size_t k = 1; k < run_ends.size(); ++k)
    std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(run_ends[k - 1]),
                       items.begin() + static_cast<std::ptrdiff_t>(run_ends[k]), less);
}
}  // namespace

Checker::Checker(std::span<const std::string_view> lines, Symbols symbols,
                 std::span<const KeptTranslation> translated)
    : lines_(lines), translated_(translated), gathers_symbols_(symbols == Symbols::kGathered),
      reached_(lines.size(), 0), marks_(lines.size() + 1, 0) {}

ScriptCheck Checker::run() {
  gather();
  check_reach();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view whole = lines_[i];
    if (whole.empty()) continue;
    const int line = static_cast<int>(i) + 1;
    // Behind the END that ends vxc's translation, a line no run reaches is
    // left alone: notes often stand there.
    if (end_line_ != 0 && line > end_line_ && !reached_[i]) continue;
    const std::string_view text = trim_blanks(whole);
    const std::size_t base = text.empty() ? 0 : static_cast<std::size_t>(text.data() - whole.data());
    check_statement({line, whole, base, text});
  }
  check_compiled();
  // Unreached lines, one finding for each run of them.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (reached_[i]) continue;
    const int line = static_cast<int>(i) + 1;
    if (end_line_ != 0 && line > end_line_) break;
    const std::string_view text = trim_blanks(lines_[i]);
    // Comments, labels and a closing END are not statements that go unrun.
    if (text.empty() || text.front() == '%' || begins_with_keyword(text, "REM") || text.starts_with("=>") ||
        begins_with_keyword(text, "END") || begins_with_keyword(text, "HALT") || begins_with_keyword(text, "EXIT"))
      continue;
    std::size_t last = i;
    while (last + 1 < lines_.size() && !reached_[last + 1] &&
           !(end_line_ != 0 && static_cast<int>(last) + 2 > end_line_) &&
           !trim_blanks(lines_[last + 1]).starts_with("%"))
      ++last;
    std::string message = "expected a line that a run can reach: no GOTO leads here, and the line before ends "
                          "the run or jumps away";
    if (last > i) message += "; the same holds up to line " + std::to_string(last + 1);
    add(line, lines_[i], static_cast<std::size_t>(text.data() - lines_[i].data()),
        static_cast<std::size_t>(text.data() - lines_[i].data()) + text.size(), Diagnostic::kUnreachable,
        std::move(message));
    i = last;
  }
  const auto in_order = [](const auto& a, const auto& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  };
  put_in_order(result_.findings, in_order);
  put_in_order(result_.symbols, in_order);
  return std::move(result_);
}

// Labels, declarations and number variables, in line order; the END that
// ends vxc's translation.
void Checker::gather() {
  int declarations = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view text = trim_blanks(lines_[i]);
    if (text.empty()) continue;
    const int line = static_cast<int>(i) + 1;
    if (text.front() == '%') {
      labels_.try_emplace(text.substr(1), line);
      continue;
    }
    if (end_line_ == 0 && begins_with_keyword(text, "END")) end_line_ = line;
    // A DEC or CALCVAR an IF guards counts as well.
    text = behind_conditions(text);
    if (begins_with_keyword(text, "CALCVAR") && text.size() > 9 && text[8] == '[') {
      const std::size_t close = text.find(']', 9);
      if (close != std::string_view::npos) numbers_.emplace(text.substr(9, close - 9));
    }
    if (!begins_with_keyword(text, "DEC")) continue;
    // DEC [a],[b]: each name two characters behind DEC or behind a comma.
    for (std::size_t open = 5; open <= text.size();) {
      const std::size_t close = text.find(']', open);
      if (close == std::string_view::npos) break;
      const std::string_view name = text.substr(open, close - open);
      ++declarations;
      if (declarations <= 497) declared_.try_emplace(name, line);
      // A blank behind the comma: the name meant is the one behind "[".
      if (name.size() > 1 && name.front() == '[') intended_.insert(name.substr(1));
      if (close + 1 >= text.size() || text[close + 1] != ',') {
        // DEC [a] [b]: the names behind are meant too.
        for (std::size_t k = text.find('[', close); k != std::string_view::npos; k = text.find('[', k + 1)) {
          const std::size_t end = text.find(']', k);
          if (end == std::string_view::npos) break;
          intended_.insert(text.substr(k + 1, end - k - 1));
        }
        break;
      }
      open = close + 3;
    }
  }
}

std::span<const std::string_view> Checker::sorted_declared_names() {
  if (!declared_names_sorted_) {
    for (const auto& entry : declared_) declared_names_.push_back(entry.first);
    for (std::string_view builtin : {"ownname", "cmdln", "csrlin"}) declared_names_.push_back(builtin);
    std::sort(declared_names_.begin(), declared_names_.end());
    declared_names_sorted_ = true;
  }
  return declared_names_;
}

std::span<const std::string_view> Checker::sorted_label_names() {
  if (!label_names_sorted_) {
    for (const auto& entry : labels_) label_names_.push_back(entry.first);
    std::sort(label_names_.begin(), label_names_.end());
    label_names_sorted_ = true;
  }
  return label_names_;
}

// Which lines a run of vxi comes by: from the top, line after line; END,
// HALT and EXIT end it; a GOTO goes on behind its label's first line only;
// an IF goes on with the next line and, when it holds, does what it guards.
void Checker::check_reach() {
  std::vector<std::size_t> todo{0};
  const auto label_line = [&](std::string_view label) -> std::optional<std::size_t> {
    auto found = labels_.find(label);
    if (found == labels_.end()) return std::nullopt;
    return static_cast<std::size_t>(found->second);  // the index of the line behind it
  };
  while (!todo.empty()) {
    std::size_t i = todo.back();
    todo.pop_back();
    for (; i < lines_.size() && !reached_[i]; ++i) {
      reached_[i] = 1;
      const std::string_view line = trim_blanks(lines_[i]);
      // Behind IF conditions the statement may not run.
      const std::string_view text = behind_conditions(line);
      const bool guarded = text.data() != line.data();
      const bool ends = begins_with_keyword(text, "END") || begins_with_keyword(text, "HALT") ||
                        begins_with_keyword(text, "EXIT");
      if (begins_with_keyword(text, "GOTO")) {
        if (auto target = label_line(text.size() > 5 ? text.substr(5) : std::string_view()))
          todo.push_back(*target);
        if (!guarded) break;
      } else if (ends && !guarded) {
        break;
      }
    }
  }
}

void Checker::add(int line, std::string_view whole, std::size_t from, std::size_t to, Diagnostic kind,
                  std::string message, std::optional<std::string> replacement) {
  const int column = column_at(whole, from);
  const int end = std::max(column_at(whole, to), column + 1);
  const Severity severity = diagnostic_severity(kind);
  result_.findings.push_back({line, column, end, severity, code_of(kind), std::move(message), std::move(replacement)});
  marks_[static_cast<std::size_t>(line - 1)] |= severity == Severity::kError ? 3 : 1;
}

void Checker::add(const Statement& s, int from, int to, Diagnostic kind, std::string message,
                  std::optional<std::string> replacement) {
  // A mark behind the text (the operand that is missing) is the place just
  // behind it.
  const auto index = [&](int position) {
    return s.base + static_cast<std::size_t>(std::clamp(position, 1, s.size() + 1) - 1);
  };
  add(s.line, s.whole, index(from), index(to), kind, std::move(message), std::move(replacement));
}

void Checker::symbol(ScriptSymbol::Kind kind, const Statement& s, int from, std::string_view name, bool definition) {
  if (!gathers_symbols_) return;
  const std::size_t at = s.base + static_cast<std::size_t>(from - 1);
  result_.symbols.push_back(
      {kind, std::string(name), s.line, column_at(s.whole, at), column_at(s.whole, at + name.size()), definition});
}

bool Checker::has_error(int line) const { return marks_[static_cast<std::size_t>(line - 1)] & 2; }

bool Checker::has_finding(int line) const { return marks_[static_cast<std::size_t>(line - 1)] & 1; }

}  // namespace check
}  // namespace vx
