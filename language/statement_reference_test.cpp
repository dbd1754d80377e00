// The statement reference agrees with the language manual: every form and
// every text of kStatementReferences stands in man/vorlix.7 as written, once
// the manual's markup is taken away.
#include "language/statement_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

// The arguments of a macro line: words, or words in double quotes.
std::vector<std::string> macro_arguments(const std::string& rest) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i >= rest.size()) break;
    std::string argument;
    if (rest[i] == '"') {
      for (++i; i < rest.size() && rest[i] != '"'; ++i) argument += rest[i];
      ++i;
    } else {
      for (; i < rest.size() && rest[i] != ' '; ++i) argument += rest[i];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// The escapes the manual uses, as plain characters; font changes dropped.
std::string plain(std::string text) {
  const std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\\(aq", "'"}, {"\\-", "-"}, {"\\(mu", "x"}, {"\\(bu", ""}, {"\\fR", ""},
      {"\\fP", ""},   {"\\fB", ""}, {"\\fI", ""},   {"\\&", ""}};
  for (const auto& [escape, character] : kEscapes)
    for (std::size_t at; (at = text.find(escape)) != std::string::npos;)
      text.replace(at, escape.size(), character);
  return text;
}

// The manual's words: each text line and each font macro's text, joined by
// one blank; the alternating-font macros (.BR, .BI, ...) join their
// arguments without one.
std::string manual_words(std::istream& page) {
  std::string words, line;
  while (std::getline(page, line)) {
    if (line.starts_with(".\\\"")) continue;
    std::string text = line;
    if (line.starts_with('.')) {
      const std::size_t blank = line.find(' ');
      const std::string macro = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
      const std::vector<std::string> arguments =
          macro_arguments(blank == std::string::npos ? "" : line.substr(blank + 1));
      text.clear();
      if (macro == "B" || macro == "I") {
        for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
      } else if (macro.size() == 2 && std::string("BIR").find(macro[0]) != std::string::npos &&
                 std::string("BIR").find(macro[1]) != std::string::npos) {
        for (const std::string& argument : arguments) text += argument;
      }
      if (text.empty()) continue;  // a paragraph or layout macro
    }
    words += (words.empty() ? "" : " ") + plain(text);
  }
  return words;
}

TEST(StatementReference, ManualHoldsEveryFormAndText) {
  std::ifstream page(VX_SOURCE_DIR "/man/vorlix.7");
  ASSERT_TRUE(page) << "man/vorlix.7 not found";
  const std::string words = manual_words(page);
  for (const StatementReference& entry : kStatementReferences) {
    SCOPED_TRACE(statement_info(entry.kind).keyword);
    std::istringstream forms{std::string(entry.forms)};
    for (std::string form; std::getline(forms, form);)
      EXPECT_NE(words.find(form), std::string::npos) << "form not in the manual: " << form;
    EXPECT_NE(words.find(entry.text), std::string::npos) << "text not in the manual: " << entry.text;
  }
  for (const BuiltinVariable& variable : kBuiltinVariables) {
    SCOPED_TRACE(variable.name);
    EXPECT_NE(words.find(std::string(variable.name) + " " + std::string(variable.text)), std::string::npos);
  }
}

// The helper itself: the markup the statement section uses comes out as the
// reader of the page sees it.
TEST(StatementReference, ManualWordsTakeMarkupAway) {
  const struct {
    const char* roff;
    const char* words;
  } kCases[] = {
      {".BI \"ECHOLN [\" name ]\n", "ECHOLN [name]"},
      {".B ECHOLN\nalone prints\n", "ECHOLN alone prints"},
      {".BR CALCVAR ;\nthe\n", "CALCVAR; the"},
      {"stores the three characters \\(aqx\\(aq.\n", "stores the three characters 'x'."},
      {".TP\n.PP\n.\\\" a comment\nx\n", "x"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.roff);
    std::istringstream page(row.roff);
    EXPECT_EQ(manual_words(page), row.words);
  }
}

}  // namespace
}  // namespace vx
