// Keys as the BIOS gave them: a character code and a scan code (character 0 for an extended key:
// F1-F10 scan codes 59-68, arrows, PgUp/PgDn, Home/End, Ins/Del, Alt combinations...). In a
// terminal they are decoded from the xterm/VT byte sequences; headless they come from the key
// script named by KELBRY_KEYS.
//
// Key script: key names separated by blanks or newlines, text in double quotes ("abc", with \"
// and \\ inside), and comments from "#" to the end of the line. Names (any case): F1-F12,
// Shift-/Ctrl-/Alt-F1..F10, Enter, Esc, Tab, Shift-Tab, Backspace, Space, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Ins, Del, Ctrl-Home/End/PgUp/PgDn/Left/Right, Ctrl-A..Ctrl-Z,
// Alt-A..Alt-Z, Alt-0..Alt-9, and any single character. "+" may stand for "-" (Ctrl+S).
// Diskette changes: the word Disk-A=FOLDER (any drive letter of a diskette drive; FOLDER a host
// folder, relative to the script's own folder unless absolute) puts that folder into the drive
// at that point of the script, as the user's hand at the drive: when the program takes the
// key after the word. Disk-A= takes the diskette out (the drive is not ready). The drive
// table's folder of that drive is then a link to the diskette's folder, made by the script.
// A script that runs out ends the program: a message on standard error and exit code
// kScriptRunOutExit (exit hooks registered with atexit run). A script that cannot be read or
// parsed ends it the same way with kScriptBadExit; so does anything but a regular file of at
// most kMaxScriptBytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kbd {

constexpr int kScriptRunOutExit = 86;
constexpr int kScriptBadExit = 87;
constexpr std::size_t kMaxScriptBytes = 1 << 20;

struct Key {
  uint8_t ch = 0;    // character code; 0 for an extended key
  uint8_t scan = 0;  // scan code
  bool operator==(const Key&) const = default;
  bool extended() const { return ch == 0; }
};

// Scan codes the library uses.
enum Scan : uint8_t {
  kScanEsc = 1, kScanBackspace = 14, kScanTab = 15, kScanEnter = 28, kScanSpace = 57,
  kScanF1 = 59, kScanF10 = 68, kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75,
  kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
  kScanShiftF1 = 84, kScanCtrlF1 = 94, kScanAltF1 = 104, kScanCtrlLeft = 115,
  kScanCtrlRight = 116, kScanCtrlEnd = 117, kScanCtrlPgDn = 118, kScanCtrlHome = 119,
  kScanAlt1 = 120, kScanCtrlPgUp = 132, kScanF11 = 133, kScanF12 = 134,
};

// Waits for the next key (the screen is brought up to date or dumped first).
Key ReadKey();
// A key is waiting (headless: the script has keys left). Does not take it.
bool KeyAvailable();
// The waiting key without taking it.
std::optional<Key> PeekKey();
// Discards keys typed ahead (terminal only: a script's keys are typed when asked for).
void Flush();
// The key as BASIC's INKEY$ gave it: "" when none waits, one character, or character 0 + scan
// code for an extended key. Does not wait. It takes the key: code that polls for one key (Esc
// between files, Ctrl-S) should PeekKey and take only that one, or a headless run loses the
// script's next key.
std::string InKey();
// The same for a given key.
std::string KeyCode(const Key& key);

// Forgets queued keys and the loaded script (tests load other scripts).
void Reset();

// --- Pure helpers (tested directly) ---

// One key name of the script language; false when unknown.
bool ParseKeyName(const std::string& name, std::vector<Key>& out);
// A whole script; false with a message naming the line on error.
bool ParseScript(const std::string& text, std::vector<Key>& out, std::string& error);
// A diskette change of a script: before key number at (from 0) is taken.
struct DisketteChange {
  size_t at = 0;
  char drive = 0;      // upper case
  std::string folder;  // empty: the diskette taken out
};
// The same, with the script's diskette changes (ParseScript alone refuses them as unknown).
bool ParseScript(const std::string& text, std::vector<Key>& out,
                 std::vector<DisketteChange>& changes, std::string& error);
// The word Disk-X=FOLDER: false when word is no such word.
bool ParseDisketteWord(const std::string& word, DisketteChange& change);
// Puts change's folder (relative to base) into its drive: false with why.
bool ApplyDisketteChange(const DisketteChange& change, const std::string& base, std::string& why);

// Terminal byte sequence decoding. Decode takes bytes from the front of input and returns the
// number it used (0 when input is a prefix of a longer sequence and more bytes may follow;
// with final = true an incomplete sequence is taken as it stands: a lone ESC is Esc, ESC +
// character is Alt + character). Unknown sequences are used up and give no key (ok = false).
size_t Decode(const std::string& input, bool final, Key& key, bool& ok);
// Key for a printable Unicode character typed at the terminal (CP437), if it has one.
std::optional<Key> KeyForChar(char32_t c);

}  // namespace kbd
