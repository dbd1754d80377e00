// The server's answers as a table: a script (with "|" where the cursor
// stands), a request, and what its answer must hold. Expected values match
// by inclusion: an object's keys must be there with matching values, an
// array must match element for element; {"$has": "text"} matches a string
// holding the text, {"$contains": [...]} an array holding each element
// somewhere, {"$size": n} an array of n elements.
#include "language_server/language_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vx::lsp {
namespace {

using nlohmann::json;

// Recursion follows the expected value, so the answer may carry further keys at each level and is
// read no deeper than the row asks. An expected {} accepts any object, while an expected []
// accepts only an empty array, which is how a row states that there are no findings.
bool matches(const json& actual, const json& expected) {
  // A $ key counts as an operator only when it is the object's sole key. Beside another key it is
  // looked up in the answer like an ordinary name, so two operators cannot be combined in one
  // object.
  if (expected.is_object() && expected.size() == 1) {
    if (expected.contains("$has"))
      return actual.is_string() && actual.get<std::string>().find(expected["$has"].get<std::string>()) != std::string::npos;
    // The array test comes first because size() also gives a number for objects and for single
    // values.
    if (expected.contains("$size")) return actual.is_array() && actual.size() == expected["$size"].get<std::size_t>();
    if (expected.contains("$contains")) {
      if (!actual.is_array()) return false;
      // Each wanted element searches the whole array afresh. Order does not matter, and two wanted
      // elements may be met by the same one, so this cannot prove that an item occurs twice. With
      // nothing wanted, any array matches.
      for (const json& wanted : expected["$contains"])
        if (std::none_of(actual.begin(), actual.end(), [&](const json& a) { return matches(a, wanted); })) return false;
      return true;
    }
  }
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    // The lookup goes through a const reference, where operator[] needs the key to exist, so
    // contains() has to stay in front of it.
    for (const auto& [key, value] : expected.items())
      if (!actual.contains(key) || !matches(actual[key], value)) return false;
    return true;
  }
  if (expected.is_array()) {
    // Equal sizes keep actual[i] in range below. They also make a surplus element a mismatch,
    // unlike a surplus key in an object.
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!matches(actual[i], expected[i])) return false;
    return true;
  }
  // Reached for strings, numbers, booleans and null. Numbers compare by value, so an expected 1
  // also equals 1.0.
  return actual == expected;
}

// The raw strings in the tables and tests spell this address out again, so a change here has to be
// made there as well.
constexpr const char* kUri = "file:///work/script.vx";

// A server with one script open, initialized as a client of `encodings`
// with snippets.
class Session {
 public:
  // `encodings` is spliced into the request as JSON text and must therefore be a complete array.
  // After construction the document is open at version 1 and its diagnostics are still waiting to
  // be fetched.
  explicit Session(const std::string& text, const char* encodings = R"(["utf-16"])") {
    // This has to be the first message, because a request ahead of initialize is refused with
    // -32002. The answer is dropped here.
    request("initialize", json::parse(std::string(R"({"capabilities":{"general":{"positionEncodings":)") + encodings +
                                      R"(},"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}}})"));
    notify("initialized", json::object());
    notify("textDocument/didOpen", {{"textDocument", {{"uri", kUri}, {"languageId", "vorlix"}, {"version", 1}, {"text", text}}}});
  }

  // Passes the message through its text form, as a client would. The answer stays null when the
  // server returns no body, which notify() tests for; of several bodies only the last is kept.
  json send(const json& message) {
    json answer = nullptr;
    for (const std::string& body : server.handle(message.dump())) answer = json::parse(body);
    return answer;
  }
  json request(const std::string& method, const json& params) {
    // The counter goes up before use, so initialize takes id 1 and the first request of a test
    // takes id 2.
    return send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
  }
  // Sends without an id. An error in return fails the test just as a result would, but the test
  // goes on.
  void notify(const std::string& method, const json& params) {
    EXPECT_TRUE(send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}).is_null());
  }
  // Fetching uses up what is due: a second call with no change in between returns an empty vector,
  // so a test has to keep the result if it needs it twice.
  std::vector<json> published() {
    std::vector<json> out;
    for (const std::string& body : server.publish_diagnostics()) out.push_back(json::parse(body));
    return out;
  }

  // Public because the protocol tests hand raw text to handle() and count the bodies it returns.
  // The address is the stem of the links in the diagnostics: the expected href is this address
  // followed by # and the code.
  LanguageServer server{ServerOptions{"file:///usr/share/doc/vorlix/diagnostics.html"}};

 private:
  int id_ = 0;
};

