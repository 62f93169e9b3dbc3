// The request and reply blocks that travel between a workstation and a file server:
// function and subfunction numbers, completion codes, object types, rights bits, and a
// small writer and reader for the block framing. Both ends use this header: the server
// parses with BlockReader, the client library and the shell encode with BlockWriter.
// docs/protocol.md lists every request with its request and reply layout.
//
// Framing. A request block is a 16-bit length L, low byte first, then L bytes whose first
// byte is the subfunction. Inside the block every number that belongs to the server
// (object ids, types, counts, sequences, sizes) travels high byte first, and names are
// length-prefixed (one length byte, no terminator). A reply is the reply data alone,
// without a length word; the shell copies it into the room the caller offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brivane {
namespace protocol {

// ---------------------------------------------------------------------------------------
// Functions (the shell call that carries the block).
constexpr uint8_t kFunctionPrint = 0xE0;      // print services
constexpr uint8_t kFunctionMessage = 0xE1;    // broadcast messages between connections
constexpr uint8_t kFunctionDirectory = 0xE2;  // directory services
constexpr uint8_t kFunctionBindery = 0xE3;    // connection, bindery, queue and file info
constexpr uint8_t kFunctionService = 0xF2;    // this server's own services, same framing

// Subfunctions of E0h.
namespace print {
constexpr uint8_t kGetPrinterQueue = 0x0A;
}

// Subfunctions of E2h.
namespace dir {
constexpr uint8_t kSetDirectoryHandle = 0x00;
constexpr uint8_t kGetDirectoryPath = 0x01;
constexpr uint8_t kScanDirectory = 0x02;
constexpr uint8_t kGetDirRights = 0x03;
constexpr uint8_t kGetVolumeName = 0x06;
constexpr uint8_t kAllocTempDirHandle = 0x13;
constexpr uint8_t kFreeDirHandle = 0x14;
constexpr uint8_t kScanEntry = 0x1E;
constexpr uint8_t kProbeExtendedDirectory = 0x20;
constexpr uint8_t kSetEntry = 0x25;
constexpr uint8_t kGetEntryRights = 0x2A;
}  // namespace dir

// Subfunctions of E3h.
namespace bindery {
constexpr uint8_t kScanFileInfo = 0x0F;
constexpr uint8_t kSetFileInfo = 0x10;
constexpr uint8_t kGetServerInfo = 0x11;
constexpr uint8_t kLoginPlain = 0x14;
constexpr uint8_t kGetConnectionInfo = 0x16;
constexpr uint8_t kGetLoginKey = 0x17;
constexpr uint8_t kLoginKeyed = 0x18;
constexpr uint8_t kGetObjectId = 0x35;
constexpr uint8_t kGetObjectName = 0x36;
constexpr uint8_t kScanObject = 0x37;
constexpr uint8_t kReadPropertyValue = 0x3D;
constexpr uint8_t kCreateQueueJob = 0x68;
constexpr uint8_t kStartQueueJob = 0x69;
constexpr uint8_t kRemoveQueueJob = 0x6A;
constexpr uint8_t kGetQueueJobList = 0x6B;
constexpr uint8_t kReadQueueJob = 0x6C;
constexpr uint8_t kChangeQueueJob = 0x6D;
constexpr uint8_t kGetQueueJobSize = 0x78;
}  // namespace bindery

// Subfunctions of E1h, the broadcast messages (docs/protocol.md).
namespace message {
constexpr uint8_t kSendBroadcast = 0x00;
constexpr uint8_t kGetBroadcast = 0x01;
constexpr std::size_t kMaxText = 58;     // characters of one message
constexpr std::size_t kMaxWaiting = 6;   // messages a connection keeps until it reads them
constexpr uint8_t kKept = 0x00;          // per-connection results of a send
constexpr uint8_t kWaitingFull = 0xFC;
constexpr uint8_t kNotConnected = 0xFD;
}  // namespace message

// Subfunctions of F2h, the requests of our own (docs/protocol.md).
namespace service {
constexpr uint8_t kCreateObject = 0x01;
constexpr uint8_t kDeleteObject = 0x02;
constexpr uint8_t kRenameObject = 0x03;
constexpr uint8_t kChangeObjectSecurity = 0x04;
constexpr uint8_t kCreateProperty = 0x05;
constexpr uint8_t kDeleteProperty = 0x06;
constexpr uint8_t kChangePropertySecurity = 0x07;
constexpr uint8_t kScanProperty = 0x08;
constexpr uint8_t kWritePropertyValue = 0x09;
constexpr uint8_t kAddObjectToSet = 0x0A;
constexpr uint8_t kDeleteObjectFromSet = 0x0B;
constexpr uint8_t kIsObjectInSet = 0x0C;
constexpr uint8_t kChangePassword = 0x0D;
constexpr uint8_t kGetAccessLevel = 0x0E;
constexpr uint8_t kLogout = 0x0F;
constexpr uint8_t kGetConnectionNumber = 0x10;
constexpr uint8_t kGetVolumeNumber = 0x11;
constexpr uint8_t kCreateDirectory = 0x12;
constexpr uint8_t kDeleteDirectory = 0x13;
constexpr uint8_t kScanDirectoryInfo = 0x14;
constexpr uint8_t kAddTrustee = 0x15;
constexpr uint8_t kDeleteTrustee = 0x16;
constexpr uint8_t kScanObjectTrusteePaths = 0x17;
constexpr uint8_t kScanDirectoryTrustees = 0x18;
constexpr uint8_t kGetEffectiveRights = 0x19;
constexpr uint8_t kGetVolumeRestriction = 0x1A;
constexpr uint8_t kSetVolumeLimit = 0x1B;
constexpr uint8_t kRemoveVolumeRestriction = 0x1C;
constexpr uint8_t kAllocPermDirHandle = 0x1D;
constexpr uint8_t kGetHostPath = 0x1E;
constexpr uint8_t kNoteFileCreated = 0x1F;
constexpr uint8_t kWriteQueueJobData = 0x20;
constexpr uint8_t kReadQueueJobData = 0x21;
constexpr uint8_t kBeginUnit = 0x22;
constexpr uint8_t kEndUnit = 0x23;
constexpr uint8_t kAddingRunLock = 0x24;
constexpr uint8_t kRequestBatch = 0x25;
constexpr uint8_t kReadBatch = 0x26;
constexpr uint8_t kScanObjects = 0x27;
}  // namespace service

// A request batch (F2h 25h) carries several requests of its connection in one message, so
// that a client that knows what it will send next does not wait for every answer. It
// holds only requests that change something and answer nothing but their completion code
// (object, property, value, set, password, directory, trustee and limit changes): the
// requests whose answers a workstation follows (logins, units, handles) travel alone.
bool batchable(uint8_t function, uint8_t subfunction);
// At most this many requests in one batch, and the batch block within a 16-bit length.
constexpr std::size_t kMaxBatchRequests = 64;
constexpr std::size_t kMaxBatchBlock = 60000;

// A read batch (F2h 26h) carries reads of its connection in one message and answers each
// of them with its completion code and reply: a client that knows what it will read next
// (the lines of a page of users) asks for all of it at once. The reads are carried out
// together, in one read transaction, so they see one state of the server. It holds only
// requests that change nothing: object, property, set and volume look-ups and scans. The
// answers stop before the reply passes kMaxBatchBlock bytes; the reply says how many
// were carried out, and the client sends the rest again.
bool readBatchable(uint8_t function, uint8_t subfunction);
// A scan of objects (F2h 27h) answers at most this many objects in one reply.
constexpr std::size_t kMaxScanObjects = 32;

// ---------------------------------------------------------------------------------------
// Completion codes: the server's 89xxh codes. ServerLink::request returns the low byte.
namespace code {
constexpr uint16_t kSuccess = 0x0000;
// Files and directories.
constexpr uint16_t kNoCreatePrivilege = 0x8984;
constexpr uint16_t kNoDeletePrivilege = 0x898A;
constexpr uint16_t kNoModifyPrivilege = 0x898C;
constexpr uint16_t kNoSuchVolume = 0x8998;
constexpr uint16_t kBadDirectoryHandle = 0x899B;
constexpr uint16_t kInvalidPath = 0x899C;
constexpr uint16_t kDirectoryNotEmpty = 0x89A0;
constexpr uint16_t kMalformedRequest = 0x89A1;   // of our own: a block that does not parse
constexpr uint16_t kUnknownRequest = 0x89A2;     // of our own: no such function/subfunction
constexpr uint16_t kServerFailure = 0x89A3;      // of our own: storage failed or stayed busy
constexpr uint16_t kRunLocked = 0x89A4;          // of our own: another adding run holds the server
constexpr uint16_t kNoDirectoryRights = 0x89A8;  // of our own: no rights to scan or read
// Logins.
constexpr uint16_t kTooManyConnections = 0x89D9;  // the object's connection limit
constexpr uint16_t kLoginTimeRestricted = 0x89DA;
constexpr uint16_t kAccountDisabled = 0x89DC;     // disabled or expired account
constexpr uint16_t kPasswordExpired = 0x89DE;     // expired and no grace login left
constexpr uint16_t kIntruderLockout = 0x89C5;     // locked for a while after bad logins
// Queues.
constexpr uint16_t kNoSuchQueue = 0x89D1;
constexpr uint16_t kNoQueueRights = 0x89D3;
constexpr uint16_t kQueueFull = 0x89D4;
constexpr uint16_t kNoSuchJob = 0x89D5;
constexpr uint16_t kNoJobRights = 0x89D6;
constexpr uint16_t kJobBeingServiced = 0x89D7;
// Bindery.
constexpr uint16_t kWrongPropertyKind = 0x89E8;  // set request on an item or the reverse
constexpr uint16_t kAlreadyMember = 0x89E9;
constexpr uint16_t kNotMember = 0x89EA;
constexpr uint16_t kNoSuchSegment = 0x89EC;
constexpr uint16_t kPropertyExists = 0x89ED;
constexpr uint16_t kObjectExists = 0x89EE;      // of our own: the name is taken
constexpr uint16_t kInvalidName = 0x89EF;
constexpr uint16_t kInvalidSecurity = 0x89F1;
constexpr uint16_t kNoObjectReadPrivilege = 0x89F2;
constexpr uint16_t kNoObjectRenamePrivilege = 0x89F3;
constexpr uint16_t kNoObjectDeletePrivilege = 0x89F4;
constexpr uint16_t kNoObjectCreatePrivilege = 0x89F5;
constexpr uint16_t kNoPropertyDeletePrivilege = 0x89F6;
constexpr uint16_t kNoPropertyCreatePrivilege = 0x89F7;
constexpr uint16_t kNoPropertyWritePrivilege = 0x89F8;
constexpr uint16_t kNoPropertyReadPrivilege = 0x89F9;
constexpr uint16_t kNoSuchProperty = 0x89FB;
constexpr uint16_t kNoSuchObject = 0x89FC;
constexpr uint16_t kNoSuchConnection = 0x89FD;
constexpr uint16_t kFailure = 0x89FF;  // bad password, end of a scan, no such entry

constexpr uint8_t lowByte(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }
// The 89xxh code for a completion byte (0 stays 0).
constexpr uint16_t fromByte(uint8_t b) { return b == 0 ? 0 : static_cast<uint16_t>(0x8900 | b); }
}  // namespace code

// ---------------------------------------------------------------------------------------
// Object types (on the wire high byte first).
constexpr uint16_t kTypeWild = 0xFFFF;
constexpr uint16_t kTypeUser = 0x0001;
constexpr uint16_t kTypeGroup = 0x0002;
constexpr uint16_t kTypePrintQueue = 0x0003;
constexpr uint16_t kTypeFileServer = 0x0004;

constexpr uint32_t kScanStart = 0xFFFFFFFFu;  // last object id / sequence that starts a scan

// Security byte: low nibble read, high nibble write.
constexpr uint8_t kAccessAnyone = 0;
constexpr uint8_t kAccessLoggedIn = 1;
constexpr uint8_t kAccessObject = 2;
constexpr uint8_t kAccessSupervisor = 3;
constexpr uint8_t kAccessServer = 4;

// Property flags of CreateProperty / ScanProperty / ReadPropertyValue.
constexpr uint8_t kPropertyDynamic = 0x01;
constexpr uint8_t kPropertySet = 0x02;

// Object flags of CreateObject.
constexpr uint8_t kObjectStatic = 0x00;
constexpr uint8_t kObjectDynamic = 0x01;

constexpr size_t kSegmentSize = 128;
constexpr size_t kIdsPerSegment = 32;
constexpr size_t kMaxObjectName = 47;
constexpr size_t kMaxPropertyName = 15;
constexpr size_t kMaxPassword = 128;
constexpr size_t kJobRecordSize = 256;
constexpr size_t kMaxJobList = 250;
constexpr size_t kMaxJobDataChunk = 4096;

// Directory rights (16-bit trustee rights mask).
constexpr uint16_t kRightRead = 0x0001;
constexpr uint16_t kRightWrite = 0x0002;
constexpr uint16_t kRightCreate = 0x0008;
constexpr uint16_t kRightErase = 0x0010;
constexpr uint16_t kRightAccessControl = 0x0020;
constexpr uint16_t kRightFileScan = 0x0040;
constexpr uint16_t kRightModify = 0x0080;
constexpr uint16_t kRightSupervisor = 0x0100;
constexpr uint16_t kRightsAll = 0x01FF;

// 32-bit file attributes (extended style). The old-style attribute byte is bits 0..7,
// the old-style extended attribute byte bits 8..15.
constexpr uint32_t kAttrReadOnly = 0x00000001;
constexpr uint32_t kAttrHidden = 0x00000002;
constexpr uint32_t kAttrSystem = 0x00000004;
constexpr uint32_t kAttrDirectory = 0x00000010;
constexpr uint32_t kAttrArchive = 0x00000020;
constexpr uint32_t kAttrSharable = 0x00000080;
constexpr uint32_t kAttrTransactional = 0x00001000;
constexpr uint32_t kAttrPurgeImmediate = 0x00010000;
constexpr uint32_t kAttrRenameInhibit = 0x00020000;
constexpr uint32_t kAttrDeleteInhibit = 0x00040000;

// Search attributes of ScanEntry / ScanFileInfo: which entries besides plain files match.
constexpr uint8_t kSearchHidden = 0x02;
constexpr uint8_t kSearchSystem = 0x04;
constexpr uint8_t kSearchDirectories = 0x10;

// Job control flags (+27 of the job record).
constexpr uint8_t kJobEntryOpen = 0x20;
constexpr uint8_t kJobUserHold = 0x40;
constexpr uint8_t kJobOperatorHold = 0x80;

// ---------------------------------------------------------------------------------------
// Writes a block. Numbers go high byte first; finish() puts the 16-bit little-endian
// length in front (request blocks); data() is the bare bytes (replies).
class BlockWriter {
 public:
  BlockWriter& u8(uint8_t v);
  BlockWriter& u16(uint16_t v);
  BlockWriter& u32(uint32_t v);
  BlockWriter& u16le(uint16_t v);
  BlockWriter& u32le(uint32_t v);
  BlockWriter& bytes(const void* data, size_t n);
  BlockWriter& bytes(const std::vector<uint8_t>& v) { return bytes(v.data(), v.size()); }
  // One length byte then the characters; a longer text is cut at 255.
  BlockWriter& name(const std::string& s);
  // Exactly n bytes: the text, cut at n, padded with zero bytes.
  BlockWriter& fixed(const std::string& s, size_t n);
  BlockWriter& zeros(size_t n);
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  // The request block: 16-bit little-endian length, then the bytes written.
  std::vector<uint8_t> finish() const;

 private:
  std::vector<uint8_t> data_;
};

// Reads a block. Every read checks the remaining length; the first read past the end
// marks the reader failed and every later read yields zero, so a parser reads all its
// fields and then asks ok() (and atEnd() where the block must hold nothing more).
class BlockReader {
 public:
  BlockReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  explicit BlockReader(const std::vector<uint8_t>& v) : BlockReader(v.data(), v.size()) {}
  // A request block: checks that the length word matches the block and reads past it.
  // Returns a failed reader when the block is shorter than 2 bytes or its length differs.
  static BlockReader request(const std::vector<uint8_t>& block);

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint16_t u16le();
  uint32_t u32le();
  std::vector<uint8_t> bytes(size_t n);
  void skip(size_t n);
  std::string name();                // length byte, then the characters
  std::string fixed(size_t n);       // n bytes, cut at the first zero byte
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && p_ == end_; }
  size_t remaining() const { return ok_ ? static_cast<size_t>(end_ - p_) : 0; }

 private:
  bool take(size_t n);
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

}  // namespace protocol
}  // namespace brivane
