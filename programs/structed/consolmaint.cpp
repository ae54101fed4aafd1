/*
 * Runs the screens on which a user edits the parents, subsidiaries and elimination entities of one
 * consolidation structure. ConsolMaint opens the database, loads the structure, takes the locks
 * and hands over to ParentMaint, which opens SubMaint for one parent's subsidiaries. Record
 * changes go through the Step functions, after which the affected lists are rebuilt. The hooks at
 * the end and the screen loops talk through the shared MaintState: a hook stores the key and typed
 * code, and RunInline's caller acts on them. Setting quit there ends the loops so that ConsolMaint
 * can unlock and close.
 */
#include "programs/structed/consolmaint.h"

#include <cstdio>
#include <cstdlib>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/helpview.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/screen/screen.h"
#include "programs/structed/structure.h"

namespace {

constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kF1 = 59;
constexpr int kF3 = 61;
constexpr int kF4 = 62;
constexpr int kF5 = 63;
constexpr int kF6 = 64;

constexpr const char* kInUse = "Database access denied - data in use.";

// Program-wide state of the screens (reset by the program's start-up).
struct MaintState {
  std::string helpId;
  ListControl parents, potParents, potElims, subs, potSubs;
  // The key and the typed code that ended an inline list, and the insert position of F3.
  bool inlineList = false;
  int listKey = 0;
  std::string listTyped;
  int insertAt = 0;
  std::string pending;  // a refusal to show once the next list has drawn its key bar
  bool quit = false;    // a database failure ends the editing
  bool locked = false;  // the structure locks are held
  bool releaseArmed = false;
};

MaintState& M() {
  static MaintState state;
  return state;
}

void ResetMaintState() { M() = MaintState{}; }
const StartupReset kStartupReset(ResetMaintState);

const std::string& S() { return Structure().structure; }

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The lookup with 9 gives a position in Structure().table; those with 1, 2 and 3 in this code are
// tested only for their sign. The pointer goes into the table itself, so changes made through it
// show in the next list build.
StructEntry* Entry(const std::string& code) {
  int i = FindEntityIndex(9, code);
  return i < 0 ? nullptr : &Structure().table[static_cast<size_t>(i)];
}

// --- List texts ---

std::string ParentText(const StructEntry& e) {
  // The name takes columns 3 to 32, the elimination code 37 to 39 and its name 42 to 71;
  // ShowParent cuts the same ranges back out. replace() puts in as many characters as the field
  // holds, so name and elimCode must be padded to 30 and 3 or the later columns shift.
  std::string t(72, ' ');
  t[0] = e.division == 'Y' ? 'D' : ' ';
  t.replace(3, 30, e.name);
  t.replace(37, 3, e.elimCode);
  t.replace(42, 30, e.elimName);
  return t;
}

std::string PotentialText(const StructEntry& e) {
  std::string t(35, ' ');
  t[0] = e.division == 'Y' ? 'D' : ' ';
  t.replace(3, 30, e.name);
  return t;
}

std::string SubText(const std::string& code) {
  std::string t(35, ' ');
  if (const StructEntry* e = Entry(code)) {
    t[0] = e->type;
    t.replace(3, 30, e->name);
  }
  return t;
}

// --- Code lists ---

int ListOp(int op, ListControl& lc, std::string code = "", std::string desc = "",
           int index = 0) {
  // The parameters are by value, so whatever SetCodeList writes back to code, desc or index is
  // lost here; ListCount and ListCode call it directly to get those results.
  std::string mark = " ";
  return SetCodeList(op, code, mark, desc, index, lc.slot);
}

void DeleteList(ListControl& lc) {
  if (lc.slot != 0) ListOp(kCLDelete, lc);
  lc.slot = 0;
}

int ListCount(ListControl& lc) {
  std::string code, mark, desc;
  int n = 0;
  if (lc.slot == 0) return 0;
  SetCodeList(kCLCount, code, mark, desc, n, lc.slot);
  return n;
}

std::string ListCode(ListControl& lc, int index) {
  std::string code, mark, desc;
  if (lc.slot == 0 || index < 1) return "";
  if (SetCodeList(kCLGetEntry, code, mark, desc, index, lc.slot) != 0) return "";
  return Trim(code);
}

// Builds a list from (code, text) pairs; a store failure ends the editing.
void FillList(ListControl& lc, const std::vector<std::pair<std::string, std::string>>& items) {
  DeleteList(lc);
  if (M().quit) return;  // the store failed already: its report has been shown once
  int st = ListOp(kCLCreateFile, lc);
  for (size_t i = 0; st == 0 && i < items.size(); ++i)
    st = ListOp(kCLAppend, lc, items[i].first, items[i].second);
  int count = 0;
  if (st == 0) st = ListOp(kCLFlush, lc, "", "", count);
  if (st != 0) M().quit = true;
  // The highlight outlives a rebuild and must stay inside the new list: row 7 of a list that now
  // has 5 rows becomes row 5, and an empty list gives 0.
  if (lc.currentIndex > static_cast<int>(items.size()))
    lc.currentIndex = static_cast<int>(items.size());
}

ListControl InlineControl(const std::string& helpId) {
  ListControl lc;
  lc.mode = 11;
  lc.searchMode = 1;
  lc.keyMode = 1;
  lc.codeWidth = 3;
  lc.codeRow = 21;
  lc.codeCol = 3;
  lc.descWidth = 72;
  lc.descRow = 21;
  // Column 8 plus the offsets 3, 37 and 42 in ParentText gives 11, 45 and 50, the columns of the
  // form fields in ParentMaint, so the list's text and the form's fields line up. Move them
  // together.
  lc.descCol = 8;
  lc.visibleRows = 10;
  lc.topRow = 8;
  lc.leftColumn = 1;
  lc.helpId = helpId;
  return lc;
}

ListControl PotentialControl() {
  ListControl lc;
  lc.mode = 1;
  lc.searchMode = 1;
  lc.codeWidth = 3;
  lc.descWidth = 30;
  lc.visibleRows = 5;
  lc.topRow = 8;
  lc.leftColumn = 40;
  return lc;
}

bool Listed(const std::string& code) { return FindEntityIndex(1, code) >= 0; }

// which: "AT" all three lists (and their controls), "CP" parents, "PP" potential parents,
// "PE" potential eliminations.
void BuildPotentialList(const std::string& which) {
  MaintState& m = M();
  // Fresh controls forget the slots of their old lists, which FillList could then no longer
  // delete, so "AT" is for the start of ParentMaint, before the three lists exist. The other
  // selectors keep the control and with it the highlight.
  if (which == "AT") {
    m.parents = InlineControl(m.helpId);
    m.potParents = PotentialControl();
    m.potElims = PotentialControl();
  }
  std::vector<std::pair<std::string, std::string>> items;
  if (which == "AT" || which == "CP") {
    for (const StructEntry& e : Structure().table)
      if (e.parentMark != 'N') items.push_back({e.code, ParentText(e)});
    FillList(m.parents, items);
  }
  if (which == "AT" || which == "PP") {
    items.clear();
    for (const StructEntry& e : Structure().table)
      if (e.available == 'Y' && !e.damaged) items.push_back({e.code, PotentialText(e)});
    FillList(m.potParents, items);
  }
  if (which == "AT" || which == "PE") {
    items.clear();
    for (const StructEntry& e : Structure().table)
      if (e.elimAvailable == 'Y' && !e.damaged) items.push_back({e.code, e.name});
    FillList(m.potElims, items);
  }
}

// A framed pick list; the chosen code, or "" when none was chosen.
std::string Pick(ListControl& lc, const std::string& heading2) {
  std::string value;
  int r = SelectFromList(value, lc, "SELECT ENTITY", "Code", heading2);
  if (r != 0) {
    if (r != kListEsc && r != kListNoMatch) M().quit = true;
    return "";
  }
  return Trim(value);
}

// An inline list: its result, with the key and typed code that ended it in M().
int RunInline(ListControl& lc, const std::string& start) {
  MaintState& m = M();
  // The hooks act only while this is set, so it is cleared again before a Pick list can run, whose
  // keys must not overwrite listKey and listTyped.
  m.inlineList = true;
  // Esc is the default for a list that ends by a key StructedAfterSelectKey does not store. After
  // kListNoMatch the stored key stands, so Enter or F3 with an unlisted code still reaches the
  // caller.
  m.listKey = kEsc;
  m.listTyped = "";
  std::string value = start;
  int r = SelectFromList(value, lc, "", "", "");
  m.inlineList = false;
  if (r == kListEsc) m.listKey = kEsc;
  if (r != 0 && r != kListEsc && r != kListNoMatch) {
    m.quit = true;
    m.listKey = kEsc;
  }
  m.listTyped = Upper(Trim(m.listTyped));
  return r;
}

// The key bar of the list or form that comes next clears the status line, so a refusal is
// shown when the next inline list waits for its first key.
void Notice(const std::string& message) { M().pending = message; }

void Refuse(const std::string& message) {
  Notice(message);
  scr::Beep();
}

// What a refused or failed step tells the user. A database failure (after its exception
// screen) ends the editing, so that the program unlocks and hands back on its way out.
void StepFailed(int st, const std::string& code, const std::string& text,
                const std::string& proc) {
  switch (st) {
    case kStepCycle: Refuse("Entity " + code + " would become its own ancestor"); return;
    case kStepLinked: Refuse("Entity " + code + " already has a parent in this structure"); return;
    case kStepDamaged:
      Refuse("The structure records of " + code + " cannot be edited");
      return;
    case kBtvRecordLocked: Refuse(kInUse); return;
    default:
      ProgramException(text, st, proc);
      M().quit = true;
  }
}

// --- Screens ---

std::string Line205() { return std::string(80, static_cast<char>(205)); }

void Put(int row, int col, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), 1, kShowPlain, "", text);
}

