// The workstation shell: one object per workstation holding what the resident shell
// keeps — the connection id table, the server name table and the drive connection
// table, the preferred / primary / default connection, directory handles and drive
// bases, search drives, redirected devices, capture flags and banner names of
// LPT1..LPT3, the broadcast mode and waiting messages, and the login digests — and
// answering the register-level call (`call`). The client library and the tools use the
// C++ side; both sides act on the same state.
//
// Connection ids are 1..8 (entry k of a table is id k + 1). Drive numbers are 0 = A.
// Codes of the C++ side are 16-bit: 0, 89xxh from a server, 88xxh of the shell's own
// (shell_codes.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connector.h"
#include "link.h"
#include "prefix_drives.h"
#include "shell_access.h"
#include "shell_types.h"

namespace brivane {

class Shell : public ShellAccess {
 public:
  // `shared`: the tables live there (a resident shell's mapped memory); null: the shell
  // keeps its own. The shell clears them either way.
  explicit Shell(ServerConnector& connector, ShellTables* shared = nullptr);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The register-level call, shaped like the shell's interrupt interface.
  void call(ShellRegs& regs, ShellBuffers& buffers) override;

  // ---- connections
  // Attaches to `server` (any case): fills a free slot in address order, connects and
  // takes the server's address. An attached server gives its id again (code 0).
  uint16_t attach(const std::string& server, uint8_t& id) override;
  // Closes the connection and frees the slot, its drives and directory handles.
  uint16_t detach(uint8_t id) override;
  // Logs the connection out; it stays attached.
  uint16_t logout(uint8_t id) override;
  // Logs in with the server's keyed login (plain login when the server offers no key).
  uint16_t login(uint8_t id, const std::string& user, const std::string& password) override;
  // Logs in again from a kept login digest (16 bytes), as a session resumes.
  uint16_t loginWithDigest(uint8_t id, const std::string& user,
                           const uint8_t* digest16) override;
  // The login digest kept for a connection (16 bytes); false when there is none.
  bool loginDigest(uint8_t id, std::array<uint8_t, 16>& digest) const override;
  std::string loggedInUser(uint8_t id) const override;

  uint8_t preferred() const override { return preferred_; }
  uint8_t primary() const override { return primary_; }
  uint8_t defaultConnection() const override;
  // Preferred if set and attached, else default.
  uint8_t effectiveConnection() const override;
  void setPreferred(uint8_t id) override { preferred_ = id; }
  void setPrimary(uint8_t id) override;

  // ---- requests
  // Sends a request block (without its length word) to connection `id`, reconnecting
  // (and logging in again from the kept digest) when its link was lost.
  uint16_t request(uint8_t id, uint8_t function, const Block& block, Block& reply) override;
  // To the preferred, else the default connection.
  uint16_t forward(uint8_t function, const Block& block, Block& reply);

  // ---- drives
  // Maps drive `drive` (0 = A) to "VOL:DIR\SUB" (any separators) on connection `id`,
  // relative to directory handle `base` (0: from the volume). 85 (DOS duplicate
  // redirection) when the drive is already mapped; 89xxh when the server refuses the
  // path.
  uint16_t mapDrive(uint8_t drive, uint8_t id, uint8_t base, const std::string& path,
                    bool temporary = false) override;
  uint16_t unmapDrive(uint8_t drive) override;
  // The connection and the server path ("VOL:DIR/SUB") a drive leads to.
  uint16_t drivePath(uint8_t drive, uint8_t& id, std::string& path) override;
  // Sets the drive's root to its current directory below the volume (fake root).
  uint16_t setDriveRoot(uint8_t drive, uint8_t depth);
  uint8_t driveRootDepth(uint8_t drive) const;  // FFh: no root set
  void setCurrentDrive(uint8_t drive) override { currentDrive_ = drive; }
  uint8_t currentDrive() const { return currentDrive_; }

  // ---- directory handles (temporary ones, freed with the connection)
  uint16_t allocTempHandle(uint8_t id, uint8_t base, const std::string& path, uint8_t& handle,
                           uint8_t& rights) override;
  uint16_t freeHandle(uint8_t id, uint8_t handle) override;

  // ---- printing
  std::array<uint8_t, kCaptureFlagsSize>& captureFlags(int port) { return capture_[static_cast<std::size_t>(port)]; }
  // Redirects LPTn (port 0..2) to the queue `queue` of server `server`.
  uint16_t capturePort(int port, uint8_t id, const std::string& queue);
  void endCapture(int port);

  // ---- broadcast messages
  uint8_t broadcastMode() const { return broadcastMode_; }
  // A server's message for this workstation: kept until it is read, and signalled to the
  // registered callback when the mode delivers messages.
  void deliverBroadcast(const std::string& message);
  std::size_t waitingMessages() const { return waiting_.size(); }
  // Asks every attached server for the messages it keeps for this workstation's
  // connection (E1h 01h) and takes them in, as deliverBroadcast does, while the shell has
  // room for them (kMaxHeldMessages).
  void pollMessages() override;
  static constexpr std::size_t kMaxHeldMessages = 6;

