/*
 * Implements one-page memory handles on memory mappings. AllocateStorePage makes a private page,
 * SetHandleName moves it into a shared-memory object, and FindNamedHandle opens such an object in
 * a later program. MapStorePage then selects the page that the far word and byte calls reach
 * through Frame; with none selected, writes are dropped and reads give 0 or an empty string.
 * State() holds the handle list and the selected handle for the whole process.
 */
#include "platform/ems/handles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr int kFrameSegment = 0xD000;
constexpr size_t kObjectSize = kEmsPageSize + kEmsStampSize;

struct Page {
  std::string name;         // empty while the page is private (allocated, not yet named)
  uint8_t* mem = nullptr;   // kObjectSize bytes
  bool released = false;    // slot no longer in use
};

// What this program knows of the memory manager: the handles it has seen, the one mapped.
struct EmsHandleState {
  // Entries are only appended until Drop clears the list, so a handle keeps its number.
  std::vector<Page> pages;  // handle n is pages[n - 1]
  int mapped = 0;           // handle in the page frame, 0 = none
  ~EmsHandleState() { Drop(); }
  // Unmapping ends private pages for good, while named ones live on as shared-memory objects.
  void Drop() {
    for (Page& p : pages)
      if (p.mem) munmap(p.mem, kObjectSize);
    pages.clear();
    mapped = 0;
  }
};

EmsHandleState& State() {
  static EmsHandleState state;
  return state;
}

// Objects of one user and one installation share a prefix, so parallel installations (and
// other users) never see each other's pages.
std::string Prefix() {
  const char* drives = getenv("KELBRY_DRIVES");
  // Folds the drive setting's text into the prefix. Changing these constants, or the text itself,
  // makes existing pages unreachable under their names.
  uint64_t h = 1469598103934665603ULL;
  for (const char* p = drives ? drives : ""; *p; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 1099511628211ULL;
  }
  char buf[64];
  snprintf(buf, sizeof buf, "kelbry-ems-%u-%016llx-", static_cast<unsigned>(geteuid()),
           static_cast<unsigned long long>(h));
  return buf;
}

