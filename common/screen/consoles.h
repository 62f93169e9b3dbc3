// The sides of the screen layer (see screen.h) and how a program picks its own.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "screen.h"

namespace velm::screen {

// The side for a program run by a user: the terminal (natively) or the Win32 console
// (on Windows) when both standard input and output are one; otherwise plain lines on
// standard output with keys from standard input (see PlainConsole).
std::unique_ptr<Console> openConsole();

// Output that is not a terminal: lines are printed plainly (no colours, no clearing,
// no form), line characters as UTF-8 natively and as code page 437 bytes on Windows.
// Keys come from `in` one line at a time: the key is the first character of the line,
// an empty line is Enter ("\r"), and the end of the input gives kNoKey. A key is
// waiting when a line can be read without waiting.
class PlainConsole : public Console {
 public:
  PlainConsole(std::FILE* out, std::FILE* in);
  bool drawsForms() const override { return false; }
  void clearLines(uint8_t) override {}
  void writeLines(std::string_view text, uint8_t attribute) override;
  void beginForm() override {}
  void showForm(const Grid&, const CursorState&) override {}
  void endForm() override {}
  int readKey() override;
  bool keyWaiting() override;

 private:
  bool fetchLine();  // reads the next line into pending_; false at the end of the input

  std::FILE* out_;
  std::FILE* in_;
  bool hasPending_ = false;
  bool ended_ = false;
  std::string pending_;
};

// The side for tests: a grid in memory and scripted keys. It records what each side
// would be told: all lines written, the clears, and the last form shown.
class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(bool drawsForms = true) : drawsForms_(drawsForms) {}

  // Keys for readKey, in order. A key given with `pollsBefore` > 0 is not seen by
  // keyWaiting until it has been asked that many times (a key pressed while a program
  // runs on); readKey takes it at once.
  void pressKeys(std::string_view keys);
  void pressKey(int key, int pollsBefore = 0);

  bool drawsForms() const override { return drawsForms_; }
  void clearLines(uint8_t attribute) override;
  void writeLines(std::string_view text, uint8_t attribute) override;
  void beginForm() override;
  void showForm(const Grid& grid, const CursorState& cursor) override;
  void endForm() override;
  int readKey() override;
  bool keyWaiting() override;

  const std::string& lines() const { return lines_; }
  int clears() const { return clears_; }
  bool formOpen() const { return formOpen_; }
  int formsShown() const { return formsShown_; }
  const Grid& shownGrid() const { return shown_; }
  const CursorState& shownCursor() const { return shownCursor_; }
  int keysRead() const { return keysRead_; }
  std::size_t keysLeft() const { return keys_.size(); }

 private:
  struct ScriptedKey {
    int key;
    int pollsBefore;
  };
  bool drawsForms_;
  std::deque<ScriptedKey> keys_;
  std::string lines_;
  int clears_ = 0;
  bool formOpen_ = false;
  int formsShown_ = 0;
  Grid shown_;
  CursorState shownCursor_;
  int keysRead_ = 0;
};

namespace detail {
// Whether something can be read from `in` without waiting (or its end has come).
bool inputReady(std::FILE* in);
// Line characters in a stream: UTF-8 natively, code page 437 on Windows.
std::string plainText(std::string_view text);
}  // namespace detail

}  // namespace velm::screen