  // ---- tables (the driver reads and writes these directly)
  ShellTables& tables() override { return t_; }
  const ShellTables& tables() const override { return t_; }

 private:
  struct Connection {
    std::unique_ptr<ServerLink> link;
    std::string user;
    bool haveDigest = false;
    std::array<uint8_t, kLoginDigestSize> digest{};  // digest 16 + login key 8
    std::vector<uint8_t> handles;                    // temporary handles of this connection
    // A unit of work or the adding-run lock lives only as long as its server connection:
    // while either is held, a lost link is not silently replaced by a new one (the
    // requests would run outside the unit, without the lock); every request fails with
    // 88FFh until the holder ends the unit and frees the lock.
    bool unitOpen = false;
    bool runLockHeld = false;
  };
  // Follows BeginUnit / EndUnit and the adding-run lock through the requests of `c`.
  static void notePins(Connection& c, uint8_t function, const Block& block, bool done);
  struct Drive {
    std::string path;  // server path of the base, as the server names it
    uint8_t rootDepth = 0xFF;
  };

  uint8_t* entry(uint8_t id) { return connTable_.data() + (id - 1) * kConnectionEntrySize; }
  const uint8_t* entry(uint8_t id) const {
    return connTable_.data() + (id - 1) * kConnectionEntrySize;
  }
  bool validId(uint8_t id) const { return id >= 1 && id <= kConnections; }
  uint16_t openLink(uint8_t id);
  uint16_t readServerAddress(uint8_t id, uint8_t* address);
  // Keeps the server's own number of the connection (what DCh answers).
  void noteServerConnection(uint8_t id);
  void rankByAddress();
  void dropConnection(uint8_t id);
  uint16_t keyedLogin(uint8_t id, const std::string& user, const uint8_t* digest16);

  // Register-level groups (shell_call.cpp).
  void callConnections(ShellRegs& r, ShellBuffers& b);
  void callDirectories(ShellRegs& r, ShellBuffers& b);
  void callPrinting(ShellRegs& r, ShellBuffers& b);
  void callRequest(ShellRegs& r, ShellBuffers& b);
  void callRawRequest(ShellRegs& r, ShellBuffers& b);
  void callRedirection(ShellRegs& r, ShellBuffers& b);
  void callBroadcast(ShellRegs& r, ShellBuffers& b);
  // INT 21h 3Dh / 40h / 3Eh on the job file of a print job (shell_jobfile.cpp).
  void callJobFile(ShellRegs& r, ShellBuffers& b);
  void noteCreatedJob(uint8_t id, const uint8_t* request, std::size_t length, const Block& reply);
  // A program's AllocTempDirHandle (E2h 13h) with a drive letter binds that drive (A..Z or
  // one of the six after Z, such as "^") to the new handle as a temporary drive, unless a
  // permanent mapping holds it; its FreeDirHandle (E2h 14h) ends the binding.
  void noteTemporaryDrive(uint8_t id, const uint8_t* request, std::size_t length, const Block& reply);

  ServerConnector& connector_;
  std::unique_ptr<ShellTables> ownTables_;
  ShellTables& t_;
  std::array<uint8_t, kDrives>& driveConn_;
  std::array<uint8_t, kDrives>& driveHandle_;
  std::array<uint8_t, kDrives>& driveFlags_;
  std::array<uint8_t, kConnections * kConnectionEntrySize>& connTable_;
  std::array<uint8_t, kConnections * kServerNameSize>& nameTable_;
  std::array<Connection, kConnections> conns_;
  std::array<Drive, kDrives> drives_;
  std::array<uint8_t, kSearchVectorSize> searchDrives_{};
  uint8_t preferred_ = 0;
  uint8_t primary_ = 0;
  uint8_t currentDrive_ = 2;  // C:
  std::array<std::array<uint8_t, kCaptureFlagsSize>, kPrinterPorts> capture_{};
  std::array<std::array<uint8_t, kBannerSize>, kPrinterPorts> banner_{};
  uint8_t defaultPort_ = 0;
  uint8_t broadcastMode_ = 0;
  std::deque<std::string> waiting_;
  BroadcastCallback broadcastCallback_;
  uint8_t& modeByte_;
  // The job file of a print job: the queue job it belongs to and where the next write goes.
  struct JobFile {
    uint8_t id = 0;                    // connection
    std::array<uint8_t, 4> queue{};    // queue id as the server sends it
    std::array<uint8_t, 2> job{};      // job number as the server sends it
    uint32_t offset = 0;
  };
  // The job last created through E3h 68h, whose file "NETQ" opens (once).
  bool jobWaiting_ = false;
  JobFile createdJob_;
  std::map<uint16_t, JobFile> jobFiles_;  // by the handle the shell handed out
  uint16_t nextJobHandle_ = kFirstJobHandle;
  bool reconnecting_ = false;
  // The drives of the Wine prefix the redirector made (5F03h), removed with the mapping.
  PrefixDrives prefixDrives_ = PrefixDrives::fromEnvironment();
  std::array<bool, kDrives> prefixLinked_{};
};

}  // namespace brivane
