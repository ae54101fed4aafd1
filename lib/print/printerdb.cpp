/*
 * Finds the name and control string of a printer type in a database file that is read whole into
 * one shared string. GetPrinterControl picks the file by type, has FillCache load it when the
 * string is blank, checks the directory entry and then walks the length bytes to the string
 * numbered by PrinterControlIndex. The string carries no note of which file it came from, so a
 * caller has to release it before moving between the two files.
 */
#include "lib/print/printerdb.h"

#include <cctype>

#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "lib/system/wiring.h"

namespace {

constexpr const char* kModule = "LWDBPRIN";
constexpr long kFreeStringSpace = 32767;  // the longest string the cache may hold
constexpr int kSharedReadBinary = 0x4120;

PrinterDbState g_state;

bool AllBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Reads the whole file into the cache; 0 or a run-time error.
int FillCache(const std::string& file) {
  int fileNo = 0, mode = kSharedReadBinary, recLen = -1;
  std::string name = file;
  int err = OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, kDosFileMustExist);
  if (err != 0) return err;
  long length = 0;
  err = basic::Lof(fileNo, length);
  // A file of exactly 32767 bytes is already refused; 32766 is the longest one read.
  if (err == 0 && length >= kFreeStringSpace) err = kPrinterDbNoRoom;
  if (err == 0) {
    std::string data(static_cast<size_t>(length), '\0');
    long got = 0;
    if (length > 0) err = basic::Get(fileNo, 1, data, &got);
    // The cache changes only after a read without error, and it is cut to the bytes that arrived,
    // so the later bounds checks measure real data.
    if (err == 0) g_state.cache = data.substr(0, static_cast<size_t>(got));
  }
  // The close also runs after a failed read, and the first error wins over that of the close.
  int closeErr = OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
  return err != 0 ? err : closeErr;
}

// Blanks may pad the number, but one digit at least must be there, or std::stol would throw.
bool SixDigits(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s) {
    if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return s.find_first_of("0123456789") != std::string::npos;
}

}  // namespace

PrinterDbState& PrinterDb() { return g_state; }
void ResetPrinterDbState() { g_state = PrinterDbState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetPrinterDbState);
}  // namespace

int PrinterControlIndex(int pitch, int lpi, const std::string& quality) {
  // Pitch 12, 8 lines and "q" give 5 + 2 + 1 = 8. Other pitches count as 10 and other spacings as
  // 6.
  int base = pitch == 15 ? 9 : pitch == 12 ? 5 : 1;
  int spacing = lpi == 8 ? 2 : 0;
  bool q = quality.size() == 1 && std::toupper(static_cast<unsigned char>(quality[0])) == 'Q';
  return base + spacing + (q ? 1 : 0);
}

int GetPrinterControl(int type, int pitch, int lpi, const std::string& quality,
                      std::string& name, std::string& control, int release) {
  if (type < 1 || type > 31) return 0;
  bool custom = type > 28;
  std::string file = SysDir() + (custom ? "EXTRUNSP" : "EXTRPRNT");
  // The position is 1-based and entry 0 is skipped: type 2 starts at 38 * 2 + 1 = 77, and type 29
  // is entry 1 of its own file, at 39.
  long p = kPrinterDbEntryLen * static_cast<long>(custom ? type - 28 : type) + 1;
  int err = 0;
  int line = 0;
  if (!basic::FileExists(file)) {
    err = kPrinterDbNotFound;
    line = 3;
  } else if (AllBlank(g_state.cache)) {
    err = FillCache(file);
    line = 4;
  }
  // An empty file passes without an error and leaves name and control as they came in.
  if (err == 0 && !g_state.cache.empty()) {
    const std::string& c = g_state.cache;
    if (static_cast<size_t>(p - 1 + kPrinterDbEntryLen) > c.size()) {
      err = kPrinterDbDamaged;
      line = 6;
    } else {
      std::string digits = c.substr(static_cast<size_t>(p - 1 + kPrinterDbNameLen), 6);
      long q = SixDigits(digits) ? std::stol(digits) : 0;
      if (q < 1) {
        err = kPrinterDbBadPosition;
        line = 6;
      } else {
        name = c.substr(static_cast<size_t>(p - 1), kPrinterDbNameLen);
        int k = PrinterControlIndex(pitch, lpi, quality);
        size_t at = static_cast<size_t>(q - 1);  // 0-based place of the current length byte
        // With lengths 2, 0 and 5, the third length byte lies 3 + 1 = 4 bytes after the first. If
        // the walk runs off the end, control stays unchanged.
        for (int i = 1; i <= k && at < c.size(); ++i) {
          size_t len = static_cast<unsigned char>(c[at]);
          if (i == k) control = c.substr(at + 1, len);
          at += 1 + len;
        }
      }
    }
  }
  if (release != 0) g_state.cache.clear();
  if (err == kPrinterDbNotFound && custom) {
    name = "CUSTOMIZABLE";
    return 0;
  }
  if (err != 0) {
    int status = 0;
    TrapError(kModule, err, line, status);
    return status;
  }
  return 0;
}