// The script without its "|", and the cursor's place there (the text in
// front of a cursor is ASCII in every row: bytes are code units).
std::pair<std::string, json> cursor_in(std::string script) {
  // Just the first bar is the cursor; a later one would stay in the script.
  const std::size_t at = script.find('|');
  // A script without a cursor still gets a position, because AnswersRequests puts one into the
  // params of every request it sends.
  if (at == std::string::npos) return {script, json{{"line", 0}, {"character", 0}}};
  script.erase(at, 1);
  const std::size_t newline = script.rfind('\n', at);
  const std::size_t line_start = newline == std::string::npos ? 0 : newline + 1;
  const auto line = std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return {script, json{{"line", line}, {"character", at - line_start}}};
}

// `params` and `expected` hold JSON as text that is parsed when the row runs, so a slip in them
// compiles and then makes json::parse throw during the test.
struct Row {
  const char* name;
  const char* script;
  const char* method;  // "publish": the diagnostics published on opening
  const char* params;  // besides textDocument and position
  // Held against the whole notification for "publish", hence the outer "params" in those rows, and
  // against the bare result for the other methods.
  const char* expected;
  // Last and with a default, so that only a row about another encoding has to name one.
  const char* encodings = R"(["utf-16"])";
};

const Row kRows[] = {
    // ---- diagnostics: the checker's findings, codes and links ----
    {"findings with codes and links", "DEC [name]\nECOHLN hello\nECHOLN [nmae]\nIF [name]='' GOTO strat\n%start", "publish", "{}",
     R"({"params":{"uri":"file:///work/script.vx","version":1,"diagnostics":[
       {"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":6}},"severity":1,"code":"VX0101",
        "message":{"$has":"ECHOLN"},
        "codeDescription":{"href":"file:///usr/share/doc/vorlix/diagnostics.html#VX0101"}},
       {"range":{"start":{"line":2,"character":8},"end":{"line":2,"character":12}},"severity":2,"code":"VX0201"},
       {"range":{"start":{"line":3,"character":18},"end":{"line":3,"character":23}},"severity":1,"code":"VX0301"}]}})"},
    {"no findings", "DEC [a]\nLET [a] 1\nECHOLN [a]", "publish", "{}", R"({"params":{"diagnostics":[]}})"},
    // "é" is one UTF-16 unit and two bytes, the emoji two units and four bytes.
    {"columns in UTF-16 units", "DEC [t]\nLINKVAR [t]='\xC3\xA9\xF0\x9F\x98\x80'+[nmae]", "publish", "{}",
     R"({"params":{"diagnostics":[{"code":"VX0201","range":{"start":{"line":1,"character":19},"end":{"line":1,"character":23}}}]}})"},
    {"columns in UTF-8 bytes", "DEC [t]\nLINKVAR [t]='\xC3\xA9\xF0\x9F\x98\x80'+[nmae]", "publish", "{}",
     R"({"params":{"diagnostics":[{"code":"VX0201","range":{"start":{"line":1,"character":22},"end":{"line":1,"character":26}}}]}})",
     R"(["utf-8","utf-16"])"},
    {"what vxi and a compiled program do differently", "BEEP\nECHO hi  ", "publish", "{}",
     R"({"params":{"diagnostics":[{"code":"VX0506","severity":2,"message":{"$has":"compiled program"}},
                                  {"code":"VX0504","range":{"start":{"line":1,"character":7},"end":{"line":1,"character":9}}}]}})"},
    {"nothing behind the end of file byte", "ECHOLN hi\nEND\x1A\nnonsense", "publish", "{}",
     R"({"params":{"diagnostics":[]}})"},

    // ---- quick fixes from the checker's replacements ----
    {"a misspelt keyword", "ECOHLN |hello", "textDocument/codeAction",
     R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"context":{"diagnostics":[]}})",
     R"([{"title":"Change \"ECOHLN\" to \"ECHOLN\"","kind":"quickfix","diagnostics":[{"code":"VX0101"}],
        "edit":{"changes":{"file:///work/script.vx":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":6}},"newText":"ECHOLN"}]}}}])"},
    {"a misspelt variable", "DEC [name]\nECHOLN [nmae]", "textDocument/codeAction",
     R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":13}},"context":{"diagnostics":[]}})",
     R"([{"edit":{"changes":{"file:///work/script.vx":[{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":12}},"newText":"name"}]}}}])"},
    {"no fix on another line", "ECOHLN hello\nEND", "textDocument/codeAction",
     R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}},"context":{"diagnostics":[]}})", "[]"},

    // ---- completion ----
    {"keywords with operand snippets", "EC|", "textDocument/completion", "{}",
     R"({"items":{"$contains":[{"label":"ECHOLN","kind":14,"insertTextFormat":2,
        "textEdit":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":2}},"newText":"ECHOLN ${1:text}"},
        "documentation":{"value":{"$has":"Prints a line."}}},
       {"label":"BEEP","detail":{"$has":"compiled programs only"}}]}})"},
    {"every statement on an empty line", "  |", "textDocument/completion", "{}", R"({"items":{"$size":22}})"},
    {"keywords behind an IF's condition", "IF [a]='x' GO|", "textDocument/completion", "{}",
     R"({"items":{"$contains":[{"label":"GOTO","textEdit":{"range":{"start":{"line":0,"character":11},"end":{"line":0,"character":13}}}}]}})"},
    {"declared variables inside [", "DEC [name],[count]\nECHOLN [n|", "textDocument/completion", "{}",
     R"({"items":{"$contains":[
        {"label":"name","kind":6,"detail":"declared on line 1","textEdit":{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"newText":"name]"}},
        {"label":"count"},{"label":"ownname","detail":"built-in"}]}})"},
    {"no second ] before one", "DEC [name]\nLET [|] x", "textDocument/completion", "{}",
     R"({"items":{"$contains":[{"label":"name","textEdit":{"newText":"name"}}]}})"},
    {"labels behind GOTO", "%start\n%end\nGOTO s|", "textDocument/completion", "{}",
     R"({"items":[{"label":"start","detail":"label on line 1","textEdit":{"range":{"start":{"line":2,"character":5},"end":{"line":2,"character":6}},"newText":"start"}},
                  {"label":"end","detail":"label on line 2"}]})"},
    {"foreground colours behind TEXT", "TEXT 1|", "textDocument/completion", "{}",
     R"({"items":{"$contains":[{"label":"14","detail":"yellow","textEdit":{"newText":"14"}},{"label":"17","detail":"blue, blinking"}]}})"},
    {"32 foregrounds", "TEXT |", "textDocument/completion", "{}", R"({"items":{"$size":32}})"},
    {"8 backgrounds behind BACK", "BACK |", "textDocument/completion", "{}", R"({"items":{"$size":8}})"},
    {"8 backgrounds behind CLS", "cls |", "textDocument/completion", "{}", R"({"items":{"$size":8}})"},
    {"nothing inside a text", "ECHOLN hel|", "textDocument/completion", "{}", R"({"items":[]})"},

    // ---- hover ----
    {"a statement's reference text", "EC|HOLN hi", "textDocument/hover", "{}",
     R"({"contents":{"kind":"markdown","value":{"$has":"ECHOLN [name]"}},
        "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":6}}})"},
    {"the statement behind a condition", "IF [a]='x' GO|TO end", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"Continues behind the first line"}}})"},
    {"a compiled-only statement", "BE|EP", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"Compiled programs only"}}})"},
    {"a variable's declaration", "DEC [a],[b]\nECHOLN [b|]", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"declared on line 1:\n```vorlix\nDEC [a],[b]\n```"}},
        "range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}}})"},
    {"a built-in variable", "ECHOLN [own|name]", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"The script name in upper case"}}})"},
    {"a label's line", "ECHOLN x\n%loop\nGOTO lo|op\nGOTO loop", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"label `%loop` on line 2, 2 GOTOs to it"}}})"},
    {"a colour's name", "TEXT 1|4", "textDocument/hover", "{}",
     R"({"contents":{"value":"colour 14: yellow"},"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":7}}})"},
    {"a blinking colour", "TEXT 2|0", "textDocument/hover", "{}", R"({"contents":{"value":"colour 20: red, blinking"}})"},
    {"a finding's reference entry", "DEC [name]\nECHOLN [nm|ae]", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"\n\n---\n`VX0201` a variable is used that no DEC declares. Declare the variable"}}})"},
    {"a finding's entry alone", "ECO|HLN hi", "textDocument/hover", "{}",
     R"({"contents":{"value":{"$has":"`VX0101` no statement keyword begins the line. Spell the keyword"}},
        "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":6}}})"},
    {"nothing to say", "ECHOLN he|llo", "textDocument/hover", "{}", "null"},

    // ---- definition and references ----
    {"a label's definition", "ECHOLN x\n%loop\nGOTO lo|op", "textDocument/definition", "{}",
     R"({"uri":"file:///work/script.vx","range":{"start":{"line":1,"character":1},"end":{"line":1,"character":5}}})"},
    {"the first of equal labels", "%a\n%a\nGOTO |a", "textDocument/definition", "{}",
     R"({"range":{"start":{"line":0,"character":1}}})"},
    {"a variable's declaration", "DEC [x],[y]\nLET [y|] 1", "textDocument/definition", "{}",
     R"({"range":{"start":{"line":0,"character":9},"end":{"line":0,"character":10}}})"},
    {"no definition of a text", "ECHOLN h|i", "textDocument/definition", "{}", "null"},
    {"a label's references", "%loop\nGOTO loop\n  GOTO lo|op", "textDocument/references",
     R"({"context":{"includeDeclaration":true}})",
     R"([{"range":{"start":{"line":0,"character":1}}},{"range":{"start":{"line":1,"character":5}}},
         {"range":{"start":{"line":2,"character":7},"end":{"line":2,"character":11}}}])"},
    {"a GOTO behind a condition", "DEC [a]\n%loop\nIF [a]='b' GOTO lo|op", "textDocument/references",
     R"({"context":{"includeDeclaration":true}})",
     R"([{"range":{"start":{"line":1,"character":1}}},
         {"range":{"start":{"line":2,"character":16},"end":{"line":2,"character":20}}}])"},
    {"references without the declaration", "DEC [n]\nLET [n] 1\nECHOLN [|n]", "textDocument/references",
     R"({"context":{"includeDeclaration":false}})",
     R"([{"range":{"start":{"line":1,"character":5}}},{"range":{"start":{"line":2,"character":8}}}])"},

    // ---- rename ----
    {"a variable everywhere", "DEC [n]\nLET [n] 1\nCALCVAR [n]=[n|]+'1'", "textDocument/rename", R"({"newName":"count"})",
     R"({"changes":{"file:///work/script.vx":[
        {"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":6}},"newText":"count"},
        {"range":{"start":{"line":1,"character":5}}},{"range":{"start":{"line":2,"character":9}}},
        {"range":{"start":{"line":2,"character":13},"end":{"line":2,"character":14}},"newText":"count"}]}})"},
    {"a label everywhere", "%|top\nGOTO top", "textDocument/rename", R"({"newName":"start"})",
     R"({"changes":{"file:///work/script.vx":[{"newText":"start"},{"range":{"start":{"line":1,"character":5}},"newText":"start"}]}})"},
    {"what rename would change", "DEC [n|]", "textDocument/prepareRename", "{}",
     R"({"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":6}},"placeholder":"n"})"},
    {"not a built-in variable", "ECHOLN [cmd|ln]", "textDocument/prepareRename", "{}", "null"},

    // ---- outline and folds ----
    {"the labels as the outline", "REM x\n%one\nECHOLN 1\n\n%two\nEND", "textDocument/documentSymbol", "{}",
     R"([{"name":"%one","kind":12,"range":{"start":{"line":1,"character":0},"end":{"line":3,"character":0}},
          "selectionRange":{"start":{"line":1,"character":1},"end":{"line":1,"character":4}}},
         {"name":"%two","range":{"start":{"line":4,"character":0},"end":{"line":5,"character":3}}}])"},
    {"folds between labels", "%one\nECHOLN 1\n\n%two\n%three\nEND\nEND", "textDocument/foldingRange", "{}",
     R"([{"startLine":0,"endLine":1},{"startLine":4,"endLine":6}])"},
};

