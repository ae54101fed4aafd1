/*
 * Keeps the program-wide table of active keys and turns it into the key bar at the foot of the
 * screen. SetKey and SetFunctionKeys fill the table, KeyValue answers what a pressed key means,
 * and KeyBarText collects the labels. A dialog brackets its own keys with SaveKeys and
 * RestoreKeys. Of the functions that change the table only RestoreKeys redraws the bar; after the
 * others the caller runs ShowKeys.
 */
#include "lib/ui/keytable.h"

#include "lib/system/leword.h"
#include "lib/ui/screen_output.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"

namespace {

KeyTableState& State() {
  static KeyTableState s;
  return s;
}

const std::string kEmptyCode(2, '\0');

// The exact length matters: Shown reads the first character unchecked, and the save area has fixed
// offsets.
std::string Label12(const std::string& label) {
  std::string out = label.substr(0, kKeyLabelWidth);
  out.resize(kKeyLabelWidth, ' ');
  return out;
}

std::string Code2(const std::string& code) {
  std::string out = code.substr(0, 2);
  out.resize(2, ' ');
  return out;
}

KeyTableEntry& Slot(int n) { return State().slots[static_cast<size_t>(n - 1)]; }

// A key with a blank label works but stays off the bar; the pick list defines its arrow keys that
// way.
bool Shown(const KeyTableEntry& e) {
  return e.value != 0 && static_cast<unsigned char>(e.label[0]) > ' ';
}

}  // namespace

KeyTableState& KeyTable() { return State(); }

void ResetKeyTable() { State() = KeyTableState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetKeyTable);
}  // namespace

const KeyTableEntry& KeySlot(int n) { return Slot(n); }

// Built by count because a "\0" literal would give an empty string.
std::string ExtendedKeyCode(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

std::string CharKeyCode(char ch) { return std::string(1, ch) + " "; }

// Slots without a label are emptied: "Help,,,,Accept" sets F1 (59) and F5 (63) and clears the
// other eight. Items after the tenth are ignored.
void SetFunctionKeys(const std::string& labels) {
  size_t start = 0;
  for (int n = 1; n <= 10; ++n) {
    std::string item;
    if (start <= labels.size()) {
      size_t comma = labels.find(',', start);
      item = labels.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      start = comma == std::string::npos ? labels.size() + 1 : comma + 1;
    }
    KeyTableEntry& e = Slot(n);
    if (item.empty()) {
      e = KeyTableEntry{};
    } else {
      e.code = ExtendedKeyCode(58 + n);
      e.value = static_cast<int16_t>(58 + n);
      e.label = Label12(item);
    }
  }
}

void SetKey(const std::string& keyCode, int value, const std::string& label) {
  const std::string code = Code2(keyCode);
  int slot = 0;
  if (code == CharKeyCode('\r')) {
    slot = kSlotEnter;
  } else if (code == CharKeyCode('\x1B')) {
    slot = kSlotEsc;
  } else if (code >= ExtendedKeyCode(59) && code <= ExtendedKeyCode(68)) {
    slot = static_cast<unsigned char>(code[1]) - 58;
  } else {
    for (int n = kFirstOtherSlot; n <= kKeySlots && slot == 0; ++n) {
      const KeyTableEntry& e = Slot(n);
      if (value != 0) {
        // Used slots have no gaps, so the first empty one proves that the key is not defined
        // further on.
        if (e.code == kEmptyCode || e.code == code) slot = n;
      } else if (RTrimBlanks(e.code) == RTrimBlanks(keyCode)) {
        slot = n;
      }
    }
    if (slot == 0) slot = kKeySlots;  // a full range overwrites the last slot
  }
  KeyTableEntry& e = Slot(slot);
  e.value = static_cast<int16_t>(value);
  e.label = Label12(label);
  if (value != 0) {
    e.code = code;
    return;
  }
  e.code = kEmptyCode;
  if (slot >= kFirstOtherSlot) {
    // Keep the other keys without gaps: the entries after the removed one move down.
    for (int n = slot; n < kKeySlots; ++n) Slot(n) = Slot(n + 1);
    Slot(kKeySlots) = KeyTableEntry{};
  }
}

int KeyValue(const std::string& keyCode) {
  const std::string code = Code2(keyCode);
  for (const KeyTableEntry& e : State().slots) {
    if (e.code == code) return e.value;
  }
  return 0;
}

void SaveKeys(std::string& saveArea, int clear) {
  saveArea.clear();
  saveArea.reserve(kKeySaveAreaBytes);
  for (const KeyTableEntry& e : State().slots) {
    // Code and label must be exactly 2 and 12 characters here, because RestoreKeys cuts at
    // multiples of 16 and takes the value at offset 14.
    saveArea += e.code;
    saveArea += e.label;
    saveArea += LeWord(e.value);
  }
  if (clear != 0) ResetKeyTable();
}

void RestoreKeys(const std::string& saveArea) {
  // A save area that is too short leaves the table as it is; the bar is redrawn all the same.
  if (saveArea.size() >= static_cast<size_t>(kKeySaveAreaBytes)) {
    for (int n = 1; n <= kKeySlots; ++n) {
      const std::string entry = saveArea.substr(static_cast<size_t>(n - 1) * kKeyEntryBytes,
                                                kKeyEntryBytes);
      KeyTableEntry& e = Slot(n);
      e.code = entry.substr(0, 2);
      e.label = entry.substr(2, kKeyLabelWidth);
      e.value = LeInt16At(entry, 14);
    }
  }
  ShowKeys();
}

std::string KeyBarText() {
  std::string bar;
  // Enter and Esc carry their key name in the label, function keys get it added: "Esc=Cancel" and
  // F1 "Help" give " Esc=Cancel F1=Help".
  for (int n : {kSlotEnter, kSlotEsc}) {
    if (Shown(Slot(n))) bar += " " + RTrimBlanks(Slot(n).label);
  }
  for (int n = 1; n <= 10; ++n) {
    if (Shown(Slot(n))) bar += " F" + std::to_string(n) + "=" + RTrimBlanks(Slot(n).label);
  }
  for (int n = kFirstOtherSlot; n <= kKeySlots; ++n) {
    if (Slot(n).value == 0) break;
    if (Shown(Slot(n))) bar += " " + RTrimBlanks(Slot(n).label);
  }
  if (bar.size() > 80) bar.resize(80);
  return bar;
}

void ShowKeys() {
  int rows = ScreenOutput().ScreenRows;
  DisplayField(rows, 1, 80, 0, kShowPlain, "", KeyBarText());
  DisplayField(rows - 1, 1, 80, 1, kShowPlain, "", "");
}
