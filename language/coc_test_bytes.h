// The bytes of a code file's fixed parts as the tests of its reader and of
// the translator expect them: spelt out here rather than taken from
// kCocHeaderLines, so that a wrong constant in the format itself shows.
#pragma once

#include <string>

namespace vx::coc_test_bytes {

inline const std::string kHeader =
    "Compiled Object Code for Quessa Tessor" "\xB8" " Version 1.2 and higher\r\n"
    "Vorlix PL compiler vxc 1.0\r\n"
    "Don't edit this file manually; Use it only with Quessa's Linker Programs\r\n"
    "Runtime_Module=vxrun10.lib#\r\n"
    "OS: DOS#\r\n"
    "Program_Type=EXE#\r\n";
inline const std::string kGroupLine = "\x1B\x01\r\n";
inline const std::string kEndLine = "\x02\x01\r\n";

}  // namespace vx::coc_test_bytes