// Each row runs on a server of its own, so none sees documents or state left by another. A failed
// ASSERT leaves the function and the rows after it do not run; a failed EXPECT goes on to the next
// row.
TEST(LanguageServer, AnswersRequests) {
  for (const Row& row : kRows) {
    // Rows share the same few assertions, so a failure's line number alone would not tell which
    // row it came from.
    SCOPED_TRACE(row.name);
    const auto [script, position] = cursor_in(row.script);
    Session session(script, row.encodings);
    json answer;
    // "publish" is not a protocol method but this table's mark for a row that fetches the
    // diagnostics due after opening instead of sending a request.
    if (std::string(row.method) == "publish") {
      const std::vector<json> published = session.published();
      // A document without findings is published too, with an empty list, so one body is expected
      // in either case.
      ASSERT_EQ(published.size(), 1u);
      answer = published[0];
    } else {
      json params = json::parse(row.params);
      // Set after parsing, so these two replace whatever a row gave under the same keys. Methods
      // that work on the whole document, such as foldingRange, are sent a position all the same.
      params["textDocument"] = {{"uri", kUri}};
      params["position"] = position;
      const json reply = session.request(row.method, params);
      // An error has no "result" and stops here with its text printed. A result of null does have
      // the key and goes on, as the rows expecting "null" need.
      ASSERT_TRUE(reply.contains("result")) << reply.dump();
      answer = reply["result"];
    }
    // matches() returns a bare bool without the place of the mismatch, so the whole answer is
    // printed, indented, for comparison by eye.
    EXPECT_TRUE(matches(answer, json::parse(row.expected))) << answer.dump(1);
  }
}

