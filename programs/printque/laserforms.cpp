/*
 * Prints one entry's forms by laying numbered values over page layouts and sending each finished
 * sheet to the laser printer. GetLaserData loads the value files into g_laser, whose table holds
 * the values of the section in use, and LookupQVC searches it. PrintLaserForms finds the pages
 * through GetFormPages, reads them with GetPagePXT, lets a page's command change the table through
 * DoFormCommand and places the formatted fields in a text image. The data must be loaded before
 * the first command or lookup, and the form and pass counters in g_laser decide when a group of
 * pages is printed again.
 */
#include "programs/printque/laserforms.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "lib/print/laser.h"
#include "lib/print/printdev.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "programs/printque/reportprint.h"

namespace {

constexpr size_t kMaxQvc = 2400;
constexpr int kPageRecord = 1040;
constexpr int kXrefRecord = 1207;
constexpr long kT0Offset = 5170;
constexpr size_t kT0Block = 3606;
constexpr int kFields = 200;
constexpr size_t kImageLines = 66;
constexpr size_t kImageWidth = 132;

// A value file held as its sections; next is the number of sections read so far.
struct ValueFile {
  std::vector<std::vector<std::string>> sections;
  size_t next = 0;
};

struct LaserState {
  std::vector<std::pair<float, std::string>> table;
  std::string base;  // of the data loaded last
  int forms = 0;
  int current = 1;
  int pass = 1;
  // Set by N and by a P, S, E or C command with N second; cleared by M and by loading. Without it
  // a page group is not repeated.
  bool nextSeen = false;
  ValueFile dis, qaa;
};
LaserState g_laser;
const StartupReset kStartupReset(ResetLaserForms);

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// BASIC's VAL: leading blanks, a sign, digits with one point; anything else ends it.
double Val(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::string num;
  if (s[i] == '-' || s[i] == '+') num += s[i++];
  bool point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i];
    else if (s[i] == '.' && !point) { point = true; num += '.'; }
    else if (s[i] != ' ') break;
  }
  return std::atof(num.c_str());
}

// Low byte first, 0 to 65535; callers cast to int16_t where the stored number is signed. at + 1
// must lie inside data.
int Word(const std::string& data, size_t at) {
  return static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8);
}

// A whole text file as its lines.
int ReadLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  int fileNo = basic::FreeFile();
  if (fileNo == 0) return basic::kErrTooManyFiles;
  if (int err = basic::Open(name, fileNo, basic::Mode::Input)) return err;
  std::string line;
  int err = 0;
  while ((err = basic::LineInput(fileNo, line)) == 0) lines.push_back(line);
  basic::Close(fileNo);
  return err == basic::kErrInputPastEnd ? 0 : err;
}

int LoadValueFile(const std::string& name, ValueFile& vf) {
  std::vector<std::string> lines;
  vf = ValueFile{};
  if (int err = ReadLines(name, lines)) return err;
  std::vector<std::string> cur;
  for (const auto& l : lines) {
    if (l == "\f") {
      // An empty stretch makes no section, so two form feeds in a row do not shift the numbering
      // of the sections that follow.
      if (!cur.empty()) vf.sections.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(l);
    }
  }
  if (!cur.empty()) vf.sections.push_back(std::move(cur));
  return 0;
}

// A line counts when it is a number above 0, a blank and some text: "12.5 ABC" gives 12.5 and
// "ABC". A line starting with a blank is passed over.
bool Counts(const std::string& line, float& number, std::string& value) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 >= line.size()) return false;
  std::string n = line.substr(0, blank);
  if (n.find_first_not_of("0123456789.") != std::string::npos) return false;
  number = static_cast<float>(Val(n));
  if (!(number > 0)) return false;
  value = Trim(line.substr(blank + 1));
  return true;
}

void AddSection(ValueFile& vf, int& status) {
  if (vf.next >= vf.sections.size()) {
    // The position advances even past the last section, so the two files stay in step when one is
    // shorter.
    ++vf.next;
    return;
  }
  for (const auto& line : vf.sections[vf.next]) {
    float n = 0;
    std::string v;
    if (!Counts(line, n, v)) continue;
    if (g_laser.table.size() >= kMaxQvc) {
      status = -1;
      break;
    }
    g_laser.table.emplace_back(n, v);
  }
  ++vf.next;
}

// The single row numbered 0 ends a lookup at once, so each one gives an empty value.
void EmptyTable() { g_laser.table.assign(1, {0.0f, ""}); }

