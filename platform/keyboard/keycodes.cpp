// Key names of the script language and the terminal's byte sequences, both turned into the
// character and scan codes the BIOS gave.
#include <cctype>
#include <cstring>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/cp437.h"

namespace kbd {
namespace {

// Scan code of the key that types an ASCII character on a US keyboard (0 when none).
uint8_t ScanOfChar(unsigned char ch) {
  // Each row holds three bytes: the scan code, the character typed without Shift and the one typed
  // with it, so 'q' and 'Q' both match the row 0x10 and give 16. The scan code stands in a literal
  // of its own because a hex escape would otherwise swallow a following digit or letter such as
  // the "1" in "1!".
  static const char* const kRows[] = {
      "\x02" "1!", "\x03" "2@", "\x04" "3#", "\x05" "4$", "\x06" "5%", "\x07" "6^",
      "\x08" "7&", "\x09" "8*", "\x0A" "9(", "\x0B" "0)", "\x0C" "-_", "\x0D" "=+",
      "\x10" "qQ", "\x11" "wW", "\x12" "eE", "\x13" "rR", "\x14" "tT", "\x15" "yY",
      "\x16" "uU", "\x17" "iI", "\x18" "oO", "\x19" "pP", "\x1A" "[{", "\x1B" "]}",
      "\x1E" "aA", "\x1F" "sS", "\x20" "dD", "\x21" "fF", "\x22" "gG", "\x23" "hH",
      "\x24" "jJ", "\x25" "kK", "\x26" "lL", "\x27" ";:", "\x28" "'\"", "\x29" "`~",
      "\x2B" "\\|", "\x2C" "zZ", "\x2D" "xX", "\x2E" "cC", "\x2F" "vV", "\x30" "bB",
      "\x31" "nN", "\x32" "mM", "\x33" ",<", "\x34" ".>", "\x35" "/?", "\x39" "  ",
  };
  for (const char* row : kRows) {
    if (ch != 0 && (static_cast<unsigned char>(row[1]) == ch ||
                    static_cast<unsigned char>(row[2]) == ch)) {
      return static_cast<uint8_t>(row[0]);
    }
  }
  // Characters on no key of this table, among them the CP437 codes above 127, get scan code 0 but
  // keep their character code.
  return 0;
}

// The bits equal xterm's modifier parameter less one, so SequenceKey can pass that number on as
// mods without a table.
enum Mod { kShift = 1, kAlt = 2, kCtrl = 4 };

Key Ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

// Navigation keys: plain, Ctrl and Alt scan codes (Shift gives the plain code, as the BIOS did).
struct NavKey {
  // Names are in lower case, since ParseKeyName compares them with a name it has already lowered.
  // The alias may be null and must be tested before use.
  const char* name;
  const char* alias;
  // The plain code is also what NavWith searches by, so it must be unique within the table.
  uint8_t plain, ctrl, alt;
};
constexpr NavKey kNav[] = {
    {"home", nullptr, 71, 119, 151}, {"up", nullptr, 72, 141, 152},
    {"pgup", "pageup", 73, 132, 153}, {"left", nullptr, 75, 115, 155},
    {"right", nullptr, 77, 116, 157}, {"end", nullptr, 79, 117, 159},
    {"down", nullptr, 80, 145, 160}, {"pgdn", "pagedown", 81, 118, 161},
    {"ins", "insert", 82, 146, 162}, {"del", "delete", 83, 147, 163},
};

// Script names and terminal sequences both end here, so one table serves both. Ctrl wins when Alt
// is held too: scan code 72 with both gives 141, not 152.
std::optional<Key> NavWith(uint8_t plainScan, int mods) {
  for (const NavKey& k : kNav) {
    if (k.plain != plainScan) continue;
    if (mods & kCtrl) return Ext(k.ctrl);
    if (mods & kAlt) return Ext(k.alt);
    return Ext(k.plain);
  }
  return std::nullopt;
}

// Function key n (1-12) with modifiers.
std::optional<Key> FKey(int n, int mods) {
  // ParseKeyName passes on any number of one or two digits, so F0 and F13 are turned away here.
  if (n < 1 || n > 12) return std::nullopt;
  if (n <= 10) {
    // Alt is tested before Ctrl and Ctrl before Shift, and the first match decides. Each modifier
    // has a block of ten codes in key order: Ctrl-F3 is 94 + 3 - 1 = 96.
    if (mods & kAlt) return Ext(104 + n - 1);
    if (mods & kCtrl) return Ext(94 + n - 1);
    if (mods & kShift) return Ext(84 + n - 1);
    return Ext(59 + n - 1);
  }
  // F11 and F12 lie outside the blocks of ten, in pairs of their own: Alt-F12 has i = 1 and gives
  // 140.
  int i = n - 11;
  if (mods & kAlt) return Ext(139 + i);
  if (mods & kCtrl) return Ext(137 + i);
  if (mods & kShift) return Ext(135 + i);
  return Ext(133 + i);
}

// A character with modifiers: Alt gives the extended code of the key, Ctrl the control
// character of a letter.
std::optional<Key> CharWith(unsigned char ch, int mods) {
  // Alt is looked at first, so Ctrl and Shift have no effect beside it. The result carries
  // character 0 and only the scan code: Alt-A is 30.
  if (mods & kAlt) {
    if (std::isalpha(ch)) return Ext(ScanOfChar(ch));
    // The codes follow the top row of keys, where 0 comes after 9: '1' gives 120, '9' gives 128,
    // and '0' needs its own line for 129.
    if (ch >= '1' && ch <= '9') return Ext(120 + ch - '1');
    if (ch == '0') return Ext(129);
    if (ch == '-') return Ext(130);
    if (ch == '=') return Ext(131);
    return std::nullopt;
  }
  if (mods & kCtrl) {
    if (std::isalpha(ch)) {
      // '@' is the character just before 'A', so letters become 1 to 26: 's' is raised to 83, less
      // 64 is 19, with the scan code 31 of its key.
      return Key{static_cast<uint8_t>(std::toupper(ch) - '@'), ScanOfChar(ch)};
    }
    return std::nullopt;
  }
  // ParseKeyName lowers the whole name first, so Shift-A arrives as 'a' and has to be raised again
  // here.
  if ((mods & kShift) && std::isalpha(ch)) ch = static_cast<unsigned char>(std::toupper(ch));
  return Key{ch, ScanOfChar(ch)};
}

// A control byte from the terminal.
Key ControlKey(unsigned char b) {
  // These bytes come before the letter range below, which would otherwise turn Tab (9) into Ctrl-I
  // and Enter (13) into Ctrl-M, with the scan codes of those letters.
  switch (b) {
    case 13: return Key{13, 28};
    case 10: return Key{10, 28};  // Ctrl+Enter
    case 9: return Key{9, 15};
    case 8:
    case 127: return Key{8, 14};
    case 27: return Key{27, 1};
    default: break;
  }
  // Byte 19 maps back to 's' and so gives character 19 with scan code 31, the same key that Ctrl-S
  // gives in a script.
  if (b >= 1 && b <= 26) return Key{b, ScanOfChar(static_cast<unsigned char>('a' + b - 1))};
  return Key{b, 0};
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Length of the UTF-8 sequence a lead byte starts (0 for a byte that cannot lead).
int Utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up end here.
  return 0;
}

// The caller must have checked that len is 1 to 4 and that len bytes are present from at.
// Continuation bytes are masked but not checked.
char32_t Utf8Value(const std::string& s, size_t at, int len) {
  // Indexed by sequence length: the bits of the lead byte that belong to the character. For the
  // bytes C3 A9 the value is (3 << 6) | 0x29 = 233.
  static const unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[at]) & kLeadMask[len];
  for (int i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return c;
}

// The key of a CSI or SS3 sequence: final letter, first parameter, modifier parameter.
std::optional<Key> SequenceKey(char final, int p1, int modParam) {
  // A missing parameter arrives as 0 and counts as no modifier, like 1. ESC [ 1 ; 5 A has modParam
  // 5, so mods is 4 (Ctrl) and the key is Ctrl-Up, 141.
  int mods = modParam > 1 ? modParam - 1 : 0;  // xterm: 1 + (1 Shift, 2 Alt, 4 Ctrl)
  switch (final) {
    case 'A': return NavWith(72, mods);
    case 'B': return NavWith(80, mods);
    case 'C': return NavWith(77, mods);
    case 'D': return NavWith(75, mods);
    case 'H': return NavWith(71, mods);
    case 'F': return NavWith(79, mods);
    case 'Z': return Ext(15);  // Shift+Tab
    case 'P': return FKey(1, mods);
    case 'Q': return FKey(2, mods);
    case 'R': return FKey(3, mods);
    case 'S': return FKey(4, mods);
    case 'M': return Key{13, 28};  // keypad Enter
    case '~':
      switch (p1) {
        case 1: case 7: return NavWith(71, mods);
        case 2: return NavWith(82, mods);
        case 3: return NavWith(83, mods);
        case 4: case 8: return NavWith(79, mods);
        case 5: return NavWith(73, mods);
        case 6: return NavWith(81, mods);
        // The numbers skip 16 and 22, so each group subtracts one more than the last: 15 is F5, 17
        // is F6, 21 is F10 and 23 is F11.
        case 11: case 12: case 13: case 14: case 15: return FKey(p1 - 10, mods);
        case 17: case 18: case 19: case 20: case 21: return FKey(p1 - 11, mods);
        case 23: case 24: return FKey(p1 - 12, mods);
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Key> KeyForChar(char32_t c) {
  if (c < 32) return std::nullopt;
  auto code = scr::UnicodeToCp437(c);
  // The range is checked again after the conversion, so a character whose CP437 code is a control
  // code gives no key.
  if (!code || *code < 32 || *code == 127) return std::nullopt;
  return Key{*code, ScanOfChar(*code)};
}

bool ParseKeyName(const std::string& name, std::vector<Key>& out) {
  // A single character is taken as written, before any lowering: "A" gives character 65 and "a"
  // gives 97, both with scan code 30.
  if (name.size() == 1) {
    out.push_back(Key{static_cast<uint8_t>(name[0]),
                      ScanOfChar(static_cast<unsigned char>(name[0]))});
    return true;
  }
  std::string rest = Lower(name);
  int mods = 0;
  // Prefixes are taken off until none is left, so they combine in any order: Ctrl-Alt-Del leaves
  // "del" with both bits set.
  for (;;) {
    struct Prefix { const char* text; int mod; };
    static constexpr Prefix kPrefixes[] = {
        {"shift-", kShift}, {"shift+", kShift}, {"ctrl-", kCtrl}, {"ctrl+", kCtrl},
        {"alt-", kAlt}, {"alt+", kAlt}};
    bool found = false;
    for (const Prefix& p : kPrefixes) {
      size_t n = std::strlen(p.text);
      // The name must be longer than the prefix, so rest never becomes empty here; "ctrl-" alone
      // stays whole and fails as unknown.
      if (rest.size() > n && rest.compare(0, n, p.text) == 0) {
        mods |= p.mod;
        rest.erase(0, n);
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  std::optional<Key> key;
  if (rest.size() == 1) {
    key = CharWith(static_cast<unsigned char>(rest[0]), mods);
  } else if (rest[0] == 'f' && rest.size() <= 3 && std::isdigit(static_cast<unsigned char>(rest[1])) &&
             (rest.size() == 2 || std::isdigit(static_cast<unsigned char>(rest[2])))) {
    // The test above lets through two digits at most, so stoi cannot overflow or throw.
    key = FKey(std::stoi(rest.substr(1)), mods);
  } else if (rest == "enter" || rest == "return") {
    key = (mods & kCtrl) ? Key{10, 28} : Key{13, 28};
  } else if (rest == "esc" || rest == "escape") {
    // A modifier without a code for this key leaves key empty, and the name is refused below.
    if (mods == 0) key = Key{27, 1};
  } else if (rest == "tab") {
    if (mods == 0) key = Key{9, 15};
    else if (mods == kShift) key = Ext(15);
    else if (mods == kCtrl) key = Ext(148);
  } else if (rest == "backtab") {
    if (mods == 0) key = Ext(15);
  } else if (rest == "backspace" || rest == "bs") {
    if (mods == 0) key = Key{8, 14};
    else if (mods == kCtrl) key = Key{127, 14};
  } else if (rest == "space") {
    if (mods == 0 || mods == kShift) key = Key{' ', 57};
  } else {
    for (const NavKey& k : kNav) {
      if (rest == k.name || (k.alias && rest == k.alias)) key = NavWith(k.plain, mods);
    }
  }
  if (!key) return false;
  out.push_back(*key);
  return true;
}

bool ParseScript(const std::string& text, std::vector<Key>& out, std::string& error) {
  std::vector<DisketteChange> changes;
  // The comma expression sets the message and yields false. Keys read up to then stay in out, as
  // they do after other errors.
  return ParseScript(text, out, changes, error) &&
         (changes.empty() || (error = "diskette changes need a key script run", false));
}

bool ParseScript(const std::string& text, std::vector<Key>& out,
                 std::vector<DisketteChange>& changes, std::string& error) {
  size_t i = 0;
  int line = 1;
  // Captures line by reference, so the message names the line reached at the time of the call. It
  // returns false to let callers fail in one statement.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        unsigned char t = static_cast<unsigned char>(text[i]);
        if (t == '"') {
          closed = true;
          ++i;
          break;
        }
        // line has not been advanced yet, so the message names the line of the opening quote.
        if (t == '\n') return fail("text in quotes runs past the end of the line");
        // A backslash before any other character falls through and is typed as itself, so "C:\DIR"
        // needs no doubling.
        if (t == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
          t = static_cast<unsigned char>(text[i + 1]);
          i += 2;
          out.push_back(Key{t, ScanOfChar(t)});
          continue;
        }
        int len = Utf8Length(t);
        // The length test must come before Utf8Value, which reads len bytes unchecked.
        if (len == 0 || i + len > text.size()) return fail("text is not UTF-8");
        char32_t u = Utf8Value(text, i, len);
        auto key = KeyForChar(u);
        if (!key) return fail("character " + text.substr(i, len) + " has no PC code");
        out.push_back(*key);
        i += len;
      }
      if (!closed) return fail("text in quotes is not closed");
    } else {
      size_t start = i;
      // A word also ends at a quote or "#", so Enter"abc" is a key followed by text, and either
      // character has to be typed in quotes.
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
             text[i] != '#' && text[i] != '"') {
        ++i;
      }
      std::string word = text.substr(start, i - start);
      DisketteChange change;
      if (ParseDisketteWord(word, change)) {
        // The number of keys read so far is the index of the next one: in "F1 Disk-A=x F2" the
        // change gets at = 1 and comes before F2.
        change.at = out.size();
        changes.push_back(change);
        continue;
      }
      if (!ParseKeyName(word, out)) return fail("unknown key name \"" + word + "\"");
    }
  }
  return true;
}

size_t Decode(const std::string& input, bool final, Key& key, bool& ok) {
  // Cleared first, so a non-zero return with ok still false tells the caller to drop those bytes
  // and go on.
  ok = false;
  if (input.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(input[0]);
  if (b == 27) {
    if (input.size() == 1) {
      if (!final) return 0;
      key = Key{27, 1};
      ok = true;
      return 1;
    }
    unsigned char b1 = static_cast<unsigned char>(input[1]);
    if (b1 == '[' || b1 == 'O') {
      size_t i = 2;
      // Linux console: ESC [ [ A..E are F1-F5.
      if (b1 == '[' && i < input.size() && input[i] == '[') {
        if (i + 1 >= input.size()) {
          if (!final) return 0;
          return input.size();
        }
        char f = input[i + 1];
        if (f >= 'A' && f <= 'E') {
          // The letter test limits the number to 1 to 5, so FKey has a value to dereference.
          key = *FKey(f - 'A' + 1, 0);
          ok = true;
        }
        return i + 2;
      }
      int params[4] = {0, 0, 0, 0};
      int count = 0;
      bool any = false;
      while (i < input.size()) {
        unsigned char t = static_cast<unsigned char>(input[i]);
        if (std::isdigit(t)) {
          if (count < 4) params[count] = params[count] * 10 + (t - '0');
          any = true;
          ++i;
        } else if (t == ';') {
          ++count;
          ++i;
        } else if (t >= 0x40 && t <= 0x7E) {
          // Semicolons count only the parameters before them; the last one is added here. "1;5"
          // thus ends with count 2, and a bare ESC [ A keeps 0.
          if (any || count > 0) ++count;
          int p1 = count >= 1 ? params[0] : 0;
          int mod = count >= 2 ? params[1] : 0;
          // SS3 forms may carry the modifier as their only parameter (ESC O 5 P).
          if (b1 == 'O' && count == 1) {
            // For ESC O 5 P the 5 moves to mod, SequenceKey takes one off and finds Ctrl, and the
            // key is Ctrl-F1, 94.
            mod = params[0];
            p1 = 1;
          }
          if (auto k = SequenceKey(static_cast<char>(t), p1, mod)) {
            key = *k;
            ok = true;
          }
          return i + 1;
        } else if (t >= 0x20 && t <= 0x3F) {
          ++i;  // other parameter and intermediate bytes
        } else {
          // The stray byte stays in the input, so an ESC that starts a new sequence is decoded by
          // the next call.
          return i;  // broken sequence: drop what came before the stray byte
        }
      }
      if (!final) return 0;
      return input.size();
    }
    // Only the first ESC is used, since the second may start a sequence: ESC ESC [ A gives Esc and
    // then Up.
    if (b1 == 27) {
      key = Key{27, 1};
      ok = true;
      return 1;
    }
    // ESC before a character: the terminal's way of sending Alt with it.
    if (b1 >= 32 && b1 < 127) {
      // ESC x gives Alt-X, 45. A character without an Alt code, such as "/", falls through: Esc is
      // returned and the character waits for the next call.
      if (auto k = CharWith(b1, kAlt)) {
        key = *k;
        ok = true;
        return 2;
      }
    }
    key = Key{27, 1};
    ok = true;
    return 1;
  }
  if (b < 32 || b == 127) {
    if (b == 0) return 1;  // Ctrl+Space: no PC key
    key = ControlKey(b);
    ok = true;
    return 1;
  }
  int len = Utf8Length(b);
  if (len == 1) {
    key = Key{b, ScanOfChar(b)};
    ok = true;
    return 1;
  }
  if (len == 0) return 1;
  if (input.size() < static_cast<size_t>(len)) return final ? input.size() : 0;
  for (int i = 1; i < len; ++i) {
    // Uses up only the bytes before the one that does not fit, which may itself begin a key. i is
    // at least 1, so the caller always moves forward.
    if ((static_cast<unsigned char>(input[i]) & 0xC0) != 0x80) return static_cast<size_t>(i);
  }
  if (auto k = KeyForChar(Utf8Value(input, 0, len))) {
    key = *k;
    ok = true;
  }
  return static_cast<size_t>(len);
}

}  // namespace kbd
