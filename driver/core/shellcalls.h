// The driver's thin layer over the workstation shell: the register-level entry points
// BRIVANEREQUEST and PBRIVANEREQUEST, the internal calls every other part uses, the
// shell's three tables and the small far-memory utilities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

// The registers exactly as for INT 21h, returned as the interrupt returns them. In
// translation mode the call enters the translation handler as an interrupt would.
void brivaneRequest(Driver& d, Regs& r);
// AX, BX, CX, DX and the far pointers for DS:SI and ES:DI: AL of the answer, AH cleared.
uint16_t pBrivaneRequest(Driver& d, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                         FarPtr dsSi, FarPtr esDi);

// A request/reply pair in caller memory: E0h, E2h or E3h with the block at DS:SI and the
// reply room at ES:DI. Returns the completion code.
uint8_t shellCall(Driver& d, uint8_t function, FarPtr request, FarPtr reply);
// The same with the blocks built and read here: `request` is the bytes after the length
// word; `reply` receives the bytes the shell answered (at most `room`).
uint8_t shellRequest(Driver& d, uint8_t function, const std::vector<uint8_t>& request,
                     uint16_t room, std::vector<uint8_t>& reply);

// GetConnectionNumber: AL; `cx` gets CX (CX = 0 on return means no shell).
uint8_t getConnectionNumber(Driver& d, uint16_t& cx);
void setPreferredConnection(Driver& d, uint8_t id);
uint8_t getPreferredConnection(Driver& d);
uint8_t getDefaultConnection(Driver& d);
void setPrimaryConnection(Driver& d, uint8_t id);
uint8_t getPrimaryConnection(Driver& d);
uint8_t attachServer(Driver& d, uint8_t id);
uint8_t detachServer(Driver& d, uint8_t id);
uint8_t logoutServer(Driver& d, uint8_t id);
// The shell's tables, in place (null when the shell gives none).
uint8_t* getDriveConnectionTable(Driver& d);   // 32 bytes
uint8_t* getConnectionIdTable(Driver& d);      // 8 x 32 bytes
uint8_t* getServerNameTable(Driver& d);        // 8 x 48 bytes
// AL = directory handle, AH = flags (bit 0: network drive).
uint16_t getDirectoryHandle(Driver& d, uint8_t drive);
uint8_t getRootDepth(Driver& d, uint8_t driveNumberPlusOne);
uint8_t getBroadcastMode(Driver& d);
void setBroadcastMode(Driver& d, uint8_t mode);
void setLoginDigest(Driver& d, uint8_t id, const uint8_t* block24);
// B504h: the far pointer to the shell's mode byte.
FarPtr getShellModeByte(Driver& d);
// B506h: AX.
uint16_t getShellRevision(Driver& d);

// Utilities.
// 0 equal, 1 when the first differing byte of `a` is higher, -1 when lower.
int farCompare(const uint8_t* a, const uint8_t* b, std::size_t n);
// 1..3 for "LPT1".."LPT3" (any case, optional colon), else 0.
int portNumber(const std::string& name);
uint16_t swapWord(uint16_t v);
uint32_t fromHighFirst(const uint8_t* p);

}  // namespace bvdrv

namespace bvdrv {

// E901h: the search drive vector (16 bytes, ended by FFh).
void getSearchDriveVector(Driver& d, uint8_t block[16]);
// EA01h: the six bytes AH, AL, BH, BL, CH, CL and the 40-byte environment area after them.
void getShellVersion(Driver& d, uint8_t block[46]);
// E311h with the caller's blocks.
uint8_t getServerInfoRaw(Driver& d, FarPtr request, FarPtr reply);
// B802h / B803h: a port's capture flags (port 0 = LPT1).
uint8_t getCaptureFlags(Driver& d, uint8_t port, uint8_t* block, uint16_t length);
uint8_t setCaptureFlags(Driver& d, uint8_t port, const uint8_t* block, uint16_t length);
// B806h: the queue (32-bit id as a number) a port prints to.
uint8_t setCaptureQueue(Driver& d, uint8_t port, uint32_t queue);
// B808h / B809h: the 12-byte banner name.
uint8_t getBannerName(Driver& d, uint8_t block[12]);
uint8_t setBannerName(Driver& d, const uint8_t block[12]);
// DOS 5F03h / 5F04h: 0 or the DOS error code.
uint16_t redirectDevice(Driver& d, uint8_t type, const std::string& local, const std::string& network);
uint16_t cancelRedirection(Driver& d, const std::string& local);
// DOS 47h: the current directory of a drive (0 = A) below its root, without drive and
// backslash; false when there is no such drive.
bool currentDirectory(Driver& d, int drive, std::string& dir);

}  // namespace bvdrv
