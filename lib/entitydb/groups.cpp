/*
 * Reads, scans and changes the records of the group file, keyed by a three-character upper-case
 * code. A field is changed by reading the whole record, replacing the one field and writing the
 * record back, which keeps the other fields and positions the slot for the update. Scans go on
 * from the position the last call left on the slot, so GetFirstGroup comes before GetNextGroup,
 * and other group calls in between can move it.
 */
#include "lib/entitydb/groups.h"

#include <cctype>

#include "lib/entitydb/dbcall.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBGRPS";
// An unknown selector gives the same status as a missing group, so callers cannot tell the two
// apart.
constexpr int kBadSelector = kBtvKeyNotFound;

// Makes lookups independent of case and length: "ab" becomes "AB" and a blank. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string GroupKey(const std::string& code) {
  std::string k = Fit(code, 3);
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

int ReadGroup(const std::string& code, std::string& rec) {
  rec.assign(kGroupRecLen, ' ');
  std::string key = GroupKey(code);
  SetField(rec, kGrpCode, key);
  return DbCall(kOpGetEqual, kSlotGroup, rec, kGroupRecLen, key, 0);
}

// The update replaces the record the slot is positioned on, so a successful ReadGroup must come
// directly before it. The key is taken from the record and so matches what was read.
int WriteGroup(std::string& rec) {
  std::string key = Field(rec, kGrpCode);
  return DbCall(kOpUpdate, kSlotGroup, rec, kGroupRecLen, key, 0);
}

// The drive or character field a selector names; false for another selector.
bool FlagField(const std::string& which, RecField& f) {
  if (which == "HN") f = kGrpFedDrive;
  else if (which == "JR") f = kGrpStateDrive;
  else if (which == "GP") f = kGrpChar;
  else return false;
  return true;
}

// With "PN" the record's code is handed back in code and value is emptied; with "HN" or "JR" value
// receives a drive and code stays as it was. gp is filled for all three, and "GP" is no selector
// here, unlike in FlagField.
int ScanGroup(int op, std::string& code, const std::string& which, std::string& value,
              std::string& gp) {
  std::string rec(kGroupRecLen, ' ');
  std::string key = GroupKey(code);
  int st = DbCall(op, kSlotGroup, rec, kGroupRecLen, key, 0);
  if (st != 0) return st;
  if (which == "HN") value = Field(rec, kGrpFedDrive);
  else if (which == "JR") value = Field(rec, kGrpStateDrive);
  else if (which == "PN") {
    code = Field(rec, kGrpCode);
    value.clear();
  } else {
    // The slot has already moved to the record that was read when the selector is refused, so a
    // following GetNextGroup goes on after it.
    return kBadSelector;
  }
  gp = Field(rec, kGrpChar);
  return 0;
}

int SetGroupField(const std::string& code, RecField f, const std::string& value) {
  std::string rec;
  int st = ReadGroup(code, rec);
  if (st != 0) return st;
  SetField(rec, f, value);
  return WriteGroup(rec);
}

}  // namespace

int GetGroupName(const std::string& code, std::string& name) {
  return Guarded(kModule, "GetGroupName%", [&] {
    std::string rec;
    int st = ReadGroup(code, rec);
    if (st == 0) name = Field(rec, kGrpName);
    return st;
  });
}

int GetGroupFlag(const std::string& code, const std::string& which, std::string& value) {
  return Guarded(kModule, "GetGroupFlag%", [&] {
    std::string rec;
    int st = ReadGroup(code, rec);
    if (st != 0) return st;
    RecField f{};
    if (!FlagField(which, f)) return kBadSelector;
    value = Field(rec, f);
    return 0;
  });
}

int GetGroupText(const std::string& code, std::string& text) {
  return Guarded(kModule, "GetGroupText%", [&] {
    std::string rec;
    int st = ReadGroup(code, rec);
    if (st == 0) text = Field(rec, kGrpText);
    return st;
  });
}

int GetFirstGroup(std::string& code, const std::string& which, std::string& value,
                  std::string& gp) {
  return Guarded(kModule, "GetFirstGroup%",
                 [&] { return ScanGroup(kOpGetFirst, code, which, value, gp); });
}

int GetNextGroup(std::string& code, const std::string& which, std::string& value,
                 std::string& gp) {
  return Guarded(kModule, "GetNextGroup%",
                 [&] { return ScanGroup(kOpGetNext, code, which, value, gp); });
}

int AddGroup(const std::string& code) {
  return Guarded(kModule, "AddGroup%", [&] {
    // Fields not set below, kGrpChar and kGrpText among them, are stored as binary zeros, not as
    // blanks.
    std::string rec(kGroupRecLen, '\0');
    std::string key = GroupKey(code);
    SetField(rec, kGrpCode, key);
    SetField(rec, kGrpName, "");
    SetField(rec, kGrpFedDrive, "");
    SetField(rec, kGrpStateDrive, "");
    return DbCall(kOpInsert, kSlotGroup, rec, kGroupRecLen, key, 0);
  });
}

int SetGroupName(const std::string& code, const std::string& value) {
  return Guarded(kModule, "SetGroupName%", [&] { return SetGroupField(code, kGrpName, value); });
}

int SetGroupText(const std::string& code, const std::string& value) {
  return Guarded(kModule, "SetGroupText%", [&] { return SetGroupField(code, kGrpText, value); });
}

int SetGroupFlag(const std::string& code, const std::string& which, const std::string& value) {
  return Guarded(kModule, "SetGroupFlag%", [&] {
    std::string rec;
    int st = ReadGroup(code, rec);
    RecField f{};
    // The selector is judged before the read's status, the reverse of GetGroupFlag; in both cases
    // nothing is written.
    if (!FlagField(which, f)) return kBadSelector;
    if (st != 0) return st;
    SetField(rec, f, value);
    return WriteGroup(rec);
  });
}

int DeleteGroup(const std::string& code) {
  return Guarded(kModule, "DeleteGroup%", [&] {
    std::string rec;
    int st = ReadGroup(code, rec);
    if (st != 0) return st;
    std::string key = Field(rec, kGrpCode);
    // The delete removes the record the slot is positioned on, which is why the read comes first
    // and its failure ends the call.
    return DbCall(kOpDelete, kSlotGroup, rec, kGroupRecLen, key, 0);
  });
}