// Loads the special section of c1; the value files' positions are kept.
void LoadSpecialSection(char c1) {
  auto& s = g_laser;
  // With 3 forms P takes section 0 of both files, S takes section 2 and E section 3 of DIS with
  // section 0 of QAA, and C takes section 4 of both. FillQVCTable moves both positions, so they
  // are put back for the next N.
  size_t keepDis = s.dis.next, keepQaa = s.qaa.next;
  size_t forms = static_cast<size_t>(std::max(s.forms, 0));
  switch (c1) {
    case 'P': s.dis.next = 0; s.qaa.next = 0; break;
    case 'S': s.qaa.next = 0; s.dis.next = forms > 0 ? forms - 1 : 0; break;
    case 'E': s.qaa.next = 0; s.dis.next = forms; break;
    default: s.dis.next = forms + 1; s.qaa.next = forms + 1; break;  // "C"
  }
  FillQVCTable();
  s.dis.next = keepDis;
  s.qaa.next = keepQaa;
}

void NextForm() {
  auto& s = g_laser;
  s.nextSeen = true;
  // On the last form there is nothing to move to; the table is emptied so that its values do not
  // print a second time.
  if (s.current >= s.forms) {
    EmptyTable();
  } else {
    FillQVCTable();
    ++s.current;
  }
}

struct PageRecord {
  int physical = 0;
  std::string command = "  ";
  std::string qvc;     // 200 x 5
  std::string flags;   // 200
  std::string layout;  // 200 x 5
  char breakMark = ' ';
  std::string pitch = "10";
};

int GetPagePXT(int page, int pageFile, int xrefFile, PageRecord& rec) {
  long length = 0;
  basic::Lof(pageFile, length);
  // Pages count from 1 and the whole record must be there: page 3 covers bytes 2081 to 3120, so
  // the file needs at least 3120.
  if (page < 1 || static_cast<long>(page) * kPageRecord > length) {
    PrintException("Error reading Page File (" + NumText(page) + ")", 63, "GetPagePXT");
    return 63;
  }
  std::string p(kPageRecord, '\0');
  if (int err = basic::Get(pageFile, static_cast<long>(page - 1) * kPageRecord + 1, p)) return err;
  basic::Lof(xrefFile, length);
  if (static_cast<long>(page) * kXrefRecord > length) {
    PrintException("Error reading QVC Xref File", 63, "GetPagePXT");
    return 63;
  }
  std::string x(kXrefRecord, '\0');
  if (int err = basic::Get(xrefFile, static_cast<long>(page - 1) * kXrefRecord + 1, x)) return err;
  rec.pitch = static_cast<int16_t>(Word(p, 26)) > 80 ? "15" : "10";
  rec.physical = static_cast<int16_t>(Word(p, 28));
  rec.qvc = p.substr(40, 1000);
  rec.command = x.substr(0, 2);
  rec.layout = x.substr(2, 1000);
  rec.flags = x.substr(1002, 200);
  rec.breakMark = x[1202];
  return 0;
}

int OpenBinary(const std::string& name, int& fileNo) {
  fileNo = basic::FreeFile();
  if (fileNo == 0) return basic::kErrTooManyFiles;
  if (!basic::FileExists(name)) return basic::kErrFileNotFound;
  return basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
}

// The base is always eight characters, blank-filled. Kind A or L overwrites characters 6 and 7:
// ABCDEF1K becomes ABCDE_AK for A and ABCDE__K for L.
std::string EntryBase(const std::string& name, const std::string& kind) {
  std::string base = name.substr(0, 8);
  base.resize(8, ' ');
  char k = kind.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
  if (k == 'A') base.replace(5, 2, "_A");
  if (k == 'L') base.replace(5, 2, "__");
  return base;
}

std::string EntryState(const std::string& name) {
  char k = name.size() > 7 ? name[7] : ' ';
  return k == 'K' || k == 'M' ? "FD" : name.substr(3, 2);
}

std::string ManagerFile(const std::string& s, const std::string& what) {
  return HomeDir() + SysCtlFld(18) + s + what + SysCtlFld(7);
}