void ScreenFrame() {
  ShowScreenTitle("Consolidation Maintenance");
  DrawFrame(2, 5, 2, 79, 0, "");
}

void DrawParentsScreen() {
  ScreenFrame();
  if (Structure().manager != "HN") {
    std::string rec = Fit(S(), 2);
    std::string name = GetState(rec, kSlotState) == 0 ? Trim(Field(rec, kStName)) : "";
    Put(3, 3, "STATE: " + name);
  }
  Put(6, 1, "                   Parents Within Consolidation Structure");
  const std::string heads = " Code Typ Entity Name                      Code  Elimination Entity Name";
  Put(8, 1, heads);
  Put(20, 1, heads);
  Put(19, 1, Line205());
  Put(22, 1, Line205());
  DisplayField(21, 1, 80, 1, kShowPlain, "", "");
  ShowStatusLine(0);
}

void DrawSubScreen(const StructEntry& p) {
  ScreenFrame();
  if (Structure().manager != "HN") Put(3, 3, "STATE:  " + S());
  Put(3, 17, "Parent Entity: " + p.code + "  " + Trim(p.name));
  Put(4, 17, "Elim.  Entity: " + p.elimCode + "  " + Trim(p.elimName));
  Put(6, 1, "                Subsidiaries Within Consolidation Structure");
  Put(8, 1, " Code Typ Subsidiary Name");
  Put(20, 1, " Code Typ Subsidiary Name");
  Put(19, 1, Line205());
  Put(22, 1, Line205());
}

