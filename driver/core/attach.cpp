/*
 * Attaches the shell to a server and logs in to it. attachAndLogin checks and upper-cases the
 * names and password and needs a free entry in the eight-entry connection table. It resolves the
 * server's address and either reuses an entry with that address or fills a slot and attaches. It
 * then logs in with the new connection preferred and restores the previous preferred connection.
 * login uses the keyed exchange when the server gives a login key and the plain login otherwise.
 */
#include "attach.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "driver_strings.h"
#include "login_digest.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxPassword = 128;

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

template <typename T>
void wipeBytes(T& a) {
  // The writes go through a volatile pointer, so the compiler keeps them even though the buffer is
  // never read again.
  volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(a.data());
  for (std::size_t i = 0; i < a.size(); ++i) p[i] = 0;
}

}  // namespace

void wipe(std::string& s) {
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

uint16_t login(Driver& d, const std::string& user, const std::string& password, uint8_t id) {
  std::array<uint8_t, 8> key{};
  if (getLoginKey(d, key) != 0) return loginPlain(d, user, password);
  ObjectId object{};
  const uint8_t found = getObjectId(d, kObjectUser, user, object);
  if (found != 0) return found;
  std::array<uint8_t, 24> digest{};  // digest 16, login key 8
  brivane::ServerDigest(object.data(), reinterpret_cast<const uint8_t*>(password.data()),
                        password.size(), digest.data());
  std::array<uint8_t, 8> encrypted{};
  brivane::EncryptWithKey(key.data(), digest.data(), encrypted.data());
  const uint8_t code = loginKeyed(d, encrypted.data(), user);
  if (code == 0) {
    // On success the digest's last 8 bytes take the login key, and all 24 bytes are stored for
    // connection `id`.
    std::copy(key.begin(), key.end(), digest.begin() + 16);
    setLoginDigest(d, id, digest.data());
  }
  wipeBytes(digest);
  wipeBytes(encrypted);
  return code;
}

uint16_t attachAndLogin(Driver& d, const std::string& serverIn, const std::string& userIn,
                        const std::string& passwordIn, bool replace) {
  const uint8_t saved = getPreferredConnection(d);
  if (serverIn.empty() || serverIn.size() > kNameSize) return kBadServerName;
  const std::string server = upper(serverIn);
  const std::string user = upper(userIn);
  std::string password = upper(passwordIn);
  auto finish = [&](uint16_t code) {
    wipe(password);
    return code;
  };
  if (user.empty() || user.size() > kNameSize) return finish(kBadUserName);
  if (password.size() > kMaxPassword) return finish(kPasswordTooLong);

  uint8_t* table = getConnectionIdTable(d);
  uint8_t* names = getServerNameTable(d);
  if (!table || !names) return finish(kNoFreeConnection);
  std::size_t slot = 8;
  for (std::size_t k = 0; k < 8 && slot == 8; ++k) {
    // An entry whose first byte is 0 is free. Connection ids are slot + 1, so slot 2 is id 3.
    if (table[k * kEntrySize] == 0) slot = k;
  }
  if (slot == 8) return finish(kNoFreeConnection);

  std::array<uint8_t, 12> address{};
  const uint8_t found = readNetAddress(d, server, address);
  if (found != 0) return finish(found);

  uint8_t id = 0;
  bool attachedNow = false;
  uint8_t order = 8;
  // In each used entry, byte 1 holds its order and bytes 2 to 13 its address. A matching address
  // reuses that connection. When replacing, the first other used entry is detached and its slot
  // and order are taken over. Otherwise, every entry that farCompare ranks below zero has its
  // order raised by one, and the new entry takes the lowest of their old orders, or 8 when there
  // are none.
  for (std::size_t k = 0; k < 8 && id == 0; ++k) {
    uint8_t* e = table + k * kEntrySize;
    if (e[0] == 0) continue;
    const int cmp = farCompare(address.data(), e + 2, 12);
    if (cmp == 0) {
      id = static_cast<uint8_t>(k + 1);
    } else if (replace) {
      const uint8_t takenOrder = e[1];
      detachServer(d, static_cast<uint8_t>(k + 1));
      slot = k;
      order = takenOrder;
      break;
    } else if (cmp < 0) {
      order = std::min(order, e[1]);
      ++e[1];
    }
  }
  if (id == 0) {
    uint8_t* e = table + slot * kEntrySize;
    e[1] = order;
    std::copy(address.begin(), address.end(), e + 2);
    uint8_t* n = names + slot * kNameSize;
    std::memset(n, 0, kNameSize);
    std::memcpy(n, server.data(), server.size());
    e[0] = 0xFF;
    id = static_cast<uint8_t>(slot + 1);
    const uint8_t attached = attachServer(d, id);
    if (attached != 0) return finish(attached);
    attachedNow = true;
  }
  if (replace) {
    setPrimaryConnection(d, id);
    logoutServer(d, id);
  }
  setPreferredConnection(d, id);
  uint16_t code = login(d, user, password, id);
  // Only a connection this call made is undone on failure. Afterwards codes 0xFF and 0xFC become
  // kCannotAttach, and any other nonzero code below 200 becomes kLoginRefused.
  if (code != 0 && attachedNow && !replace) detachServer(d, id);
  if (code == 0xFF || code == 0xFC) code = kCannotAttach;
  else if (code != 0 && code < 200) code = kLoginRefused;
  setPreferredConnection(d, saved);
  return finish(code);
}

uint16_t attachMessageId(Driver& d, uint16_t code) {
  // Codes below 86 map to string id code + 1000, so kBadUserName (81) gives 1081. An id whose
  // string does not load falls back to IDS_ATTACH_CANNOT.
  const uint16_t id = code < 86 ? static_cast<uint16_t>(code + 1000) : code;
  std::string t;
  return d.platform.loadString(id, t, 256) ? id : IDS_ATTACH_CANNOT;
}

}  // namespace bvdrv