int GetFormPages(const std::string& name, std::vector<int>& pages) {
  pages.clear();
  std::string file = ManagerFile(EntryState(name), "T0");
  int fileNo = 0;
  std::string block(kT0Block, '\0');
  int err = OpenBinary(file, fileNo);
  if (err == 0) err = basic::Get(fileNo, kT0Offset, block);
  basic::Close(fileNo);
  if (err != 0) {
    PrintException("Error Reading " + file, 53, "GetFormPages");
    return -1;
  }
  int index = HexToInt(name.substr(5, 2));
  int slots = std::min(static_cast<int16_t>(Word(block, 3600)), static_cast<int16_t>(800));
  int first = -1;
  for (int i = 0; i < slots; ++i) {
    if (static_cast<unsigned char>(block[static_cast<size_t>(i)]) == index) {
      first = i;
      break;
    }
  }
  // Only the first unbroken run of slots with this index is used; slot 5 has its page number at
  // block offset 1210. Zeros are dropped and a page equal to the one taken before it is not
  // repeated: 4, 4, 0, 5 gives 4 and 5.
  for (int i = first; first >= 0 && i < slots &&
                      static_cast<unsigned char>(block[static_cast<size_t>(i)]) == index;
       ++i) {
    int page = static_cast<int16_t>(Word(block, 1200 + 2 * static_cast<size_t>(i)));
    if (page != 0 && (pages.empty() || pages.back() != page)) pages.push_back(page);
  }
  if (pages.empty()) {
    PrintException("Invalid Print Sort for Form " + NumText(index), -1, "GetFormPages");
    return -1;
  }
  return 0;
}

// MID$(line, col) = text: the runtime error of a field beyond the line.
bool Place(std::string& line, int col, const std::string& text) {
  // col must be 1 or more, since 0 would wrap round in size_t. The line is left unchanged when the
  // text does not fit.
  size_t at = static_cast<size_t>(col - 1);
  if (at + text.size() > line.size()) return false;
  line.replace(at, text.size(), text);
  return true;
}

}  // namespace

void ResetLaserForms() { g_laser = LaserState{}; }

int FillQVCTable() {
  g_laser.table.clear();
  int status = 0;
  AddSection(g_laser.dis, status);
  // DIS goes in before QAA and LookupQVC takes the first match, so a DIS value wins over a QAA
  // value of the same number. The 2400 limit covers both sections together.
  if (status == 0) AddSection(g_laser.qaa, status);
  if (status != 0) {
    PrintException("Exceeded maximum QVC elements:" + NumText(static_cast<long>(kMaxQvc)), 0,
                   "FillQVCTable");
    return -1;
  }
  return 0;
}

std::string LookupQVC(const std::string& number) {
  // The number and the table's keys go through the same Val and float cast, so exact comparison
  // works and "200.0" finds a key written as 200.
  float n = static_cast<float>(Val(number));
  for (const auto& [k, v] : g_laser.table) {
    if (k == 0) break;
    if (k == n) return v;
  }
  return "";
}

int GetLaserData(const std::string& name, const std::string& kind) {
  std::string base = EntryBase(name, kind);
  // Data already loaded for this base is kept, with its form position. Kind O is read afresh each
  // time, because its run moves through the sections without an M to rewind them.
  if (base == g_laser.base && Upper(kind) != "O") return 0;
  // The base stays empty until every file is in, so a failed load is not taken for loaded data at
  // the next call.
  g_laser.base.clear();
  std::vector<std::string> lines;
  if (int err = ReadLines(PrintDir() + base + ".QVP", lines)) return err;
  g_laser.forms = static_cast<int>(lines.size());
  if (int err = LoadValueFile(PrintDir() + base + ".DIS", g_laser.dis)) return err;
  if (int err = LoadValueFile(PrintDir() + base + ".QAA", g_laser.qaa)) return err;
  g_laser.current = 1;
  g_laser.pass = 1;
  g_laser.nextSeen = false;
  if (int err = FillQVCTable()) return err;
  g_laser.base = base;
  return 0;
}

void DoFormCommand(const std::string& command) {
  auto& s = g_laser;
  char c1 = command.size() > 0 ? command[0] : ' ';
  char c2 = command.size() > 1 ? command[1] : ' ';
  switch (c1) {
    case 'M':
      // Rewinds to form 1, so that the next N reads section 1, the second in each file. The table
      // itself is not refilled here.
      s.pass = 1;
      s.current = 1;
      s.nextSeen = false;
      s.dis.next = 1;
      s.qaa.next = 1;
      break;
    case 'm':
      if (s.forms > s.current && s.nextSeen) ++s.pass;
      break;
    case 'N': NextForm(); break;
    case 'P': case 'S': case 'E': case 'C':
      // The second letter limits when the section is used: F on the first pass only, L when the
      // current form is the last, N on the first pass, with later passes moving to the next form
      // instead.
      if (c2 == 'F') {
        if (s.pass == 1) LoadSpecialSection(c1); else EmptyTable();
      } else if (c2 == 'L') {
        if (s.current == s.forms) LoadSpecialSection(c1); else EmptyTable();
      } else if (c2 == 'N') {
        s.nextSeen = true;
        if (s.pass > 1) NextForm(); else LoadSpecialSection(c1);
      } else {
        LoadSpecialSection(c1);
      }
      break;
    default: break;
  }
}

