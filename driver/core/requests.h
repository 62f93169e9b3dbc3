// The request blocks the driver hands to the shell (E0h, E2h, E3h) and the parts of the
// replies it reads. Each builder gives the bytes after the length word; numbers that
// belong to the server travel high byte first, names are length-prefixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

using Bytes = std::vector<uint8_t>;
using ObjectId = std::array<uint8_t, 4>;  // as received, high byte first

constexpr uint16_t kObjectUser = 0x0001;
constexpr uint16_t kObjectPrintQueue = 0x0003;
constexpr uint16_t kObjectFileServer = 0x0004;
constexpr std::size_t kNameSize = 48;

namespace request {
Bytes getServerInfo();
Bytes loginPlain(const std::string& user, const std::string& password);
Bytes getConnectionInfo(uint8_t connection);
Bytes getLoginKey();
Bytes loginKeyed(const uint8_t encrypted[8], const std::string& user);
Bytes getObjectId(uint16_t type, const std::string& name);
Bytes getObjectName(const ObjectId& id);
Bytes scanObject(const ObjectId& last, uint16_t type, const std::string& pattern);
Bytes readNetAddress(const std::string& server);
// Print services (E0h).
Bytes getPrinterQueue(uint8_t printer);
// Queue services (E3h); `queue` as received, high byte first.
Bytes createQueueJob(const ObjectId& queue, const std::array<uint8_t, 256>& job);
Bytes startQueueJob(const ObjectId& queue, uint16_t job);
Bytes removeQueueJob(const ObjectId& queue, uint16_t job);
Bytes getQueueJobList(const ObjectId& queue);
Bytes readQueueJob(const ObjectId& queue, uint16_t job);
// From a ReadQueueJob reply: bytes 6..255 kept, 0..5 sent as zero.
Bytes changeQueueJob(const ObjectId& queue, const std::array<uint8_t, 256>& read);
Bytes getQueueJobSize(const ObjectId& queue, uint16_t job);
// Directory services (E2h).
Bytes setDirectoryHandle(uint8_t target, const std::string& path);
Bytes getDirectoryPath(uint8_t handle);
Bytes scanDirectory(uint8_t handle, uint16_t sequence, const std::string& pattern);
Bytes getVolumeName(uint8_t volume);
Bytes allocTempDirHandle(char drive, const std::string& path);
Bytes freeDirHandle(uint8_t handle);

// The 256-byte job record the driver writes at job creation, from the port's 63-byte
// capture flags, the number of copies, the job title and the banner user name.
std::array<uint8_t, 256> jobRecord(const uint8_t* captureFlags, uint16_t copies,
                                   const std::string& title, const std::string& bannerUser);
}  // namespace request

constexpr uint16_t kNoSuchVolume = 152;
constexpr std::size_t kMaxListedJobs = 250;

// GetVolumeName: 152 and an empty name when there is no such volume.
uint16_t getVolumeName(Driver& d, uint8_t volume, std::string& name);
// GetQueueJobList: at most 250 job numbers.
uint8_t getQueueJobList(Driver& d, const ObjectId& queue, std::vector<uint16_t>& jobs);

// The operations: completion code, the reply's fields as the driver uses them.
uint8_t getConnectionInfo(Driver& d, uint8_t connection, ObjectId& id, std::string& name);
uint8_t getLoginKey(Driver& d, std::array<uint8_t, 8>& key);
uint8_t loginPlain(Driver& d, const std::string& user, const std::string& password);
uint8_t loginKeyed(Driver& d, const uint8_t encrypted[8], const std::string& user);
uint8_t getObjectId(Driver& d, uint16_t type, const std::string& name, ObjectId& id);
// One step of a scan: `last` goes in and comes back as the found object's id.
uint8_t scanObject(Driver& d, ObjectId& last, uint16_t type, const std::string& pattern,
                   std::string& name);
uint8_t readNetAddress(Driver& d, const std::string& server, std::array<uint8_t, 12>& address);
// Directory services on the preferred connection: a temporary handle for VOL:DIR bound to
// `drive` ("^" for a handle no drive letter stands for), its release, pointing a handle at
// another full path, and one step of a subdirectory scan (`sequence` goes in as the next
// one to ask and comes back as the found entry's).
uint8_t allocTempDirHandle(Driver& d, char drive, const std::string& path, uint8_t& handle);
uint8_t freeDirHandle(Driver& d, uint8_t handle);
uint8_t setDirectoryHandle(Driver& d, uint8_t handle, const std::string& path);
uint8_t scanDirectory(Driver& d, uint8_t handle, uint16_t& sequence, const std::string& pattern,
                      std::string& name);

// A zero-padded name field cut at its terminator and at `size`.
std::string fieldName(const uint8_t* p, std::size_t size);

}  // namespace bvdrv
