/* BVCALLS, the Brivane client library. Every operation returns a 16-bit code: 0
 * success, 89xxh the server's completion code xx (89FCh no such object, 89FBh no such
 * property, ...), 88xxh the workstation's own (8801h invalid connection, 88FFh the
 * server could not be reached: the next call reconnects).
 *
 * Conventions of the parameters:
 * - `conn` is a connection handle as BVGETPRIMARYCONNECTIONID / BVGETCONNECTIONHANDLE
 *   give it (the shell's connection id 1..8).
 * - Object types are passed with their two bytes swapped, as they lie in memory in the
 *   server's order: user 0x0100, group 0x0200, print queue 0x0300, file server 0x0400.
 * - Object ids are 4 bytes as the server sends them (high byte first in memory): a
 *   uint32_t whose bytes are copied, never converted. 0xFFFFFFFF starts a scan.
 * - Names and paths are zero-terminated; paths are "VOL:DIR\SUB" (either slash, an
 *   optional "SERVER/" in front). Name buffers the library fills hold 48 bytes (object
 *   and server names), 17 (volume names), 16 (directory names), 256 (paths; 100 for
 *   BVGETDRIVEPATH).
 * - Property values are 128-byte segments; segment numbers count from 1.
 * - Counts (volume limits and usage, in 4 KB blocks; scan sequences and iterators) are
 *   native numbers.
 * Pointers marked "optional" may be null.
 *
 * Natively this is a static library; on Windows BVCALLS.DLL exports every operation by
 * the ordinal in its comment (bvcalls.def). */
#ifndef BRIVANE_BVCALLS_H
#define BRIVANE_BVCALLS_H

#include <stdint.h>

#if defined(_WIN32) && defined(BVCALLS_BUILDING_DLL)
#define BVAPI __declspec(dllexport)
#elif defined(_WIN32) && defined(BVCALLS_DLL)
#define BVAPI __declspec(dllimport)
#else
#define BVAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 377: prepares the library (BRIVANE_NET, the workstation's attachments and logins).
 * Both arguments are reserved and passed as null. 0 = usable. */
BVAPI uint16_t BVCALLSINIT(void* reserved1, void* reserved2);

/* 15: the primary connection. 8801h when the workstation is attached nowhere. */
BVAPI uint16_t BVGETPRIMARYCONNECTIONID(uint16_t* conn);
/* 212: the connection to an attached server (mode 0). 8801h when not attached. */
BVAPI uint16_t BVGETCONNECTIONHANDLE(const char* serverName, uint16_t mode, uint16_t* conn,
                                     void* reserved);
/* 5: the connections of all attached servers (mode 0), at most `listSize`. */
BVAPI uint16_t BVGETCONNECTIONLIST(uint16_t mode, uint16_t* list, uint16_t listSize,
                                   uint16_t* count);
/* 7: the server's name (48 bytes). */
BVAPI uint16_t BVGETFILESERVERNAME(uint16_t conn, char* serverName);
/* 500: the server's information; every output is optional. */
BVAPI uint16_t BVGETFILESERVERINFORMATION(uint16_t conn, char* serverName, uint8_t* osMajor,
                                          uint8_t* osMinor, uint8_t* revision,
                                          uint16_t* maxConnections, uint16_t* connectionsInUse,
                                          uint16_t* maxVolumes);

/* 27: the next object after *objectId (0xFFFFFFFF to start) matching pattern and type
 * (0xFFFF any); 89FCh when there is none. The last four outputs are optional. */
BVAPI uint16_t BVSCANOBJECT(uint16_t conn, const char* searchName, uint16_t searchType,
                            uint32_t* objectId, char* objectName, uint16_t* objectType,
                            uint8_t* hasProperties, uint8_t* dynamic, uint8_t* security);
/* 25, 26 */
BVAPI uint16_t BVGETOBJECTID(uint16_t conn, const char* objectName, uint16_t objectType,
                             uint32_t* objectId);
BVAPI uint16_t BVGETOBJECTNAME(uint16_t conn, uint32_t objectId, char* objectName,
                               uint16_t* objectType /* optional */);
/* 32, 33: flags 0 static, 1 dynamic; security high nibble write, low nibble read. */
BVAPI uint16_t BVCREATEOBJECT(uint16_t conn, const char* objectName, uint16_t objectType,
                              uint8_t flags, uint8_t security);
BVAPI uint16_t BVDELETEOBJECT(uint16_t conn, const char* objectName, uint16_t objectType);
/* 29: flags 0 item, 2 set (1 dynamic may be added). 89EDh when it exists. */
BVAPI uint16_t BVCREATEPROPERTY(uint16_t conn, const char* objectName, uint16_t objectType,
                                const char* propertyName, uint8_t flags, uint8_t security);
