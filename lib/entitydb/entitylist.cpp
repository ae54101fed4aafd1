/*
 * Builds a code list from the entity records and lets the user pick from it. Each picker prepares
 * a list control, has EntList fill a list and then runs the selection; SelectEntity and
 * SelectEntitiesToPrint delete the list themselves, while SelectEntities leaves it to its caller.
 * SelectEntity also stores the chosen entity's details in system control fields, from which
 * ShowStatusLine builds its text. The entity file must be open beforehand.
 */
#include "lib/entitydb/entitylist.h"

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/records.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "lib/system/wiring.h"

namespace {

constexpr const char* kModule = "LWDBENTL";

EntityListState g_state;

int ListOp(int op, ListControl& lc, std::string code = "", std::string desc = "",
           int index = 0) {
  std::string mark;
  return SetCodeList(op, code, mark, desc, index, lc.slot);
}

}  // namespace

EntityListState& EntityLists() { return g_state; }
void ResetEntityListState() { g_state = EntityListState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetEntityListState);
}  // namespace

ListControl EntityListControl(int mode) {
  ListControl lc;
  lc.mode = mode;
  lc.codeWidth = 3;
  lc.descWidth = 30;
  lc.topRow = 4;
  lc.leftColumn = 40;
  lc.helpId = "";
  return lc;
}

// Allows 40 bytes an entry and holds back 2000. With 512000 bytes free, 1000 records need 40000
// and keep their capacity of 1000, while 20000 records would need 800000 and are cut to 510000 /
// 40 = 12750.
int32_t EntityListCapacity(int32_t n, int32_t freeMemory) {
  int32_t capacity = n;
  if (freeMemory - 2000 < capacity * 40) capacity = (freeMemory - 2000) / 40;
  return capacity;
}

int EntList(ListControl& lc, int& count) {
  Trace().ModuleTraceName = std::string(kModule) + "/EntList%";
  count = 0;
  int32_t n = 0, keys = 0;
  int st = GetFileStats(n, keys, 1);
  if (st == 0 && n > 0) {
    int32_t capacity = EntityListCapacity(n, g_state.freeFarMemory);
    // The pickers take a nonzero slot as a list to delete, so an old number must not survive into
    // a create that fails.
    lc.slot = 0;
    st = ListOp(kCLCreateFile, lc, "", "", static_cast<int>(capacity));
    if (st == 0) {
      std::string rec(kEntityRecLen, ' ');
      int rc = GetFirstEntity(rec);
      while (rc == 0) {
        ++count;
        rc = ListOp(kCLAppend, lc, Field(rec, kEntCode), Field(rec, kEntName).substr(0, 30));
        if (rc == 0) rc = GetNextEntity(rec);
      }
      // Running off the end is the normal way out of the loop; another status, from the read or
      // from the append, is kept and reported below.
      if (BtvEndOfScan(rc)) rc = 0;
      st = rc;
      if (st == 0) st = ListOp(kCLFlush, lc);
    }
  }
  if (st != 0) ProgramException("Error reading entity list.", st, "EntList%");
  return st;
}

int SelectEntity(std::string& code) {
  StatusMessage("Reading Entity List");
  ListControl lc = EntityListControl(0);
  int count = 0;
  int st = EntList(lc, count);
  if (st == 0 && count == 0) st = 1;
  if (st == 0) {
    // The selection works on a copy, so code keeps its old value when the user cancels or the
    // entity cannot be read.
    std::string value = code;
    st = SelectFromList(value, lc, "Select Entity", "", "");
    if (st == 0) {
      std::string rec(kEntityRecLen, ' ');
      SetField(rec, kEntCode, value);
      st = GetEntity(rec);
      if (st == 0) {
        code = RTrimBlanksAndZeros(value);
        std::string fed = Field(rec, kEntFedId);
        std::string status = Field(rec, kEntStatusText);
        SetSysCtlFld(kFldCurrentEntity, code, "");
        // Drops the third character, the separator: "12-3456789" is stored as "123456789".
        SetSysCtlFld(kFldEntityFedId, fed.substr(0, 2) + fed.substr(3, 7), "");
        // The first ten characters and the next three go to separate fields, which ShowStatusLine
        // joins again.
        SetSysCtlFld(kFldEntityStatusText, status.substr(0, 10), "");
        SetSysCtlFld(kFldEntityStatusTextTail, status.substr(10, 3), "");
      }
    }
  }
  if (lc.slot != 0) ListOp(kCLDelete, lc);
  return st;
}

int SelectEntities(const std::string& value, const std::string& title, ListControl& lc) {
  StatusMessage("Reading Entity List");
  // Replaces the whole control, so a slot number the caller still held in lc is lost; an earlier
  // list must be deleted before the call.
  lc = EntityListControl(2);
  int count = 0;
  int st = EntList(lc, count);
  if (st != 0) return st;
  if (count == 0) return 1;
  std::string start = value;
  return SelectFromList(start, lc, title, "", "");
}

int SelectEntitiesToPrint(const std::string& value) {
  StatusMessage("Reading Entity List");
  ListControl lc = EntityListControl(2);
  int count = 0;
  int st = EntList(lc, count);
  if (st == 0 && count == 0) st = 1;
  if (st == 0) {
    std::string start = value;
    st = SelectFromList(start, lc, "Select Entities to Print", "", "");
    if (st == 0) {
      // The hook has to take what it needs from the marked entries during this call, because the
      // list is deleted right after it.
      auto etpInit = Wired<EntityListHooks>().EtpInit;
      st = etpInit ? etpInit(lc) : 0;
    }
  }
  if (lc.slot != 0) ListOp(kCLDelete, lc);
  return st;
}

void ShowStatusLine(int opt) {
  std::string label, release;
  if (opt == 1) {
    label = "  Release:";
    release = SysCtlFld(kFldRelease);
  }
  std::string f3 = SysCtlFld(kFldEntityFedId);
  // Puts the hyphen back between the first two and the last seven characters: "123456789" becomes
  // "12-3456789". An empty field gives just "-".
  std::string fed = f3.substr(0, 2) + "-" + (f3.size() > 7 ? f3.substr(f3.size() - 7) : f3);
  std::string text = fed + " " + RTrimBlanksAndZeros(SysCtlFld(kFldEntityStatusText)) +
                     RTrimBlanksAndZeros(SysCtlFld(kFldEntityStatusTextTail));
  ShowEntityLine("", text, label, release);
}
