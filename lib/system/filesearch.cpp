/*
 * Runs the program's single directory search. FindFirst and FindNext fill one shared raw record,
 * which GetFindData and FoundName decode afterwards. A second FindFirst works on the same state,
 * so searches cannot be nested.
 */
#include "lib/system/filesearch.h"

#include "lib/system/guard.h"
#include "lib/system/leword.h"
#include "platform/dos/search.h"

namespace {

constexpr char kModule[] = "LWFINDIT";
constexpr std::size_t kSpecMax = 49;  // 50 with the terminating zero

struct FileSearchState {
  // Full length from the start, so the fixed offsets can be read even before a search.
  std::string record = std::string(dos::kFindDataSize, '\0');
  dos::DirSearch search;
};

FileSearchState& State() {
  static FileSearchState s;
  return s;
}

std::string Trace(const char* proc) { return std::string(kModule) + "(" + proc + ")"; }

}  // namespace

int FindFirst(const std::string& fileSpec, int attr) {
  return Guarded(Trace("FindFirst"), [&](int& status) {
    std::string spec = fileSpec.substr(0, fileSpec.find('\0'));
    if (spec.size() > kSpecMax) spec.resize(kSpecMax);
    int rc = State().search.First(spec, attr, State().record);
    status = rc ? 1000 + rc : 0;
  });
}

int FindNext(std::string& name) {
  // Cleared outside the guard, so an exception also leaves an empty name.
  name.clear();
  return Guarded(Trace("FindNext"), [&](int& status) {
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
  // Low byte first: bytes 34 12 (hex) give 0x1234.
  rec.time = static_cast<std::uint16_t>(LeUnsignedAt(r, dos::kFindTimeOffset, 2));
  rec.date = static_cast<std::uint16_t>(LeUnsignedAt(r, dos::kFindDateOffset, 2));
  rec.size = LeUnsignedAt(r, dos::kFindSizeOffset, 4);
  // Takes the whole fixed-width field, zero byte included; FoundName gives the name cut at that
  // byte.
  rec.name = r.substr(dos::kFindNameOffset, dos::kFindDataSize - dos::kFindNameOffset);
}

std::string FoundName() {
  std::string n = State().record.substr(dos::kFindNameOffset);
  return n.substr(0, n.find('\0'));
}

void ResetFileSearch() { State() = FileSearchState{}; }