// Handle names may hold any byte; the object name carries them in hexadecimal.
std::string ObjectName(const std::string& name) {
  // Two digits per byte, so "AB" becomes "4142" and a '/' in a handle name cannot break the object
  // name.
  static const char* hex = "0123456789abcdef";
  std::string out = "/" + Prefix();
  for (unsigned char c : name) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

int CountObjects() {
  std::error_code ec;
  const std::string prefix = Prefix();
  int n = 0;
  // Directory entries lack the leading '/' that ObjectName adds, so the bare prefix is compared.
  // If the folder cannot be opened, the count is 0.
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// Handle 0, the "nothing mapped" value, gives null here. The pointer holds only until the next
// AddPage or Drop, since the vector may move its elements.
Page* Find(int handle) {
  auto& pages = State().pages;
  if (handle < 1 || handle > static_cast<int>(pages.size())) return nullptr;
  Page& p = pages[handle - 1];
  return (p.released || !p.mem) ? nullptr : &p;
}

uint8_t* Frame(int segment) {
  if (segment != kFrameSegment || EmsPageCount() <= 0) return nullptr;
  // Looked up on each access, so the frame follows a page whose memory SetHandleName has replaced.
  Page* p = Find(State().mapped);
  return p ? p->mem : nullptr;
}

int AddPage(uint8_t* mem, const std::string& name) {
  Page p;
  p.mem = mem;
  p.name = name;
  State().pages.push_back(p);
  return static_cast<int>(State().pages.size());
}

}  // namespace

int EmsPageCount() {
  const char* v = getenv("KELBRY_EMS_PAGES");
  if (!v || !*v) return 0;
  long n = strtol(v, nullptr, 10);
  // "-3" gives 0, "5000" gives 2048, and text without a leading number gives 0.
  return n < 0 ? 0 : (n > 2048 ? 2048 : static_cast<int>(n));
}

int EmsPagesInUse() {
  int pending = 0;
  // Named pages are already counted as objects, so only unnamed ones are added: 3 objects and 1
  // private page make 4.
  for (const Page& p : State().pages)
    if (!p.released && p.mem && p.name.empty()) ++pending;
  return CountObjects() + pending;
}

int PageFrameSegment() { return EmsPageCount() > 0 ? kFrameSegment : 0; }

int FindNamedHandle(const std::string& name) {
  if (EmsPageCount() <= 0 || name.empty()) return -1;
  // A page this program already knows keeps its handle; opening it again would add a second one
  // for the same memory.
  auto& pages = State().pages;
  for (size_t i = 0; i < pages.size(); ++i)
    if (!pages[i].released && pages[i].mem && pages[i].name == name)
      return static_cast<int>(i + 1);
  int fd = shm_open(ObjectName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  // Only our own, private, whole pages are taken.
  bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
            st.st_size == static_cast<off_t>(kObjectSize);
  void* mem = ok ? mmap(nullptr, kObjectSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                 : MAP_FAILED;
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  if (mem == MAP_FAILED) return -1;
  return AddPage(static_cast<uint8_t*>(mem), name);
}

void AllocateStorePage(int& handle) {
  // Set first, so that each early return reports failure.
  handle = -1;
  if (EmsPagesInUse() >= EmsPageCount()) return;
  // Anonymous memory starts as zeros, page and stamp alike.
  void* mem = mmap(nullptr, kObjectSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (mem == MAP_FAILED) return;
  handle = AddPage(static_cast<uint8_t*>(mem), "");
}

void SetHandleName(int handle, const std::string& name, int& status) {
  status = -1;
  Page* p = Find(handle);
  if (!p || !p->name.empty() || name.empty()) return;
  const std::string object = ObjectName(name);
  // O_EXCL makes a taken name fail, so an existing page is never overwritten.
  int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  void* mem = MAP_FAILED;
  // fchmod sets the mode whatever the umask, and ftruncate gives the full 16384 + 64 bytes;
  // FindNamedHandle refuses an object with another size or with group or other permissions.
  if (fchmod(fd, 0600) == 0 && ftruncate(fd, kObjectSize) == 0)
    mem = mmap(nullptr, kObjectSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mem == MAP_FAILED) {
    // Removes the half-made object, which would otherwise keep the name occupied.
    shm_unlink(object.c_str());
    return;
  }
  // The content, stamp included, must be copied before the private page is unmapped. The handle
  // number stays the same.
  memcpy(mem, p->mem, kObjectSize);
  munmap(p->mem, kObjectSize);
  p->mem = static_cast<uint8_t*>(mem);
  p->name = name;
  status = 0;
}

int MapStorePage(int handle) {
  if (!Find(handle) || EmsPageCount() <= 0) return -1;
  State().mapped = handle;
  return 0;
}

void StoreFarWord(int segment, int offset, int value) {
  uint8_t* f = Frame(segment);
  // The last offset for a word is 16382; the stamp behind the page stays out of reach.
  if (!f || offset < 0 || offset + 2 > kEmsPageSize) return;
  f[offset] = static_cast<uint8_t>(value & 0xFF);
  f[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

int ReadFarWord(int segment, int offset) {
  uint8_t* f = Frame(segment);
  if (!f || offset < 0 || offset + 2 > kEmsPageSize) return 0;
  // The word is signed: bytes FF FF read as -1.
  return static_cast<int16_t>(f[offset] | (f[offset + 1] << 8));
}

void StoreFarBytes(int segment, int offset, const std::string& bytes) {
  uint8_t* f = Frame(segment);
  // The negative test must come first, because the sum is computed unsigned.
  if (!f || offset < 0 || offset + bytes.size() > static_cast<size_t>(kEmsPageSize)) return;
  memcpy(f + offset, bytes.data(), bytes.size());
}

std::string ReadFarBytes(int segment, int offset, int length) {
  uint8_t* f = Frame(segment);
  if (!f || offset < 0 || length < 0 || offset + length > kEmsPageSize) return "";
  return std::string(reinterpret_cast<const char*>(f + offset), length);
}

std::string HandleStamp(int handle) {
  Page* p = Find(handle);
  if (!p) return "";
  return std::string(reinterpret_cast<const char*>(p->mem + kEmsPageSize), kEmsStampSize);
}

void SetHandleStamp(int handle, const std::string& stamp) {
  Page* p = Find(handle);
  if (!p) return;
  std::string s = stamp.substr(0, kEmsStampSize);
  // Zero padding clears what a longer earlier stamp left behind.
  s.resize(kEmsStampSize, '\0');
  memcpy(p->mem + kEmsPageSize, s.data(), kEmsStampSize);
}

void ResetEmsHandles() { State().Drop(); }

void ReleaseAllEmsPages() {
  State().Drop();
  std::error_code ec;
  const std::string prefix = Prefix();
  // Names are collected first, so the directory does not change while it is being read.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0) names.push_back(n);
  }
  for (const std::string& n : names) shm_unlink(("/" + n).c_str());
}
