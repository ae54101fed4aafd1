/*
 * Plays key scripts into FormEdit and checks the key code it returns, the fields it enters, the
 * values it leaves and the beeps. The fixture wires four hook functions that record their calls in
 * the global g_hooks and then run whatever function a test has put there. That state outlives a
 * single form, so it is cleared around each test and wherever a test starts a new case.
 * FieldTypeText and FieldValueValid are also called directly, with no form on the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/system/wiring.h"
#include "lib/ui/formedit.h"
#include "lib/ui/keytable.h"
#include "tests/support/ui_fixture.h"

namespace {

using Hook = std::function<void(std::vector<std::string>&, int&, int&, int&)>;
// What a test wants the hooks to do, together with what they have seen. Assigning a fresh Hooks{}
// clears both at once, so a test that needs a hook in its next run must set it again.
struct Hooks {
  Hook start, enter, exit, accept;
  std::vector<int> entered;              // field of each FieldEnterHook
  std::vector<std::pair<int, int>> exits;  // (field, key) of each FieldExitHook
  int accepts = 0;
};
// Global because the wired hooks are free functions and have no other way to reach the running
// test.
Hooks g_hooks;

// A test sets only the hooks it needs; calling an empty std::function would throw, so an unset one
// is skipped. The arguments are references, so what the hook writes to key, field or status
// reaches FormEdit.
void Call(const Hook& h, std::vector<std::string>& values, int& key, int& field, int& status) {
  if (h) h(values, key, field, status);
}

void FormStartHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& v,
                   std::vector<std::string>&, int& key, int& field, int& status) {
  Call(g_hooks.start, v, key, field, status);
}
// The field is recorded before the test's own hook runs, so the list holds what FormEdit asked for
// even if that hook changes the number.
void FieldEnterHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& v,
                    std::vector<std::string>&, int& key, int& field, int& status) {
  g_hooks.entered.push_back(field);
  Call(g_hooks.enter, v, key, field, status);
}
void FieldExitHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& v,
                   std::vector<std::string>&, int& key, int& field, int& status) {
  g_hooks.exits.push_back({field, key});
  Call(g_hooks.exit, v, key, field, status);
}
// Counted before the call, so the test's hook already sees 1 on the first acceptance.
void FormAcceptHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& v,
                    std::vector<std::string>&, int& key, int& field, int& status) {
  ++g_hooks.accepts;
  Call(g_hooks.accept, v, key, field, status);
}

// Fields: 1 range 1-10, 2 choice A/B/C, 3 yes/no, 4 optional range 5-9, 5 protected, 6 text.
class FormEditTest : public ::testing::Test {
 protected:
  // The key table and the form state live outside the fixture, so they are reset here to keep one
  // test from affecting the next.
  FormEditTest()
      : wiring_(FormHooks{FormStartHook, FieldEnterHook, FieldExitHook, FormAcceptHook}) {
    g_hooks = Hooks{};
    ResetKeyTable();
    ResetFormEditState();
    labels_ = {"  Count:", "  Kind:", "  Ok:", "  Opt:", "  Fixed:", "  Name:"};
    positions_ = {{1, 12, 3, 0}, {2, 12, 1, 0}, {3, 12, 1, 0},
                  {4, 12, 3, 0}, {5, 12, 4, 0}, {6, 12, 10, 0}};
    // Positions, pictures, lists and values run in parallel, field n at index n - 1, so a test
    // that changes the number of fields must replace all of them. Labels are the lines of the form
    // and may be more than the fields.
    pictures_ = {"R", "V", "Y", "rR", "P", ""};
    lists_ = {"1,10", "A,B,C", "", "5,9", "", ""};
    values_ = {"5", "A", "Y", "", "LOCK", "x"};
  }
  ~FormEditTest() override { g_hooks = Hooks{}; }
  // On entry field is the field to start on, where 0 begins at the first. The result is the code
  // of the key that ended the form, such as 27 for Esc or 63 for F5. Values are edited in place,
  // so a second Run starts from what the first one left.
  int Run(const std::string& keys, int& field, const FormOptions& opt = FormOptions{}) {
    ui_.SetKeys(keys);
    return FormEdit("PN900", opt, labels_, field, positions_, pictures_, lists_, values_,
                    "Help,,,,Accept");
  }
  int Run(const std::string& keys) {
    int field = 0;
    return Run(keys, field);
  }

  ScopedWiring<FormHooks> wiring_;
  testenv::HeadlessUi ui_;
  std::vector<std::string> labels_;
  std::vector<FieldPosition> positions_;
  std::vector<std::string> pictures_;
  std::vector<std::string> lists_;
  std::vector<std::string> values_;
};

TEST_F(FormEditTest, AcceptWithValidFieldsReturnsF5) {
  EXPECT_EQ(Run("F5"), 63);
  EXPECT_EQ(g_hooks.accepts, 1);
}

// F5 checks the whole form, not just the current field: the form starts on field 2, but 20 in
// field 1 is outside 1 to 10, so field 1 is entered next. Esc then leaves although that value is
// still wrong.
TEST_F(FormEditTest, F5WithAFailingFieldMakesItCurrentWithoutTheAcceptHook) {
  values_[0] = "20";
  int beeps = scr::BeepCount();
  int field = 2;
  EXPECT_EQ(Run("F5 Esc", field), 27);
  EXPECT_EQ(g_hooks.accepts, 0);
  EXPECT_EQ(scr::BeepCount(), beeps + 1);
  EXPECT_EQ(g_hooks.entered, (std::vector<int>{2, 1}));
}

TEST_F(FormEditTest, AcceptHookRefusesOrAccepts) {
  // Moving to another field is how the accept hook refuses. The first F5 therefore goes on in
  // field 6, and the second, which leaves field alone, ends the form.
  g_hooks.accept = [](std::vector<std::string>&, int&, int& field, int&) {
    if (g_hooks.accepts == 1) field = 6;
  };
  EXPECT_EQ(Run("F5 F5"), 63);
  EXPECT_EQ(g_hooks.accepts, 2);
  EXPECT_EQ(g_hooks.entered, (std::vector<int>{1, 6}));
  g_hooks = Hooks{};
  // A key changed by the hook becomes the result, so F5 comes back as 27.
  g_hooks.accept = [](std::vector<std::string>&, int& key, int&, int&) { key = 27; };
  EXPECT_EQ(Run("F5"), 27);
}

// A move that cannot go further still enters the same field again, which is why the cases without
// wrapping expect {6, 6} and {1, 1}. Protected field 5 is passed over in both directions: Tab goes
// from 4 to 6 and Up from 6 to 4.
TEST_F(FormEditTest, Navigation) {
  struct Case {
    std::string keys;
    int startField;
    int noWrap;
    std::vector<int> entered;
  };
  const std::vector<Case> cases = {
      {"Tab Tab Esc", 1, 0, {1, 2, 3}},
      {"Tab Esc", 6, 0, {6, 1}},          // past the last field to the first
      {"Tab Esc", 6, 1, {6, 6}},          // no wrap: stays
      {"Shift-Tab Esc", 1, 0, {1, 6}},
      {"Shift-Tab Esc", 1, 1, {1, 1}},
      {"Tab Esc", 4, 0, {4, 6}},          // protected field 5 skipped
      {"Up Esc", 6, 0, {6, 4}},
      {"Ctrl-End Ctrl-Home Esc", 2, 0, {2, 6, 1}},
      {"Enter Down Esc", 0, 0, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    g_hooks = Hooks{};
    FormOptions opt;
    opt.noWrap = c.noWrap;
    int field = c.startField;
    EXPECT_EQ(Run(c.keys, field, opt), 27) << c.keys;
    EXPECT_EQ(g_hooks.entered, c.entered) << c.keys << " from " << c.startField;
  }
}

// A refused value beeps once and keeps the form in the field, and the next typing replaces it:
// after 11 is refused, 7 gives "7" and not "117". Space steps through the choices and comes round,
// so three presses from A lead back to A.
TEST_F(FormEditTest, FieldValidation) {
  struct Case {
    int field;
    std::string keys;   // typed into the field, then the form is accepted or left
    std::string value;  // the field's value afterwards
    int beeps;
  };
  const std::vector<Case> cases = {
      {2, "Space Enter Esc", "B", 0},
      {2, "Space Space Enter Esc", "C", 0},
      {2, "Space Space Space Enter Esc", "A", 0},
      {2, "\"d\" Enter \"b\" Enter Esc", "B", 1},   // D refused, B taken (upper-cased)
      {3, "Backspace \" \" Enter Esc", "N", 0},     // blank yes/no becomes N
      {1, "\"11\" Enter \"7\" Enter Esc", "7", 1},
      {4, "Enter Esc", "", 0},                      // optional range left blank passes
      {4, "\"4\" Enter \"6\" Enter Esc", "6", 1},
  };
  for (const auto& c : cases) {
    g_hooks = Hooks{};
    // The run before has edited the values, so each case starts again from the same set.
    values_ = {"5", "A", "Y", "", "LOCK", "x"};
    int beeps = scr::BeepCount();
    int field = c.field;
    EXPECT_EQ(Run(c.keys, field), 27) << c.keys;
    EXPECT_EQ(values_[static_cast<size_t>(c.field - 1)], c.value) << c.keys;
    EXPECT_EQ(scr::BeepCount() - beeps, c.beeps) << c.keys;
  }
}

// Takes the optional mark from field 4, changing rR to R, so the blank that otherwise passes now
// stops F5 and makes field 4 current.
TEST_F(FormEditTest, BlankRangeWithoutOptionalIsRefusedAtF5) {
  pictures_[3] = "R";
  values_[3] = "";
  int beeps = scr::BeepCount();
  EXPECT_EQ(Run("F5 Esc"), 27);
  EXPECT_EQ(g_hooks.accepts, 0);
  EXPECT_EQ(g_hooks.entered.back(), 4);
  EXPECT_EQ(scr::BeepCount(), beeps + 1);
}

// With W in the picture, 20 outside 1 to 10 does not stop F5. The value is still there for the
// second run, where warningsRefuse keeps the form open until Esc.
TEST_F(FormEditTest, WarningFieldPassesUnlessWarningsRefuse) {
  pictures_[0] = "RW";
  values_[0] = "20";
  EXPECT_EQ(Run("F5"), 63);
  FormOptions opt;
  opt.warningsRefuse = 1;
  int field = 1;
  EXPECT_EQ(Run("F5 Esc", field, opt), 27);
}

// The exit hook still runs for F1 and gets its code 59; then the same field is entered again, so
// the list shows field 1 twice.
TEST_F(FormEditTest, F1EndsTheFieldWithoutValidationAndEditsItAgain) {
  values_[0] = "99";  // out of range, but F1 does not validate
  int beeps = scr::BeepCount();
  EXPECT_EQ(Run("F1 Esc"), 27);
  ASSERT_GE(g_hooks.exits.size(), 1u);
  EXPECT_EQ(g_hooks.exits[0], std::make_pair(1, 59));
  EXPECT_EQ(g_hooks.entered, (std::vector<int>{1, 1}));
  EXPECT_EQ(scr::BeepCount(), beeps);
}

// A status set by the exit hook ends the form at once with the key that left the field, 9 for Tab.
// The start hook runs before anything is entered, so it can fill values and choose the first
// field.
TEST_F(FormEditTest, HookStatusEndsTheForm) {
  g_hooks.exit = [](std::vector<std::string>&, int&, int&, int& status) { status = 1; };
  EXPECT_EQ(Run("Tab"), 9);
  g_hooks = Hooks{};
  g_hooks.start = [](std::vector<std::string>& v, int&, int& field, int&) {
    v[5] = "preset";
    field = 6;
  };
  EXPECT_EQ(Run("Esc"), 27);
  EXPECT_EQ(g_hooks.entered, std::vector<int>{6});
  EXPECT_EQ(testenv::HeadlessUi::Text(9, 12, 6), "preset");
}

TEST_F(FormEditTest, KeyModeTwoEndsAtF5WithoutValidation) {
  values_[0] = "99";
  FormOptions opt;
  opt.keyMode = 2;
  int field = 1;
  EXPECT_EQ(Run("F5", field, opt), 63);
  EXPECT_EQ(g_hooks.accepts, 0);
}

// P and X each make a field uneditable, alone or together. The form has to return before reading a
// key, as the script is empty.
TEST_F(FormEditTest, AllFieldsProtectedIsRefused) {
  pictures_ = {"P", "X", "P", "XP", "P", "P"};
  int field = 0;
  ui_.SetKeys("");
  EXPECT_EQ(FormEdit("PN900", FormOptions{}, labels_, field, positions_, pictures_, lists_,
                     values_, "Help"),
            kFormNoEditableField);
}

TEST_F(FormEditTest, LongFormShowsTheMoreMarkerUntilTheLastLine) {
  labels_.clear();
  for (int i = 1; i <= 40; ++i) labels_.push_back("Line " + std::to_string(i));
  positions_ = {{1, 12, 3, 0}, {20, 12, 3, 0}, {40, 12, 3, 0}};
  pictures_ = {"", "", ""};
  lists_ = {"", "", ""};
  values_ = {"a", "b", "c"};
  FormOptions opt;
  opt.width = 70;  // markers in column 71, rows 4 and 22
  std::vector<std::string> bottoms, tops;
  g_hooks.enter = [&](std::vector<std::string>&, int&, int&, int&) {
    bottoms.push_back(testenv::HeadlessUi::Text(22, 71, 1));
    tops.push_back(testenv::HeadlessUi::Text(4, 71, 1));
  };
  int field = 1;
  EXPECT_EQ(Run("Tab Tab Esc", field, opt), 27);
  ASSERT_EQ(bottoms.size(), 3u);
  // Entering a field comes before it is scrolled into view.
  EXPECT_EQ(bottoms[0], "\x1F");
  EXPECT_EQ(bottoms[1], "\x1F");
  EXPECT_EQ(tops[1], " ");
  EXPECT_EQ(bottoms[2], "\x1F");
  EXPECT_EQ(testenv::HeadlessUi::Text(22, 71, 1), " ");  // restored at the end
  EXPECT_EQ(testenv::HeadlessUi::Text(22, 1, 7), "Line 40");
}

// The comma of a range list is shown as a dash, 1,10 becoming 1-10, and a blank in a character set
// is spelled <Blk> so that it can be seen.
TEST_F(FormEditTest, TypeText) {
  struct Case { std::string picture, list; int width; std::string text; };
  const std::vector<Case> cases = {
      {"", "", 10, " Type:String"},
      {"2", "", 8, " Type:Numeric, 2 decimal places"},
      {"Y", "", 1, " Type:Y/Blk=N"},
      {"V", "A,B", 1, " Type:Choice - <Space> selects  Edit:A,B"},
      {"NR", "1,10", 3, " Type:Numeric Range:1-10"},
      {"N+", "", 3, " Type:Numeric (Must Be Positive) "},
      {"E", "AB ", 1, " Type:Character Set  Edit:AB<Blk>"},
      {"G", "", 3, " Type:Alpha-Numeric, no blanks allowed"},
      {"O", "", 3, " Type:Action"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldTypeText(c.picture, c.list, c.width), c.text) << c.picture;
  }
}

// The check may rewrite the value. For G, " ab" becomes "_AB" and "AB" is filled on the left to
// width 3, while a blank inside refuses the value and leaves it alone. A refused value can change
// too, as x becomes X for Y. A choice list without commas is cut into pieces of the field's width:
// AABB at width 2 means AA or BB, so AB is refused.
TEST_F(FormEditTest, ValueRules) {
  struct Case { std::string picture, list; int width; std::string value; bool ok; std::string after; };
  const std::vector<Case> cases = {
      {"G", "", 3, " ab", true, "_AB"},
      {"G", "", 3, "AB", true, "_AB"},
      {"G", "", 3, "", false, ""},
      {"g", "", 3, "", true, ""},
      {"G", "", 3, "A B", false, "A B"},
      {"a", "", 5, "abc", true, "abc"},
      {"a", "", 5, "ab1", false, "ab1"},
      {"N+", "", 3, "0", false, "0"},
      {"N+", "", 3, "2", true, "2"},
      {"H", "", 3, "-1", true, "-1"},
      {"H", "", 3, "-2", false, "-2"},
      {"D", "MM/DD/YY", 8, "-1", true, "-1"},
      {"D", "MM/DD/YY", 8, "0", false, "0"},
      {"D", "MM/DD/YY", 8, "37", true, "37"},   // below 10000: "various"
      {"D", "MMDDYY", 6, "123195", true, "123195"},
      {"D", "MMDDYY", 6, "133195", false, "133195"},
      {"D", "MMDDYY", 6, "13", true, "13"},
      {"V", "AA,BB", 2, "bb", true, "BB"},
      {"V", "AABB", 2, "BB", true, "BB"},
      {"V", "AABB", 2, "AB", false, "AB"},
      {"Y", "", 1, "", true, "N"},
      {"Y", "", 1, "x", false, "X"},
      {"E", "XYZ", 3, "ZZX", true, "ZZX"},
      {"E", "XYZ", 3, "ZA", false, "ZA"},
  };
  for (const auto& c : cases) {
    // A copy, because FieldValueValid writes to its argument and the cases are const.
    std::string v = c.value;
    EXPECT_EQ(FieldValueValid(c.picture, c.list, c.width, v), c.ok) << c.picture << " " << c.value;
    EXPECT_EQ(v, c.after) << c.picture << " " << c.value;
  }
}

}  // namespace

namespace {

// Field 1 is a toggle; fields 2 to 4 form one group in which \x04 marks the chosen member. Up and
// Down change the toggle without leaving it, as Tab still leads on to field 2. Inside the group
// they move the mark, and Up from field 2 wraps to 4. Tab then leaves the whole group for field 5.
TEST_F(FormEditTest, ToggleAndRadioFields) {
  struct Case { std::string keys; std::vector<std::string> values; int last; };
  const std::vector<Case> cases = {
      {"Space Tab Esc", {"X", "\x04", " ", " "}, 2},
      {"\"x\" Down Tab Esc", {" ", "\x04", " ", " "}, 2},
      {"Up Tab Esc", {"X", "\x04", " ", " "}, 2},
      // Leaving the group goes on after its last member.
      {"Tab Down Down Tab Esc", {" ", " ", " ", "\x04"}, 5},
      {"Tab Up Tab Esc", {" ", " ", " ", "\x04"}, 5},  // wraps inside the group
      {"Tab Right Tab Esc", {" ", " ", "\x04", " "}, 5},
  };
  for (const auto& c : cases) {
    g_hooks = Hooks{};
    labels_ = {"  Flag:", "  One:", "  Two:", "  Three:", "  Name:"};
    positions_ = {{1, 12, 1, 0}, {2, 12, 1, 0}, {3, 12, 1, 0}, {4, 12, 1, 0}, {5, 12, 5, 0}};
    pictures_ = {"T", "B", "B", "B", ""};
    lists_ = {"", "", "", "", ""};
    values_ = {" ", "\x04", " ", " ", ""};
    int field = 1;
    EXPECT_EQ(Run(c.keys, field), 27) << c.keys;
    EXPECT_EQ(std::vector<std::string>(values_.begin(), values_.begin() + 4), c.values)
        << c.keys;
    EXPECT_EQ(g_hooks.entered.back(), c.last) << c.keys;
  }
}

TEST_F(FormEditTest, GotoFieldNumber) {
  // The captions stand for F1 onwards, so Goto in second place makes F2 ask for a field number.
  // Run passes no such caption, hence the direct call. After 4 and Enter the typed 7 lands in
  // field 4, whose range is 5 to 9.
  ui_.SetKeys("F2 \"4\" Enter \"7\" Enter Esc");
  int field = 1;
  EXPECT_EQ(FormEdit("PN900", FormOptions{}, labels_, field, positions_, pictures_, lists_,
                     values_, "Help,Goto,,,Accept"),
            27);
  EXPECT_EQ(values_[3], "7");
  EXPECT_NE(std::find(g_hooks.entered.begin(), g_hooks.entered.end(), 4),
            g_hooks.entered.end());
  ResetFormEditState();
}

}  // namespace
