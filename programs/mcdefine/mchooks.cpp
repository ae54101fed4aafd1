/*
 * Decides what keys do in the header and sequence forms and in the pick lists opened from them. In
 * the sequence form, entering the first field runs the request list, leaving a field checks or
 * picks the entity and state, and accepting the form writes them to the marked request. The list
 * key hook learns from the shared openList which list is showing and answers through listAction,
 * which RunRequestList reads once the list returns, so openList must be set around each list call.
 * Keys of the option forms go on to the federal and state rules.
 */
#include "programs/mcdefine/mchooks.h"

#include <cctype>

#include "lib/calc/batchtable.h"
#include "lib/entitydb/records.h"
#include "lib/calc/fedoptions.h"
#include "lib/calc/mcoptions.h"
#include "lib/calc/optscreen.h"
#include "lib/calc/stateoptions.h"
#include "lib/system/strnum.h"
#include "lib/system/text.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/helpview.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "programs/mcdefine/mcforms.h"
#include "programs/mcdefine/mcstate.h"

namespace {

using namespace optkey;

// Trims both ends, cuts on the right and fills on the left: with '0' and 3, "7" becomes "007" and
// "1234" becomes "123".
std::string RightJustify(const std::string& s, char fill, size_t n) {
  std::string t = QPRTrim(QPLTrim(s));
  if (t.size() > n) t = t.substr(0, n);
  return std::string(n - t.size(), fill) + t;
}

void Help(const std::string& formId, int field) {
  int variant = field;
  ShowHelp(formId, variant, "");
}

bool Marked(const std::string& mark) { return !mark.empty() && mark[0] == kMarkSelected; }

// The one selected request into the edit line.
void LoadSelectedRequest(std::vector<std::string>& v) {
  // The first marked entry is taken. The edit line is redrawn even when none is marked, with the
  // values v already had; v must hold four.
  McDefineState& s = McDefine();
  int count = ListCount(s.requests);
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (!GetListEntry(s.requests, i, c, m, t) || !Marked(m)) continue;
    std::string line = Fit(t, 74);
    v[0] = Fit(c, 3);
    // A blank entity marks a request that has not been filled in yet, so the fields start empty,
    // apart from the fixed state of a federal group.
    if (QPRTrim(line.substr(0, 3)).empty()) {
      v[1] = "";
      v[2] = FederalGroup() ? "FD" : "";
      v[3] = "";
    } else {
      v[1] = line.substr(0, 3);
      v[2] = line.substr(5, 2);
      v[3] = line.substr(10);
    }
    s.editSeq = v[0];
    break;
  }
  ShowEditLine(v);
}

