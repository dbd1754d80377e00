// The console on the host: the screen model, its terminal renderer and plain
// transcript, the keyboard in terminal and in pipe mode. The typed line and
// its editing are in line_editor.cpp.
#include "common/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/clock.h"
#include "common/environment.h"
#include "common/host_files.h"
#include "common/terminal.h"
#include "common/text_files.h"
#include "core/failure.h"
#include "core/glyphs.h"
#include "core/number_text.h"
#include "core/screen_picture.h"
#include "core/text.h"

namespace vx {

namespace {

// DOS colour numbers 0-7 as ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kColorDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

void sleep_ms(long long ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

Console::Options Console::from_environment() {
  Options o;
  o.terminal_output = terminal::stdout_is_terminal();
  o.terminal_input = terminal::stdin_is_terminal();
  o.color = environment("NO_COLOR") == nullptr;
  o.end_at_second_read = true;
  if (const char* screen = environment("VX_SCREEN")) o.screen_file = screen;
  o.keep_cells = o.terminal_output || !o.screen_file.empty();
  return o;
}

// ---- the output buffer ----

// Twice what the console lets wait before it writes (flush_when_full).
OutputBuffer::OutputBuffer() { grow(128 * 1024); }

OutputBuffer::~OutputBuffer() = default;

void OutputBuffer::grow(std::size_t needed) {
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  std::unique_ptr<char[]> block(new char[capacity]);  // filled before it is read
  if (size_ > 0) std::memcpy(block.get(), data_, size_);
  data_ = block.get();
  capacity_ = capacity;
  pending_.data.store(data_, std::memory_order_release);
  blocks_.push_back(std::move(block));
}

Console::Console(Options options) : options_(std::move(options)) {
  // Written by a signal handler that ends the program: all that was printed.
  if (options_.out_fd == 1) terminal::note_pending_output(&out_.pending());
  cursor_known_ = !options_.terminal_output;
  int columns = 0, rows = 0;
  if (options_.terminal_output && terminal::size(options_.out_fd, columns, rows)) {
    term_columns_ = columns;
    term_rows_ = rows;
  }
}

bool Console::small_terminal(int& columns, int& rows) const {
  if (!options_.terminal_output || (term_columns_ >= kColumns && term_rows_ >= kRows)) return false;
  columns = term_columns_;
  rows = term_rows_;
  return true;
}

Console::~Console() {
  finish();
  if (options_.out_fd == 1) terminal::note_pending_output(nullptr);
}

// ---- output ----

void Console::print_text(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (!options_.terminal_output && s[i] < 0x80) {
      // Into the transcript: a run of plain characters up to the row's end
      // in one piece.
      know_cursor();
      const std::size_t limit = std::min(static_cast<std::size_t>(kColumns - col_ + 1), n - i);
      std::size_t run = 0;
      if (options_.keep_cells) {
        Cell cell;
        cell.fg = static_cast<std::uint8_t>(fg_);
        cell.bg = static_cast<std::uint8_t>(bg_);
        Cell* cells = row_cells(row_).data() + (col_ - 1);
        for (; run < limit && s[i + run] < 0x80; ++run) {
          cell.bytes[0] = static_cast<char>(s[i + run]);
          std::memcpy(&cells[run], &cell, sizeof cell);  // one word
        }
      } else {
        while (run < limit && s[i + run] < 0x80) ++run;
      }
      if (!transcript_muted_) out_.append(text.data() + i, run);
      i += run;
      col_ += static_cast<int>(run);
      if (col_ > kColumns) {
        col_ = 1;
        if (++row_ > kRows) scroll();
      }
      continue;
    }
    int len = s[i] < 0x80 ? 1 : utf8_length(s + i, n - i);
    put_cell(text.data() + i, len);
    i += static_cast<std::size_t>(len);
  }
  flush_when_full();
}

void Console::print_line(std::string_view text) {
  print_text(text);
  new_line();
  // On a terminal a line end shows the line at once (where the host draws
  // each write as it comes; else within moments, flush_if_due); a pipe or a
  // file gets its text in large pieces.
  if (options_.terminal_output && terminal::flush_at_line_end()) flush();
  else flush_when_full();
}

// A program that prints in a loop without ever waiting shows its output as
// it goes, and the output kept back never grows past 64 KiB: a pipe's usual
// capacity, so that a reader is handed as much as it can hold with one
// write (a write a line or a few would cost most of the printing).
void Console::flush_when_full() {
  constexpr std::size_t kFlushAt = 64 * 1024;
  if (out_.size() >= kFlushAt) flush();
}

// On a terminal, output waits a few milliseconds at most (counted from the
// first statement that saw it waiting), however long the statements after
// it run.
void Console::flush_if_waited() {
  constexpr long long kWaitMs = 5;
  const long long now = now_ms();
  if (pending_since_ms_ < 0) pending_since_ms_ = now;
  else if (now - pending_since_ms_ >= kWaitMs) flush();
}

void Console::print_number(float x) {
  print_text(number_text(x));
  print_text(" ");
}

void Console::print_zone() {
  know_cursor();
  int next = ((col_ - 1) / 14 + 1) * 14 + 1;
  if (next > kColumns) {
    new_line();
    return;
  }
  while (col_ < next) print_text(" ");
}

void Console::put_cell(const char* bytes, int length) {
  know_cursor();
  Cell scratch;
  Cell& cell = options_.keep_cells ? row_cells(row_)[col_ - 1] : scratch;
  std::copy(bytes, bytes + length, cell.bytes);
  cell.length = static_cast<std::uint8_t>(length);
  cell.fg = static_cast<std::uint8_t>(fg_);
  cell.bg = static_cast<std::uint8_t>(bg_);
  if (options_.terminal_output) {
    draw_cell(cell);
  } else if (!transcript_muted_) {
    append_cell_as_utf8(out_, bytes, static_cast<std::size_t>(length));
  }
  if (++col_ > kColumns) {
    col_ = 1;
    if (++row_ > kRows) scroll();
  }
}

void Console::draw_cell(const Cell& cell) {
  if (col_ > term_columns_) {
    // A narrow terminal: what lies past its right edge is not drawn, so that
    // no row wraps into the next.
    term_col_ = 0;
    return;
  }
  if (term_row_ != row_ || term_col_ != col_) emit_cursor();
  emit_color(cell.fg, cell.bg);
  append_glyph(out_, cell.bytes, cell.length);
  // Past the last column terminals differ (pending wrap, wider screens):
  // the next cell positions the cursor itself.
  term_col_ = col_ < kColumns ? col_ + 1 : 0;
}

void Console::new_line() {
  know_cursor();
  if (!options_.terminal_output) out_.push_back('\n');
  col_ = 1;
  if (++row_ > kRows) scroll();
}

// A row of cells, each `blank`: a copy of a blank row kept for the colours
// last asked for.
void Console::fill_row(Row& row, const Cell& blank) {
  if (blank_row_[0].fg != blank.fg || blank_row_[0].bg != blank.bg) blank_row_.fill(blank);
  row = blank_row_;
}

// The top row leaves the ring and comes back blank as the bottom row.
void Console::scroll() {
  top_ = (top_ + 1) % kRows;
  row_ = kRows;
  if (options_.keep_cells) {
    Cell blank;
    blank.fg = static_cast<std::uint8_t>(fg_);
    blank.bg = static_cast<std::uint8_t>(bg_);
    fill_row(row_cells(kRows), blank);
  }
  if (options_.terminal_output) {
    // Scroll the 25 rows only, whatever the terminal's height.
    emit_color(fg_, bg_);
    char seq[64];
    std::snprintf(seq, sizeof seq, "\x1b[%d;%dr\x1b[%d;1H\n\x1b[r", row_offset_ + 1,
                  row_offset_ + kRows, row_offset_ + kRows);
    out_ += seq;
    term_row_ = term_col_ = 0;
  }
}

void Console::emit_color(int fg, int bg) {
  if (!options_.color || (fg == term_fg_ && bg == term_bg_)) return;
  int f = fg & 15;
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[0;%d;%d%sm", (f < 8 ? 30 : 90) + kAnsiColor[f & 7],
                40 + kAnsiColor[bg & 7], fg >= 16 ? ";5" : "");
  out_ += seq;
  term_fg_ = fg;
  term_bg_ = bg;
  attributes_set_ = true;
}

void Console::emit_cursor() {
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", row_offset_ + row_, col_);
  out_ += seq;
  term_row_ = row_;
  term_col_ = col_;
}

void Console::know_cursor() {
  if (cursor_known_) return;
  flush();  // before the cursor counts as known: no move to a stale position
  cursor_known_ = true;
  int r = 0, c = 0;
  if (terminal::query_cursor(r, c, keys_.back()) && r >= 1 && c >= 1) {
    row_offset_ = std::max(0, r - kRows);
    row_ = r - row_offset_;
    col_ = std::min(c, kColumns);
    term_row_ = row_;
    term_col_ = c;
  } else {
    row_ = col_ = 1;
    term_row_ = term_col_ = 0;
  }
}

// ---- colours, cursor, clearing ----

void Console::set_color(int fg) {
  if (fg < 0 || fg > 31) throw Failure("set_color", "foreground colour " + std::to_string(fg) + " out of range");
  fg_ = fg;
}

void Console::set_color(int fg, int bg) {
  if (fg < 0 || fg > 31) throw Failure("set_color", "foreground colour " + std::to_string(fg) + " out of range");
  if (bg < 0 || bg > 7) throw Failure("set_color", "background colour " + std::to_string(bg) + " out of range");
  fg_ = fg;
  bg_ = bg;
}

void Console::set_background(int bg) {
  if (bg < 0 || bg > 7) throw Failure("set_color", "background colour " + std::to_string(bg) + " out of range");
  bg_ = bg;
}

void Console::locate(int row) {
  know_cursor();
  locate(row, col_);
}

void Console::locate(int row, int col) {
  if (row < 1 || row > kRows) throw Failure("locate", "row " + std::to_string(row) + " out of range");
  if (col < 1 || col > kColumns) throw Failure("locate", "column " + std::to_string(col) + " out of range");
  know_cursor();
  row_ = row;
  col_ = col;
}

void Console::locate_column(int col) {
  know_cursor();
  locate(row_, col);
}

void Console::clear_screen() {
  Cell blank;
  blank.fg = static_cast<std::uint8_t>(fg_);
  blank.bg = static_cast<std::uint8_t>(bg_);
  for (auto& row : cells_) fill_row(row, blank);
  top_ = 0;
  row_ = col_ = 1;
  cursor_known_ = true;
  if (options_.terminal_output) {
    emit_color(fg_, bg_);
    out_ += "\x1b[H\x1b[2J";
    row_offset_ = 0;
    term_row_ = term_col_ = 1;
  }
}

// ---- keyboard ----

// Keys one by one, without echo, only while a key or a line is awaited, and
// only when this console's input is the terminal.
void Console::key_mode(bool on) {
  if (!options_.terminal_input) return;
  if (on) terminal::enter_key_mode();
  else terminal::leave_key_mode();
}

// Reads what is there within `timeout_ms`; may return with nothing also when
// the program was stopped and continued meanwhile.
void Console::refill_keys(int timeout_ms, bool whole_line) {
  if (input_ended_) return;
  // Before a read that may wait for someone, what was printed is shown
  // (bytes read ahead, a file, a line waiting in a pipe need no flush).
  if (input_state_.may_wait()) {
    ++input_waits_;
    if (!options_.terminal_input) flush();
  }
  switch (terminal::read_input(options_.in_fd, options_.terminal_input, options_.real_time ? timeout_ms : 0,
                               keys_.back(), whole_line ? terminal::Want::kLine : terminal::Want::kKey,
                               input_state_)) {
    case terminal::Input::kRead:
      if (input_state_.gives_back())
        terminal::note_unread_input(options_.in_fd, static_cast<long>(keys_.size()));
      break;
    case terminal::Input::kTimeout:
      check_continued();
      if (!options_.real_time) input_ended_ = true;  // without time, no key comes later
      break;
    case terminal::Input::kEnded: input_ended_ = true; break;
  }
}

// `n` keys' bytes are taken; what is left of a file's block is what would
// go back to it.
void Console::took_keys(std::size_t n) {
  keys_.drop(n);
  if (input_state_.gives_back()) terminal::note_unread_input(options_.in_fd, static_cast<long>(keys_.size()));
}

std::string Console::take_key() {
  std::size_t n = options_.terminal_input && keys_.size() > 1 && keys_[0] == '\0' ? 2 : 1;
  std::string key(keys_.view().substr(0, n));
  took_keys(n);
  return key;
}

void Console::wait_key() {
  flush();
  key_mode(true);
  while (keys_.empty() && !input_ended_) refill_keys(-1);
  key_mode(false);
  if (keys_.empty()) read_met_end();
  else take_key();
}

// A read of a line or a key found the input at its end: the first time it
// gives nothing, the second time the program ends (when so set up).
void Console::read_met_end() {
  if (end_given_ && options_.end_at_second_read) throw InputEnded{};
  end_given_ = true;
}

// After a stop (Ctrl-Z) and fg the shell has written to the terminal: its
// cursor is asked for again and colours are sent again; nothing is redrawn.
void Console::check_continued() {
  if (!terminal::take_continued()) return;
  ++stops_;
  after_shell();
}

void Console::sleep_seconds(long n) {
  flush();
  key_mode(true);
  if (n <= 0) {
    while (keys_.empty() && !input_ended_) refill_keys(-1);
  } else {
    const long long deadline = now_ms() + static_cast<long long>(n) * 1000;
    for (;;) {
      if (!keys_.empty()) break;
      long long left = deadline - now_ms();
      if (left <= 0) break;
      if (input_ended_) {
        if (options_.real_time) sleep_ms(left);
        break;
      }
      refill_keys(static_cast<int>(std::min<long long>(left, 1 << 30)));
    }
  }
  key_mode(false);
  if (n <= 0 && keys_.empty()) read_met_end();  // a key awaited, as wait_key
}

void Console::play_tone(int /*frequency*/, int /*ticks*/) {
  // The host has no speaker of its own: the terminal's bell stands for it.
  if (options_.terminal_output) {
    out_ += '\a';
    flush();
  }
}

// ---- flushing, the end ----

void Console::flush() {
  check_continued();
  if (options_.terminal_output && cursor_known_ && (term_row_ != row_ || term_col_ != col_))
    emit_cursor();
  if (!write_out()) throw OutputLost(*output_failure_);
}

// Writes what waits in out_. A failed write (a full disk, a reader gone, a
// closed descriptor) loses the output for good: false then and ever after,
// and what comes later is dropped.
bool Console::write_out() {
  std::size_t done = 0;
  while (!output_failure_ && done < out_.size()) {
    // A standard output closed at start has no descriptor to write to.
    const long long n = options_.out_fd < 0
                            ? (errno = EBADF, -1)
                            : terminal::write_output(options_.out_fd, out_.data() + done, out_.size() - done);
    if (n <= 0)
      output_failure_.emplace("write standard output", n < 0 ? errno_text() : "nothing written");
    else
      out_.wrote(done += static_cast<std::size_t>(n));
  }
  out_.clear();
  pending_since_ms_ = -1;
  // The terminal's cursor now stands where the model's does (when known).
  if (options_.terminal_output) terminal::note_output(attributes_set_, cursor_known_ && col_ == 1);
  return !output_failure_;
}

void Console::before_command() {
  flush();
  give_back_input();
}

// What was read ahead from a file and not taken goes back to it; the lines
// taken from a pipe leave it (they were served from a copy of what waits
// there), so that whoever reads it next finds what comes after them.
void Console::give_back_input() {
  terminal::take_served_input(options_.in_fd, input_state_);
  if (keys_.empty() || !terminal::give_back_input(options_.in_fd, keys_.size(), input_state_)) return;
  keys_.clear();
  terminal::note_unread_input(options_.in_fd, 0);
}

void Console::after_shell() {
  if (!options_.terminal_output) return;
  cursor_known_ = false;
  term_row_ = term_col_ = 0;
  term_fg_ = term_bg_ = -1;
}

std::string Console::screen_dump() {
  std::string dump;
  dump.reserve(80 * 80);
  for (int r = 1; r <= kRows; ++r) {
    for (const auto& cell : row_cells(r)) dump.append(cell.bytes, cell.length);
    dump.push_back('\n');
  }
  for (int r = 1; r <= kRows; ++r) {
    for (const auto& cell : row_cells(r)) dump.push_back(kColorDigits[cell.fg & 31]);
    dump.push_back('\n');
  }
  for (int r = 1; r <= kRows; ++r) {
    for (const auto& cell : row_cells(r)) dump.push_back(static_cast<char>('0' + (cell.bg & 7)));
    dump.push_back('\n');
  }
  int r = cursor_known_ ? row_ : 1, c = cursor_known_ ? col_ : 1;
  dump += "cursor " + std::to_string(r) + " " + std::to_string(c) + "\n";
  return dump;
}

Console::ScreenModel Console::screen_model() {
  ScreenModel model;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = row_cells(r + 1)[c];
      ShownCell& shown = model.cells[r][c];
      append_glyph(shown.text, cell.bytes, cell.length);
      shown.fg = cell.fg & 31;
      shown.bg = cell.bg & 7;
    }
  }
  model.cursor_row = cursor_known_ ? row_ : 1;
  model.cursor_col = cursor_known_ ? col_ : 1;
  return model;
}