// The form's four fields from the parent's list text.
void ShowParent(std::vector<std::string>& values, const std::string& code) {
  std::string text(72, ' ');
  if (const StructEntry* e = Entry(code)) text = ParentText(*e);
  values[0] = code;
  values[1] = text.substr(3, 30);
  values[2] = text.substr(37, 3);
  values[3] = text.substr(42, 30);
}

// A parent the user names: in the parents list from now on, with no elimination entity yet.
void NewParent(const std::string& code) {
  // The two marks move the entity from the potential parents to the parents. Just the table in
  // memory and the lists change; no Step function is called, so no structure record is written
  // yet. The blanks keep the widths ParentText needs, and three blanks are what EliminationField
  // takes as no elimination entity.
  StructEntry* e = Entry(code);
  if (!e) return;
  e->parentMark = 'Y';
  e->available = 'N';
  e->elimCode = "   ";
  e->elimName = std::string(30, ' ');
  BuildPotentialList("CP");
  BuildPotentialList("PP");
}

// --- Subsidiaries screen ---

bool PotentialSub(const StructEntry& e, const std::string& parent, const std::string& top) {
  // The parent and the top of its chain are left out because either would close a loop: with A
  // above B, editing B must not offer A. Outside kFederalStructure only divisions qualify.
  return e.topLevel == 'Y' && !e.damaged && e.code != parent && e.code != top &&
         (e.division == 'Y' || S() == kFederalStructure);
}

