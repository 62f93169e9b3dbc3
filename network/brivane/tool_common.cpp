/*
 * Shared helpers for the subcommands. parseOptions splits arguments into an Options, whose get,
 * all and has look the results up. openServer picks a server folder and hands it to
 * checkServerDatabase, which opens and checks the database before any command reads it.
 * readPassword tries a file, then an environment variable, then a prompt, and Json writes indented
 * JSON, with first_ and afterKey_ deciding where commas and line breaks go, helped by hex and
 * typeName.
 */
#include "tool_common.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "names.h"
#include "network.h"

namespace brivane {
namespace tool {

namespace fs = std::filesystem;

// Scans from the end, so when an option is given twice the last value wins.
std::optional<std::string> Options::get(const std::string& name) const {
  for (auto it = named.rbegin(); it != named.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return std::nullopt;
}

std::vector<std::string> Options::all(const std::string& name) const {
  std::vector<std::string> v;
  for (const auto& [k, val] : named) {
    if (k == name) v.push_back(val);
  }
  return v;
}

bool Options::has(const std::string& flag) const {
  for (const auto& f : flags) {
    if (f == flag) return true;
  }
  return false;
}

Options parseOptions(const Args& args, const std::vector<std::string>& withValue) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only words longer than "--" count as options, so "--" itself and "-x" stay positional. A
    // value is taken as given even when it starts with "--": "--server --x" sets server to "--x".
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2);
      bool takes = false;
      for (const auto& w : withValue) takes = takes || w == name;
      if (!takes) {
        o.flags.push_back(name);
      } else if (i + 1 < args.size()) {
        o.named.emplace_back(name, args[++i]);
      } else {
        // Parsing goes on after this, and only the last such error is kept.
        o.error = "option --" + name + " needs a value";
      }
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

bool openServer(const std::string& dir, const std::optional<std::string>& name, OpenServer& out) {
  std::string chosen;
  if (name) {
    chosen = server::upperCase(*name);
  } else {
    std::string error;
    auto net = server::Network::open(dir, &error);
    if (!net) {
      std::fprintf(stderr, "brivane: %s\n", error.c_str());
      return false;
    }
    auto names = net->serverNames();
    // More than one server needs --server; with one, it is chosen.
    if (names.size() > 1) {
      std::fprintf(stderr, "brivane: %s holds several servers; choose one with --server\n",
                   dir.c_str());
      return false;
    }
    chosen = names.front();
  }
  fs::path root = server::serverFolder(dir, chosen);
  if (root.empty()) {
    std::fprintf(stderr, "brivane: no server %s in %s\n", chosen.c_str(), dir.c_str());
    return false;
  }
  out.files = server::ServerFiles{chosen, root};
  std::string problem = checkServerDatabase(out.files, out.db);
  if (!problem.empty()) {
    std::fprintf(stderr, "brivane: %s\n", problem.c_str());
    return false;
  }
  return true;
}

std::string checkServerDatabase(const server::ServerFiles& files,
                                std::unique_ptr<server::Database>& db) {
  const std::string file = files.database().string();
  std::error_code ec;
  // A missing database file is reported here, before Database::open is tried, and leaves db as it
  // was.
  if (!fs::is_regular_file(files.database(), ec))
    return "server " + files.name + " has no database (" + file + ")";
  std::string error;
  db = server::Database::open(files.database(), false, &error);
  if (!db) return "cannot open the database " + file + " of server " + files.name + ": " + error;
  std::string problem = server::checkDatabase(*db, true);
  if (problem.empty()) return {};
  // db is emptied whenever the check fails, so a caller never keeps a database found unusable.
  db.reset();
  return "the database " + file + " of server " + files.name + " cannot be used: " + problem;
}

namespace {

// The prompt goes to stderr so stdout stays free for a command's output. Echo is turned off only
// when stdin is a terminal and is restored before the read's result is checked, so a failed read
// still leaves the terminal as it was; the newline stands in for the unechoed Enter. A trailing CR
// is dropped.
std::optional<std::string> promptLine(const char* prompt) {
  std::fprintf(stderr, "%s", prompt);
  termios old{};
  bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
  }
  if (!ok) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> readPassword(const std::optional<std::string>& file,
                                        const char* envVariable, const char* prompt,
                                        bool confirm) {
  // The file wins over the environment, and the environment over the prompt. An empty file gives
  // no password, but a variable set to the empty string gives an empty one.
  if (file) {
    std::ifstream in(*file);
    std::string line;
    if (!in || !std::getline(in, line)) {
      std::fprintf(stderr, "brivane: cannot read the password file %s\n", file->c_str());
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  if (const char* env = std::getenv(envVariable)) return std::string(env);
  auto first = promptLine(prompt);
  if (!first) return std::nullopt;
  // Confirmation is asked only when stdin is a terminal, so piped input is read once.
  if (confirm && isatty(STDIN_FILENO)) {
    auto again = promptLine("Again: ");
    if (!again || *again != *first) {
      std::fprintf(stderr, "brivane: the passwords differ\n");
      return std::nullopt;
    }
  }
  return first;
}

// Runs before every key, value and container start. Right after a key nothing is written, so the
// value follows "key: " on the same line; otherwise a comma comes before each member but the
// first, then a newline indented two spaces per open container, four spaces at depth two.
void Json::before() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ << ",";
  first_.back() = false;
  out_ << "\n" << std::string(first_.size() * 2, ' ');
}

Json& Json::beginObject() {
  before();
  out_ << "{";
  first_.push_back(true);
  return *this;
}

Json& Json::endObject() {
  // An empty container closes on the same line, as {} or [].
  bool empty = first_.back();
  first_.pop_back();
  if (!empty) out_ << "\n" << std::string(first_.size() * 2, ' ');
  out_ << "}";
  return *this;
}

Json& Json::beginArray() {
  before();
  out_ << "[";
  first_.push_back(true);
  return *this;
}

Json& Json::endArray() {
  bool empty = first_.back();
  first_.pop_back();
  if (!empty) out_ << "\n" << std::string(first_.size() * 2, ' ');
  out_ << "]";
  return *this;
}

Json& Json::key(const std::string& k) {
  before();
  writeString(k);
  out_ << ": ";
  afterKey_ = true;
  return *this;
}

Json& Json::value(const std::string& s) {
  before();
  writeString(s);
  return *this;
}

void Json::writeString(const std::string& s) {
  std::string esc = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': esc += "\\\""; break;
      case '\\': esc += "\\\\"; break;
      case '\n': esc += "\\n"; break;
      case '\r': esc += "\\r"; break;
      case '\t': esc += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          esc += buf;
        } else {
          esc += static_cast<char>(c);
        }
    }
  }
  out_ << esc << "\"";
}

Json& Json::value(int64_t n) {
  before();
  out_ << n;
  return *this;
}

Json& Json::value(bool b) {
  before();
  out_ << (b ? "true" : "false");
  return *this;
}

Json& Json::null() {
  before();
  out_ << "null";
  return *this;
}

// Upper-case and zero-padded to width; a wider value is not cut, so hex(0x1234, 2) is "1234".
std::string hex(uint64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", width, static_cast<unsigned long long>(v));
  return buf;
}

// Types 1 to 4 have names; any other prints as "0x" and four hex digits, 7 as "0x0007".
std::string typeName(uint16_t type) {
  switch (type) {
    case 1: return "user";
    case 2: return "group";
    case 3: return "print queue";
    case 4: return "file server";
    default: return "0x" + hex(type, 4);
  }
}

}  // namespace tool
}  // namespace brivane
