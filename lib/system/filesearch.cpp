#include "lib/system/filesearch.h"

#include "lib/system/dos_trap.h"
#include "platform/dos/search.h"

namespace {

constexpr char kModule[] = "LWFINDIT";
constexpr std::size_t kSpecMax = 49;  // 50 with the terminating zero

struct FileSearchState {
  std::string record = std::string(dos::kFindDataSize, '\0');
  dos::DirSearch search;
};

FileSearchState& State() {
  static FileSearchState s;
  return s;
}

std::uint32_t GetLE(const std::string& r, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(r[at + i]);
  return v;
}

std::string Trace(const char* proc) { return std::string(kModule) + "(" + proc + ")"; }

}  // namespace

int FindFirst(const std::string& fileSpec, int attr) {
  return dostrap::Trapped(Trace("FindFirst"), [&](int& status) {
    std::string spec = fileSpec.substr(0, fileSpec.find('\0'));
    if (spec.size() > kSpecMax) spec.resize(kSpecMax);
    int rc = State().search.First(spec, attr, State().record);
    status = rc ? 1000 + rc : 0;
  });
}

int FindNext(std::string& name) {
  name.clear();
  return dostrap::Trapped(Trace("FindNext"), [&](int& status) {
    int rc = State().search.Next(State().record);
    if (rc) {
      status = 1000 + rc;
      return;
    }
    name = FoundName();
  });
}

void GetFindData(FindData& rec) {
  const std::string& r = State().record;
  rec.reserved = r.substr(0, dos::kFindAttrOffset);
  rec.attr = static_cast<unsigned char>(r[dos::kFindAttrOffset]);
  rec.time = static_cast<std::uint16_t>(GetLE(r, dos::kFindTimeOffset, 2));
  rec.date = static_cast<std::uint16_t>(GetLE(r, dos::kFindDateOffset, 2));
  rec.size = GetLE(r, dos::kFindSizeOffset, 4);
  rec.name = r.substr(dos::kFindNameOffset, dos::kFindDataSize - dos::kFindNameOffset);
}

std::string FoundName() {
  std::string n = State().record.substr(dos::kFindNameOffset);
  return n.substr(0, n.find('\0'));
}

void ResetFileSearch() { State() = FileSearchState{}; }
