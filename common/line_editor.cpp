// The console's typed line: read whole from a pipe or a file, or edited key
// by key on the terminal (backspace, UTF-8 characters, the echo aside when
// stdout is no terminal), and the answer taken from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/terminal.h"
#include "core/glyphs.h"
#include "core/text.h"

namespace vx {

// Into raw_line_, whose room is kept from line to line.
const std::string& Console::read_raw_line() {
  std::string& line = raw_line_;
  line.clear();
  bool took = false;
  for (;;) {
    if (keys_.empty()) {
      if (!input_ended_ && terminal::serve_whole_line(options_.in_fd, line, input_state_)) {
        took = true;
        break;
      }
      refill_keys(-1, true);
    }
    if (keys_.empty()) {
      if (input_ended_) break;
      continue;
    }
    took = true;
    const std::string_view waiting = keys_.view();
    const std::size_t end = waiting.find('\n');
    if (end == std::string_view::npos) {
      line.append(waiting);
      took_keys(waiting.size());
      continue;
    }
    line.append(waiting.substr(0, end));
    took_keys(end + 1);
    break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!took) read_met_end();
  new_line();
  return line;
}

// The typed line, edited with backspace and echoed through the model. With
// stdout no terminal (a pipe, a file) the keys are echoed on the terminal
// aside, and the transcript gets the line as edited once it is complete.
// After a stop and fg, `shown` (what was printed before the line) and the
// line so far are shown again where the terminal's cursor now is.
std::string Console::edit_line(std::string_view shown) {
  flush();
  key_mode(true);
  const bool echo_aside = !options_.terminal_output;
  std::size_t echoed = 0;  // characters echoed aside
  std::string line, pending;
  bool took = false;
  long stops_seen = stops_;
  for (;;) {
    if (keys_.empty()) {
      refill_keys(-1);
      if (stops_seen != stops_) {
        stops_seen = stops_;
        if (echo_aside) {
          std::string echo;
          append_as_utf8(echo, line);
          terminal::write_tty(echo);
        } else {
          print_text(shown);
          print_text(line);
          flush();
        }
      }
      if (keys_.empty()) {
        if (input_ended_) break;  // the terminal went away
        continue;
      }
    }
    took = true;
    std::string key = take_key();
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (key.size() > 1) continue;  // arrows and function keys edit nothing here
    if (c == '\r' || c == '\n') break;
    if (c == '\b') {
      pending.clear();
      if (line.empty()) continue;
      // Remove the last character, with all bytes of its UTF-8 sequence.
      std::size_t start = line.size() - 1;
      while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
      line.erase(start);
      know_cursor();
      if (col_ > 1) --col_;
      else if (row_ > 1) { --row_; col_ = kColumns; }
      Cell& cell = row_cells(row_)[col_ - 1];
      cell = Cell{};
      cell.fg = static_cast<std::uint8_t>(fg_);
      cell.bg = static_cast<std::uint8_t>(bg_);
      if (options_.terminal_output) {
        draw_cell(cell);
        emit_cursor();
      }
      if (echo_aside && echoed > 0) {
        terminal::write_tty("\b \b");
        --echoed;
      }
      flush();
      continue;
    }
    if (c < 0x20) continue;
    pending.push_back(static_cast<char>(c));
    if (pending.size() >= utf8_expected(static_cast<unsigned char>(pending[0]))) {
      line += pending;
      if (echo_aside) {
        transcript_muted_ = true;
        print_text(pending);
        transcript_muted_ = false;
        std::string echo;
        append_as_utf8(echo, pending);
        terminal::write_tty(echo);
        ++echoed;
      } else {
        print_text(pending);
      }
      pending.clear();
      flush();
    }
  }
  key_mode(false);
  if (!took) read_met_end();
  if (echo_aside) {
    end_echo_aside(echoed);
    append_as_utf8(out_, line);
  }
  new_line();
  return line;
}

// The end of a line echoed aside. Into a pipe (say `| tee log`, which shows
// the transcript on this terminal) the transcript brings the line: the echo
// goes. Into a file the echo stays and the terminal's cursor moves on.
void Console::end_echo_aside(std::size_t echoed) {
  if (!terminal::is_pipe(options_.out_fd)) {
    terminal::write_tty("\r\n");
    return;
  }
  std::string erase(echoed, '\b');
  erase.append(echoed, ' ');
  erase.append(echoed, '\b');
  terminal::write_tty(erase);
}

std::string Console::read_line(std::string_view prompt, bool ask) {
  for (;;) {
    print_text(prompt);
    if (ask) print_text("? ");
    std::string typed;
    std::string_view raw;
    if (options_.terminal_input) {
      std::string shown(prompt);
      if (ask) shown += "? ";
      typed = edit_line(shown);
      raw = typed;
    } else {
      raw = read_raw_line();
    }
    std::string_view field = trim_blanks(raw);
    if (field.size() >= 1 && field.front() == '"') {
      std::size_t close = field.find('"', 1);
      if (close == std::string_view::npos) return std::string(field.substr(1));
      std::string_view rest = field.substr(close + 1);
      if (rest.find(',') == std::string_view::npos) {
        if (rest.find_first_not_of(' ') == std::string_view::npos)
          return std::string(field.substr(1, close - 1));
        return std::string(field);
      }
    } else if (field.find(',') == std::string_view::npos) {
      return std::string(field);
    }
    print_line("Commas are not allowed in the answer; type it again.");
  }
}

}  // namespace vx