// The request list on the sequence form's first field, until a key is decided.
void RunRequestList(std::vector<std::string>& v, int& key, int& field, int& status) {
  McDefineState& s = McDefine();
  // Each pass shows the list anew: "continue" serves help, refused input, deletions and the
  // printer keys, while "return" hands key, field and status back to the form.
  for (;;) {
    SetFunctionKeys("Help,,Calc,Delete,Accept,Select, , , ");
    ShowKeys();
    ListControl& lc = s.requests;
    lc.mode = 12;
    lc.keyMode = 2;
    lc.emptyAccept = 1;
    lc.codePicture = ' ';
    lc.codeWidth = 3;
    lc.codeRow = 21;
    lc.codeCol = 1;
    lc.descWidth = 74;
    lc.descRow = 21;
    lc.descCol = 6;
    lc.visibleRows = 10;
    lc.topRow = 8;
    lc.leftColumn = -1;
    lc.scrollColumn = 80;
    lc.helpId = SequenceFormId();
    std::string value = v[0];
    // Cleared before each call, because McAfterSelectKey sets it in special cases alone; a
    // leftover kAgain would show the list again without end.
    s.listAction = RequestListAction::kNone;
    s.openList = OpenList::kRequests;
    int rc = SelectFromList(value, lc, "", "", "");
    s.openList = OpenList::kNone;
    int last = lc.lastKey;
    // McAfterSelectKey sets lastKey to 0 when it ends the list itself, so its action is tested
    // before the key. For a new request F5 stands in, which leads to the default case with the new
    // entry marked.
    if (s.listAction == RequestListAction::kAgain) continue;
    if (s.listAction == RequestListAction::kNewRequest) last = kF5;
    if (rc == -1 || last == kEsc) {
      key = kEsc;
      status = -2;
      return;
    }
    if (rc != 0 && rc != 1) {  // a failing list: leave the group
      key = kEsc;
      status = -2;
      return;
    }
    switch (last) {
      case kF3:
        key = kF3;
        status = 1;
        return;
      case kF4:
        if (MarkedCount(lc) > 0) {
          StatusMessage("Deleting All Selected Multi-Calc Sequences");
          DeleteSelectedRequests(kCLCreateFile, lc, 1, false);
          v[0] = "   ";
        }
        continue;
      case kF8:
        ChooseActivePrinter();
        ShowPrinterRow();
        continue;
      case kF9:
        ToggleTimeStamp();
        ShowPrinterRow();
        continue;
      default: {
        // The number of marks decides: none leaves the group, one goes into the edit line and on
        // to the entity field, and several skip the edit line and leave with F5 and status 1.
        int n = MarkedCount(lc);
        if (n == 0) {
          key = kEsc;
          status = -2;
        } else if (n == 1) {
          LoadSelectedRequest(v);
          SetFunctionKeys("Help,,,,Accept,Select,, , ");
          ShowKeys();
          field = 2;
          key = 0;
        } else {
          // Several requests have no single state to show, so "**" stands in the field; a federal
          // group keeps its FD.
          if (!FederalGroup()) v[2] = "**";
          key = kF5;
          status = 1;
        }
        return;
      }
    }
  }
}

// Keys that leave a field with contents to be checked; SequenceExit lets the others pass
// unchecked.
bool EditKey(int key) {
  return key == kF5 || key == kEnter || key == kValEnter || key == kUp || key == kDown ||
         key == kTab || key == kShiftTab;
}

// A multiple pick list over the entity or state list; the marked codes, unmarked afterwards.
std::vector<std::string> PickSeveral(ListControl& lc, OpenList which, const std::string& title,
                                     const std::string& h1, const std::string& h2, int codeW,
                                     int descW) {
  // The list controls are reused, so the layout is written again on each pass. Accepting with
  // nothing marked shows the list again; a nonzero return ends with an empty result, which the
  // callers take as no change.
  McDefineState& s = McDefine();
  std::vector<std::string> chosen;
  for (;;) {
    lc.mode = 2;
    lc.keyMode = 0;
    lc.emptyAccept = 0;
    lc.codeWidth = codeW;
    lc.descWidth = descW;
    lc.codeRow = lc.codeCol = lc.descRow = lc.descCol = 0;
    lc.visibleRows = 0;
    lc.topRow = 4;
    lc.leftColumn = 20;
    lc.scrollColumn = 0;
    lc.helpId = "";
    std::string value;
    s.openList = which;
    int rc = SelectFromList(value, lc, title, h1, h2);
    s.openList = OpenList::kNone;
    if (rc != 0) break;
    int count = ListCount(lc);
    for (int i = 1; i <= count; ++i) {
      std::string c, m, t;
      if (GetListEntry(lc, i, c, m, t) && Marked(m)) chosen.push_back(QPRTrim(c));
    }
    if (!chosen.empty()) break;
  }
  // The entity and state lists live on between calls, so marks left here would be counted in the
  // next pick.
  MarkAllEntries(0, lc.slot);
  return chosen;
}

// f counts from 1 to 4, and the columns and widths are those of ShowEditLine.
void RedrawSequenceField(std::vector<std::string>& v, int f) {
  static const int cols[] = {1, 6, 11, 16};
  static const int widths[] = {3, 3, 2, 65};
  DisplayField(21, cols[f - 1], widths[f - 1], 2, 0, "", v[static_cast<size_t>(f - 1)]);
}

