// What the subcommands share: option parsing, opening one server of a network folder
// directly (the tool acts as the server itself), reading a password, and JSON output.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "database.h"
#include "store.h"

namespace brivane {
namespace tool {

// Splits arguments into positional words and "--name value" / "--flag" options.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;  // repeated options keep order
  std::vector<std::string> flags;
  std::string error;
  std::optional<std::string> get(const std::string& name) const;
  std::vector<std::string> all(const std::string& name) const;
  bool has(const std::string& flag) const;
};
// `withValue`: the options that take a value; every other "--word" is a flag.
Options parseOptions(const Args& args, const std::vector<std::string>& withValue);

struct OpenServer {
  server::ServerFiles files;
  std::unique_ptr<server::Database> db;
};
// Opens DIR's server (the only one, or the one --server names) after checking its
// database whole. Prints the error.
bool openServer(const std::string& dir, const std::optional<std::string>& name, OpenServer& out);

// Opens a server's database into `db` and checks it whole (checkDatabase): empty when it
// can be used, else what is wrong, naming the file (and `db` is empty).
std::string checkServerDatabase(const server::ServerFiles& files,
                                std::unique_ptr<server::Database>& db);

// A password from --password-file (its first line), the environment variable, or a
// prompt on the terminal (asked twice when `confirm`); without a terminal one line of
// standard input. Empty optional when none could be read.
std::optional<std::string> readPassword(const std::optional<std::string>& file,
                                        const char* envVariable, const char* prompt,
                                        bool confirm);

// A small JSON writer: values, objects and arrays with two-space indentation.
class Json {
 public:
  Json& beginObject();
  Json& endObject();
  Json& beginArray();
  Json& endArray();
  Json& key(const std::string& k);
  Json& value(const std::string& s);
  Json& value(const char* s) { return value(std::string(s)); }
  Json& value(int64_t n);
  Json& value(bool b);
  Json& null();
  std::string str() const { return out_.str() + "\n"; }

 private:
  void before();
  void writeString(const std::string& s);
  std::ostringstream out_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool afterKey_ = false;
};

std::string hex(uint64_t v, int width);
std::string typeName(uint16_t type);

}  // namespace tool
}  // namespace brivane
