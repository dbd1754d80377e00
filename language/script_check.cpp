// The script checker. Two passes over the lines: the first gathers what the
// whole script defines (labels, declarations), the second takes each
// statement apart as vxi and vxc do and reports what breaks a rule or will
// not do what it says.
#include "language/script_check.h"

#include <algorithm>
#include <unordered_map>

#include "common/display_text.h"
#include "language/statement_table.h"

namespace vx {

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "error";
}

namespace {

constexpr auto kKeywordIndex = index_keywords(kStatements);

// The column (from 1, in characters) of byte `index` of `line`.
int column_at(std::string_view line, std::size_t index) {
  int column = 1;
  for (std::size_t i = 0; i < index && i < line.size(); i += utf8_sequence_length(line, i)) ++column;
  if (index > line.size()) column += static_cast<int>(index - line.size());
  return column;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The edit distance of two short words, letter case ignored; two letters
// swapped count as one edit.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * width);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = upper_ascii(a[i - 1]) == upper_ascii(b[j - 1]);
      std::size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                   d[(i - 1) * width + j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && upper_ascii(a[i - 1]) == upper_ascii(b[j - 2]) &&
          upper_ascii(a[i - 2]) == upper_ascii(b[j - 1]))
        best = std::min(best, d[(i - 2) * width + j - 2] + 1);
      d[i * width + j] = best;
    }
  }
  return d[a.size() * width + b.size()];
}

// Of `names`, the one nearest to `word` when it is near enough to be meant.
template <class Names>
std::optional<std::string> nearest(std::string_view word, const Names& names) {
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
  for (const auto& name : names) {
    const std::string_view candidate = name;
    const std::size_t d = distance(word, candidate);
    if (d <= allowed && (!best || d < best_distance)) {
      best = std::string(candidate);
      best_distance = d;
    }
  }
  return best;
}

class Checker {
 public:
  explicit Checker(const std::vector<std::string>& lines) : lines_(lines) {}