void BuildSubLists(const std::string& parent, const std::string& top) {
  MaintState& m = M();
  std::vector<std::pair<std::string, std::string>> items;
  for (const StructEntry& e : Structure().table)
    if (PotentialSub(e, parent, top)) items.push_back({e.code, PotentialText(e)});
  FillList(m.potSubs, items);
  std::vector<std::string> subs;
  // Read again on each build, so the list follows the last step. On a failure quit is set and the
  // FillList below just drops the old list.
  int st = ReadSubsidiaries(parent, subs);
  if (st != 0) {
    ProgramException("Error getting next sub. (Database)", st, "BuildSubList");
    m.quit = true;
  }
  items.clear();
  StructEntry* p = Entry(parent);
  for (const std::string& x : subs) {
    items.push_back({x, SubText(x)});
    const StructEntry* e = Entry(x);
    if (p && e && e->division != 'Y') p->parentMark = 'S';
  }
  FillList(m.subs, items);
}

void AddSubsidiary(const std::string& parent, const std::string& sub, int at) {
  int st = StepAddSub(parent, sub, at);
  if (st != 0) StepFailed(st, sub, "Error adding subsidiary. (Database)", "SubMaint");
}

// Edits one parent's subsidiaries until Esc, F5 or quit. Each pass rebuilds both lists, since a
// step changes who is a subsidiary and who may become one, then runs the list and acts on the key
// it left in MaintState. The variable current carries the highlight from one pass to the next.
void SubMaint(const std::string& parent) {
  MaintState& m = M();
  StructEntry* p = Entry(parent);
  std::string top;
  if (!p || p->damaged || FindTopParent(parent, top) != 0) {
    Refuse("The structure records of " + parent + " cannot be edited");
    return;
  }
  DrawSubScreen(*p);
  m.subs = InlineControl(S() == kFederalStructure ? "HN155" : "JR255");
  m.potSubs = PotentialControl();
  std::string current;
  while (!m.quit) {
    BuildSubLists(parent, top);
    if (m.quit) break;
    SetFunctionKeys("Help,,Insert,Delete,Accept,Select");
    ShowKeys();
    m.insertAt = 0;
    RunInline(m.subs, current);
    if (m.quit) break;
    int key = m.listKey;
    const std::string typed = m.listTyped;
    const StructEntry* t = Entry(typed);
    bool potential = t && PotentialSub(*t, parent, top);
    current = ListCode(m.subs, m.subs.currentIndex);
    if (key == kEsc || key == kF5) break;
    if ((key == kF3 || key == kEnter) && t && t->damaged) {
      Refuse("The structure records of " + typed + " cannot be edited");
      continue;
    }
    if (key == kF3 || key == kF6 || key == kEnter) {
      std::string sub;
      // A typed code that qualifies is taken directly by F3 and Enter. Enter with anything else
      // changes nothing, F6 goes to the pick list whatever was typed, and F3 falls back to it.
      if (potential && key != kF6) {
        sub = typed;
      } else if (key == kEnter) {
        continue;
      } else if (ListCount(m.potSubs) == 0) {
        Refuse("No More Potential Subsidiaries");
        continue;
      } else {
        sub = Pick(m.potSubs, "Possible Subsidiary Name");
        if (sub.empty()) continue;
      }
      // F3 inserts at the highlighted row, but at 1 or later: insertAt 0 becomes 1, and 4 stays 4.
      // Enter and F6 pass 0 instead of a row.
      AddSubsidiary(parent, sub, key == kF3 ? std::max(1, m.insertAt) : 0);
      current = sub;
    } else if (key == kF4) {
      if (current.empty()) {
        scr::Beep();
        continue;
      }
      int st = StepRemoveSub(parent, current);
      if (st == kStepDamaged || st == kBtvRecordLocked) {
        StepFailed(st, current, "", "SubMaint");
      } else if (st != 0) {
        Notice("Unable to Delete Subsidiary");
      } else {
        // The list still holds the removed row at this point, so currentIndex + 1 is its
        // successor: removing B from A, B, C makes C current for the rebuilt list.
        current = ListCode(m.subs, m.subs.currentIndex + 1);
      }
    }
  }
  DeleteList(m.subs);
  DeleteList(m.potSubs);
}

