// The program-wide key table: which keys end an input and with what value, and the key bar on
// the last row that names them. Dialogs save the table, define their own keys and restore it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int kKeySlots = 35;
constexpr int kKeyEntryBytes = 16;                           // code 2 + label 12 + value 2
constexpr int kKeySaveAreaBytes = kKeySlots * kKeyEntryBytes;  // 560
constexpr int kKeyLabelWidth = 12;

// Slots (1-based): 1-10 F1-F10, 11 Enter, 12 Esc, 13-35 other keys without gaps.
constexpr int kSlotEnter = 11;
constexpr int kSlotEsc = 12;
constexpr int kFirstOtherSlot = 13;

// Key values as inputs and lists give them back: the character code of a plain key, the scan
// code of an extended one (the values the library's own keys are defined with).
constexpr int kValTab = 9;
constexpr int kValEnter = 13;
constexpr int kValShiftTab = 15;
constexpr int kValEsc = 27;
constexpr int kValF1 = 59;
constexpr int kValF2 = 60;
constexpr int kValF3 = 61;
constexpr int kValF4 = 62;
constexpr int kValF5 = 63;
constexpr int kValF6 = 64;
constexpr int kValF7 = 65;
constexpr int kValF8 = 66;
constexpr int kValF9 = 67;
constexpr int kValF10 = 68;
constexpr int kValHome = 71;
constexpr int kValUp = 72;
constexpr int kValPgUp = 73;
constexpr int kValLeft = 75;
constexpr int kValRight = 77;
constexpr int kValEnd = 79;
constexpr int kValDown = 80;
constexpr int kValPgDn = 81;
constexpr int kValCtrlEnd = 117;
constexpr int kValCtrlHome = 119;

struct KeyTableEntry {
  std::string code = std::string(2, '\0');  // character 0 + scan code, or character + blank
  std::string label = std::string(kKeyLabelWidth, ' ');
  int16_t value = 0;                         // 0 = inactive
};

// Program-wide state: the table itself (reset by the program's start-up).
struct KeyTableState {
  std::array<KeyTableEntry, kKeySlots> slots{};
};

KeyTableState& KeyTable();
void ResetKeyTable();
// Entry of slot n (1-35).
const KeyTableEntry& KeySlot(int n);

// F1-F10 from a comma-separated label list ("Help,,,,Accept" defines F1 and F5).
void SetFunctionKeys(const std::string& labels);
// Defines (value not 0), relabels or removes (value 0) one key.
void SetKey(const std::string& keyCode, int value, const std::string& label);
// The value of the key, 0 when it has none.
int KeyValue(const std::string& keyCode);

// A save area is the table as 560 bytes: per slot the code, the label and the value (16-bit,
// low byte first). clear not 0: the table is emptied afterwards.
void SaveKeys(std::string& saveArea, int clear);
// Takes a save area back and redraws the key bar.
void RestoreKeys(const std::string& saveArea);

// The key bar text (up to 80 characters) and its drawing on the last row.
std::string KeyBarText();
void ShowKeys();

// Key codes the library uses, as SetKey takes them.
std::string ExtendedKeyCode(int scan);  // character 0 + scan code
std::string CharKeyCode(char ch);      // the character + a blank