void Console::finish() {
  if (finished_) return;
  finished_ = true;
  give_back_input();
  // What was drawn stays; the next prompt gets the terminal's own colours.
  if (options_.terminal_output && attributes_set_) {
    out_ += "\x1b[0m";
    attributes_set_ = false;
    term_fg_ = term_bg_ = -1;
  }
  check_continued();
  if (options_.terminal_output && cursor_known_ && (term_row_ != row_ || term_col_ != col_))
    emit_cursor();
  write_out();  // a failure is kept for write_failures()
  if (!options_.screen_file.empty()) write_screen_file();
  terminal::restore();
}

// The screen file is written as the other outputs are: a new file renamed
// over the name when complete, so that a failure (a full disk) leaves the
// old file as it was and a link planted at the name is replaced, never
// followed. A FIFO or a device named there (a terminal, /dev/stdout) is
// written as a stream. A file the program reads (the script being run) is
// never replaced by its screen.
void Console::write_screen_file() {
  const std::string& name = options_.screen_file;
  const std::string operation = "write screen file " + name;
  FileStamp named;
  if (file_stamp(name, named)) {
    for (const FileStamp& kept : kept_files_) {
      if (kept.device == named.device && kept.inode == named.inode) {
        screen_failure_.emplace(operation, "is a file the program reads, which its screen does not replace");
        return;
      }
    }
  }
  // A name ending in .svg or .html asks for a picture, any other the text.
  const PictureFormat format = picture_format(name);
  const std::string dump = format == PictureFormat::kText ? screen_dump() : screen_picture(screen_model(), format);
  if (host::file_kind(name, true) == host::FileKind::kOther) {
    const int fd = host::open_file(name, host::OpenFor::kAppend);
    if (fd >= 0 && host::file_kind(fd) == host::FileKind::kOther) {
      std::string failure;
      for (std::size_t done = 0; done < dump.size();) {
        const long long n = host::write_file(fd, dump.data() + done, dump.size() - done);
        if (n <= 0) {
          failure = n < 0 ? errno_text() : "nothing written";
          break;
        }
        done += static_cast<std::size_t>(n);
      }
      if (host::close_file(fd) != 0 && failure.empty()) failure = errno_text();
      if (!failure.empty()) screen_failure_.emplace(operation, failure);
      return;
    }
    if (fd >= 0) host::close_file(fd);  // a file took the name since: made anew below
  }
  try {
    TextOutput screen;
    screen.open_replacing(name, 0666, false);
    screen.write_text(dump);
    screen.close();
  } catch (const Failure& failure) {
    screen_failure_.emplace(operation, failure.reason());
  }
}

void Console::keep_from_screen_file(const std::string& path) {
  FileStamp stamp;
  if (file_stamp(path, stamp)) kept_files_.push_back(stamp);
}

std::vector<Failure> Console::write_failures() const {
  std::vector<Failure> failures;
  if (output_failure_) failures.push_back(*output_failure_);
  if (screen_failure_) failures.push_back(*screen_failure_);
  failures.insert(failures.end(), other_failures_.begin(), other_failures_.end());
  return failures;
}

}  // namespace vx