// --- Parents screen ---

void ParentCodeLoop(std::vector<std::string>& values, int& key, int& field, int& status) {
  // Field 1 of the form, run as an inline list. Esc, F4 and F5 go back to ParentMaint through key
  // with status 1; Enter on a parent that may take an elimination entity moves to field 3; F6 and
  // refused codes go round again.
  MaintState& m = M();
  std::string code = Trim(values[0]);
  while (!m.quit) {
    ShowParent(values, code);
    RunInline(m.parents, code);
    if (m.quit) break;
    const int k = m.listKey;
    const std::string typed = m.listTyped;
    const bool listed = Listed(typed);
    const bool available = FindEntityIndex(2, typed) >= 0;
    if (k == kEsc || k == kF4 || k == kF5) {
      // An available entity that is not a parent yet shows its name alone. ParentMaint lets F5
      // open its subsidiaries, while F4 is turned down there because the code is not listed.
      if (!listed && available) {
        ShowParent(values, "");
        values[0] = typed;
        values[1] = Entry(typed)->name;
      } else {
        ShowParent(values, listed ? typed : "");
      }
      key = k;
      status = 1;
      return;
    }
    if (k == kF6) {
      if (ListCount(m.potParents) == 0) {
        Refuse("No More Potential Parents");
        continue;
      }
      std::string chosen = Pick(m.potParents, "Possible Parent Name");
      if (!chosen.empty()) {
        NewParent(chosen);
        code = chosen;
      }
      continue;
    }
    if (k != kEnter) continue;
    if (!listed) {
      if (available) {
        NewParent(typed);
        code = typed;
      } else {
        Refuse("Press F6 to View Available Entities");
      }
      continue;
    }
    code = typed;
    const StructEntry* e = Entry(code);
    // Outside kFederalStructure an entity that itself has a parent cannot get an elimination
    // entity, and a division cannot in any structure; for these Enter stays in the list.
    if (S() != kFederalStructure && e->parent != "   ") continue;
    if (e->division == 'Y') continue;
    ShowParent(values, code);
    field = 3;
    return;
  }
  key = kEsc;
  status = 1;
}

void EliminationField(std::vector<std::string>& values, int key) {
  MaintState& m = M();
  const std::string parent = Trim(values[0]);
  StructEntry* p = Entry(parent);
  if (!p) return;
  const std::string old = p->elimCode;
  auto restore = [&] { ShowParent(values, parent); };
  if (key == kF4) {
    if (old == "   ") return;
    int st = StepSetElimination(parent, "   ");
    if (st != 0) {
      StepFailed(st, old, "Error deleting subsidiary. (Database)", "ParentMaint");
      return;
    }
    BuildPotentialList("CP");
    BuildPotentialList("PE");
    restore();
    return;
  }
  if (key == kF6) {
    if (ListCount(m.potElims) == 0) {
      Refuse("No More Potential Elimination Entities");
      return;
    }
    std::string chosen = Pick(m.potElims, "Possible Elimination Name");
    // F6 only fills the form fields. The record is written when the field is later left by Enter,
    // F5 or key 0.
    if (const StructEntry* e = chosen.empty() ? nullptr : Entry(chosen)) {
      values[2] = e->code;
      values[3] = e->name;
    }
    return;
  }
  if (key != 0 && key != kEnter && key != kF5) return;
  const std::string typed = Upper(Trim(values[2]));
  // Leaving the field unchanged writes nothing. An emptied field is not a removal: it gets the
  // notice below and the old values back, as only F4 removes the entity.
  if (typed == Trim(old) && !typed.empty()) return;
  if (typed.empty() || FindEntityIndex(3, typed) < 0) {
    Notice("Not a Potential Elimination Entity");
    restore();
    return;
  }
  int st = StepSetElimination(parent, typed);
  if (st != 0) {
    StepFailed(st, typed, "Error adding subsidiary. (Database)", "ParentMaint");
    restore();
    return;
  }
  BuildPotentialList("CP");
  BuildPotentialList("PE");
  restore();
}

