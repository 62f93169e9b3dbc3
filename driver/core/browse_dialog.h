// The portable part of BROWCON (volumes and directories): the server/volume list, the
// buttons' states, and walking a volume's directories through a temporary directory
// handle. CONNDLGPROC and KEYBOARDDIREDITPROC (driver/win/connection_dialogs.cpp) route
// to these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

constexpr std::size_t kBrowsePathLimit = 120;    // longer paths are refused with a beep
constexpr std::size_t kBrowseResultLimit = 127;  // what OK copies

// "SERVER/VOL:" for every volume of every attached server that GetVolumeName answers;
// with `stopAtGap` a server's volumes end at the first number without a name.
std::vector<std::string> serverVolumeList(Driver& d, bool stopAtGap);

struct BrowseButtons {
  bool loggedIn = false;
  bool attach = true;  // false: logged in and every server of the bindery attached
  bool detach = true;  // false: no server may be detached
};
BrowseButtons browseButtons(Driver& d);

// One volume's directories, walked through a temporary handle (drive letter "^") on the
// volume's server; the handle is freed when another volume is opened and at the end.
class DirectoryBrowser {
 public:
  explicit DirectoryBrowser(Driver& d) : d_(d) {}
  ~DirectoryBrowser() { close(); }
  DirectoryBrowser(const DirectoryBrowser&) = delete;
  DirectoryBrowser& operator=(const DirectoryBrowser&) = delete;

  // "SERVER/VOL:" from the server/volume list: false when the server is not attached or
  // the volume cannot be reached (the list is then empty).
  bool open(const std::string& serverVolume);
  // The directory list: "[..]" first below the volume's root, then the subdirectories.
  const std::vector<std::string>& entries() const { return entries_; }
  // The path field for a selected entry; false when it would be longer than 120.
  bool pathFor(const std::string& entry, std::string& field) const;
  // A double click: enters the entry ("[..]" goes up) and lists it; false when the
  // server refuses (nothing changes then).
  bool enter(const std::string& entry);
  // VOL:DIR/SUB of the directory listed.
  std::string currentPath() const;
  void close();

 private:
  bool list();

  Driver& d_;
  std::string server_;
  uint8_t connection_ = 0;
  std::string volume_;
  std::vector<std::string> dirs_;
  uint8_t handle_ = 0;
  bool open_ = false;
  std::vector<std::string> entries_;
};

}  // namespace bvdrv
