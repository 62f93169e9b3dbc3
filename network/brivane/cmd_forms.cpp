// brivane forms DIR list | add NAME NUMBER | remove NAME [--server NAME]: the form names of
// a server's print definition file SYS:PUBLIC\NET$PRN.DAT, which the network driver lists
// in its printer options (docs/net_prn_dat.md gives the layout).
//
// The file this tool writes: a 121-byte header (the text "Brivane print definitions",
// zero-padded to 32 bytes, the layout version 1 at byte 32, zeros after it), at byte 121
// the 32-bit little-endian offset of the form table (0 when there are no forms), the table
// at byte 125 (a 16-bit count, then the 32-bit offset of each form record) and the
// records after it (a length byte, the name in upper case, the form number, a reserved
// byte 0). A file that does not hold this layout whole is refused, never overwritten.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "filesystem.h"
#include "tool_common.h"

namespace brivane {
namespace tool {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 121;
constexpr std::size_t kTableAt = 125;
constexpr std::size_t kNameMax = 12;
constexpr char kHeaderText[] = "Brivane print definitions";
constexpr uint8_t kLayoutVersion = 1;

struct Form {
  std::string name;
  uint8_t number;
};

uint32_t le32(const std::vector<uint8_t>& f, std::size_t at) {
  return static_cast<uint32_t>(f[at]) | static_cast<uint32_t>(f[at + 1]) << 8 |
         static_cast<uint32_t>(f[at + 2]) << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& f, std::size_t at, uint32_t v) {
  for (std::size_t b = 0; b < 4; ++b) f[at + b] = static_cast<uint8_t>(v >> (8 * b));
}

// The forms of an existing file; false when it is not one this layout reads whole.
bool parse(const std::vector<uint8_t>& f, std::vector<Form>& forms) {
  forms.clear();
  if (f.size() < kTableAt) return false;
  const uint64_t table = le32(f, kHeaderSize);
  if (table == 0) return true;
  if (table + 2 > f.size()) return false;
  const std::size_t count = f[table] | static_cast<std::size_t>(f[table + 1]) << 8;
  if (table + 2 + 4 * count > f.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t at = le32(f, table + 2 + 4 * i);
    if (at >= f.size() || at + 1 + f[at] + 2 > f.size()) return false;
    const std::size_t n = f[at];
    forms.push_back({std::string(f.begin() + static_cast<long>(at) + 1, f.begin() + static_cast<long>(at + 1 + n)),
                     f[at + 1 + n]});
  }
  return true;
}

std::vector<uint8_t> build(const std::vector<Form>& forms) {
  std::vector<uint8_t> f(kTableAt, 0);
  std::copy(std::begin(kHeaderText), std::end(kHeaderText) - 1, f.begin());
  f[32] = kLayoutVersion;
  if (forms.empty()) return f;
  put32(f, kHeaderSize, kTableAt);
  f.push_back(static_cast<uint8_t>(forms.size()));
  f.push_back(static_cast<uint8_t>(forms.size() >> 8));
  const std::size_t offsets = f.size();
  f.resize(offsets + 4 * forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    put32(f, offsets + 4 * i, static_cast<uint32_t>(f.size()));
    f.push_back(static_cast<uint8_t>(forms[i].name.size()));
    f.insert(f.end(), forms[i].name.begin(), forms[i].name.end());
    f.push_back(forms[i].number);
    f.push_back(0);
  }
  return f;
}

// The upper-cased name: 1..12 printable characters, no blanks.
bool formName(const std::string& in, std::string& out) {
  if (in.empty() || in.size() > kNameMax) return false;
  out.clear();
  for (char c : in) {
    if (c <= ' ' || c > '~') return false;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return true;
}

bool formNumber(const std::string& in, uint8_t& out) {
  if (in.empty() || in.size() > 3) return false;
  for (char c : in) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  const int n = std::atoi(in.c_str());
  if (n > 255) return false;
  out = static_cast<uint8_t>(n);
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: brivane forms DIR list|add NAME NUMBER|remove NAME [--server NAME]\n");
  return 2;
}

}  // namespace

int runForms(const Args& args) {
  Options o = parseOptions(args, {"server"});
  if (!o.error.empty() || o.positional.size() < 2) return usage();
  const std::string& what = o.positional[1];
  const std::size_t want = what == "list" ? 2 : what == "add" ? 4 : what == "remove" ? 3 : 0;
  if (want == 0 || o.positional.size() != want) return usage();
  std::string name;
  uint8_t number = 0;
  if (want >= 3 && !formName(o.positional[2], name)) {
    std::fprintf(stderr, "brivane forms: a form name is 1 to 12 characters without blanks: %s\n",
                 o.positional[2].c_str());
    return 2;
  }
  if (want == 4 && !formNumber(o.positional[3], number)) {
    std::fprintf(stderr, "brivane forms: a form number is 0 to 255: %s\n", o.positional[3].c_str());
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  server::Caller caller = server::serverCaller();
  server::FileSystem files(*s.db, s.files, caller);
  fs::path sys;
  for (const auto& [n, v] : files.volumes()) {
    if (v == "SYS") sys = files.volumeRoot(n);
  }
  if (sys.empty()) {
    std::fprintf(stderr, "brivane forms: the server has no volume SYS\n");
    return 1;
  }
  const fs::path file = sys / "PUBLIC" / "NET$PRN.DAT";
  std::vector<Form> forms;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "brivane forms: cannot read %s\n", file.string().c_str());
      return 1;
    }
    if (!parse(bytes, forms)) {
      std::fprintf(stderr, "brivane forms: %s is not a print definition file this tool reads; left as it is\n",
                   file.string().c_str());
      return 1;
    }
  }
  if (what == "list") {
    for (const Form& f : forms) std::printf("%u\t%s\n", f.number, f.name.c_str());
    return 0;
  }
  bool found = false;
  for (auto it = forms.begin(); it != forms.end(); ++it) {
    if (it->name != name) continue;
    found = true;
    if (what == "add") {
      it->number = number;
    } else {
      forms.erase(it);
    }
    break;
  }
  if (what == "add" && !found) forms.push_back({name, number});
  if (what == "remove" && !found) {
    std::fprintf(stderr, "brivane forms: no form %s\n", name.c_str());
    return 1;
  }
  if (forms.size() > 0xFFFF) {
    std::fprintf(stderr, "brivane forms: too many forms\n");
    return 1;
  }
  // A new file beside the old one, then renamed over it: a failure leaves the old file.
  fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".new";
  const std::vector<uint8_t> bytes = build(forms);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::fprintf(stderr, "brivane forms: cannot write %s\n", temp.string().c_str());
      fs::remove(temp, ec);
      return 1;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    std::fprintf(stderr, "brivane forms: cannot replace %s: %s\n", file.string().c_str(), ec.message().c_str());
    fs::remove(temp, ec);
    return 1;
  }
  return 0;
}

}  // namespace tool
}  // namespace brivane