// Each pass starts FormEdit at field 1, where StructedFieldEnter runs the parents list, and then
// acts on the key that ended the form: F5 opens the subsidiaries, F4 removes the parent, Esc
// leaves. Elimination changes are not made in this loop but by StructedFieldExit.
void ParentMaint() {
  MaintState& m = M();
  BuildPotentialList("AT");
  FormOptions opt;
  opt.topRow = 21;
  opt.rows = 1;
  opt.leftColumn = 1;
  opt.width = 80;
  opt.colourClass = 4;
  std::vector<std::string> labels = {" "};
  std::vector<FieldPosition> positions = {{1, 3, 3, 0}, {1, 11, 30, 0}, {1, 45, 3, 0}, {1, 50, 30, 0}};
  std::vector<std::string> pictures = {"FG", "FS", "SU", "PS"};
  std::vector<std::string> editLists(4);
  std::vector<std::string> values(4);
  ShowParent(values, "");
  if (!Structure().problems.empty()) {
    std::string text = "These structure records cannot be edited:";
    for (size_t i = 0; i < Structure().problems.size() && i < 6; ++i)
      text += "|" + Structure().problems[i];
    if (Structure().problems.size() > 6) text += "|...";
    ShowMessage(text);
    DrawParentsScreen();
  }
  while (!m.quit) {
    int field = 1;
    int key = FormEdit(m.helpId, opt, labels, field, positions, pictures, editLists, values,
                       "Help,,,Delete,Accept,Select");
    if (m.quit || key == kEsc || key == kFormNoEditableField) break;
    const std::string code = Upper(Trim(values[0]));
    if (key == kF5) {
      if (code.empty() || (!Listed(code) && FindEntityIndex(2, code) < 0)) {
        scr::Beep();
        continue;
      }
      SubMaint(code);
      if (m.quit) break;
      // SubMaint drew over this screen and may have changed parent marks, so screen and lists are
      // renewed before the form runs again.
      DrawParentsScreen();
      BuildPotentialList("CP");
      BuildPotentialList("PP");
      ShowParent(values, code);
    } else if (key == kF4) {
      if (code.empty() || !Listed(code)) {
        scr::Beep();
        continue;
      }
      std::string failed;
      int st = StepRemoveParent(code, failed);
      if (st == kBtvKeyNotFound) {
        // A link whose other side is missing from the records.
        Refuse("The structure records of " + code + " cannot be edited");
        continue;
      }
      if (st != 0) {
        StepFailed(st, code, failed, "RmPar");
        continue;
      }
      std::string next;
      // The first entry in table order with a larger code is shown next: removing 020 from 010,
      // 020, 030 shows 030. When none is larger, next stays empty and the form is blank.
      for (const StructEntry& e : Structure().table)
        if (e.parentMark != 'N' && e.code > code) {
          next = e.code;
          break;
        }
      BuildPotentialList("PP");
      BuildPotentialList("PE");
      BuildPotentialList("CP");
      ShowParent(values, next);
    }
  }
  DeleteList(m.parents);
  DeleteList(m.potParents);
  DeleteList(m.potElims);
}

// Whatever ends the program while the structure is locked (a key script that runs out, the
// quit key of the exception screen, a closed terminal) releases the locks on the way out.
void ReleaseAtExit() {
  MaintState& m = M();
  if (!m.locked) return;
  // Cleared before the cleanup, so a second run does nothing. An open transaction is aborted
  // first, so a half-finished step is dropped before the locks are given up.
  m.locked = false;
  if (InTransaction()) AbortTrans();
  UnlockAllEntities(kLockStructure, S());
  CloseDB();
}

}  // namespace

