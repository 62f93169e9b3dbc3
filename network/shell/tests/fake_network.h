// A small network of fake servers for the shell's tests: each answers the requests the
// shell sends itself (address, connection number, logins, directory handles, queue ids)
// and records every other block it is sent.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "connector.h"
#include "login_digest.h"
#include "protocol.h"

namespace brivane {
namespace test {

namespace pr = protocol;

// State shared by every link to one named server. Links read users, directories and queues from it
// and bump nextConnection and openLinks. Each unserved request appends to both seen and function,
// so their entries pair up by index.
struct FakeServer {
  std::vector<uint8_t> address;  // NET_ADDRESS; empty: the server keeps none
  bool keyed = true;
  std::map<std::string, std::pair<uint32_t, std::string>> users;  // name -> id, password
  // Stored with '/', because the handle requests turn '\' into '/' before the lookup, so
  // "SYS:USERS\JDOE" in a request matches.
  std::set<std::string> directories{"SYS:", "SYS:USERS", "SYS:USERS/JDOE", "SYS:PUBLIC"};
  std::map<std::string, uint32_t> queues{{"LASER", 0x00AB0001}};
  // Each new link takes this value and increments it, so links are numbered 1, 2, ... in connect
  // order.
  uint8_t nextConnection = 1;
  int openLinks = 0;
  std::vector<std::vector<uint8_t>> seen;  // blocks of functions the fake does not serve
  std::vector<uint8_t> function;           // their functions
  // Rebuilt by FakeNetwork::connect from every other server that has an address.
  std::map<std::string, std::vector<uint8_t>> known;  // other servers' addresses
  // One is popped per GetBroadcast request, whichever link sends it.
  std::deque<std::string> messages;  // broadcast messages waiting (for any connection)
};

// One connection to a FakeServer. The dead flag sits behind a shared_ptr, so a test can keep it
// via deadFlag after the link is moved away and set it to make the link lost.
class FakeLink : public ServerLink, public LinkHealth {
 public:
  FakeLink(FakeServer& s, std::string name) : s_(s), name_(std::move(name)) {
    ++s_.openLinks;
    number_ = s_.nextConnection++;
  }
  ~FakeLink() override { --s_.openLinks; }
  bool lost() const override { return *dead_; }
  std::shared_ptr<bool> deadFlag() { return dead_; }

  // Answers a completion byte: FFh once dead, A1h when BlockReader cannot read the block.
  // Otherwise the first byte is the sub-function that picks the case.
  uint8_t request(uint8_t function, const std::vector<uint8_t>& block,
                  std::vector<uint8_t>& reply) override {
    reply.clear();
    if (*dead_) return 0xFF;
    auto r = pr::BlockReader::request(block);
    if (!r.ok()) return 0xA1;
    const uint8_t sub = r.u8();
    if (function == pr::kFunctionBindery) return bindery(sub, r, reply);
    if (function == pr::kFunctionMessage && sub == pr::message::kGetBroadcast) {
      // A lone zero byte is the empty message; with "HI" waiting the reply is {2,'H','I'}.
      reply = {0};
      if (!s_.messages.empty()) {
        const std::string m = s_.messages.front();
        s_.messages.pop_front();
        reply = {static_cast<uint8_t>(m.size())};
        reply.insert(reply.end(), m.begin(), m.end());
      }
      return 0;
    }
    if (function == pr::kFunctionDirectory || function == pr::kFunctionService) {
      if (function == pr::kFunctionService && sub == pr::service::kLogout) {
        user_.clear();
        return 0;
      }
      if (function == pr::kFunctionService && sub == pr::service::kGetConnectionNumber) {
        reply = {number_};
        return 0;
      }
      // The temp-handle sub-function is matched under either function, the permanent one only
      // under the service function; two bytes before the name are read and ignored.
      if (sub == pr::dir::kAllocTempDirHandle ||
          (function == pr::kFunctionService && sub == pr::service::kAllocPermDirHandle)) {
        r.u8();
        r.u8();
        std::string path = r.name();
        for (char& c : path) {
          if (c == '\\') c = '/';
        }
        // Dropping one trailing slash lets "SYS:PUBLIC\" match "SYS:PUBLIC".
        if (!path.empty() && path.back() == '/') path.pop_back();
        if (!s_.directories.count(path)) return 0x9C;
        // Handles count up from 1 per link and are not reused after being freed; the reply pairs
        // the handle with FFh.
        const uint8_t h = next_++;
        handles_[h] = path;
        reply = {h, 0xFF};
        return 0;
      }
      if (function == pr::kFunctionDirectory && sub == pr::dir::kFreeDirHandle) {
        return handles_.erase(r.u8()) ? 0 : 0x9B;
      }
      if (function == pr::kFunctionDirectory && sub == pr::dir::kGetDirectoryPath) {
        auto it = handles_.find(r.u8());
        if (it == handles_.end()) return 0x9B;
        // Length-prefixed path as stored, with '/' separators.
        reply.push_back(static_cast<uint8_t>(it->second.size()));
        reply.insert(reply.end(), it->second.begin(), it->second.end());
        return 0;
      }
    }
    // Every other request is recorded and gets success with six fixed bytes, so a test can check
    // what was sent.
    s_.function.push_back(function);
    s_.seen.push_back(block);
    reply = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    return 0;
  }

