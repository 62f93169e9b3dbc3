// What the full-name and duplicate checks of an adding run ask of the server: the three
// client library operations they use, with the library's parameters and 16-bit codes.
// The program binds it to the client library; tests give an in-memory server.
#pragma once

#include <cstdint>
#include <string>

namespace velm {

constexpr uint16_t kObjectTypeUser = 0x0100;  // as passed to the library, high byte first
constexpr uint32_t kScanFromStart = 0xFFFFFFFFu;
constexpr std::size_t kSegmentSize = 128;
constexpr uint16_t kNoSuchProperty = 0x89FB;
constexpr uint16_t kNoSuchObject = 0x89FC;
// A name the server does not take ("AC/DC"): no object can have it.
constexpr uint16_t kInvalidName = 0x89EF;

class UserLookup {
 public:
  virtual ~UserLookup() = default;
  // BVSCANOBJECT: the next object of `type` whose name matches `pattern` ("*" all)
  // after `objectID` (kScanFromStart to begin). 0 with `objectID` and `name` set to the
  // object found; any other code ends the scan (kNoSuchObject: no more objects).
  virtual uint16_t scanObject(const std::string& pattern, uint16_t type, uint32_t& objectID,
                              std::string& name) = 0;
  // BVREADPROPERTYVALUE: segment `segment` (1 upward) of property `property` of object
  // `name`. 0 with the 128 bytes in `value` and `moreSegments` non-zero when a set has
  // more segments; kNoSuchProperty when the object has no such property.
  virtual uint16_t readPropertyValue(const std::string& name, uint16_t type,
                                     const std::string& property, uint8_t segment,
                                     uint8_t (&value)[kSegmentSize], uint8_t& moreSegments) = 0;
  // BVGETOBJECTID: 0 with the 32-bit object number when an object of that name and type
  // exists; kNoSuchObject when none does.
  virtual uint16_t getObjectID(const std::string& name, uint16_t type, uint32_t& objectID) = 0;
};

}  // namespace velm
