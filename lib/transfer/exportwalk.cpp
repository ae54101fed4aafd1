/*
 * Reads the guides of each state in the walk, looks up where each screen field is to go, and
 * gathers the values in an output array. RunExportWalk builds a source key per field,
 * SearchExportMapping finds its target, and ExportEntryKey makes the array key from that target.
 * The array goes to walk.flush when it is full and again at the end of each state, and is then
 * cleared. The list of states serves both as the states to read and as the targets allowed. A
 * failure other than a field read ends the walk at once.
 */
#include "lib/transfer/exportwalk.h"

#include <algorithm>

#include "lib/system/btrieve.h"
#include "lib/system/strnum.h"
#include "lib/system/trace.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "lib/transfer/asciiout.h"
#include "lib/transfer/exclog.h"
#include "lib/ui/screen_output.h"

namespace {

std::string RightIn3(int n) {
  // The number 7 becomes two blanks and 7. A number of more than three digits is not cut and would
  // shift the key parts behind it.
  std::string s = std::to_string(n);
  return s.size() < 3 ? std::string(3 - s.size(), ' ') + s : s;
}

bool Listed(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

ExportWalkFailure Failure(int status, const std::string& message, const std::string& record) {
  return ExportWalkFailure{status, message, record};
}

// Re-reads the guide just found under a record lock, waiting when another workstation holds it,
// so that a guide in the middle of another's change is taken only after that change.
int LockGuide(BEFileCtl& be, BEGuide& guide) {
  int status = GetBEGuide(be, guide, "=", 2, "A");
  if (status == kBtvRecordLocked || status == kBtvFileLocked) {
    StatusMessage("Waiting - Locked Record" + NumText(guide.screenNo) +
                  (guide.seqNo != 0 ? " Seq" + NumText(guide.seqNo) : std::string()) +
                  " in State " + guide.state);
    status = GetBEGuide(be, guide, "=", 1, "A");
  }
  return status;
}

}  // namespace

// Screen 12 of CA with sequence 0 starts as "CA 12  0", followed by the field. SearchExportMapping
// splits the key at the same offsets 2, 5 and 8 for its status message.
std::string ExportSourceKey(const std::string& state, int screen, int sequence, int field) {
  return Fit(state, 2) + RightIn3(screen) + RightIn3(sequence) + Fit(std::to_string(field), 3);
}

// Kinds 1 and 2 make one lookup and accept it only when its target state is listed. Any other kind
// runs through the duplicates of the source key: the first call starts the scan, repeat continues
// it, and targets in unlisted states are passed over. A key not found counts as no mapping; other
// errors go back unchanged.
int SearchExportMapping(const std::vector<std::string>& states, const std::string& sourceKey,
                        ForeignKey& mapping, const std::string& kind, bool repeat) {
  mapping.state = "  ";
  int status = 0;
  if (kind == "1") status = GetExportTransform(sourceKey, mapping);
  else if (kind == "2") status = GetRollupTransform(sourceKey, mapping);
  else if (!repeat) status = GetExportTransformNext(sourceKey, mapping);
  else status = GetNextExportDuplicate(sourceKey, mapping);
  const std::string k = Fit(sourceKey, 11);
  StatusRightMessage(k.substr(0, 2) + "Scrn:" + k.substr(2, 3) + " Seq:" + k.substr(5, 3) +
                     " Fld:" + k.substr(8, 3));
  while (status == 0) {
    if (Listed(states, mapping.state)) return kMappingFound;
    if (kind == "1" || kind == "2") return kMappingNone;
    status = GetNextExportDuplicate(sourceKey, mapping);
  }
  return status == kBtvKeyNotFound ? kMappingNone : status;
}

ExportWalkFailure RunExportWalk(const ExportWalk& walk, OutputArray& array) {
  BEFileCtl& be = *walk.be;
  for (const std::string& state : walk.states) {
    // The scope stays set after this function returns, so each way out of the walk clears it
    // first; a new early return must do the same.
    SetBEGuideScope(1, walk.fedId, state, 0, 0, 0, "");
    BEGuide guide;
    bool readFailed = false;  // no further value of this state goes into the array
    int status = GetBEGuide(be, guide, "F", 0, walk.lockGuides ? "K" : "A");
    for (; status == 0; status = GetBEGuide(be, guide, "+", 0, walk.lockGuides ? "K" : "A")) {
      // The filter comes before the lock, so guides that are not selected are not read again under
      // one.
      if (walk.selected && !walk.selected(guide.state, guide.screenNo)) continue;
      if (walk.lockGuides) {
        const int locked = LockGuide(be, guide);
        if (locked != 0) {
          SetBEGuideScope(0, "", "", 0, 0, 0, "");
          return Failure(locked, "Error reading screen record",
                         " State code = " + state + " Screen number = " +
                             std::to_string(guide.screenNo));
        }
      }
      ScreenHeader header;
      header.state = Fit(guide.state, 2);
      header.screenNo = guide.screenNo;
      int loadKind = 2;
      // The field count that bounds the loop below comes from this load.
      if (int rc = LoadScreenFields(header, walk.sdSlot, 0, loadKind)) {
        SetBEGuideScope(0, "", "", 0, 0, 0, "");
        return Failure(rc, "Error getting record format",
                       " Record = " + state + " " + std::to_string(guide.screenNo));
      }
      for (int field = 1; field <= header.fieldCount; ++field) {
        const std::string key = ExportSourceKey(guide.state, guide.screenNo, guide.seqNo, field);
        bool repeat = false;
        for (;;) {
          ForeignKey mapping;
          const int found = SearchExportMapping(walk.states, key, mapping, walk.kind, repeat);
          repeat = true;
          if (found == kMappingNone) break;
          if (found != kMappingFound) {
            SetBEGuideScope(0, "", "", 0, 0, 0, "");
            return Failure(found, "Error finding input key",
                           " State code = " + state + " Screen number = " +
                               std::to_string(guide.screenNo) + " Field = " +
                               Fit(std::to_string(field), 3));
          }
          if (!readFailed) {
            std::string value;
            const int rc = GetFld(header, FieldDefs(), 0, field, value);
            if (rc != 0) {
              TransformErrorLog(kLogEntry, kLogWarning, rc, "Error Getting Field from Screen Record",
                                " State code = " + state + " Guide number = " +
                                    std::to_string(guide.screenNo) +
                                    " Field number = " + std::to_string(field));
              // The state's remaining fields are still looked up but not read, so it gets one such
              // warning; values gathered earlier are still flushed.
              readFailed = true;
            } else {
              // Room is made before the insert, so walk.flush can be called in the middle of a
              // state. The clear after it keeps entries from being flushed twice.
              if (CheckOutputRoom(value, array) != 0) {
                ExportWalkFailure f = walk.flush(array);
                if (f.status != 0) {
                  SetBEGuideScope(0, "", "", 0, 0, 0, "");
                  return f;
                }
                if (int c = ClearOutputArray(array)) {
                  SetBEGuideScope(0, "", "", 0, 0, 0, "");
                  return Failure(c, "Error clearing output array.", "");
                }
              }
              // The key comes from the mapping, so a value may be filed under another state than
              // the one being read.
              const OutputFieldKey k =
                  ExportEntryKey(mapping.type, mapping.state, mapping.codeKey, mapping.field);
              if (int c = InsertOutputField(k, value, array)) {
                SetBEGuideScope(0, "", "", 0, 0, 0, "");
                return Failure(c, "Error reading screen record",
                               " State code = " + state + " Screen number = " +
                                   std::to_string(guide.screenNo));
              }
            }
          }
          // Kinds 1 and 2 ignore repeat and would make the same lookup again, so allMappings
          // belongs with another kind.
          if (!walk.allMappings) break;
        }
      }
    }
    SetBEGuideScope(0, "", "", 0, 0, 0, "");
    // The loop stops at any non-zero status; this test separates the end of the scan from a real
    // failure.
    if (!BtvEndOfScan(status))
      return Failure(status, "Error reading screen record", " State code = " + state);
    // Runs for a state without values too, so walk.flush must accept an empty array.
    ExportWalkFailure f = walk.flush(array);
    if (f.status != 0) return f;
    if (int c = ClearOutputArray(array)) return Failure(c, "Error clearing output array.", "");
  }
  return ExportWalkFailure();
}
