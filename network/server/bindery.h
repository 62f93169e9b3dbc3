// The server's directory of objects: objects, properties, item values, sets and
// passwords, with the access checks of the security bytes. Every operation returns the
// server's completion code (0 on success) and works inside the caller's transaction.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store.h"

namespace brivane {
namespace server {

struct ObjectInfo {
  uint32_t id = 0;
  uint16_t type = 0;
  std::string name;
  bool dynamic = false;
  uint8_t security = 0;
};

struct PropertyInfo {
  std::string name;
  uint8_t flags = 0;  // protocol::kPropertyDynamic | kPropertySet
  uint8_t security = 0;
  uint32_t seq = 0;
  bool isSet() const { return (flags & 0x02) != 0; }
};

using Digest = std::array<uint8_t, 16>;

class Bindery {
 public:
  Bindery(Database& db, const Caller& caller) : db_(db), caller_(caller) {}

  // Objects.
  uint16_t createObject(const std::string& name, uint16_t type, bool dynamic, uint8_t security,
                        uint32_t* newId = nullptr);
  uint16_t deleteObject(const std::string& name, uint16_t type);
  uint16_t renameObject(const std::string& name, uint16_t type, const std::string& newName);
  uint16_t changeObjectSecurity(const std::string& name, uint16_t type, uint8_t security);
  // Finds a visible object by name and type (FFFFh: any). `forLogin` also finds users
  // for a connection that is not logged in.
  uint16_t findObject(const std::string& name, uint16_t type, ObjectInfo& out,
                      bool forLogin = false);
  uint16_t objectById(uint32_t id, ObjectInfo& out);
  uint16_t scanObject(uint32_t lastId, uint16_t type, const std::string& pattern,
                      ObjectInfo& out, bool& hasProperties);

  // Properties.
  uint16_t createProperty(const std::string& object, uint16_t type, const std::string& property,
                          uint8_t flags, uint8_t security);
  uint16_t deleteProperty(const std::string& object, uint16_t type, const std::string& property);
  uint16_t changePropertySecurity(const std::string& object, uint16_t type,
                                  const std::string& property, uint8_t security);
  uint16_t scanProperty(const std::string& object, uint16_t type, uint32_t lastSeq,
                        const std::string& pattern, PropertyInfo& out, bool& hasValue,
                        bool& more);
  // Segment `segment` (from 1): 128 bytes, `more` when further segments follow.
  uint16_t readValue(const std::string& object, uint16_t type, const std::string& property,
                     uint8_t segment, std::vector<uint8_t>& value, bool& more, uint8_t& flags);
  uint16_t writeValue(const std::string& object, uint16_t type, const std::string& property,
                      uint8_t segment, bool more, const std::vector<uint8_t>& value);

  // Sets. 0 from isInSet means a member.
  uint16_t addToSet(const std::string& object, uint16_t type, const std::string& property,
                    const std::string& member, uint16_t memberType);
  uint16_t deleteFromSet(const std::string& object, uint16_t type, const std::string& property,
                         const std::string& member, uint16_t memberType);
  uint16_t isInSet(const std::string& object, uint16_t type, const std::string& property,
                   const std::string& member, uint16_t memberType);

  // Passwords.
  uint16_t changePassword(const std::string& object, uint16_t type, const std::string& oldPassword,
                          const std::string& newPassword);
  static Digest passwordDigest(uint32_t objectId, const std::string& password);
  // The digest a login is checked against; none while PASSWORD holds no value: an
  // account whose password was never set accepts no password at all.
  std::optional<Digest> storedDigest(uint32_t objectId);

  // Direct access for the server itself (no rights checked): used by set-up, logins and
  // the network's tool.
  bool readItem(uint32_t objectId, const std::string& property, uint8_t segment,
                std::vector<uint8_t>& value);
  bool writeItem(uint32_t objectId, const std::string& property, uint8_t segment,
                 const std::vector<uint8_t>& value);
  std::vector<uint32_t> setMembers(uint32_t objectId, const std::string& property);
  bool propertyOf(uint32_t objectId, const std::string& property, PropertyInfo& out);
  std::vector<PropertyInfo> properties(uint32_t objectId);
  bool addMember(uint32_t objectId, const std::string& property, uint32_t memberId);

 private:
  uint16_t lookup(const std::string& name, uint16_t type, ObjectInfo& out, bool forLogin);
  uint16_t setTarget(const std::string& object, uint16_t type, const std::string& property,
                     const std::string& member, uint16_t memberType, bool write,
                     ObjectInfo& obj, ObjectInfo& mem);
  bool visible(const ObjectInfo& o) const;
  uint32_t nextObjectId();

  Database& db_;
  const Caller& caller_;
};

}  // namespace server
}  // namespace brivane
