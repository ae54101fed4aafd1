/*
 * Runs the screens that pick a calculation group, reserve it, edit its requests and hand them to
 * the runner program. The state returned by McDefine() carries the group code, the batch slot and
 * the lists from step to step. MultiCalcMain takes a group before its requests can be edited,
 * rebuilds the request list on each pass of the sequence form, and gives the group back on leaving
 * that form. Calc works on that list while it still exists: it writes the marked requests to the
 * work file and only then puts the runner on the flow list.
 */
#include "programs/mcdefine/mcmain.h"

#include <vector>

#include "lib/calc/batchtable.h"
#include "lib/entitydb/records.h"
#include "lib/calc/batchwork.h"
#include "lib/calc/coprocessor.h"
#include "lib/calc/fedoptions.h"
#include "lib/calc/flowlist.h"
#include "lib/calc/mcoptions.h"
#include "lib/calc/stateoptions.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/codelist.h"
#include "lib/ui/formedit.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "programs/mcdefine/mcforms.h"
#include "programs/mcdefine/mcstate.h"

namespace {

bool Marked(const std::string& m) { return !m.empty() && m[0] == kMarkSelected; }

// F5 on the sequence screen: the options of every selected request at once.
void EditSelectedOptions(const std::vector<std::string>& line) {
  McDefineState& s = McDefine();
  std::string options;
  FirstSelectedOptions(s.requests, s.code, options);
  std::string entity = line[1];
  std::string state = Fit(line[2], 2);
  std::string savedEntity = SysCtlFld(kFldCurrentEntity);
  SetSysCtlFld(kFldCurrentEntity, entity, "W");
  int result = 0;
  if (FederalGroup()) {
    FlowArray flow{};
    int cur = 0, count = 0;
    result = HNRptSel(1, options, flow, cur, count);
  } else {
    std::string current = options;
    for (;;) {
      options = current;
      result = JRRptSel(entity, state, 1, options);
      // A request over all states cannot ask for a consolidated return.
      if (!(result != 0 && state == "**" && OptionAt(options, 2) == 'Y')) break;
      ShowMessage("Invalid Options in Multi-Calc - You Must Select");
    }
  }
  // Restored before the result is tested, so the early return below also leaves the current entity
  // as it was.
  SetSysCtlFld(kFldCurrentEntity, savedEntity, "W");
  if (result != 0) return;
  std::string text;
  DescribeOptions(options, text);
  ApplyOptions(s.requests, s.code, text, options);
}

}  // namespace

// Does nothing unless a group is held, so a repeated call is harmless. It releases heldCode, saved
// when the reservation was made, because code belongs to the screen and is overwritten from the
// next header form.
void GiveGroupBack() {
  McDefineState& s = McDefine();
  if (!s.held) return;
  ReleaseBatchGroup(s.batchSlot, s.heldCode, s.manager);
  s.held = false;
}

// Copies the entity and state lists, expands each marked request against them and writes all the
// lines in one call at the end. List positions run from 1.
int BuildBatchWorkFile(const std::string& code, const std::string& description) {
  McDefineState& s = McDefine();
  std::vector<BatchEntity> entities;
  int n = ListCount(s.entities);
  for (int i = 1; i <= n; ++i) {
    std::string c, m, t;
    if (!GetListEntry(s.entities, i, c, m, t)) break;
    entities.push_back({Fit(c, 3), t.empty() ? ' ' : t[0]});
  }
  std::vector<std::string> states;
  n = ListCount(s.states);
  for (int i = 1; i <= n; ++i) {
    std::string c, m, t;
    if (!GetListEntry(s.states, i, c, m, t)) break;
    states.push_back(Fit(c, 2));
  }
  std::vector<std::string> lines;
  n = ListCount(s.requests);
  for (int i = 1; i <= n; ++i) {
    std::string c, m, t;
    if (!GetListEntry(s.requests, i, c, m, t) || !Marked(m)) continue;
    std::string rec = RequestKeyRecord(c);
    // The list entry supplies only the key; entity, state and options come from the stored record.
    // A request whose record cannot be read adds no lines but still loses its mark.
    if (GetEqualBatch(s.batchSlot, rec) == 0) {
      BatchRequest req{rec.substr(kBatchEntityPos, 3), rec.substr(kBatchStatePos, 2),
                       rec.substr(kBatchTextPos)};
      for (const std::string& l : ExpandBatchRequest(req, entities, states)) lines.push_back(l);
    }
    SetListEntry(s.requests, i, c, " ", t);
  }
  return WriteBatchWorkFile(BatchWorkHeader(code, description), lines);
}