// ---- the protocol around the requests ----

TEST(LanguageServer, AnswersMistakesWithTheProtocolsErrors) {
  // Silence depends on the kind of message. One with a method but no id is a notification and gets
  // no answer however wrong it is; one with an id but no method is itself an answer and gets none
  // either. The remaining cases must each be answered with one error.
  const struct {
    const char* name;
    const char* body;
    int code;  // 0: no answer at all
  } kCases[] = {
      {"no JSON", "{\"id\":1,", -32700},
      {"no object", "[1,2]", -32600},
      {"an id of the wrong type", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", -32600},
      {"no such method", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/colour"})", -32601},
      {"a position missing", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///work/script.vx"}}})", -32602},
      {"a line of the wrong type", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///work/script.vx"},"position":{"line":1.5e300,"character":0}}})", -32602},
      {"params no object", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":[]})", -32602},
      {"a rename to a name with ]", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///work/script.vx"},"position":{"line":0,"character":5},"newName":"a]b"}})", -32803},
      {"initialize again", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", -32803},
      {"a notification of no method", R"({"jsonrpc":"2.0","method":"$/whatever"})", 0},
      {"a wrong notification", R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":7})", 0},
      {"an answer from the client", R"({"jsonrpc":"2.0","id":4,"result":null})", 0},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    // In this script the variable stands at character 5, where the rename case points, so that
    // case is refused for its new name and not for want of something to rename. The session is
    // already initialized, which is what makes a further initialize a mistake.
    Session session("DEC [a]");
    // Called directly because send() takes a json value, which cannot carry broken text, and
    // because it would hide how many bodies came back.
    const std::vector<std::string> out = session.server.handle(row.body);
    if (row.code == 0) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    // Has to be fatal: out[0] below needs a body to be there.
    ASSERT_EQ(out.size(), 1u);
    const json answer = json::parse(out[0]);
    EXPECT_EQ(answer["error"]["code"], row.code) << out[0];
  }
}

// A value nested far deeper than any stack allows recursion is read, but
// never copied or walked.
TEST(LanguageServer, TakesValuesNestedAMillionDeep) {
  // Two million bytes that form valid JSON, so a refusal further down is about the value's type or
  // place and not about its syntax.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  LanguageServer server;
  // Gives 0 both for silence and for an answer without an error. For a request, 0 therefore stands
  // for acceptance; for the notification at the end it is the silence due to any notification.
  const auto error_code = [&](const std::string& body) {
    const std::vector<std::string> out = server.handle(body);
    if (out.empty()) return 0;
    const json answer = json::parse(out[0]);
    return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
  };
  // The deep value is an array where params must be an object. This refusal must not count as the
  // initialization, or the next initialize would be answered with -32803.
  EXPECT_EQ(error_code(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" + deep + "}"), -32602);
  // Here the array sits where a list of encoding names belongs. It holds no name at its top level,
  // yet initialize still succeeds.
  EXPECT_EQ(error_code(R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":)" +
                       deep + "}}}}"),
            0);
  // Opens a document with a label at the position asked for next, so that the deep context is the
  // one thing wrong with the references request.
  server.handle(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a.vx","text":"%a\nGOTO a"}}})");
  EXPECT_EQ(error_code(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///a.vx"},"position":{"line":0,"character":1},"context":)" +
                       deep + "}}"),
            -32602);
  // An id may be a string or a number, so an array there makes the whole message invalid, whatever
  // its method.
  EXPECT_EQ(error_code(R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})"), -32600);
  EXPECT_EQ(error_code(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)" + deep + "}"), 0);
}

// Walks one server through its states in order: before initialize, running, shut down, exited.
// Each step relies on the one before it, so the calls cannot be reordered.
TEST(LanguageServer, LivesFromInitializeToExit) {
  LanguageServer server;
  const auto answer = [&](const char* body) {
    const std::vector<std::string> out = server.handle(body);
    return out.empty() ? json(nullptr) : json::parse(out[0]);
  };
  // Empty params would earn -32602 on a running server; -32002 shows that the state is checked
  // before the params. The answer is a temporary that is not const, so a missing key reads as null
  // and fails the comparison.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})")["error"]["code"], -32002);
  // The client names no position encodings here, so the server has to settle on UTF-16, the
  // protocol's default.
  const json initialized = answer(R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}})");
  // A change value of 2 announces incremental sync, which the edits by range in
  // PublishesOnceAfterABurstOfEdits depend on. Further capabilities in the answer do not disturb
  // the match.
  EXPECT_TRUE(matches(initialized, json::parse(R"({"id":2,"result":{"capabilities":{"positionEncoding":"utf-16",
      "textDocumentSync":{"openClose":true,"change":2},"renameProvider":{"prepareProvider":true}},"serverInfo":{"name":"vxls"}}})")))
      << initialized.dump();
  // The id is a string this time, which the protocol allows beside numbers. Only the presence of a
  // result is tested, not its value.
  EXPECT_TRUE(answer(R"({"jsonrpc":"2.0","id":"s","method":"shutdown"})").contains("result"));
  // After shutdown a request is refused as invalid, no longer as coming too early.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{}})")["error"]["code"], -32600);
  // Shutdown alone does not end the server; it waits for the exit notification.
  EXPECT_FALSE(server.exited());
  answer(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(server.exited());
  // The status is 0 because shutdown came first; ExitWithoutShutdownFails holds the other half of
  // this rule.
  EXPECT_EQ(server.exit_status(), 0);
  // Once exited, the server leaves even a request with an id unanswered.
  EXPECT_TRUE(server.handle(R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})").empty());
}

// No initialize is sent either: exit takes effect in any state, and the missing shutdown turns the
// status into 1.
TEST(LanguageServer, ExitWithoutShutdownFails) {
  LanguageServer server;
  server.handle(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(server.exited());
  EXPECT_EQ(server.exit_status(), 1);
}

TEST(LanguageServer, PublishesOnceAfterABurstOfEdits) {
  Session session("ECHOLN hi");
  // Also takes the publication due from opening the document, so that the later counts cover the
  // edits alone.
  ASSERT_EQ(session.published().size(), 1u);
  EXPECT_TRUE(session.published().empty());  // nothing changed since
  // "ECHOLN hi" -> "ECOHLN hi" (full text), then the edit of a range:
  // "ECOHLN hi" -> "ECOHLN hi\nGOTO nowhere".
  session.notify("textDocument/didChange",
                 {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", {{{"text", "ECOHLN hi"}}}}});
  // The range refers to the text as the first edit left it. "ECOHLN hi" is 9 characters long, so
  // the empty range at 9 inserts at its end.
  session.notify("textDocument/didChange",
                 json::parse(R"({"textDocument":{"uri":"file:///work/script.vx","version":3},"contentChanges":[
                   {"range":{"start":{"line":0,"character":9},"end":{"line":0,"character":9}},"text":"\nGOTO nowhere"}]})"));
  const std::vector<json> published = session.published();
  // Two edits, one publication: it carries the last version and the findings of both lines.
  ASSERT_EQ(published.size(), 1u);
  EXPECT_TRUE(matches(published[0], json::parse(R"({"params":{"version":3,"diagnostics":[{"code":"VX0101"},
      {"code":"VX0301","range":{"start":{"line":1,"character":5},"end":{"line":1,"character":12}}}]}})")))
      << published[0].dump();
  // A wrong edit among good ones changes nothing.
  session.notify("textDocument/didChange",
                 json::parse(R"({"textDocument":{"uri":"file:///work/script.vx","version":4},"contentChanges":[
                   {"text":""},{"range":{"start":{"line":0}},"text":"x"}]})"));
  // The list starts with a valid replacement by an empty text. Had it been applied before the
  // broken range was noticed, the emptied document would be due for publishing here.
  EXPECT_TRUE(session.published().empty());
  session.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  const std::vector<json> closed = session.published();
  // Closing publishes once more, with an empty list, so that the client drops the findings it
  // still shows.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["diagnostics"], json::array());
  // After closing, the server holds no text for this address, and a hover there yields no result.
  EXPECT_TRUE(session.request("textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 0}}}})["result"].is_null());
}

}  // namespace
}  // namespace vx::lsp
