/*
 * Creates and opens the servers of a network data folder. initServer checks the options before
 * touching the disk, makes owner-only folders, then builds the new database inside one write
 * transaction: metadata, volume rows, SUPERVISOR and EVERYONE with their properties and
 * memberships, the server's own object with a random address, the SYS directories with their
 * trustees, and the queue and printer rows. Only after that commit does it swap NET_ADDRESS
 * entries with each other server database it can open in the folder. Network lists the subfolders
 * that hold a bindery.db, and connect() resolves one of them through serverFolder before opening a
 * Connection.
 */
#include "network.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>

#include "bindery.h"
#include "connection.h"
#include "filesystem.h"
#include "names.h"
#include "protocol.h"

namespace brivane {
namespace server {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kUserSecurity = 0x31;
constexpr uint8_t kServerSecurity = 0x40;

// Stores the message only when a sink was given and always returns false, so each failure path is
// a single `return fail(...)`.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The LOGIN_CONTROL value of a new account.
std::vector<uint8_t> newLoginControl() {
  // Every byte starts at zero; only the grace-login bytes and the 42 bytes 14..55 are set below.
  std::vector<uint8_t> v(protocol::kSegmentSize, 0);
  v[7] = 0xFF;   // grace logins remaining
  v[10] = 0xFF;  // grace logins allowed
  std::fill(v.begin() + 14, v.begin() + 56, 0xFF);  // every half hour allowed
  return v;
}

// Upper-case hex without leading zeros: an id of 65537 gives "10001". It names the supervisor's
// mail folder.
std::string hexId(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", id);
  return text;
}

// An existing folder is not an error; the folder then gets owner-only permissions, replacing any
// others. False if either step fails.
bool makePrivateFolder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return false;
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
  return !ec;
}

// Reads segment 1 of NET_ADDRESS for the object of type 4 with this name. Empty when there is no
// such row, which initServer takes as a reason to skip that server.
std::vector<uint8_t> serverAddress(Database& db, const std::string& name) {
  auto s = db.prepare(
      "SELECT data FROM segments JOIN objects ON objects.id=segments.object_id"
      " WHERE objects.name=? AND objects.type=4 AND segments.property='NET_ADDRESS'"
      " AND segments.segment=1");
  s.bind(1, name);
  return s.step() ? s.blob(0) : std::vector<uint8_t>();
}

// Records (or refreshes) the file server `name` with its address in a bindery.
bool advertise(Database& db, const std::string& name, const std::vector<uint8_t>& address) {
  // A missing server object is created together with its NET_ADDRESS property. An existing one
  // keeps what it has, and only segment 1 is rewritten, so calling this again refreshes the
  // address.
  Caller server = serverCaller();
  Bindery b(db, server);
  ObjectInfo o;
  if (b.findObject(name, protocol::kTypeFileServer, o) != 0) {
    uint32_t id = 0;
    if (b.createObject(name, protocol::kTypeFileServer, true, kServerSecurity, &id) != 0) return false;
    o.id = id;
    o.name = name;
    if (b.createProperty(name, protocol::kTypeFileServer, "NET_ADDRESS", 0, kServerSecurity) != 0) {
      return false;
    }
  }
  return b.writeItem(o.id, "NET_ADDRESS", 1, address);
}

}  // namespace