// False keeps the operator on the sequence form; true ends the program, also after an error, where
// s.failed tells the difference.
bool Calc() {
  McDefineState& s = McDefine();
  if (RequireCoprocessor() != 0) return false;
  int count = ListCount(s.requests);
  if (count <= 0) {
    ShowMessage("No multiple calculations to process.");
    return false;
  }
  if (MarkedCount(s.requests) == 0) MarkAllEntries(1, s.requests.slot);
  int err = BuildBatchWorkFile(s.code, s.description);
  if (err != 0) {
    // A run without its work file would fail in the runner: nothing is queued.
    ProgramException("Error writing file " + BatchWorkFileName(), err, "BuildBatchWorkFile");
    s.failed = true;
    return true;
  }
  FlowArray flow{};
  int cur = 0, n = 0;
  // The runner is added to a local copy of the flow list, which is saved only after the push
  // succeeds.
  FlowLoad(flow, cur, n);
  FlowTruncate(flow, cur, n);
  if (FlowPush(flow, kRunnerProgramId, 2, n, cur) != 0) {
    // A full flow list cannot take the runner: the run is not queued, so its fields stay.
    ProgramException("Cannot queue Multi-Calc: the flow list is full", 1, "FlowPush%");
    s.failed = true;
    return true;
  }
  FlowSave(flow, cur, n);
  SetSysCtlFld(kFldRunStartFlag, "1", "");
  SetSysCtlFld(kFldRunProgress, "     1    ", "");
  SetSysCtlFld(kFldRunCounts, std::string(10, ' '), "W");
  return true;
}

void MultiCalcMain() {
  McDefineState& s = McDefine();
  s.station = Fit(SysCtlFld(kFldStationId), 3);
  if (SetSelectTables() != 0) {
    s.failed = true;
    return;
  }
  bool leave = false;
  while (!leave) {
    McForm header;
    SetUpMultiCalcForm(HeaderFormId(), header);
    DrawMultiCalcScreen(header.id, s.code, s.description, header.keys);
    int field = 1;
    int key = FormEdit(header.id, header.options, header.labels, field, header.positions,
                       header.pictures, header.editLists, header.values, header.keys);
    if (key == kValEsc) break;
    if (key != kValF5) continue;
    s.code = Fit(header.values[0], 3);
    s.description = QPRTrim(header.values[1]);

    std::string holder;
    int st = TakeBatchGroup(s.batchSlot, s.code, s.manager, s.station, holder);
    if (st == -1) {
      ShowMessage(GroupInUseMessage(holder));
      continue;
    }
    if (st != 0) continue;
    s.held = true;
    s.heldCode = s.code;

    int last = 0;
    while (last != kValEsc) {
      // Built anew on each pass, because the list is deleted at the bottom of the loop.
      BuildMultiTable(s.code);
      McForm seq;
      SetUpMultiCalcForm(SequenceFormId(), seq);
      DrawMultiCalcScreen(seq.id, s.code, s.description, seq.keys);
      s.editSeq.clear();
      int f = 1;
      last = FormEdit(seq.id, seq.options, seq.labels, f, seq.positions, seq.pictures,
                      seq.editLists, seq.values, seq.keys);
      if (last == kValEsc) {
        // FormEdit hands back the current field in f. Esc past field 1 only abandons the edit
        // line: last is set to 0 so that the loop goes on.
        if (f <= 1) break;  // Esc on the list: leave the group
        last = 0;
        // A new request never completed goes again.
        if (QPRTrim(seq.values[1]).empty()) {
          DeleteSelectedRequests(kCLCreateFile, s.requests, 1, true);
        }
      } else if (last == kValF3) {
        if (Calc()) {
          leave = true;
          break;
        }
      } else if (last == kValF5) {
        EditSelectedOptions(seq.values);
      }
      DeleteList(s.requests);
    }
    // Both ways out of the loop are breaks that skip the delete inside it, so the list is deleted
    // here.
    DeleteList(s.requests);
    GiveGroupBack();
  }
  DeleteList(s.entities);
  DeleteList(s.states);
  DeleteList(s.groups);
}