std::string FormatFieldValue(const std::string& value, int width, int type, const std::string&,
                             bool& error) {
  // An empty value counts as zero too, as does "(0.00)"; types 5 and 23 print NONE for it.
  auto zero = [](const std::string& v) { return v.find_first_not_of(",.()-+0") == std::string::npos; };
  std::string first = value.substr(0, value.find(' '));
  std::string out = value;
  bool right = false, amount = false;
  // Fits the number to w characters: as a type 4 date 10598 becomes " 10598" and prints as "
  // 1/05/98", and for type 16 the value 105 prints as " 1/05".
  auto digits = [](double n, size_t w) {
    std::string d = std::to_string(static_cast<long>(n));
    return d.size() >= w ? d.substr(d.size() - w) : std::string(w - d.size(), ' ') + d;
  };
  switch (type) {
    case 2: out = first; right = amount = true; break;
    case 5: case 23: out = zero(first) ? "NONE" : first; right = amount = true; break;
    case 6: case 22: out = zero(first) ? "" : first; right = amount = true; break;
    case 24: out = zero(first) ? "" : first + "."; right = amount = true; break;
    case 21: if (value.compare(0, 6, "00-000") == 0) out = "Applied For"; break;
    case 4: {
      double n = Val(value);
      if (n == -1) out = "NONE";
      else if (n >= 1 && n <= 9999) out = "VARIOUS";
      else if (n == 0) out = "";
      else {
        std::string d = digits(n, 6);
        out = d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 2);
      }
      break;
    }
    case 16: case 17: {
      double n = Val(value);
      right = true;
      if (n == 0) out = "";
      else {
        std::string d = digits(n, 4);
        out = d.substr(0, 2) + (type == 16 ? "/" : " ") + d.substr(2, 2);
      }
      break;
    }
    default: break;
  }
  size_t w = static_cast<size_t>(std::max(width, 0));
  // A shortened amount would read as a wrong figure, so one that is too wide prints *ERR* and
  // raises error, while other text is simply cut. 1,250,000 in width 6 gives " *ERR*".
  if (out.size() > w) {
    if (amount) {
      out = "*ERR*";
      error = true;
    }
    out = out.substr(0, w);
  }
  return right ? std::string(w - out.size(), ' ') + out : out + std::string(w - out.size(), ' ');
}