// Checked byte by byte against ASCII ranges, so any non-ASCII byte fails. Both cases pass here;
// serverNames additionally requires the on-disk name to be upper case.
bool validServerName(const std::string& name) {
  if (name.size() < 2 || name.size() > 47) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

// Upper-casing first makes the lookup case-insensitive: "fs1" finds dir/FS1 when
// dir/FS1/bindery.db exists. An invalid name or a folder without the database gives an empty path.
fs::path serverFolder(const fs::path& dir, const std::string& server) {
  std::string name = upperCase(server);
  if (!validServerName(name)) return {};
  fs::path p = dir / name;
  std::error_code ec;
  return fs::exists(p / "bindery.db", ec) ? p : fs::path();
}

bool initServer(const fs::path& dir, const InitOptions& options, std::string* error) {
  // Every option is validated before anything is created on disk, so a rejected call leaves no
  // folders behind.
  std::string name = upperCase(options.server);
  if (!validServerName(name)) return fail(error, "invalid server name: " + options.server);
  if (options.supervisorPassword.size() > protocol::kMaxPassword) {
    return fail(error, "the password is longer than 128 characters");
  }
  // SYS is volume 0 of every server, whether or not the administrator names it.
  std::vector<std::string> volumes{"SYS"};
  // The first SYS in the options is dropped because SYS is already volume 0. A second SYS reaches
  // the duplicate check: {"sys", "DATA", "Data"} fails with "volume given twice: DATA".
  bool sysGiven = false;
  for (const auto& v : options.volumes) {
    std::string vol = upperCase(v);
    if (!validVolumeName(vol)) return fail(error, "invalid volume name: " + v);
    if (vol == "SYS" && !sysGiven) {
      sysGiven = true;
      continue;
    }
    if (std::find(volumes.begin(), volumes.end(), vol) != volumes.end()) {
      return fail(error, "volume given twice: " + vol);
    }
    volumes.push_back(vol);
  }
  // The limit counts SYS, so at most 31 further volumes fit.
  if (volumes.size() > 32) return fail(error, "a server has at most 32 volumes");
  for (const auto& q : options.queues) {
    if (!validObjectName(upperCase(q))) return fail(error, "invalid queue name: " + q);
  }
  if (options.queues.size() > 256) return fail(error, "too many queues");

  std::error_code ec;
  // The network folder is created, owner-only, only when it does not exist yet.
  if (!fs::exists(dir, ec) && !makePrivateFolder(dir)) {
    return fail(error, "cannot create the network folder " + dir.string());
  }
  ServerFiles files{name, dir / name};
  // Only an existing bindery.db makes the server "exist"; a folder without one is reused.
  if (fs::exists(files.database(), ec)) return fail(error, "server " + name + " exists already");
  if (!makePrivateFolder(files.root) || !makePrivateFolder(files.volumes()) ||
      !makePrivateFolder(files.queues())) {
    return fail(error, "cannot create the server folder " + files.root.string());
  }
  auto db = Database::open(files.database(), true, error);
  if (!db) return false;

  std::random_device rd;
  std::vector<uint8_t> address(12);
  for (auto& b : address) b = static_cast<uint8_t>(rd());
  // The last two random bytes are overwritten, so only bytes 0..9 stay random.
  address[10] = 0x40;  // socket of the emulated server
  address[11] = 0x51;

  {
    // Everything up to the commit belongs to one transaction. Any early return leaves it
    // uncommitted, but the folders already made on disk remain.
    Transaction tx(*db, true);
    if (!tx.begun() || !createSchema(*db)) return fail(error, "cannot create the database schema");
    // The chain of && stops at the first failed write, and the later steps are skipped because
    // `ok` is false.
    bool ok = setMeta(*db, "server_name", name) && setMeta(*db, "next_object_id", "65537") &&
              setMeta(*db, "extended_directory", options.extendedDirectory ? "1" : "0") &&
              setMeta(*db, "max_connections", std::to_string(options.maxConnections));
    // The volume number is its index, so SYS is always 0. Each volume also gets its folder under
    // volumes().
    for (size_t i = 0; ok && i < volumes.size(); ++i) {
      auto s = db->prepare("INSERT INTO volumes(number, name) VALUES(?, ?)");
      s.bind(1, static_cast<int64_t>(i)).bind(2, volumes[i]);
      ok = s.run() && makePrivateFolder(files.volumes() / volumes[i]);
    }
    if (!ok) return fail(error, "cannot record the volumes");

    Caller server = serverCaller();
    Bindery b(*db, server);
    uint32_t supervisor = 0, everyone = 0, self = 0;
    const uint16_t user = protocol::kTypeUser, group = protocol::kTypeGroup;
    // The order matters: each property follows its object, the password is set (from the empty old
    // password) only once PASSWORD exists, the memberships follow EVERYONE, and supervisor_id is
    // recorded as soon as the id is known.
    ok = b.createObject("SUPERVISOR", user, false, kUserSecurity, &supervisor) == 0 &&
         setMeta(*db, "supervisor_id", std::to_string(supervisor)) &&
         b.createProperty("SUPERVISOR", user, "LOGIN_CONTROL", 0, 0x31) == 0 &&
         b.writeItem(supervisor, "LOGIN_CONTROL", 1, newLoginControl()) &&
         b.createProperty("SUPERVISOR", user, "GROUPS_I'M_IN", protocol::kPropertySet, 0x31) == 0 &&
         b.createProperty("SUPERVISOR", user, "SECURITY_EQUALS", protocol::kPropertySet, 0x32) == 0 &&
         b.createProperty("SUPERVISOR", user, "PASSWORD", 0, 0x44) == 0 &&
         b.changePassword("SUPERVISOR", user, "", options.supervisorPassword) == 0 &&
         b.createObject("EVERYONE", group, false, kUserSecurity, &everyone) == 0 &&
         b.createProperty("EVERYONE", group, "GROUP_MEMBERS", protocol::kPropertySet, 0x31) == 0 &&
         b.addMember(everyone, "GROUP_MEMBERS", supervisor) &&
         b.addMember(supervisor, "GROUPS_I'M_IN", everyone) &&
         b.addMember(supervisor, "SECURITY_EQUALS", everyone) &&
         b.createObject(name, protocol::kTypeFileServer, false, kServerSecurity, &self) == 0 &&
         b.createProperty(name, protocol::kTypeFileServer, "NET_ADDRESS", 0, kServerSecurity) == 0 &&
         b.writeItem(self, "NET_ADDRESS", 1, address);
    if (!ok) return fail(error, "cannot create the server's objects: " + db->lastError());

    FileSystem f(*db, files, server);
    auto sys = [](const std::string& rel) { return Place{0, rel}; };
    std::string mail = "MAIL\\" + hexId(supervisor);
    // MAIL must exist before MAIL\id is created, so this loop runs first.
    for (const char* d : {"LOGIN", "MAIL", "PUBLIC", "SYSTEM"}) {
      ok = ok && f.createDirectory(sys(d), 0xFF) == 0;
    }
    ok = ok && f.createDirectory(sys(mail), 0xFF) == 0 &&
         f.addTrustee(sys("LOGIN"), everyone, 0x41) == 0 &&
         f.addTrustee(sys("PUBLIC"), everyone, 0x41) == 0 &&
         f.addTrustee(sys("MAIL"), everyone, protocol::kRightCreate) == 0 &&
         f.addTrustee(sys(mail), supervisor, 0xDB) == 0;
    if (!ok) return fail(error, "cannot create the directories of SYS");

    // Queue i becomes printer number i, in the order the options list them.
    for (size_t i = 0; i < options.queues.size(); ++i) {
      std::string q = upperCase(options.queues[i]);
      uint32_t id = 0;
      const uint16_t queue = protocol::kTypePrintQueue;
      ok = b.createObject(q, queue, false, kUserSecurity, &id) == 0 &&
           b.createProperty(q, queue, "Q_USERS", protocol::kPropertySet, 0x31) == 0 &&
           b.createProperty(q, queue, "Q_OPERATORS", protocol::kPropertySet, 0x31) == 0 &&
           b.addMember(id, "Q_USERS", everyone) && b.addMember(id, "Q_OPERATORS", supervisor);
      auto p = db->prepare("INSERT INTO printers(number, queue_id) VALUES(?, ?)");
      p.bind(1, static_cast<int64_t>(i)).bind(2, id);
      // Because of &&, p.run() is reached only when every bindery step for this queue succeeded.
      if (!ok || !p.run()) return fail(error, "cannot create queue " + q);
    }
    if (!tx.commit()) return fail(error, "cannot save the new server: " + db->lastError());
  }

  // The servers of one network folder know each other, with their addresses.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string other = it->path().filename().string();
    // Skips the new server itself and subfolders without a database.
    if (other == name || !fs::exists(it->path() / "bindery.db")) continue;
    auto odb = Database::open(it->path() / "bindery.db", false, nullptr);
    if (!odb) continue;
    // The new server is first advertised in the other database; only when that commits is the
    // other server recorded in the new one.
    Transaction otx(*odb, true);
    std::vector<uint8_t> otherAddress = serverAddress(*odb, other);
    if (!otx.begun() || otherAddress.empty() || !advertise(*odb, name, address) || !otx.commit()) {
      continue;
    }
    Transaction tx(*db, true);
    // The commit result is ignored, and initServer still returns true.
    if (tx.begun() && advertise(*db, other, otherAddress)) tx.commit();
  }
  return true;
}

// A folder counts as a network only if at least one server is listed in it.
std::unique_ptr<Network> Network::open(const fs::path& dir, std::string* error) {
  std::unique_ptr<Network> n(new Network(dir));
  if (n->serverNames().empty()) {
    if (error) *error = "no server in " + dir.string() + " (create one with brivane init)";
    return nullptr;
  }
  return n;
}

// A subfolder counts only when its name is valid, already upper case and it holds bindery.db, so a
// folder "fs1" is ignored even with a database. The result is sorted.
std::vector<std::string> Network::serverNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (validServerName(name) && name == upperCase(name) && fs::exists(it->path() / "bindery.db")) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<ServerLink> Network::connect(const std::string& serverName,
                                             std::string* error) const {
  // Unknown names are rejected here. Connection::open then gets the upper-case name and the
  // folder.
  fs::path root = serverFolder(dir_, serverName);
  if (root.empty()) {
    if (error) *error = "no server " + serverName + " in " + dir_.string();
    return nullptr;
  }
  return Connection::open(ServerFiles{upperCase(serverName), root}, error);
}

}  // namespace server
}  // namespace brivane