// Each function key case returns by itself; other keys reach the description lookup at the end.
void HeaderExit(const std::string& formId, std::vector<std::string>& v, int& key, int& field) {
  McDefineState& s = McDefine();
  auto redraw = [&]() {
    DisplayField(3, 34, 3, 2, 0, "", v[0]);
    DisplayField(4, 34, 30, 2, 0, "", v[1]);
  };
  switch (key) {
    case kF1:
      Help(formId, field);
      return;
    case kF4:
      if (!QPRTrim(v[0]).empty()) {
        int index = 0;
        DeleteGroup(index, v);
        // This also runs after a cancelled deletion; the values are then redrawn unchanged.
        field = 1;
        key = kStay;
        redraw();
      } else {
        scr::Beep();
        StatusMessage("You must first select a Multi-Calc to Delete");
      }
      return;
    case kF6: {
      // A negative result is a failed count and is treated like an empty list.
      if (ListCount(s.groups) <= 0) {
        StatusMessage("No Multiple Calculations to Select From");
        scr::Beep();
        return;
      }
      ListControl& lc = s.groups;
      lc.mode = 1;
      lc.keyMode = 0;
      lc.codeWidth = 3;
      lc.descWidth = 30;
      lc.topRow = 6;
      lc.leftColumn = 20;
      lc.helpId = "";
      std::string value = v[0];
      s.openList = OpenList::kGroups;
      int rc = SelectFromList(value, lc, "Select Multi-Calc", "Code", "Multi-Calc Description");
      s.openList = OpenList::kNone;
      if (rc == 0) {
        std::string text;
        // The selection yields the code alone, so the description is fetched from the entry's
        // text.
        FindListCode(value, lc, text);
        v[0] = Fit(value, 3);
        v[1] = QPRTrim(text);
        redraw();
      }
      // The key that closed the list goes on to the form as if pressed there, with kValEnter
      // turned into kEnter. Esc closes the list and leaves the form where it is.
      if (lc.lastKey != kEsc) key = lc.lastKey == kValEnter ? kEnter : lc.lastKey;
      else key = kStay;
      return;
    }
    case kF7: {
      // The new code gets the same shape as an entity selector: "a1" becomes "_A1". A blank
      // inside, as in "A B", is not filled and is refused by the loop.
      std::string code = UpperAscii(RightJustify(v[0], '_', 3));
      for (char c : code) {
        if (std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").find(c) == std::string::npos) {
          DisplayField(24, 1, 80, 1, 0, "", " Type:Alpha-Numeric, no blanks allowed");
          scr::Beep();
          key = kStay;
          return;
        }
      }
      std::string text;
      // Tested before the list opens, because a copy onto a listed code would mix the requests of
      // two groups.
      if (FindListCode(code, s.groups, text) > 0) {
        ShowMessage("Cannot Copy to Existing Multi-Calculation");
        key = kStay;
        return;
      }
      if (ListCount(s.groups) <= 0) {
        StatusMessage("No Multiple Calculations to Copy From");
        scr::Beep();
        key = kStay;
        return;
      }
      ListControl& lc = s.groups;
      lc.mode = 1;
      lc.keyMode = 0;
      lc.codeWidth = 3;
      lc.descWidth = 30;
      lc.topRow = 6;
      lc.leftColumn = 20;
      std::string value;
      s.openList = OpenList::kGroups;
      int rc = SelectFromList(value, lc, "Select Multi-Calc To Copy From", "Code",
                              "Multi-Calc Description");
      s.openList = OpenList::kNone;
      if (rc == 0) {
        // The padded code replaces the typed one, since the copied records are stored under it.
        // F5, the form's Accept key, then takes the place of F7.
        v[0] = code;
        CopyGroup(value, code, v[1]);
        redraw();
        key = kF5;
      } else {
        key = kStay;
      }
      return;
    }
    case kF8:
      ChooseActivePrinter();
      ShowPrinterRow();
      return;
    case kF9:
      ToggleTimeStamp();
      ShowPrinterRow();
      return;
    default:
      break;
  }
  if (field == 1 && (key == kF5 || key == kEnter || key == kValEnter)) {
    std::string text;
    // Fills in the stored description when the field was left blank; a typed one stays, and
    // McFormAccept treats it as a change of name.
    if (FindListCode(v[0], s.groups, text) > 0 && QPRTrim(v[1]).empty()) {
      v[1] = QPRTrim(text);
      redraw();
    }
  }
}

