#include "dir_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "names.h"

namespace brivane {
namespace server {

namespace fs = std::filesystem;

namespace {

// What tells a directory changed. The times alone may not move for two changes within
// one clock tick; the link count (one per subdirectory) and the size usually do.
struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  nlink_t links = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && links == o.links && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool stampOf(const fs::path& dir, Stamp& s) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.links = st.st_nlink;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return true;
}

struct Entry {
  Stamp stamp;
  std::unordered_map<std::string, Listed> byName;
  std::shared_ptr<std::vector<Listed>> sorted;  // built when asked for, null when stale
};

constexpr size_t kMaxCached = 256;
std::mutex gMutex;
std::map<std::string, Entry> gCache;

bool readDirectory(const fs::path& dir, std::unordered_map<std::string, Listed>& byName) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = upperCase(it->path().filename().string());
    if (!validDosName(name)) continue;
    std::error_code e2;
    Listed l;
    l.name = name;
    l.host = it->path();
    l.isLink = it->is_symlink(e2);
    l.isDir = it->is_directory(e2);
    // Names that differ only in case: the first in host name order wins.
    auto found = byName.find(name);
    if (found == byName.end() || l.host.filename() < found->second.host.filename()) {
      byName[name] = std::move(l);
    }
  }
  return true;
}

// The cached entry of a directory, read anew when the directory changed. Holds gMutex.
Entry* cached(const fs::path& dir) {
  Stamp stamp;
  if (!stampOf(dir, stamp)) return nullptr;
  auto it = gCache.find(dir.native());
  if (it != gCache.end() && it->second.stamp == stamp) return &it->second;
  Entry fresh;
  fresh.stamp = stamp;
  if (!readDirectory(dir, fresh.byName)) return nullptr;
  // The time is read again: a change during the read must not be cached as seen.
  Stamp after;
  if (!stampOf(dir, after) || !(after == stamp)) fresh.stamp = Stamp{};
  if (gCache.size() >= kMaxCached) gCache.clear();
  Entry& e = gCache[dir.native()];
  e = std::move(fresh);
  return &e;
}

}  // namespace

Listing listDirectory(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(gMutex);
  Entry* e = cached(dir);
  if (!e) return nullptr;
  if (!e->sorted) {
    auto list = std::make_shared<std::vector<Listed>>();
    list->reserve(e->byName.size());
    for (const auto& [name, l] : e->byName) list->push_back(l);
    std::sort(list->begin(), list->end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    e->sorted = list;
  }
  return e->sorted;
}

fs::path findEntry(const fs::path& dir, const std::string& upperName) {
  std::lock_guard<std::mutex> lock(gMutex);
  Entry* e = cached(dir);
  if (!e) return {};
  auto it = e->byName.find(upperName);
  return it == e->byName.end() ? fs::path() : it->second.host;
}

bool makeDirectory(const fs::path& dir, const std::string& name) {
  std::lock_guard<std::mutex> lock(gMutex);
  Stamp before;
  bool known = stampOf(dir, before);
  std::error_code ec;
  if (!fs::create_directory(dir / name, ec)) return false;
  auto it = gCache.find(dir.native());
  if (it == gCache.end()) return true;
  Stamp after;
  if (!known || !(it->second.stamp == before) || !stampOf(dir, after)) {
    gCache.erase(it);
    return true;
  }
  // Our own change: the cached entry takes it in and stays current.
  Listed l;
  l.name = upperCase(name);
  l.host = dir / name;
  l.isDir = true;
  it->second.byName.emplace(l.name, l);
  it->second.sorted.reset();
  it->second.stamp = after;
  return true;
}

}  // namespace server
}  // namespace brivane
