// A Windows program on the client library as the management program uses it: it loads
// BVCALLS.DLL, takes every operation by its ordinal, and does an administrator's day's
// work through the daemon: attach (from the kept login), create a user with all its
// properties, a home directory with a trustee and a space limit, map a drive to it and
// reach a file on that drive through the path resolver.
// The daemon must run and BRIVANE_NET / BRIVANE_WORKSTATION name it (wine_fixture.sh).
//   bvcalls_wine_test primary SERVER
//                   only: the primary connection is SERVER, logged in (the workstation's
//                   resident shell, attached by another program; driver_fixture.sh)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Counts failed checks; primaryIs and main both turn it into the exit status, 0 only when no check
// failed.
int failures = 0;

// Prints one line per check, "ok  " or "FAIL" then the label; a failure also prints the code as
// four hex digits (0x89ED prints "(code 89ED)") and is counted, but the run goes on, so later
// checks still report.
void check(bool ok, const char* what, unsigned code = 0) {
  std::printf("%s %s", ok ? "ok  " : "FAIL", what);
  if (!ok) std::printf(" (code %04X)", code);
  std::printf("\n");
  if (!ok) ++failures;
}

// Set by main before any op call; every ordinal is looked up in this module.
HMODULE library;

template <typename F>
F op(int ordinal) {
  FARPROC p = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
  // A missing ordinal ends the program with status 1 at once, because the caller would otherwise
  // call through a null pointer.
  if (!p) {
    std::printf("FAIL ordinal %d is not exported\n", ordinal);
    std::exit(1);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

}  // namespace

// The primary connection's server is `server` and its user may read the bindery.
int primaryIs(const std::string& server) {
  using Init = uint16_t (*)(void*, void*);
  using Primary = uint16_t (*)(uint16_t*);
  using ServerName = uint16_t (*)(uint16_t, char*);
  using GetObjectId = uint16_t (*)(uint16_t, const char*, uint16_t, uint32_t*);
  // Initialization comes first in this mode too, with both arguments null, before the primary
  // connection is asked for.
  check(op<Init>(377)(nullptr, nullptr) == 0, "BVCALLSINIT");
  uint16_t conn = 0;
  check(op<Primary>(15)(&conn) == 0 && conn != 0, "a primary connection");
  char name[48] = {};
  // name has 48 bytes of room and starts zeroed, so the comparison below reads a terminated string
  // even if the call writes nothing.
  const uint16_t rc = op<ServerName>(7)(conn, name);
  check(rc == 0 && server == name, ("the primary server is " + server + ": " + name).c_str(), rc);
  uint32_t id = 0;
  // A successful id lookup of SUPERVISOR is taken as the sign that the connection is logged in and
  // may read the bindery.
  const uint16_t found = op<GetObjectId>(25)(conn, "SUPERVISOR", 0x0100, &id);
  check(found == 0, "logged in: SUPERVISOR's id", found);
  return failures == 0 ? 0 : 1;
}

// With the arguments "primary SERVER" only primaryIs runs; any other argument list runs the whole
// administrator sequence below.
int main(int argc, char** argv) {
  library = LoadLibraryA("BVCALLS.DLL");
  if (!library) {
    std::printf("FAIL BVCALLS.DLL does not load\n");
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "primary") return primaryIs(argv[2]);
  using Init = uint16_t (*)(void*, void*);
  using Primary = uint16_t (*)(uint16_t*);
  using ServerName = uint16_t (*)(uint16_t, char*);
  using CreateObject = uint16_t (*)(uint16_t, const char*, uint16_t, uint8_t, uint8_t);
  using CreateProperty = uint16_t (*)(uint16_t, const char*, uint16_t, const char*, uint8_t, uint8_t);
  using WriteValue = uint16_t (*)(uint16_t, const char*, uint16_t, const char*, uint8_t,
                                  const uint8_t*, uint8_t);
  using ReadValue = uint16_t (*)(uint16_t, const char*, uint16_t, const char*, uint8_t, uint8_t*,
                                 uint8_t*, uint8_t*);
  using ChangePassword = uint16_t (*)(uint16_t, const char*, uint16_t, const char*, const char*);
  using GetObjectId = uint16_t (*)(uint16_t, const char*, uint16_t, uint32_t*);
  using AddToSet = uint16_t (*)(uint16_t, const char*, uint16_t, const char*, const char*, uint16_t);
  using CreateDirectory = uint16_t (*)(uint16_t, uint8_t, const char*, uint8_t);
  using AddTrustee = uint16_t (*)(uint16_t, uint8_t, const char*, uint32_t, uint16_t);
  using SetLimit = uint16_t (*)(uint16_t, uint16_t, uint32_t, uint32_t);
  using GetLimit = uint16_t (*)(uint16_t, uint8_t, uint32_t, uint32_t*, uint32_t*);
  using SetDriveBase = uint16_t (*)(uint16_t, uint16_t, uint8_t, const char*, uint16_t);
  using GetDrivePath = uint16_t (*)(uint16_t, uint16_t, uint16_t*, char*, void*);
  using DeleteDriveBase = uint16_t (*)(uint16_t, uint16_t);
  using Resolve = uint16_t (*)(const char*, char*, uint16_t);
  using DeleteObject = uint16_t (*)(uint16_t, const char*, uint16_t);

  // Object types passed to the bindery calls: user for WINUSER and NOBODY, group for EVERYONE.
  const uint16_t user = 0x0100;
  const uint16_t group = 0x0200;
  uint16_t rc = op<Init>(377)(nullptr, nullptr);
  check(rc == 0, "BVCALLSINIT", rc);
  uint16_t conn = 0;
  rc = op<Primary>(15)(&conn);
  check(rc == 0 && conn != 0, "BVGETPRIMARYCONNECTIONID", rc);
  char server[48] = {};
  rc = op<ServerName>(7)(conn, server);
  check(rc == 0 && std::strcmp(server, "FS1") == 0, "BVGETFILESERVERNAME is FS1", rc);

  const char* name = "WINUSER";
  // Every later bindery, directory and limit step acts on this object, so a failure here makes
  // most later checks fail too.
  rc = op<CreateObject>(32)(conn, name, user, 0, 0x31);
  check(rc == 0, "BVCREATEOBJECT", rc);
  // value is one 128-byte buffer reused for every property write and read.
  uint8_t value[128] = {};
  // LOGIN_CONTROL gets these fixed bytes set to 0xFF: index 7, index 10, and the 42 bytes from 14
  // through 55, with the rest zero.
  value[7] = 0xFF;
  value[10] = 0xFF;
  std::memset(value + 14, 0xFF, 42);
  check(op<CreateProperty>(29)(conn, name, user, "LOGIN_CONTROL", 0, 0x31) == 0, "LOGIN_CONTROL");
  check(op<WriteValue>(20)(conn, name, user, "LOGIN_CONTROL", 1, value, 0) == 0, "write LOGIN_CONTROL");
  check(op<CreateProperty>(29)(conn, name, user, "GROUPS_I'M_IN", 2, 0x31) == 0, "GROUPS_I'M_IN");
  check(op<CreateProperty>(29)(conn, name, user, "IDENTIFICATION", 0, 0x31) == 0, "IDENTIFICATION");
  // Cleared so the bytes after "Wine User" are zero and none of the LOGIN_CONTROL bytes end up in
  // IDENTIFICATION.
  std::memset(value, 0, sizeof value);
  std::strcpy(reinterpret_cast<char*>(value), "Wine User");
  check(op<WriteValue>(20)(conn, name, user, "IDENTIFICATION", 1, value, 0) == 0, "write IDENTIFICATION");
  check(op<CreateProperty>(29)(conn, name, user, "PASSWORD", 0, 0x44) == 0, "PASSWORD");
  // The old password is empty, since the object was just created.
  check(op<ChangePassword>(18)(conn, name, user, "", "WINE1") == 0, "BVCHANGEOBJECTPASSWORD");
  check(op<CreateProperty>(29)(conn, name, user, "SECURITY_EQUALS", 2, 0x32) == 0, "SECURITY_EQUALS");
  // IDENTIFICATION already exists, so the check passes only on exactly 0x89ED; a 0 here counts as
  // a failure.
  check(op<CreateProperty>(29)(conn, name, user, "IDENTIFICATION", 0, 0x31) == 0x89ED,
        "a second IDENTIFICATION is refused with 89ED");
  // Membership is written on both sides: the user's set names the group, and the group's set names
  // the user.
  check(op<AddToSet>(21)(conn, name, user, "GROUPS_I'M_IN", "EVERYONE", group) == 0, "GROUPS_I'M_IN += EVERYONE");
  check(op<AddToSet>(21)(conn, "EVERYONE", group, "GROUP_MEMBERS", name, user) == 0, "GROUP_MEMBERS += user");
  std::memset(value, 0, sizeof value);
  // The two trailing out-parameters are passed as null.
  rc = op<ReadValue>(19)(conn, name, user, "IDENTIFICATION", 1, value, nullptr, nullptr);
  check(rc == 0 && std::strcmp(reinterpret_cast<char*>(value), "Wine User") == 0,
        "BVREADPROPERTYVALUE gives the full name back", rc);

  uint32_t id = 0;
  rc = op<GetObjectId>(25)(conn, name, user, &id);
  check(rc == 0, "BVGETOBJECTID", rc);
  // Its result is not checked, so an existing USERS folder does not count as a failure; the next
  // line's home directory is checked.
  op<CreateDirectory>(157)(conn, 0, "SYS:\\USERS", 0x20);
  rc = op<CreateDirectory>(157)(conn, 0, "SYS:\\USERS\\WINUSER", 0x20);
  check(rc == 0, "home directory", rc);
  // Uses the id from BVGETOBJECTID above; if that lookup failed, id is still 0.
  rc = op<AddTrustee>(249)(conn, 0, "SYS:\\USERS\\WINUSER", id, 0xFB);
  check(rc == 0, "trustee of the home directory", rc);
  rc = op<SetLimit>(309)(conn, 0, id, 2500);
  check(rc == 0, "space limit", rc);
  uint32_t limit = 0, inUse = 0;
  rc = op<GetLimit>(310)(conn, 0, id, &limit, &inUse);
  // The limit must read back as the 2500 that was set; inUse is not checked.
  check(rc == 0 && limit == 2500, "BVGETOBJDISKRESTRICTIONS reads the limit back", rc);

  // A list run's reads: the users a page at a time, their reads ahead in one message.
  struct ScanEntry {  // BVSCANENTRY
    // This layout must match the entry the DLL fills, because 32 entries are passed as one array.
    uint32_t objectId;
    uint16_t objectType;
    char objectName[48];
    uint8_t hasProperties, dynamic, security;
  };
  using ScanObjects = uint16_t (*)(uint16_t, const char*, uint16_t, uint32_t*, ScanEntry*,
                                   uint16_t, uint16_t*);
  using ReadAhead = uint16_t (*)(uint16_t);
  ScanEntry page[32] = {};
  uint16_t count = 0;
  // last is a scan cursor: the check below requires the call to replace it with the id of the
  // page's last entry.
  uint32_t last = 0xFFFFFFFF;
  rc = op<ScanObjects>(538)(conn, "*", user, &last, page, 32, &count);
  bool listed = false;
  for (uint16_t i = 0; i < count; ++i)
    listed = listed || (std::strcmp(page[i].objectName, name) == 0 && page[i].objectId == id);
  // page[count - 1] is only read when count > 0, because && stops early.
  check(rc == 0 && listed && count > 0 && last == page[count - 1].objectId,
        "BVSCANOBJECTS gives the new user in its page", rc);
  check(op<ReadAhead>(535)(conn) == 0, "BVBEGINREADAHEAD");
  rc = op<ReadValue>(19)(conn, name, user, "IDENTIFICATION", 1, value, nullptr, nullptr);
  // Between begin and send, a read is noted instead of answered, and the check requires exactly
  // 0x8838.
  check(rc == 0x8838, "a read is noted", rc);
  check(op<ReadAhead>(536)(conn) == 0, "BVSENDREADAHEAD");
  std::memset(value, 0, sizeof value);
  // The same read after BVSENDREADAHEAD must return the full name written earlier.
  rc = op<ReadValue>(19)(conn, name, user, "IDENTIFICATION", 1, value, nullptr, nullptr);
  check(rc == 0 && std::strcmp(reinterpret_cast<char*>(value), "Wine User") == 0,
        "the noted read is answered from the read-ahead", rc);
  check(op<ReadAhead>(537)(conn) == 0, "BVENDREADAHEAD");

  // The first argument is the drive, which the label calls S:; a second mapping of that drive must
  // give 85.
  rc = op<SetDriveBase>(510)(19, conn, 0, "SYS:USERS\\WINUSER", 0);
  check(rc == 0, "BVSETDRIVEBASE S:", rc);
  check(op<SetDriveBase>(510)(19, conn, 0, "SYS:PUBLIC", 0) == 85, "S: in use gives 85");
  uint16_t driveConn = 0;
  char path[100] = {};
  // Reading the mapping back must give the same connection and the path text exactly as it was
  // set.
  rc = op<GetDrivePath>(511)(19, 0, &driveConn, path, nullptr);
  check(rc == 0 && driveConn == conn && std::strcmp(path, "SYS:USERS\\WINUSER") == 0,
        "BVGETDRIVEPATH", rc);
  char host[1024] = {};
  rc = op<Resolve>(520)("S:\\HELLO.TXT", host, sizeof host);
  // The resolved name must begin with "Z:", the drive under which this program reaches the host
  // file.
  check(rc == 0 && host[0] == 'Z' && host[1] == ':', "S:\\HELLO.TXT resolves to a Z: path", rc);
  std::printf("     %s\n", host);
  // Writing through C stdio shows that the resolved name leads to a writable host file.
  FILE* f = std::fopen(host, "w");
  check(f != nullptr, "the file on the mapped drive can be written");
  if (f) {
    std::fputs("from wine\n", f);
    std::fclose(f);
  }
  char again[1024] = {};
  // The name differs in case from HELLO.TXT, so the check passes only if the lookup finds the
  // written file anyway.
  rc = op<Resolve>(520)("FS1/SYS:USERS\\WINUSER\\hello.txt", again, sizeof again);
  check(rc == 0 && GetFileAttributesA(again) != INVALID_FILE_ATTRIBUTES,
        "the same file by its server path", rc);
  // Any nonzero result passes; the output buffer is not examined.
  check(op<Resolve>(520)("S:\\..\\..", again, sizeof again) != 0, "a path out of the volume is refused");
  check(op<DeleteDriveBase>(512)(19, 0) == 0, "BVDELETEDRIVEBASE");
  // Deleting an object that does not exist must give exactly 0x89FC; WINUSER itself is left in
  // place.
  check(op<DeleteObject>(33)(conn, "NOBODY", user) == 0x89FC, "deleting no one gives 89FC");

  // A total is printed even when every check passed.
  std::printf("%d failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}