/* 19: segment `segment` into 128 bytes; *moreSegments FFh when another follows. */
BVAPI uint16_t BVREADPROPERTYVALUE(uint16_t conn, const char* objectName, uint16_t objectType,
                                   const char* propertyName, uint8_t segment, uint8_t* value,
                                   uint8_t* moreSegments /* optional */,
                                   uint8_t* propertyFlags /* optional */);
/* 20: writes a 128-byte segment; moreSegments 0 ends the value there. */
BVAPI uint16_t BVWRITEPROPERTYVALUE(uint16_t conn, const char* objectName, uint16_t objectType,
                                    const char* propertyName, uint8_t segment,
                                    const uint8_t* value, uint8_t moreSegments);
/* 23, 21, 22: 0 member / done, 89EAh not a member, 89E9h already a member. */
BVAPI uint16_t BVISOBJECTINSET(uint16_t conn, const char* objectName, uint16_t objectType,
                               const char* propertyName, const char* memberName,
                               uint16_t memberType);
BVAPI uint16_t BVADDOBJECTTOSET(uint16_t conn, const char* objectName, uint16_t objectType,
                                const char* propertyName, const char* memberName,
                                uint16_t memberType);
BVAPI uint16_t BVDELETEOBJECTFROMSET(uint16_t conn, const char* objectName, uint16_t objectType,
                                     const char* propertyName, const char* memberName,
                                     uint16_t memberType);
/* 18: old password "" when a supervisor sets a new one. */
BVAPI uint16_t BVCHANGEOBJECTPASSWORD(uint16_t conn, const char* objectName, uint16_t objectType,
                                      const char* oldPassword, const char* newPassword);

/* 157: 899Ch for a bad path (or a missing parent); 89FFh when it exists. */
BVAPI uint16_t BVCREATEDIRECTORY(uint16_t conn, uint8_t dirHandle, const char* path,
                                 uint8_t rightsMask);
/* 249: makes the object a trustee of the directory with `rights`. */
BVAPI uint16_t BVADDTRUSTEE(uint16_t conn, uint8_t dirHandle, const char* path,
                            uint32_t objectId, uint16_t rights);
/* 38: the object's next trustee path on a volume; *iterator starts at 0. At the end the
 * path is empty (and the code 0). */
BVAPI uint16_t BVSCANOBJECTTRUSTEEPATHS(uint16_t conn, uint32_t objectId, uint16_t volumeNumber,
                                        uint16_t* iterator, uint16_t* rights /* optional */,
                                        char* path);
/* 110: the volume's name; a number 0..31 without a volume gives 0 and an empty name,
 * a number above 31 gives 8998h. 111: the number of a named volume, 8998h if none. */
BVAPI uint16_t BVGETVOLUMENAME(uint16_t conn, uint16_t volumeNumber, char* volumeName);
BVAPI uint16_t BVGETVOLUMENUMBER(uint16_t conn, const char* volumeName, uint16_t* volumeNumber);
/* 310, 309, 307: space limits in 4 KB blocks; 0x40000000 or more = no limit. */
BVAPI uint16_t BVGETOBJDISKRESTRICTIONS(uint16_t conn, uint8_t volumeNumber, uint32_t objectId,
                                        uint32_t* restriction, uint32_t* inUse);
BVAPI uint16_t BVSETOBJECTVOLSPACELIMIT(uint16_t conn, uint16_t volumeNumber, uint32_t objectId,
                                        uint32_t restriction);
BVAPI uint16_t BVREMOVEOBJECTDISKRESTRICTIONS(uint16_t conn, uint8_t volumeNumber,
                                              uint32_t objectId);
/* 379: the next subdirectory matching the last part of searchPath ("SYS:USERS\*");
 * *sequence starts at 0xFFFFFFFF; 89FFh at the end. */
BVAPI uint16_t BVINTSCANDIRECTORYINFORMATION2(uint16_t conn, uint8_t dirHandle,
                                              const char* searchPath, uint32_t* sequence,
                                              char* directoryName, uint8_t* maxRights,
                                              uint32_t* ownerId);
/* 501, 502: a temporary directory handle (freed at logout at the latest). */
BVAPI uint16_t BVALLOCTEMPORARYDIRECTORYHANDLE(uint16_t conn, uint8_t dirHandle,
                                               const char* path, uint8_t* newDirHandle,
                                               uint8_t* effectiveRights /* optional */);
BVAPI uint16_t BVDEALLOCATEDIRECTORYHANDLE(uint16_t conn, uint8_t dirHandle);

/* The DOS form's drive operations. driveNumber 1 = A .. 26 = Z; scope 0.
 * 510: maps the drive to "VOL:DIR"; 85 when the letter is already in use. */
BVAPI uint16_t BVSETDRIVEBASE(uint16_t driveNumber, uint16_t conn, uint8_t dirHandle,
                              const char* path, uint16_t scope);