void SequenceExit(const std::string& formId, std::vector<std::string>& v, int& key, int& field) {
  McDefineState& s = McDefine();
  bool federal = FederalGroup();
  if (key == kF1) {
    Help(formId, field);
    return;
  }
  if (key == kF8 || key == kF9) {
    if (key == kF8) ChooseActivePrinter();
    else ToggleTimeStamp();
    ShowPrinterRow();
    return;
  }
  if (field == 2 && key == kF6) {
    std::vector<std::string> chosen =
        PickSeveral(s.entities, OpenList::kEntities, "Select Entity", "Code", "Entity Name", 3, 32);
    // One pick gives its own code and more give "***", which the check below accepts without a
    // lookup. With no pick the field keeps its value.
    if (!chosen.empty()) v[1] = chosen.size() > 1 ? "***" : Fit(chosen[0], 3);
    RedrawSequenceField(v, 2);
    key = 0;
    if (federal) field = 1;
    return;
  }
  if (field == 3 && key == kF6) {
    std::vector<std::string> chosen =
        PickSeveral(s.states, OpenList::kStates, "Select State", "Abbr", "State Name", 2, 16);
    // The same rule as for the entity, with two stars for the two-character field.
    if (!chosen.empty()) v[2] = chosen.size() > 1 ? "**" : Fit(chosen[0], 2);
    RedrawSequenceField(v, 3);
    field = 1;
    key = 0;
    return;
  }
  if (!EditKey(key)) return;
  if (field == 2) {
    std::string sel;
    // A star selector names no single entity, so the list is not asked. Other input must be found
    // there in its normalised form: "a1" is looked up as "_A1", and blank input fails before the
    // lookup.
    bool star = !QPLTrim(v[1]).empty() && QPLTrim(v[1])[0] == '*';
    bool ok = NormaliseSelector(v[1], sel);
    std::string text;
    if (!star && (!ok || FindListCode(sel, s.entities, text) < 0)) {
      scr::Beep();
      v[1] = "";
      RedrawSequenceField(v, 2);
      field = 1;
      key = 0;
      return;
    }
    // The normalised form is stored, so that McFormAccept writes exactly what was checked.
    v[1] = sel;
    RedrawSequenceField(v, 2);
    if (star) {
      if (federal) field = 1;
      else if (key != kF5) key = 0;
      return;
    }
    if (key == kUp) {
      field = 3;
    } else if (!federal && key != kF5) {
      key = 0;
    }
    if (federal) field = 1;
  } else if (field == 3) {
    std::string st = Fit(QPLTrim(v[2]), 2);
    std::string text;
    // Just the two-star form skips the lookup; a single "*" is padded to "* " and looked up like a
    // code.
    if (st != "**" && FindListCode(st, s.states, text) < 0) {
      scr::Beep();
      v[2] = "";
      RedrawSequenceField(v, 3);
      if (key == kUp) {
        field = 1;
      } else {
        field = 2;
        if (!federal) key = 0;
      }
      return;
    }
    v[2] = st;
    RedrawSequenceField(v, 3);
    field = 1;
  }
}

}  // namespace