  std::string user_;
  std::map<uint8_t, std::string> handles_;

 private:
  uint8_t bindery(uint8_t sub, pr::BlockReader& r, std::vector<uint8_t>& reply) {
    switch (sub) {
      case pr::bindery::kReadPropertyValue: {
        const uint16_t type = r.u16();
        const std::string obj = r.name();
        r.u8();
        const std::string prop = r.name();
        // Every server knows the addresses of the servers of its network.
        auto known = s_.known.find(obj);
        // Its own name gives s_.address, a known server its recorded address. The check below
        // refuses an unknown name, an empty address, a non-server type or another property with
        // FBh; the address is copied into a zero-filled 130-byte reply.
        const std::vector<uint8_t>& a =
            obj == name_ ? s_.address : (known == s_.known.end() ? s_.address : known->second);
        if (type != pr::kTypeFileServer || prop != "NET_ADDRESS" || a.empty() ||
            (obj != name_ && known == s_.known.end())) {
          return 0xFB;
        }
        reply.assign(130, 0);
        std::copy(a.begin(), a.end(), reply.begin());
        return 0;
      }
      case pr::bindery::kGetConnectionInfo: {
        // This connection's login: object id, type and name (all 0 when not logged in).
        pr::BlockWriter w;
        // With user_ empty or not in users, the id, type and name are zero; the 54 written bytes
        // are padded to 61.
        auto u = s_.users.find(user_);
        w.u32(u == s_.users.end() ? 0 : u->second.first)
            .u16(u == s_.users.end() ? 0 : pr::kTypeUser)
            .fixed(u == s_.users.end() ? std::string() : user_, 48);
        reply = w.data();
        reply.resize(61, 0);
        return 0;
      }
      case pr::bindery::kScanObject: {
        // File servers only: this one and those it knows, in name order, ids 1, 2, ...
        const uint32_t last = r.u32();
        const uint16_t type = r.u16();
        r.name();
        if (type != pr::kTypeFileServer) return 0xFC;
        std::vector<std::string> names{name_};
        for (const auto& k : s_.known) names.push_back(k.first);
        std::sort(names.begin(), names.end());
        const uint32_t next = last == 0xFFFFFFFF ? 1 : last + 1;
        if (next > names.size()) return 0xFC;
        pr::BlockWriter w;
        w.u32(next).u16(type).fixed(names[next - 1], 48);
        reply = w.data();
        reply.resize(57, 0);
        return 0;
      }
      case pr::bindery::kGetLoginKey:
        // An unkeyed server refuses the key. The last byte counts keys handed out, so successive
        // keys differ and keys_ > 0 shows one was issued.
        if (!s_.keyed) return 0xFF;
        key_ = {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(++keys_)};
        reply.assign(key_.begin(), key_.end());
        return 0;
      case pr::bindery::kGetObjectId: {
        const uint16_t type = r.u16();
        const std::string name = r.name();
        if (type == pr::kTypePrintQueue) {
          auto q = s_.queues.find(name);
          if (q == s_.queues.end()) return 0xFC;
          pr::BlockWriter w;
          w.u32(q->second).u16(type).fixed(name, 48);
          reply = w.data();
          return 0;
        }
        auto u = s_.users.find(name);
        if (u == s_.users.end()) return 0xFC;
        pr::BlockWriter w;
        w.u32(u->second.first).u16(type).fixed(name, 48);
        reply = w.data();
        return 0;
      }
      case pr::bindery::kLoginKeyed: {
        const auto answer = r.bytes(8);
        r.u16();
        const std::string name = r.name();
        auto u = s_.users.find(name);
        // The user id goes big-endian into ServerDigest with the password. The digest is encrypted
        // with the latest key, and all 8 answer bytes must match.
        if (u == s_.users.end() || keys_ == 0) return 0xFF;
        uint8_t id[4] = {static_cast<uint8_t>(u->second.first >> 24),
                         static_cast<uint8_t>(u->second.first >> 16),
                         static_cast<uint8_t>(u->second.first >> 8),
                         static_cast<uint8_t>(u->second.first)};
        uint8_t digest[16];
        ServerDigest(id, reinterpret_cast<const uint8_t*>(u->second.second.data()),
                     u->second.second.size(), digest);
        uint8_t expect[8];
        EncryptWithKey(key_.data(), digest, expect);
        if (std::memcmp(expect, answer.data(), 8) != 0) return 0xFF;
        user_ = name;
        return 0;
      }
      case pr::bindery::kLoginPlain: {
        r.u16();
        const std::string name = r.name();
        const std::string password = r.name();
        auto u = s_.users.find(name);
        // Plain login compares the password text directly.
        if (u == s_.users.end() || u->second.second != password) return 0xFF;
        user_ = name;
        return 0;
      }
      // Only the sub-function byte is recorded, not the block, and the reply echoes it with AAh.
      default:
        s_.function.push_back(pr::kFunctionBindery);
        s_.seen.push_back({sub});
        reply = {sub, 0xAA};
        return 0;
    }
  }