  ScriptCheck run() {
    gather();
    for (std::size_t i = 0; i < lines_.size(); ++i) check_line(i);
    std::stable_sort(result_.findings.begin(), result_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    std::stable_sort(result_.symbols.begin(), result_.symbols.end(),
                     [](const ScriptSymbol& a, const ScriptSymbol& b) { return a.line < b.line; });
    return std::move(result_);
  }

 private:
  // The statement being looked at: its line, and where in it its text starts.
  struct Place {
    int line;
    std::string_view text;  // the line as written
    std::size_t start;      // byte index of the statement text in it
  };

  void add(const Place& place, std::size_t from, std::size_t to, Severity severity, std::string_view code,
           std::string message, std::optional<std::string> replacement = std::nullopt) {
    const int column = column_at(place.text, place.start + from);
    const int end = std::max(column_at(place.text, place.start + to), column + 1);
    result_.findings.push_back({place.line, column, end, severity, code, std::move(message), std::move(replacement)});
  }

  void symbol(ScriptSymbol::Kind kind, const Place& place, std::size_t from, std::string_view name,
              bool definition) {
    result_.symbols.push_back({kind, std::string(name), place.line, column_at(place.text, place.start + from),
                               column_at(place.text, place.start + from + name.size()), definition});
  }

  static Place place_of(int line, std::string_view text) {
    const std::string_view statement = trim_blanks(text);
    return {line, text, statement.empty() ? 0 : static_cast<std::size_t>(statement.data() - text.data())};
  }

  // The labels and the declared names.
  void gather() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string_view statement = trim_blanks(lines_[i]);
      if (statement.empty()) continue;
      const int line = static_cast<int>(i) + 1;
      if (statement.front() == '%') {
        labels_.try_emplace(std::string(statement.substr(1)), line);
        continue;
      }
      if (begins_with_keyword(statement, "DEC")) {
        for (std::size_t position = 4; position + 1 < statement.size() && statement[position + 1 - 1] != '\0';) {
          // The name starts two characters behind DEC (or behind a comma).
          const std::size_t open = position + 1;  // index of the name's first byte
          const std::size_t close = statement.find(']', open);
          if (close == std::string_view::npos) break;
          declared_.try_emplace(std::string(statement.substr(open, close - open)), line);
          if (close + 1 >= statement.size() || statement[close + 1] != ',') break;
          position = close + 2;
        }
      }
    }
  }

  void check_line(std::size_t index) {
    const std::string_view text = lines_[index];
    if (text.empty()) return;
    const Place place = place_of(static_cast<int>(index) + 1, text);
    check_statement(place, text.substr(place.start, trim_blanks(text).size()));
  }

  void check_statement(const Place& place, std::string_view statement) {
    const std::size_t k = find_keyword(kKeywordIndex, statement);
    if (k == kStatements.size()) return unknown_statement(place, statement);
    const StatementInfo& row = kStatements[k];
    switch (row.kind) {
      case Statement::kLabel: {
        symbol(ScriptSymbol::Kind::kLabel, place, 1, statement.substr(1), true);
        return;
      }
      case Statement::kGoto: {
        const std::string_view label = statement.size() > 5 ? statement.substr(5) : std::string_view();
        symbol(ScriptSymbol::Kind::kLabel, place, 5, label, false);
        if (labels_.find(std::string(label)) == labels_.end()) {
          std::vector<std::string> names;
          for (const auto& [name, line] : labels_) names.push_back(name);
          std::sort(names.begin(), names.end());
          const auto near = nearest(label, names);
          std::string message = "GOTO needs a label that a line defines: no line is %" + std::string(label);
          if (near) message += "; did you mean %" + *near + "?";
          add(place, 5, statement.size(), Severity::kError, "VX0301", std::move(message), near);
        }
        return;
      }
      case Statement::kDeclare: {
        for (std::size_t open = 5; open < statement.size();) {
          const std::size_t close = statement.find(']', open);
          if (close == std::string_view::npos) break;
          symbol(ScriptSymbol::Kind::kVariable, place, open, statement.substr(open, close - open), true);
          if (close + 1 >= statement.size() || statement[close + 1] != ',') break;
          open = close + 3;
        }
        return;
      }
      default: break;
    }
    check_variable_uses(place, statement);
  }

  // Every [name] outside quotes behind the keyword.
  void check_variable_uses(const Place& place, std::string_view statement) {
    bool quoted = false;
    for (std::size_t i = 1; i < statement.size(); ++i) {
      if (statement[i] == '\'') quoted = !quoted;
      if (quoted || statement[i] != '[') continue;
      const std::size_t close = statement.find(']', i + 1);
      if (close == std::string_view::npos) return;
      use_variable(place, i + 1, statement.substr(i + 1, close - i - 1));
      i = close;
    }
  }

  void use_variable(const Place& place, std::size_t from, std::string_view name) {
    symbol(ScriptSymbol::Kind::kVariable, place, from, name, false);
    static constexpr std::string_view kBuiltins[] = {"ownname", "cmdln", "csrlin"};
    if (std::find(std::begin(kBuiltins), std::end(kBuiltins), name) != std::end(kBuiltins)) return;
    if (declared_.find(std::string(name)) != declared_.end()) return;
    std::vector<std::string> names;
    for (const auto& [declared, line] : declared_) names.push_back(declared);
    for (std::string_view builtin : kBuiltins) names.emplace_back(builtin);
    std::sort(names.begin(), names.end());
    const auto near = nearest(name, names);
    std::string message = "no DEC declares [" + std::string(name) + "]";
    if (near) message += "; did you mean [" + *near + "]?";
    add(place, from, from + name.size(), Severity::kError, "VX0201", std::move(message), near);
  }

  void unknown_statement(const Place& place, std::string_view statement) {
    if (statement.empty()) {
      // Only blanks: vxi trims them away and reports the empty statement.
      const std::size_t blanks = place.text.size();
      const Place whole{place.line, place.text, 0};
      add(whole, 0, blanks, Severity::kWarning, "VX0102",
          "expected an empty line or a statement: found a line of blanks only, which vxi reports as an "
          "unmatched line",
          "");
      return;
    }
    std::size_t word_end = 0;
    while (word_end < statement.size() && statement[word_end] != ' ') ++word_end;
    const std::string_view word = statement.substr(0, word_end);
    std::vector<std::string_view> keywords;
    for (const StatementInfo& row : kStatements)
      if (row.keyword.size() > 1) keywords.push_back(row.keyword);
    const auto near = nearest(word, keywords);
    std::string message = "expected a statement keyword (ECHOLN, DEC, IF, ...): found \"" +
                          std::string(word.empty() ? statement : word) + "\"";
    if (near) message += "; did you mean " + *near + "?";
    add(place, 0, std::max<std::size_t>(word_end, 1), Severity::kError, "VX0101", std::move(message), near);
  }

  const std::vector<std::string>& lines_;
  ScriptCheck result_;
  std::unordered_map<std::string, int> labels_;    // label (behind "%") -> first line
  std::unordered_map<std::string, int> declared_;  // name -> first DEC line
};

}  // namespace

ScriptCheck check_script(const std::vector<std::string>& lines) { return Checker(lines).run(); }

}  // namespace vx