int PrintLaserForms(const std::string& name, const std::string& kind, const std::string& stamp) {
  std::vector<std::string> image(kImageLines, std::string(kImageWidth, ' '));
  char k = name.size() > 7 ? name[7] : ' ';
  const bool plainOrder = k == 'Y' || k == 'V' || Upper(kind) == "O" || k == 'S';
  const std::string s = EntryState(name);
  int status = 0, err = 0;

  int pageFile = 0, xrefFile = 0;
  std::string pName = ManagerFile(s, "P5"), xName = ManagerFile(s, "XT");
  int rc = OpenBinary(pName, pageFile);
  if (rc != 0) {
    PrintException("Error opening " + pName, 53, "PrintLaserForms");
    return -1;
  }
  rc = OpenBinary(xName, xrefFile);
  if (rc != 0) {
    basic::Close(pageFile);
    PrintException("Error opening " + xName, 53, "PrintLaserForms");
    return -1;
  }
  std::vector<int> pages;
  status = GetLaserData(name, kind);
  if (status != 0) PrintException("Error opening " + PrintDir() + EntryBase(name, kind), status, "GetLaserData");
  if (status == 0) status = GetFormPages(name, pages);
  PageRecord cur;
  if (status == 0) status = GetPagePXT(pages[0], pageFile, xrefFile, cur);
  int formsO = 1;
  // A missing value reads as 0, and then no sheet is printed.
  if (status == 0 && Upper(kind) == "O") formsO = static_cast<int>(Val(LookupQVC("200.0")));
  if (status == 0 && Trim(cur.command) != "" && !plainOrder) DoFormCommand("M");

  int sheets = 0;
  for (int form = 1; status == 0 && err == 0 && form <= formsO; ++form) {
    if (form > 1) {
      DoFormCommand("N");
      status = GetPagePXT(pages[0], pageFile, xrefFile, cur);
      for (auto& l : image) l.assign(kImageWidth, ' ');
    }
    size_t groupStart = 0;
    std::string sheetPitch = cur.pitch;
    bool sheetStarted = false;
    bool invalid = false;
    for (size_t p = 0; p < pages.size() && status == 0 && err == 0;) {
      if (!sheetStarted) {
        // The pitch of the first page on a sheet holds for the whole sheet.
        sheetPitch = cur.pitch;
        sheetStarted = true;
      }
      // The stamp is cut to the 123 columns from 10 to 132, so this Place cannot fail. It goes in
      // before the fields, which may print over it.
      Place(image[64], 10, stamp.substr(0, std::min(stamp.size(), kImageWidth - 9)));
      if (Trim(cur.command) != "" && !plainOrder) DoFormCommand(cur.command);
      for (int f = 0; f < kFields && err == 0; ++f) {
        std::string number = cur.qvc.substr(static_cast<size_t>(f) * 5, 5);
        if (Val(number) == 0) continue;
        const std::string l = cur.layout.substr(static_cast<size_t>(f) * 5, 5);
        int type = static_cast<unsigned char>(l[0]), row = static_cast<unsigned char>(l[1]);
        int col = static_cast<unsigned char>(l[3]), width = static_cast<unsigned char>(l[4]);
        // A row the image does not have is skipped: no line to put the field on.
        if (row < 1 || col < 1 || width < 1 || row > static_cast<int>(kImageLines)) continue;
        std::string text = FormatFieldValue(LookupQVC(number), width, type,
                                            cur.flags.substr(static_cast<size_t>(f), 1), invalid);
        // A field running past column 132 ends the whole print before this sheet is sent.
        if (!Place(image[static_cast<size_t>(row - 1)], col, text)) err = 5;
      }
      if (err != 0) break;
      if (invalid) {
        image[2].assign(kImageWidth, '?');
        Place(image[2], 33, " INVALID FORM - DO NOT FILE ");
      }
      PageRecord next;
      if (p + 1 < pages.size()) {
        status = GetPagePXT(pages[p + 1], pageFile, xrefFile, next);
        if (status != 0) break;
      }
      // Pages with the same physical number share one image unless an X forces a break. After the
      // last page next keeps its defaults, physical 0 and a blank command, so a nonzero number
      // ends the sheet there and no repeat is tried.
      bool sheetEnd = next.physical != cur.physical || next.breakMark == 'X';
      size_t following = p + 1;
      if (sheetEnd) {
        if (Trim(next.command) != "" && !plainOrder) {
          // A group is printed again once per form at most: page data whose commands never move
          // on to the next form cannot keep the printer going round.
          if (g_laser.forms > g_laser.current && g_laser.nextSeen && g_laser.pass <= g_laser.forms) {
            // Take 3 forms and a one-sheet group with page commands PN and N. Round 1 prints
            // sections 0 and 1; current is then 2, so m raises pass to 2 and the group restarts.
            // Round 2 prints section 2 for PN and an empty table for N; current is now 3, so M
            // opens the next group.
            DoFormCommand("m");
            following = groupStart;
          } else {
            DoFormCommand("M");
            groupStart = p + 1;
          }
        }
        int opt = 0, fileNo = 0, physical = cur.physical;
        std::string overlay;
        if (OCLaserPage(opt, "P", s, "", physical, fileNo, overlay) != 0) fileNo = 0;
        ++sheets;
        ShowPrintProgress("", "", 0, "", "", "", kind, sheets);
        int pitch = std::atoi(sheetPitch.c_str()), copies = 1;
        status = PrintLaserPage(image, fileNo, pitch, copies);
        for (auto& l : image) l.assign(kImageWidth, ' ');
        invalid = false;
        sheetStarted = false;
        if (fileNo != 0) {
          int close = 1;
          OCLaserPage(close, "P", s, "", physical, fileNo, overlay);
        }
        if (following != p + 1 && status == 0) {
          // next still holds page p + 1, and cur is taken from it below, so going back needs the
          // record of the group's first page here.
          status = GetPagePXT(pages[following], pageFile, xrefFile, next);
        }
      }
      cur = next;
      p = following;
    }
  }
  basic::Close(pageFile);
  basic::Close(xrefFile);
  if (err != 0) {
    TrapModuleError(kReportPrintModule, err, 4);
    PrintException("Error in PrintLaserForms", err, "PrintLaserForms");
    return -1;
  }
  return status;
}
