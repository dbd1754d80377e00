// The diagnostics reference, written as HTML.
#include "language_server/reference_page.h"

#include <cstdio>

#include "language/diagnostic_reference.h"

namespace vx::lsp {

namespace {

// The double quote is replaced as well, so the result can stand in an attribute value between
// double quotes, as the id below needs, and not just in element text. Each input character is
// looked at once, so the ampersands written here are not escaped again.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string diagnostics_reference_page() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Vorlix PL diagnostics</title>\n"
      "<style>body{font-family:sans-serif;max-width:48em;margin:auto;padding:1em}"
      "pre{background:#eee;padding:.5em}h2{border-top:1px solid #ccc;padding-top:.5em}</style>\n"
      "</head>\n<body>\n<h1>Vorlix PL diagnostics</h1>\n"
      "<p>What <code>vxc --check</code>, <code>vxi --check</code> and the language server <code>vxls</code> "
      "report about a script, by code. <code>vxc --explain CODE</code> prints an entry, and "
      "<code>man 7 vorlix-diagnostics</code> holds them all.</p>\n";
  // Entries appear on the page in the order of the table.
  for (const DiagnosticEntry& entry : diagnostic_entries()) {
    // The id and the heading share this one string; links by code need the id to spell the code
    // exactly.
    const std::string code = escaped(entry.code);
    page += "<h2 id=\"" + code + "\">" + code + ": " + escaped(entry.title) + "</h2>\n";
    page += "<p>" + std::string(severity_name(entry.severity)) + ". " + escaped(entry.meaning) + "</p>\n";
    page += "<pre>" + escaped(entry.example) + "</pre>\n";
    page += "<p>" + escaped(entry.why) + "</p>\n";
    page += "<p><strong>Fix:</strong> " + escaped(entry.fix) + "</p>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

std::string file_address(const std::string& path) {
  std::string address = "file://";
  // Unsigned matters: as a negative char, byte 0xC3 would widen to a negative int and print more
  // than two digits.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      address += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing NUL.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      address += hex;
    }
  }
  return address;
}

}  // namespace vx::lsp
