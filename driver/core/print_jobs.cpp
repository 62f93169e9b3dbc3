#include "print_jobs.h"

#include <algorithm>
#include <cctype>

#include "shellcalls.h"

namespace bvdrv {

namespace {

constexpr std::size_t kServers = 8;

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

OpenJob* OpenJobTable::freeEntry() {
  for (OpenJob& e : entries_) {
    if (e.inUse != kJobInUse) return &e;
  }
  return nullptr;
}

OpenJob* OpenJobTable::find(uint16_t handle) {
  for (OpenJob& e : entries_) {
    if (e.inUse == kJobInUse && e.handle == handle) return &e;
  }
  return nullptr;
}

std::size_t OpenJobTable::inUse() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const OpenJob& e) { return e.inUse == kJobInUse; }));
}

FarPtr capturePointer(const uint8_t* flags, std::size_t at) {
  return FarPtr{static_cast<uint16_t>(flags[at + 2] | flags[at + 3] << 8),
                static_cast<uint16_t>(flags[at] | flags[at + 1] << 8)};
}

std::vector<uint8_t> printerString(Driver& d, FarPtr block) {
  if (block.null()) return {};
  // The shell keeps the strings in its own (conventional) memory: the pointer is a
  // real-mode address whatever mode the driver runs in.
  const uint8_t* head = d.dos.memory().real(block.seg, block.off, 4);
  if (!head) return {};
  const std::size_t n = static_cast<std::size_t>(head[2] | head[3] << 8);
  if (n == 0) return {};
  const uint8_t* text = d.dos.memory().real(block.seg, block.off, 4 + n);
  if (!text) return {};
  return std::vector<uint8_t>(text + 4, text + 4 + n);
}

bool isZero(const ObjectId& id) {
  return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

ObjectId findQueue(Driver& d, const std::string& server, const std::string& queue,
                   uint16_t& connection) {
  connection = 0;
  ObjectId id{};
  if (!server.empty()) {
    const uint8_t* names = getServerNameTable(d);
    if (!names) return id;
    for (std::size_t i = 0; i < kServers; ++i) {
      if (sameName(fieldName(names + i * kNameSize, kNameSize), server)) {
        connection = static_cast<uint16_t>(i + 1);
        setPreferredConnection(d, static_cast<uint8_t>(connection));
        break;
      }
    }
  }
  std::string upper = queue;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (getObjectId(d, kObjectPrintQueue, upper, id) != 0) id = ObjectId{};
  return id;
}

}  // namespace bvdrv