// "*" gives "*  ", "**A" gives "** " and "a1" gives "_A1". Blank input clears the selector and
// returns false.
bool NormaliseSelector(const std::string& typed, std::string& selector) {
  std::string t = QPLTrim(typed);
  if (QPRTrim(t).empty()) {
    selector.clear();
    return false;
  }
  if (t[0] == '*') {
    t = Fit(t, 3);
    for (char& c : t) {
      if (c != '*') c = ' ';
    }
    selector = t;
    return true;
  }
  selector = UpperAscii(RightJustify(t, '_', 3));
  return true;
}

void McFieldEnter(const std::string& formId, std::vector<FieldPosition>&,
                  std::vector<std::string>& values, std::vector<std::string>&, int& key,
                  int& field, int& status) {
  // The sequence number is chosen in the request list, which runs in place of the field and sets
  // the key, the next field and the status itself.
  if (IsSequenceForm(formId) && field == 1) RunRequestList(values, key, field, status);
}

void McFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                 std::vector<std::string>& values, std::vector<std::string>& pictures, int& key,
                 int& field, int& status) {
  // The header and sequence forms handle F1 themselves. For other forms help is tested first, so
  // the federal and state rules do not receive that key.
  if (IsHeaderForm(formId)) {
    HeaderExit(formId, values, key, field);
  } else if (IsSequenceForm(formId)) {
    SequenceExit(formId, values, key, field);
  } else if (key == kF1) {
    Help(formId, field);
  } else if (formId == kFederalFormId) {
    FederalFieldRules(formId, positions, values, pictures, key, field, status);
  } else if (formId == kStateFormId || formId == kAllStatesFormId) {
    StateFieldRules(formId, positions, values, pictures, key, field, status);
  }
}

void McFormAccept(const std::string& formId, std::vector<FieldPosition>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& pictures,
                  int& key, int& field, int& status) {
  McDefineState& s = McDefine();
  if (IsHeaderForm(formId)) {
    std::string code = Fit(values[0], 3);
    std::string desc = QPRTrim(values[1]);
    std::string text;
    int index = FindListCode(code, s.groups, text);
    // A code missing from the list is a new group and goes into both the list and the batch table,
    // so that it can be selected without reloading.
    if (index < 0) {
      AppendListEntry(s.groups, code, " ", Fit(desc, 30));
      std::string ci, mi, ti;
      int n = 0;
      // Flushed through SetCodeList directly, because FlushList is local to mcforms.cpp.
      SetCodeList(kCLFlush, ci, mi, ti, n, s.groups.slot);
      InsertBatch(s.batchSlot, BatchRecord(code, s.manager, kBatchHeaderSeq, "   ", "  ", desc));
    } else if (QPRTrim(text) != QPRTrim(desc.substr(0, 30))) {
      // The list holds 30 characters of the description, so the comparison stops there, and an
      // unchanged description causes no write. The entry keeps its mark.
      std::string c, m, t;
      GetListEntry(s.groups, index, c, m, t);
      SetListEntry(s.groups, index, c, m, Fit(desc, 30));
      std::string rec = BatchHeaderKey(code, s.manager) + std::string(85, ' ');
      if (GetEqualBatch(s.batchSlot, rec) == 0) {
        rec.replace(kBatchTextPos, kBatchTextLen, Fit(desc, 80));
        UpdateBatch(s.batchSlot, rec);
      }
    }
  } else if (IsSequenceForm(formId)) {
    // The edit line belongs to one request; with none or several marked nothing is written from
    // it.
    if (MarkedCount(s.requests) != 1) return;
    int count = ListCount(s.requests);
    for (int i = 1; i <= count; ++i) {
      std::string c, m, t;
      if (!GetListEntry(s.requests, i, c, m, t) || !Marked(m)) continue;
      std::string line = Fit(t, 74);
      // Entity at offset 0 and state at offset 5, as BuildMultiTable lays the line out; the rest
      // of the line stays.
      line.replace(0, 3, Fit(values[1], 3));
      line.replace(5, 2, Fit(values[2], 2));
      SetListEntry(s.requests, i, c, m, line);
      std::string rec = RequestKeyRecord(c);
      if (GetEqualBatch(s.batchSlot, rec) != 0) break;
      // Stored options belong to the stored state, so they fall back to the defaults when it
      // changes: NY to CA resets them, while a new entity under NY keeps them.
      if (rec.substr(kBatchStatePos, 2) != Fit(values[2], 2)) {
        rec.replace(kBatchTextPos, kBatchTextLen, Fit(kStateDefaultOptions, 80));
      }
      rec.replace(kBatchEntityPos, 3, Fit(values[1], 3));
      rec.replace(kBatchStatePos, 2, Fit(values[2], 2));
      UpdateBatch(s.batchSlot, rec);
      break;
    }
  } else if (formId == kStateFormId || formId == kAllStatesFormId) {
    StateAcceptChecks(formId, positions, values, pictures, key, field, status);
  }
}

