/*
 * Keeps the workstation's connection, drive and capture tables and its held broadcast messages,
 * and carries every exchange with a server through its links. The tables live in one ShellTables
 * block, owned or shared, and the member references point into it. attach fills a free slot, opens
 * the link, reads the server's address and re-ranks the table; later calls need that slot in use.
 * request is the single path to a server: it reopens a lost link, logs in again from the stored
 * digest, and tracks open units and the run lock, which pin a connection so it is not silently
 * reopened. Mapping, logout and dropping a connection all update the same per-drive arrays
 * together.
 */
#include "shell.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "login_digest.h"
#include "protocol.h"
#include "shell_codes.h"
#include "shell_paths.h"

namespace brivane {
namespace {

namespace pr = protocol;

// A request block with its length word, from the subfunction on.
class Writer {
 public:
  explicit Writer(uint8_t subfunction) { w_.u8(subfunction); }
  Writer& byte(uint8_t v) {
    w_.u8(v);
    return *this;
  }
  Writer& word(uint16_t v) {
    w_.u16(v);
    return *this;
  }
  Writer& bytes(const uint8_t* p, std::size_t n) {
    w_.bytes(p, n);
    return *this;
  }
  Writer& name(const std::string& s) {
    w_.name(s);
    return *this;
  }
  Block block() const { return w_.finish(); }