/* 511: the connection and path ("VOL:DIR\SUB", 100 bytes) the drive leads to. */
BVAPI uint16_t BVGETDRIVEPATH(uint16_t driveNumber, uint16_t scope, uint16_t* conn, char* path,
                              void* reserved);
/* 512: the drive no longer leads anywhere; 15 when it was not mapped. */
BVAPI uint16_t BVDELETEDRIVEBASE(uint16_t driveNumber, uint16_t scope);

/* 520: the host path a network path leads to ("SERVER/VOL:PATH", "VOL:PATH" on the
 * preferred else default server, "X:\PATH" on a mapped drive), as this program reaches
 * it; `size` bytes of room. 899Ch for a path that leaves its volume or has no place. */
BVAPI uint16_t BVRESOLVEPATH(const char* networkPath, char* hostPath, uint16_t size);

/* 521, 522: the preferred connection (0 = none); every request to a particular server
 * may be bracketed by making it preferred and putting the old value back. */
BVAPI uint16_t BVSETPREFERREDCONNECTIONID(uint16_t conn);
BVAPI uint16_t BVGETPREFERREDCONNECTIONID(uint16_t* conn);

/* Operations of our own.
 * 530, 531: a unit of work. The requests of `conn` after BVBEGINUNITOFWORK run in one
 * server transaction, which BVENDUNITOFWORK commits (`commit` 1) or rolls back (0): the
 * changes are made whole or not at all, and only the end's answer says they are kept.
 * Other connections wait for the unit's end. A unit whose connection ends (or whose
 * link is lost) is rolled back; while it is open a lost link is not reconnected, every
 * call gives 88FFh until the unit is ended. 89FFh: a unit is already open / none is
 * open (or the connection is not logged in); 89A3h: the server stayed busy. */
BVAPI uint16_t BVBEGINUNITOFWORK(uint16_t conn);
BVAPI uint16_t BVENDUNITOFWORK(uint16_t conn, uint16_t commit);
/* 532: takes (`take` 1) or frees (0) the server's adding-run lock, which one connection
 * at a time holds and the server frees when that connection ends. 89A4h: another
 * connection holds it. */
BVAPI uint16_t BVLOCKADDINGRUN(uint16_t conn, uint16_t take);
/* 533, 534: a request batch. After BVBEGINREQUESTBATCH the calls on `conn` that change
 * something and answer nothing but a code (create, delete, rename objects and properties,
 * security, property values, set adds and deletes, passwords, directories, trustees,
 * volume limits) are held and answer 0 at once; any other request call on `conn`
 * answers 8836h and is not sent. BVSENDREQUESTBATCH sends the held calls to the server together (one
 * message per 64), which carries them out in order, each as if sent alone, up to the
 * first that fails; nothing after it is carried out. Returns that call's code (0 when
 * every call was carried out) and sets `*done` to the number carried out before it, so
 * that the caller reports the failing call as it would have reported it alone. 8836h:
 * a batch is already open / none is open. */
BVAPI uint16_t BVBEGINREQUESTBATCH(uint16_t conn);
BVAPI uint16_t BVSENDREQUESTBATCH(uint16_t conn, uint16_t* done);
/* 535..537: a read-ahead. After BVBEGINREADAHEAD the calls on `conn` that only read
 * (object ids, names and scans, property values and scans, set membership, volume
 * names, numbers and restrictions) are noted and answer 8838h without being sent; any
 * other request call on `conn` answers 8836h. BVSENDREADAHEAD sends the noted calls
 * together (one message per 64, and as many more as the size of their answers asks)
 * and keeps the server's answers, which the server gave from one state of its data:
 * each noted call made again with the same arguments is then answered as the server
 * answered it, without a message, until BVENDREADAHEAD or a call on `conn` that changes
 * something. The code of a message that failed (the calls not answered are sent alone
 * when they are made). 8836h: a read-ahead (or a request batch) is already open / no
 * read-ahead is open, or it has been sent. */
BVAPI uint16_t BVBEGINREADAHEAD(uint16_t conn);
BVAPI uint16_t BVSENDREADAHEAD(uint16_t conn);
BVAPI uint16_t BVENDREADAHEAD(uint16_t conn);
/* 538: up to `room` (1..32) objects after *objectId as BVSCANOBJECT gives them one at a
 * time, in one message: `*count` of them in `objects`, and *objectId the last one's. No
 * object at all gives BVSCANOBJECT's code (89FCh past the last). */
typedef struct {
  uint32_t objectId;
  uint16_t objectType;
  char objectName[48];
  uint8_t hasProperties;
  uint8_t dynamic;
  uint8_t security;
} BVSCANENTRY;
BVAPI uint16_t BVSCANOBJECTS(uint16_t conn, const char* searchName, uint16_t searchType,
                             uint32_t* objectId, BVSCANENTRY* objects, uint16_t room,
                             uint16_t* count);

#ifdef __cplusplus
}
#endif

#endif
