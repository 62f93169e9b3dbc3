/*
 * Picks the command interpreter for a batch file and builds the line that passes it the batch
 * path, a username and an object id. commandInterpreter maps COMSPEC and the platform to an
 * Interpreter. buildBatchCommand checks the username with usernamePassable, quotes with single
 * quotes for /bin/sh or, for a DOS-style interpreter, quotes only a batch path that needs it.
 * Last, it applies the DOS command tail length when the interpreter carries that limit.
 */
#include "batchcmd.h"

#include <cstdlib>
#include <string_view>

namespace velm::pellixor {

namespace {

bool isControl(unsigned char ch) { return ch < 32 || ch == 127; }

bool isPlain(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         std::string_view("_-.@+:").find(static_cast<char>(ch)) != std::string_view::npos;
}

// Characters a DOS-style interpreter acts on in a command line: argument separators,
// redirection and pipes, command chaining, escapes, grouping and variable expansion.
bool isDosSpecial(unsigned char ch) {
  return isControl(ch) ||
         std::string_view(" \"%!&|<>^(),;=").find(static_cast<char>(ch)) != std::string_view::npos;
}

// Text that /bin/sh takes as one word unchanged, so it needs no quotes.
bool shellPlain(const std::string& text) {
  // Empty text is not plain, so shellQuoted turns it into '' and the script still receives an
  // empty $1 rather than no argument.
  if (text.empty()) return false;
  for (char c : text) {
    const auto ch = static_cast<unsigned char>(c);
    if (!isPlain(ch) && ch != '/' && ch != ',' && ch != '=' && ch != '%') return false;
  }
  return true;
}

// Wraps in single quotes and turns each embedded ' into '\'' (close, escaped quote, reopen): o'b
// becomes 'o'\''b'.
std::string shellQuoted(const std::string& text) {
  if (shellPlain(text)) return text;
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return quoted + "'";
}

bool dosNeedsQuotes(const std::string& path) {
  for (char c : path) {
    if (isDosSpecial(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

// Any non-empty COMSPEC is used with /c, but only on Windows is it taken as DOS-style and given
// the tail limit. Without COMSPEC, Windows keeps Kind::None while other builds use /bin/sh -c.
Interpreter commandInterpreter(const char* comspec, bool windows) {
  Interpreter interpreter;
  if (comspec != nullptr && comspec[0] != '\0') {
    interpreter.kind = windows ? Interpreter::Kind::Dos : Interpreter::Kind::Unknown;
    interpreter.program = comspec;
    interpreter.runSwitch = "/c";
    interpreter.dosTailLimit = windows;
  } else if (!windows) {
    interpreter.kind = Interpreter::Kind::PosixShell;
    interpreter.program = "/bin/sh";
    interpreter.runSwitch = "-c";
  }
  return interpreter;
}

Interpreter commandInterpreter(const char* comspec) {
#ifdef _WIN32
  return commandInterpreter(comspec, true);
#else
  return commandInterpreter(comspec, false);
#endif
}

// The rule tightens from /bin/sh (anything, since it is quoted) to DOS (no special characters) to
// unknown interpreters (plain characters only). An empty username passes all three.
bool usernamePassable(const Interpreter& interpreter, const std::string& username) {
  switch (interpreter.kind) {
    case Interpreter::Kind::PosixShell:
      return true;  // quoted
    case Interpreter::Kind::Dos:
      for (char c : username) {
        if (isDosSpecial(static_cast<unsigned char>(c))) return false;
      }
      return true;
    case Interpreter::Kind::Unknown:
    case Interpreter::Kind::None:
      for (char c : username) {
        if (!isPlain(static_cast<unsigned char>(c))) return false;
      }
      return true;
  }
  return false;
}

CommandBuild buildBatchCommand(const Interpreter& interpreter, const std::string& batchFile,
                               const std::string& username, const std::string& objectId,
                               std::string& command) {
  command.clear();
  // command is cleared first, so every result other than Built leaves it empty.
  if (interpreter.kind == Interpreter::Kind::None) return CommandBuild::NoInterpreter;
  if (!usernamePassable(interpreter, username)) return CommandBuild::UnsafeUsername;
  std::string line;
  if (interpreter.kind == Interpreter::Kind::PosixShell) {
    line = shellQuoted(batchFile) + ' ' + shellQuoted(username) + ' ' + objectId;
  } else {
    // Other kinds pass the parts unquoted and rely on the username check above.
    line = batchFile + ' ' + username + ' ' + objectId;
    // A batch file path with blanks (a folder of the host) is quoted as a whole line
    // in quotes: the interpreter removes the outer pair and keeps the path's own.
    if (interpreter.kind == Interpreter::Kind::Dos && dosNeedsQuotes(batchFile) &&
        batchFile.find('"') == std::string::npos) {
      // C:\My Files\a.bat, BOB and 1 become ""C:\My Files\a.bat" BOB 1". A path already holding a
      // quote is left unquoted.
      line = "\"\"" + batchFile + "\" " + username + ' ' + objectId + '"';
    }
  }
  // Checked on the final line with quotes included, so 124 characters gives TooLong.
  if (interpreter.dosTailLimit && line.size() > kDosCommandTail) return CommandBuild::TooLong;
  command = line;
  return CommandBuild::Built;
}

}  // namespace velm::pellixor