void StructedFieldEnter(const std::string&, std::vector<FieldPosition>&,
                        std::vector<std::string>& values, std::vector<std::string>&, int& key,
                        int& field, int& status) {
  if (field == 1) ParentCodeLoop(values, key, field, status);
}

void StructedFieldExit(const std::string& formId, std::vector<FieldPosition>&,
                       std::vector<std::string>& values, std::vector<std::string>&, int& key,
                       int& field, int&) {
  if (key == kF1) {
    int variant = field;
    ShowHelp(formId, variant, "");
    return;
  }
  if (field == 3) EliminationField(values, key);
}

int StructedBeforeSelectKey(std::string&, ListControl&, int&) {
  MaintState& m = M();
  if (!m.inlineList || m.pending.empty()) return 0;
  StatusMessage(m.pending);
  DisplayField(ScreenOutput().ScreenRows, 1, 80, 0, kShowPlain, "", KeyBarText());
  m.pending.clear();
  return 0;
}

// Stores the key and typed code of an inline list for the five action keys and sets flag to 1 to
// end it. Other keys leave flag alone, and Esc reaches RunInline through the list's result. The F3
// position is kept in insertAt for SubMaint.
int StructedAfterSelectKey(std::string& code, ListControl& lc, int& flag) {
  MaintState& m = M();
  if (!m.inlineList) return 0;
  const int k = lc.lastKey;
  if (k == kF3) m.insertAt = lc.currentIndex;
  if (k == kEnter || k == kF3 || k == kF4 || k == kF5 || k == kF6) {
    m.listKey = k;
    m.listTyped = code;
    flag = 1;
  }
  return 0;
}

// Each stage is undone just when it was reached: the database is closed only if it opened, and the
// locks are released only if LockAllEntities succeeded. Either way control goes on to the
// manager's driver program.
int ConsolMaint() {
  MaintState& m = M();
  StructureState& s = Structure();
  s.manager = SysCtlFld(18);
  s.structure = SysCtlFld(17);
  m.helpId = s.manager == "HN" ? "HN150" : "JR250";
  InitScreen();

  int st = OpenDB();
  if (st != 0) {
    ProgramException("Error opening database (Database)", st, "ConsolMaint");
  } else {
    DrawParentsScreen();
    StatusMessage("Loading The Consolidation Structure");
    st = ListLoad(EntityLists().freeFarMemory);
    if (st == 0) st = ListConn();
    if (st == 0) {
      StatusMessage("Locking The Entity Records");
      st = LockAllEntities(kLockStructure, S());
      if (st == kBtvRecordLocked) {
        ShowMessage(kInUse);
      } else if (st != 0) {
        ProgramException("Error Locking Database (Database)", st, "ConsolMaint");
      } else {
        m.locked = true;
        if (!m.releaseArmed) {
          // MaintState was built before this registration, at the latest at the top of this
          // function, so by the language's exit order the handler runs before it is destroyed.
          std::atexit(ReleaseAtExit);
          m.releaseArmed = true;
        }
        StatusMessage("");
        ParentMaint();
        // Cleared before the normal unlock, so an exit from here on does not make ReleaseAtExit
        // unlock and close again.
        m.locked = false;
        st = UnlockAllEntities(kLockStructure, S());
        if (st != 0) ProgramException("Error Unlocking Database (Database)", st, "ConsolMaint");
      }
    }
    st = CloseDB();
    if (st != 0) ProgramException("Error closing database (Database)", st, "ConsolMaint");
  }
  StatusMessage("Returning to Main Menu");
  // MP is put straight in front, so it must bring its own separator; with MP unset and manager
  // "HN" the name is HNDRVMOD.
  const char* mp = std::getenv("MP");
  std::string driver = std::string(mp ? mp : "") + s.manager + "DRVMOD";
  std::string why;
  // A return from this call is treated as failure, so the locks and the database must be let go
  // before it.
  RunProgramInPlace(driver, {}, why);
  std::fprintf(stderr, "structed: cannot run %s: %s\n", driver.c_str(), why.c_str());
  return 1;
}