// The result is 0 on each path; the outcome lies in flag, which ends the list when set to 1, and
// in lc.lastKey, code and listAction.
int McAfterSelectKey(std::string& code, ListControl& lc, int& flag) {
  McDefineState& s = McDefine();
  if (s.openList == OpenList::kEntities || s.openList == OpenList::kStates) {
    // These keys end the entity and state lists once acted on (Enter marks the entry).
    switch (lc.lastKey) {
      case kF5: case kEsc: case kValEnter: case kF6: case kF8: case kF9:
        flag = 1;
        break;
      default:
        break;
    }
    return 0;
  }
  if (s.openList != OpenList::kRequests) return 0;
  // Ends the list so that RunRequestList shows it again; the key is cleared because it has been
  // dealt with.
  auto consume = [&]() {
    s.listAction = RequestListAction::kAgain;
    lc.lastKey = 0;
    flag = 1;
  };
  if (lc.lastKey == kF1) {
    Help(SequenceFormId(), 0);
    consume();
    return 0;
  }
  if (lc.lastKey != kValEnter) return 0;
  std::string cur, mark, text;
  if (lc.currentIndex > 0) GetListEntry(lc, lc.currentIndex, cur, mark, text);
  std::string typed = QPRTrim(QPLTrim(code));
  // Nothing typed, or the current entry's own code, is a plain Enter and is left to the list.
  if (typed.empty() || typed == QPRTrim(cur)) return 0;
  std::string seq = RightJustify(typed, '0', 3);
  // Zeros alone do not make a request: "000" returns here, while "007" goes on.
  if (FastVal(seq) == 0 && seq.find_first_not_of("0") == std::string::npos) return 0;
  for (char c : seq) {
    // Digits, '_' and '*' may stand in a sequence; another character brings the list up again.
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != '*') {
      consume();
      return 0;
    }
  }
  std::string found;
  if (FindListCode(seq, lc, found) > 0) {
    // The padded form goes back to the list, so that typing "7" means the entry "007".
    code = seq;
    return 0;
  }
  // The new entry is appended with a mark. Beside an older mark there would be two, and
  // RunRequestList would pass over the edit line.
  if (MarkedCount(lc) > 0) {
    scr::Beep();
    consume();
    return 0;
  }
  std::string line(74, ' ');
  // The entity part stays blank, which LoadSelectedRequest takes as a request not filled in yet.
  if (FederalGroup()) line.replace(5, 2, "FD");
  AppendListEntry(lc, seq, std::string(1, kMarkSelected), line);
  std::string c, m, t;
  int n = 0;
  SetCodeList(kCLFlush, c, m, t, n, lc.slot);
  // The record is written at once with a blank entity, because McFormAccept updates the record it
  // finds and does not insert one for a request.
  InsertBatch(s.batchSlot,
              BatchRecord(s.code, s.manager, seq, "   ", FederalGroup() ? "FD" : "  ",
                          FederalGroup() ? kFederalDefaultOptions : kStateDefaultOptions));
  s.listAction = RequestListAction::kNewRequest;
  lc.lastKey = 0;
  flag = 1;
  return 0;
}