 private:
  pr::BlockWriter w_;
};

// Connector codes for a missing or unreachable server get their own shell codes. Every other value
// is treated as a server completion code.
uint16_t connectCode(uint8_t c) {
  if (c == kConnectNoSuchServer) return kNoSuchServer;
  if (c == kConnectUnreachable) return kConnectionLost;
  return serverCode(c);
}

// An address for a server that keeps none, in the layout of docs/shell.md: loopback
// network, a node number from its name, the file service socket.
void synthesiseAddress(const std::string& name, uint8_t* address) {
  // This is 32-bit FNV-1a over the name's bytes. For an empty name h stays 2166136261
  // (0x811C9DC5), so the node's last four bytes are 81 1C 9D C5, most significant first.
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  // The first four bytes are the network, the next six are the node (two zero bytes, then the
  // hash), and the last two are the socket 0451h.
  const uint8_t a[kAddressSize] = {0x7F, 0, 0, 1, 0, 0,
                                   static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                                   static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                                   0x04, 0x51};
  std::memcpy(address, a, kAddressSize);
}

void initCaptureFlags(std::array<uint8_t, kCaptureFlagsSize>& f) {
  f.fill(0);
  f[kCapturePrintFlags] = 0xC0;  // banner page, expand tabs
  f[kCaptureTabSize] = 8;
  f[kCaptureCopies] = 1;
  std::memcpy(&f[kCaptureBannerText], "LST:", 4);
  // The line and column limits are 16-bit words with the high byte first. Writing only the second
  // byte stores 66 and 132, because fill(0) has cleared the high bytes.
  f[kCaptureMaxLines + 1] = 66;
  f[kCaptureMaxChars + 1] = 132;
}

}  // namespace

// The block is zeroed with memset and may be shared with another user, so it must be plain bytes
// whose size matches kShellTablesSize exactly.
static_assert(sizeof(ShellTables) == kShellTablesSize, "the tables are bytes without padding");

Shell::Shell(ServerConnector& connector, ShellTables* shared)
    : connector_(connector),
      ownTables_(shared ? nullptr : std::make_unique<ShellTables>()),
      t_(shared ? *shared : *ownTables_),
      driveConn_(t_.driveConn),
      driveHandle_(t_.driveHandle),
      driveFlags_(t_.driveFlags),
      connTable_(t_.connTable),
      nameTable_(t_.nameTable),
      modeByte_(t_.modeByte) {
  // This clears shared tables as well, so a shell built on a shared block wipes whatever that
  // block held.
  std::memset(&t_, 0, sizeof t_);
  modeByte_ = kShellModeByte;
  for (auto& f : capture_) initCaptureFlags(f);
  // 0xFF marks an empty search-drive slot; unmapDrive refills freed slots with the same value.
  searchDrives_.fill(0xFF);
}

Shell::~Shell() {
  // The prefix's drives last only as long as the shell that made them.
  for (uint8_t d = 0; d < kDrives; ++d) {
    // Only links this shell made are removed; links the prefix already had are left alone.
    if (prefixLinked_[d]) unlinkPrefixDrive(prefixDrives_.prefix, d);
  }
}

// ---------------------------------------------------------------- connections

uint8_t Shell::defaultConnection() const {
  // The order of choice is: the current drive's connection, then the primary connection, then the
  // lowest used id. It returns 0 when nothing is attached.
  if (currentDrive_ < kDrives && inUse(driveConn_[currentDrive_])) return driveConn_[currentDrive_];
  if (inUse(primary_)) return primary_;
  for (uint8_t id = 1; id <= kConnections; ++id) {
    if (inUse(id)) return id;
  }
  return 0;
}

uint8_t Shell::effectiveConnection() const {
  return inUse(preferred_) ? preferred_ : defaultConnection();
}

void Shell::setPrimary(uint8_t id) {
  // 0 clears the primary connection. An id that is not in use is ignored, and the old primary
  // stays.
  if (id == 0 || inUse(id)) primary_ = id;
}

uint16_t Shell::openLink(uint8_t id) {
  std::unique_ptr<ServerLink> link;
  const uint8_t c = connector_.connect(serverName(id), link);
  if (c != 0) return connectCode(c);
  // The link is stored only on success. After a failure a link cleared beforehand stays empty, so
  // the next request tries again.
  conns_[id - 1].link = std::move(link);
  return kOk;
}

// Order numbers rank the used entries by server address, 1 for the lowest. They are
// worked out afresh whenever the table changes, so an entry the driver filled itself
// (whose order number it guessed) is put right when the shell attaches it.
void Shell::rankByAddress() {
  // Each used entry's rank is 1 plus the number of entries whose address is lower. Equal addresses
  // are split by id. For example, entries 1, 2 and 3 with addresses C, A and A get ranks 3, 1 and
  // 2.
  for (uint8_t id = 1; id <= kConnections; ++id) {
    if (!inUse(id)) continue;
    uint8_t rank = 1;
    for (uint8_t other = 1; other <= kConnections; ++other) {
      if (other == id || !inUse(other)) continue;
      const int c = std::memcmp(entry(other) + kEntryAddress, entry(id) + kEntryAddress,
                                kAddressSize);
      if (c < 0 || (c == 0 && other < id)) ++rank;
    }
    entry(id)[kEntryOrder] = rank;
  }
}

uint16_t Shell::readServerAddress(uint8_t id, uint8_t* address) {
  Writer w(pr::bindery::kReadPropertyValue);
  // This reads the server's NET_ADDRESS property, segment 1, from the bindery. The address is the
  // first kAddressSize bytes of the reply.
  w.word(pr::kTypeFileServer).name(serverName(id)).byte(1).name("NET_ADDRESS");
  Block reply;
  const uint16_t code = request(id, pr::kFunctionBindery, w.block(), reply);
  if (code == kOk && reply.size() >= kAddressSize) {
    std::memcpy(address, reply.data(), kAddressSize);
    return kOk;
  }
  // Apart from a lost link, any failure, including a short reply, falls back to a made-up address,
  // so attach still succeeds against servers without the property.
  if (code == kConnectionLost) return code;
  synthesiseAddress(serverName(id), address);
  return kOk;
}

uint16_t Shell::attach(const std::string& server, uint8_t& id) {
  id = 0;
  const std::string name = upperCase(server);
  // The name must leave room for a zero byte in its kServerNameSize slot.
  if (name.empty() || name.size() > kServerNameSize - 1) return kInvalidParameter;
  // Attaching a server twice returns the existing slot and opens no second link.
  if (uint8_t known = findServer(name)) {
    id = known;
    return kOk;
  }
  uint8_t slot = 0;
  for (uint8_t k = 1; k <= kConnections && slot == 0; ++k) {
    if (!inUse(k)) slot = k;
  }
  if (slot == 0) return kNoFreeConnection;
  uint8_t* names = nameTable_.data() + (slot - 1) * kServerNameSize;
  std::memset(names, 0, kServerNameSize);
  std::memcpy(names, name.data(), name.size());
  uint8_t* e = entry(slot);
  std::memset(e, 0, kConnectionEntrySize);
  // The name and the in-use byte must be written before openLink and request, because openLink
  // reads serverName(slot) and request refuses a slot that is not in use.
  e[kEntryInUse] = 0xFF;
  uint16_t code = openLink(slot);
  uint8_t address[kAddressSize];
  if (code == kOk) code = readServerAddress(slot, address);
  if (code != kOk) {
    // On failure the half-built slot is emptied again, so a failed attach leaves nothing behind.
    dropConnection(slot);
    return code;
  }
  std::memcpy(e + kEntryAddress, address, kAddressSize);
  noteServerConnection(slot);
  rankByAddress();
  if (!inUse(primary_)) primary_ = slot;
  id = slot;
  return kOk;
}

void Shell::noteServerConnection(uint8_t id) {
  Block reply;
  if (request(id, pr::kFunctionService, Writer(pr::service::kGetConnectionNumber).block(),
              reply) == kOk &&
      !reply.empty()) {
    // If this request fails, the entry keeps the 0 written by the memset above.
    entry(id)[kEntryServerConn] = reply[0];
  }
}

// Frees everything that belongs to a connection and empties its slot.
void Shell::dropConnection(uint8_t id) {
  for (uint8_t d = 0; d < kDrives; ++d) {
    if (driveConn_[d] == id) {
      driveConn_[d] = 0;
      driveHandle_[d] = 0;
      driveFlags_[d] = kDriveFree;
      drives_[d] = Drive{};
    }
  }
  for (auto& f : capture_) {
    if (f[kCaptureCaptured] && f[kCaptureConnection] == id) {
      std::fill(f.begin() + kCaptureCaptured, f.end(), uint8_t{0});
    }
  }
  // Job files end with their connection.
  for (auto it = jobFiles_.begin(); it != jobFiles_.end();) {
    // erase returns the next element, so the loop advances either way without using an invalidated
    // iterator.
    it = it->second.id == id ? jobFiles_.erase(it) : std::next(it);
  }
  if (createdJob_.id == id) jobWaiting_ = false;
  // Resetting the Connection destroys its link; that ends the server-side connection.
  conns_[id - 1] = Connection{};
  std::memset(entry(id), 0, kConnectionEntrySize);
  std::memset(nameTable_.data() + (id - 1) * kServerNameSize, 0, kServerNameSize);
  rankByAddress();
  if (preferred_ == id) preferred_ = 0;
  if (primary_ == id) {
    primary_ = 0;
    // The primary connection passes to the lowest remaining used id, or to 0 if none is left.
    for (uint8_t k = 1; k <= kConnections && primary_ == 0; ++k) {
      if (inUse(k)) primary_ = k;
    }
  }
}

uint16_t Shell::detach(uint8_t id) {
  if (!inUse(id)) return kInvalidConnection;
  // Closing the link ends the server's connection and its login with it.
  dropConnection(id);
  return kOk;
}

// Local login state is cleared whatever the server answers, and the server's code is returned. The
// link and the slot stay, so the connection remains attached.
uint16_t Shell::logout(uint8_t id) {
  if (!inUse(id)) return kInvalidConnection;
  Block reply;
  const uint16_t code =
      request(id, pr::kFunctionService, Writer(pr::service::kLogout).block(), reply);
  // The drives and handles of a login end with it.
  for (uint8_t d = 0; d < kDrives; ++d) {
    if (driveConn_[d] == id) {
      driveConn_[d] = 0;
      driveHandle_[d] = 0;
      driveFlags_[d] = kDriveFree;
      drives_[d] = Drive{};
    }
  }
  Connection& c = conns_[id - 1];
  // Handle numbers are forgotten without being freed on the server.
  c.handles.clear();
  c.user.clear();
  c.haveDigest = false;
  c.digest.fill(0);
  return code;
}

uint16_t Shell::keyedLogin(uint8_t id, const std::string& user, const uint8_t* digest16) {
  Block reply;
  uint16_t code = request(id, pr::kFunctionBindery, Writer(pr::bindery::kGetLoginKey).block(), reply);
  if (code != kOk) return code;
  // The key is the reply's first 8 bytes. The digest encrypted with that key is the proof the
  // server checks.
  if (reply.size() < 8) return kInvalidParameter;
  uint8_t key[8];
  std::memcpy(key, reply.data(), 8);
  uint8_t answer[8];
  EncryptWithKey(key, digest16, answer);
  Writer w(pr::bindery::kLoginKeyed);
  w.bytes(answer, 8).word(pr::kTypeUser).name(upperCase(user));
  code = request(id, pr::kFunctionBindery, w.block(), reply);
  if (code != kOk) return code;
  Connection& c = conns_[id - 1];
  c.user = upperCase(user);
  c.haveDigest = true;
  std::memcpy(c.digest.data(), digest16, 16);
  // Bytes 16–23 keep the key next to the 16-byte digest. loginDigest and reconnection use only the
  // first 16.
  std::memcpy(c.digest.data() + 16, key, 8);
  return kOk;
}

uint16_t Shell::login(uint8_t id, const std::string& userIn, const std::string& passwordIn) {
  if (!inUse(id)) return kInvalidConnection;
  const std::string user = upperCase(userIn);
  const std::string password = upperCase(passwordIn);
  if (user.empty() || user.size() > 47 || password.size() > 128) return kInvalidParameter;
  Block reply;
  uint16_t code = request(id, pr::kFunctionBindery, Writer(pr::bindery::kGetLoginKey).block(), reply);
  // Any other failure of the key request is taken to mean the server has no keyed login, and the
  // password is then sent in plain form.
  if (code == kConnectionLost || code == kInvalidConnection) return code;
  if (code != kOk) {
    Writer w(pr::bindery::kLoginPlain);
    w.word(pr::kTypeUser).name(user).name(password);
    code = request(id, pr::kFunctionBindery, w.block(), reply);
    if (code == kOk) {
      conns_[id - 1].user = user;
      conns_[id - 1].haveDigest = false;
    }
    return code;
  }
  Writer q(pr::bindery::kGetObjectId);
  q.word(pr::kTypeUser).name(user);
  code = request(id, pr::kFunctionBindery, q.block(), reply);
  if (code != kOk) return code;
  if (reply.size() < 4) return kInvalidParameter;
  uint8_t digest[16];
  // The digest comes from the user's 4-byte object id and the upper-cased password. keyedLogin
  // then finishes the login.
  ServerDigest(reply.data(), reinterpret_cast<const uint8_t*>(password.data()), password.size(),
               digest);
  return keyedLogin(id, user, digest);
}

uint16_t Shell::loginWithDigest(uint8_t id, const std::string& user, const uint8_t* digest16) {
  if (!inUse(id)) return kInvalidConnection;
  return keyedLogin(id, user, digest16);
}

bool Shell::loginDigest(uint8_t id, std::array<uint8_t, 16>& digest) const {
  // This is false after a plain login or a logout, since neither keeps a digest.
  if (!inUse(id) || !conns_[id - 1].haveDigest) return false;
  std::copy_n(conns_[id - 1].digest.begin(), 16, digest.begin());
  return true;
}

std::string Shell::loggedInUser(uint8_t id) const {
  return inUse(id) ? conns_[id - 1].user : std::string();
}

// ---------------------------------------------------------------- requests

uint16_t Shell::request(uint8_t id, uint8_t function, const Block& block, Block& reply) {
  reply.clear();
  if (!inUse(id)) return kInvalidConnection;
  Connection& c = conns_[id - 1];
  const auto* health = dynamic_cast<const LinkHealth*>(c.link.get());
  if (!c.link || (health && health->lost())) {
    // A pinned connection (an open unit or a held run lock) is not reopened, because its
    // server-side state would be lost. A request that ends the unit or drops the lock is still
    // counted as done, so later requests may reconnect.
    if (c.unitOpen || c.runLockHeld) {
      notePins(c, function, block, true);
      return kConnectionLost;
    }
    // The link was lost (daemon gone): a new one, and the login it had, from the digest.
    if (reconnecting_) return kConnectionLost;
    c.link.reset();
    const uint16_t code = openLink(id);
    // Every reopen failure except a missing server is reported as a lost connection.
    if (code != kOk) return code == kNoSuchServer ? code : kConnectionLost;
    if (!c.user.empty() && c.haveDigest) {
      // These copies keep keyedLogin from reading the user and digest out of the same Connection
      // fields it overwrites.
      const std::string user = c.user;
      const auto digest = c.digest;
      reconnecting_ = true;
      const uint16_t again = keyedLogin(id, user, digest.data());
      reconnecting_ = false;
      if (again != kOk) return again;
    }
  }
  const uint8_t code = c.link->request(function, block, reply);
  health = dynamic_cast<const LinkHealth*>(c.link.get());
  // A failure caused by losing the link mid-request is reported as a lost connection, and any
  // partial reply is dropped.
  if (code != 0 && health && health->lost()) {
    reply.clear();
    return kConnectionLost;
  }
  notePins(c, function, block, code == 0);
  return serverCode(code);
}

void Shell::notePins(Connection& c, uint8_t function, const Block& block, bool done) {
  // The block: length word, subfunction, then the request's first byte.
  if (function != pr::kFunctionService || block.size() < 3 || !done) return;
  // For example, the block {len, len, kAddingRunLock, 1} sets runLockHeld, and the same block with
  // a 0 last byte clears it.
  const uint8_t sub = block[2];
  const bool on = block.size() > 3 && block[3] != 0;
  if (sub == pr::service::kBeginUnit) c.unitOpen = true;
  if (sub == pr::service::kEndUnit) c.unitOpen = false;
  if (sub == pr::service::kAddingRunLock) c.runLockHeld = on;
}

uint16_t Shell::forward(uint8_t function, const Block& block, Block& reply) {
  return request(effectiveConnection(), function, block, reply);
}

// ---------------------------------------------------------------- drives

uint16_t Shell::mapDrive(uint8_t drive, uint8_t id, uint8_t base, const std::string& path,
                         bool temporary) {
  if (drive >= kDrives) return kDosInvalidDrive;
  if (driveConn_[drive] != 0) return kDosDuplicateRedirection;
  if (!inUse(id)) return kInvalidConnection;
  const std::string upper = upperCase(path);
  // A permanent drive keeps its handle across logouts; a temporary one ends with them.
  Writer w(temporary ? pr::dir::kAllocTempDirHandle : pr::service::kAllocPermDirHandle);
  w.byte(base).byte(static_cast<uint8_t>('A' + drive)).name(upper);
  Block reply;
  const uint16_t code =
      request(id, temporary ? pr::kFunctionDirectory : pr::kFunctionService, w.block(), reply);
  if (code != kOk) return code;
  if (reply.empty()) return kInvalidParameter;
  const uint8_t handle = reply[0];
  Block pathReply;
  std::string serverPath = upper;
  // The server's own name for the directory is preferred. The reply is a length byte followed by
  // that many bytes, and a failed or short reply keeps the upper-cased request path.
  if (request(id, pr::kFunctionDirectory, Writer(pr::dir::kGetDirectoryPath).byte(handle).block(),
              pathReply) == kOk &&
      !pathReply.empty() && pathReply.size() >= 1u + pathReply[0]) {
    serverPath.assign(pathReply.begin() + 1, pathReply.begin() + 1 + pathReply[0]);
  }
  driveConn_[drive] = id;
  driveHandle_[drive] = handle;
  driveFlags_[drive] = temporary ? kDriveTemporary : kDrivePermanent;
  // A rootDepth of 0xFF means no root is set; driveRootDepth also returns 0xFF for an unmapped
  // drive.
  drives_[drive] = Drive{serverPath, 0xFF};
  return kOk;
}

uint16_t Shell::unmapDrive(uint8_t drive) {
  if (drive >= kDrives || driveConn_[drive] == 0) return kDosRedirectionNotFound;
  const uint8_t id = driveConn_[drive];
  if (prefixLinked_[drive]) {
    unlinkPrefixDrive(prefixDrives_.prefix, drive);
    prefixLinked_[drive] = false;
  }
  Block reply;
  // The handle goes with the mapping; a server that is gone has dropped it already.
  request(id, pr::kFunctionDirectory, Writer(pr::dir::kFreeDirHandle).byte(driveHandle_[drive]).block(),
          reply);
  driveConn_[drive] = 0;
  driveHandle_[drive] = 0;
  driveFlags_[drive] = kDriveFree;
  drives_[drive] = Drive{};
  // Marking the drive with 0xFE and removing the marks keeps the order of the others. For example,
  // {2,5,2,FF,...} with drive 2 unmapped becomes {5,FF,FF,...}.
  for (auto& s : searchDrives_) {
    if (s == drive) s = 0xFE;  // removed below
  }
  auto end = std::remove(searchDrives_.begin(), searchDrives_.end(), uint8_t{0xFE});
  std::fill(end, searchDrives_.end(), uint8_t{0xFF});
  return kOk;
}

uint16_t Shell::drivePath(uint8_t drive, uint8_t& id, std::string& path) {
  id = 0;
  path.clear();
  if (drive >= kDrives || driveConn_[drive] == 0) return kDosRedirectionNotFound;
  id = driveConn_[drive];
  path = drives_[drive].path;
  return kOk;
}

uint16_t Shell::setDriveRoot(uint8_t drive, uint8_t depth) {
  if (drive >= kDrives || driveConn_[drive] == 0) return kDosRedirectionNotFound;
  // The depth is stored without a range check.
  drives_[drive].rootDepth = depth;
  return kOk;
}

uint8_t Shell::driveRootDepth(uint8_t drive) const {
  if (drive >= kDrives || driveConn_[drive] == 0) return 0xFF;
  return drives_[drive].rootDepth;
}

// ---------------------------------------------------------------- directory handles

void Shell::noteTemporaryDrive(uint8_t id, const uint8_t* p, std::size_t length, const Block& reply) {
  // p is a raw directory request the server has accepted: subfunction, base handle, drive letter,
  // name length and name. p[0] is read before length is checked, so callers pass at least one
  // byte. The length checks keep the name inside the request.
  if (p[0] == pr::dir::kAllocTempDirHandle && length >= 4 && length >= 4u + p[3] && reply.size() >= 1) {
    const int drive = std::toupper(p[2]) - 'A';
    if (drive < 0 || drive >= kDrives) return;
    const auto d = static_cast<std::size_t>(drive);
    // A mapped drive that is not temporary is never taken over. An earlier temporary drive on the
    // same letter is replaced.
    if (driveConn_[d] != 0 && driveFlags_[d] != kDriveTemporary) return;
    driveConn_[d] = id;
    driveHandle_[d] = reply[0];
    driveFlags_[d] = kDriveTemporary;
    drives_[d] = Drive{upperCase(std::string(reinterpret_cast<const char*>(p + 4), p[3])), 0xFF};
    return;
  }
  if (p[0] == pr::dir::kFreeDirHandle && length >= 2) {
    for (std::size_t d = 0; d < static_cast<std::size_t>(kDrives); ++d) {
      // Every temporary drive on this connection that uses the freed handle is cleared.
      if (driveConn_[d] == id && driveHandle_[d] == p[1] && driveFlags_[d] == kDriveTemporary) {
        driveConn_[d] = 0;
        driveHandle_[d] = 0;
        driveFlags_[d] = kDriveFree;
        drives_[d] = Drive{};
      }
    }
  }
}

uint16_t Shell::allocTempHandle(uint8_t id, uint8_t base, const std::string& path,
                                uint8_t& handle, uint8_t& rights) {
  handle = 0;
  rights = 0;
  Writer w(pr::dir::kAllocTempDirHandle);
  // A drive byte of 0 asks for a handle without a drive letter.
  w.byte(base).byte(0).name(upperCase(path));
  Block reply;
  const uint16_t code = request(id, pr::kFunctionDirectory, w.block(), reply);
  if (code != kOk) return code;
  if (reply.size() < 2) return kInvalidParameter;
  handle = reply[0];
  rights = reply[1];
  // This line is reached only after a successful request, which means the connection is in use, so
  // conns_[id - 1] is valid.
  conns_[id - 1].handles.push_back(handle);
  return kOk;
}

uint16_t Shell::freeHandle(uint8_t id, uint8_t handle) {
  if (!inUse(id)) return kInvalidConnection;
  Block reply;
  const uint16_t code =
      request(id, pr::kFunctionDirectory, Writer(pr::dir::kFreeDirHandle).byte(handle).block(), reply);
  auto& hs = conns_[id - 1].handles;
  // The handle is forgotten locally even if the server refuses to free it.
  hs.erase(std::remove(hs.begin(), hs.end(), handle), hs.end());
  return code;
}

// ---------------------------------------------------------------- printing

uint16_t Shell::capturePort(int port, uint8_t id, const std::string& queue) {
  if (port < 0 || port >= kPrinterPorts) return kInvalidParameter;
  if (!inUse(id)) return kInvalidConnection;
  Writer w(pr::bindery::kGetObjectId);
  w.word(pr::kTypePrintQueue).name(upperCase(queue));
  Block reply;
  const uint16_t code = request(id, pr::kFunctionBindery, w.block(), reply);
  if (code != kOk) return code;
  if (reply.size() < 4) return kInvalidParameter;
  auto& f = capture_[static_cast<std::size_t>(port)];
  f[kCaptureCaptured] = 0xFF;
  f[kCaptureConnection] = id;
  f[kCaptureQueueSet] = 0xFF;
  // The print queue's 4-byte bindery object id becomes the capture's queue. Bytes before
  // kCaptureCaptured, such as settings an earlier capture left, are kept.
  std::copy_n(reply.begin(), 4, f.begin() + kCaptureQueueId);
  return kOk;
}

void Shell::endCapture(int port) {
  if (port < 0 || port >= kPrinterPorts) return;
  auto& f = capture_[static_cast<std::size_t>(port)];
  std::fill(f.begin() + kCaptureCaptured, f.end(), uint8_t{0});
}

// ---------------------------------------------------------------- broadcast

void Shell::pollMessages() {
  for (uint8_t id = 1; id <= kConnections; ++id) {
    // Messages the shell cannot hold yet stay on the server until room is made.
    while (inUse(id) && waiting_.size() < kMaxHeldMessages) {
      Block reply;
      if (request(id, pr::kFunctionMessage, Writer(pr::message::kGetBroadcast).block(), reply) != kOk ||
          reply.empty() || reply[0] == 0) {
        break;
      }
      // The reply is a length byte followed by text. The length is clamped to the bytes actually
      // present.
      const std::size_t n = std::min<std::size_t>(reply[0], reply.size() - 1);
      deliverBroadcast(std::string(reply.begin() + 1, reply.begin() + 1 + static_cast<std::ptrdiff_t>(n)));
    }
  }
}

void Shell::deliverBroadcast(const std::string& message) {
  // Messages longer than 58 characters are cut to 58. The callback gets the number of messages now
  // held.
  waiting_.push_back(message.substr(0, 58));
  // Modes 0 and 1 deliver with a notice; 2 and 3 hold the message silently.
  if (broadcastMode_ <= 1 && broadcastCallback_) {
    broadcastCallback_(static_cast<uint16_t>(waiting_.size()));
  }
}

}  // namespace brivane