  FakeServer& s_;
  std::string name_;
  uint8_t number_;
  uint8_t next_ = 1;
  unsigned keys_ = 0;
  std::array<uint8_t, 8> key_{};
  std::shared_ptr<bool> dead_ = std::make_shared<bool>(false);
};

class FakeNetwork : public ServerConnector {
 public:
  std::map<std::string, FakeServer> servers;
  // While set, every connect answers unreachable before looking up the name.
  bool down = false;
  // Raw pointers to links now owned by whoever received `link`; they dangle once that owner drops
  // the link.
  FakeLink* last = nullptr;
  std::map<std::string, FakeLink*> lastLink;

  uint8_t connect(const std::string& name, std::unique_ptr<ServerLink>& link) override {
    if (down) return kConnectUnreachable;
    auto it = servers.find(name);
    if (it == servers.end()) return kConnectNoSuchServer;
    // Refreshed at each connect; servers without an address are skipped, so ReadPropertyValue for
    // them answers FBh.
    for (const auto& [other, server] : servers) {
      if (other != name && !server.address.empty()) it->second.known[other] = server.address;
    }
    auto l = std::make_unique<FakeLink>(it->second, name);
    last = l.get();
    lastLink[name] = l.get();
    link = std::move(l);
    return 0;
  }
};

}  // namespace test
}  // namespace brivane
