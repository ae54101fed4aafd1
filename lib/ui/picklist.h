// Pick lists: a code list of the code-list store shown as a list to choose one entry from or
// to mark entries in, with a code input that jumps to a typed code. Around every key the list
// calls the program's list hooks BeforeSelectKey and AfterSelectKey (ListHooks below).
#pragma once
#include <string>

// The control record of a pick list, filled by the caller and kept between calls.
struct ListControl {
  int slot = 0;            // code-list slot 1-9
  int mode = 0;            // units 1 single, 2 multiple; tens 0 framed window, 1 inline
  int searchMode = 0;      // 0 first code not below the text, 1 equal, 2 prefix ("*" dropped)
  char codePicture = ' ';  // first character of the code input's picture ("CU" is added)
  int keyMode = 0;         // 0 caller's keys removed, 1 kept, 2 kept and end a multiple list
  int emptyAccept = 0;     // non-zero: a multiple list may be accepted with nothing marked
  int scrollColumn = 0;    // 0 last column inside the box, negative none, positive that column
  int codeWidth = 0;       // 0: no code input (keys only)
  int codeRow = 0, codeCol = 0;  // 0, 0: below the list
  int descWidth = 0;
  int descRow = 0, descCol = 0;  // 0, 0: below the list after the code
  int visibleRows = 0;     // 0: the entry count, at most ScreenRows - 15
  int topRow = 0;
  int leftColumn = 0;
  std::string helpId = "     ";  // "NOHLP" no help key; blank SEL01 / SEL02
  int currentIndex = 0;    // in/out
  int cursorRow = 0;       // in/out
  int lastKey = 0;         // out: the key value that ended the list; hooks may set it
};

// Results of SelectFromList beside 0 (chosen or accepted) and the store's statuses.
constexpr int kListEsc = -1;
constexpr int kListNoMatch = -3;   // single: typed pattern "...*" matches nothing, or empty list
constexpr int kListNoFit = -4;     // the inline box does not fit the screen

// Shows the list. value: single mode the code to start on and the code chosen; multiple mode
// a non-empty value marks that entry first.
int SelectFromList(std::string& value, ListControl& lc, const std::string& title,
                   const std::string& heading1, const std::string& heading2);

// The list hooks, wired by the program (lib/system/wiring.h: Wire(ListHooks{...})); a hook not
// wired changes nothing and returns 0. code: the current entry's code before the key, the typed
// code after it. flag (0 on entry) asks BeforeSelectKey to act on lc.lastKey without reading a
// key (-1), to do so and end the list with value := code (2), or to do so and end (any other);
// a non-zero flag left by AfterSelectKey ends the list after the key. The result is not used.
using ListHook = int (*)(std::string& code, ListControl& lc, int& flag);
struct ListHooks {
  ListHook BeforeSelectKey = nullptr;
  ListHook AfterSelectKey = nullptr;
};

// Marks (all non-zero) or clears every entry of the slot not marked character 254.
int MarkAllEntries(int all, int slot);
