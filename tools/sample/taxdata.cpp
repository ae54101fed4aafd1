// The tax data of the sample group, as the managers would have written it: the screen-definition
// file, the parameter tables of each state and one tax-data file per sample entity, built from
// data/screens.txt, data/params.txt and data/taxdata.txt. File names follow the workstation
// control file that the earlier builders wrote.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "lib/system/text.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/records.h"
#include "tools/rmtool/rmlib.h"
#include "tools/sample/sample.h"

namespace {


// Turns three text sources into the binary tax files, under names taken from the workstation
// control record, which must already exist. Screens and parameter tables are read completely
// before the first file is written. The entity source is then read as a sequence: an E line opens
// a file, a G line starts a guide on a known screen, and V and XV lines put values into it. The
// guide under construction lives in the record buffer shared with the engine, so only one can be
// open; the next E or G line, or the end of the source, closes it.
struct Screen {
  ScreenHeader header;
  std::vector<FieldDef> fields;
  std::string record;  // as stored in the SD file
};

// One control-record field, trailing blanks removed.
std::string Field(const std::string& rec, int n) {
  if (rec.size() < static_cast<size_t>(n) * 10) return "";
  return RTrimBlanks(rec.substr((n - 1) * 10, 10));
}

// A DOS path of the sample's drives C and F as a host path under ROOT.
std::string Host(const SampleContext& ctx, const std::string& dos) {
  // The drive letter becomes a lower-case folder and the colon is dropped: C:\QV\A.BTV gives
  // ROOT/c/QV/A.BTV. The rest is upper-cased, which matters where host names are case-sensitive.
  // The path must not be empty.
  std::string out = ctx.root + "/" + static_cast<char>(tolower(dos[0]));
  for (char c : UpperAscii(dos.size() > 2 ? dos.substr(2) : "")) out += c == '\\' ? '/' : c;
  return out;
}

// An 80-byte header and eight bytes for each field, so three fields give 104. The state must be
// exactly two characters, as ReadScreens makes it, or every later offset would shift.
std::string SdRecord(Screen& s) {
  const ScreenHeader& h = s.header;
  std::string r(80, '\0');
  r.replace(0, 2, h.state);
  r[2] = static_cast<char>(h.screenNo);
  r[3] = 'F';
  PutLE16(r, 6, h.valueSize);
  PutLE16(r, 8, h.fieldCount);
  PutLE16(r, 10, h.extraCount);
  r[16] = h.flag ? 1 : 0;
  r.replace(17, 30, SampleFit(h.title, 30));
  r[47] = 'F';
  r[72] = static_cast<char>(h.descField);
  r[74] = ' ';
  r[75] = ' ';
  r[76] = static_cast<char>(h.subNoField);
  r[77] = static_cast<char>(h.seqField);
  r[78] = static_cast<char>(h.keyField);
  r[79] = static_cast<char>(h.typeField);
  for (const FieldDef& f : s.fields) {
    std::string d(8, '\0');
    int bits = 0;
    // Flag b becomes bit b, so flags 0 and 2 give 5; ReadScreens unpacks the source number the
    // same way.
    for (int b = 0; b < 8; ++b)
      if (f.flags[b]) bits |= 1 << b;
    d[0] = static_cast<char>(bits);
    d[1] = static_cast<char>(f.type);
    d[2] = static_cast<char>(f.length);
    d[3] = static_cast<char>(f.decimals);
    PutLE16(d, 6, f.offset);
    r += d;
  }
  // The total length can be stored only after the fields are appended.
  PutLE16(r, 4, static_cast<int>(r.size()));
  return r;
}

int ReadScreens(const SampleContext& ctx, std::map<std::string, Screen>& screens) {
  Screen* cur = nullptr;
  for (const std::string& line : SampleLines(ctx, "screens.txt")) {
    auto p = SampleSplit(line);
    if (p[0] == "S" && p.size() == 11) {
      // The number is kept as text, and G lines look it up in the same form, so "1" and "01" are
      // different screens.
      std::string id = p[1] + ":" + p[2];
      // The pointer stays valid while more screens are added, because a std::map does not move its
      // elements.
      cur = &screens[id];
      ScreenHeader& h = cur->header;
      h.state = SampleFit(p[1], 2);
      h.screenNo = static_cast<int16_t>(atoi(p[2].c_str()));
      h.recKind = 'F';
      h.title = SampleFit(p[3], 30);
      h.valueSize = static_cast<int16_t>(atoi(p[4].c_str()));
      h.flag = p[5] == "1" ? -1 : 0;
      h.layoutCode = 'F';
      h.descField = static_cast<int16_t>(atoi(p[6].c_str()));
      h.subNoField = static_cast<int16_t>(atoi(p[7].c_str()));
      h.seqField = static_cast<int16_t>(atoi(p[8].c_str()));
      h.keyField = static_cast<int16_t>(atoi(p[9].c_str()));
      h.typeField = static_cast<int16_t>(atoi(p[10].c_str()));
    } else if ((p[0] == "F" || p[0] == "X") && p.size() == 6 && cur) {
      // Own and extra fields share one list and are told apart only by the two counts, so the own
      // fields must come first.
      if (p[0] == "F" && cur->header.extraCount > 0)
        return SampleFail("screens.txt", line, "own field after the extra fields");
      FieldDef d;
      const int bits = atoi(p[1].c_str());
      for (int b = 0; b < 8; ++b) d.flags[b] = (bits & (1 << b)) ? -1 : 0;
      d.type = static_cast<int16_t>(atoi(p[2].c_str()));
      d.length = static_cast<int16_t>(atoi(p[3].c_str()));
      d.decimals = static_cast<int16_t>(atoi(p[4].c_str()));
      d.offset = static_cast<int16_t>(atoi(p[5].c_str()));
      // Offsets count from 1 and LocateField's result is taken as the field's width: in a value
      // area of 20, a field of 5 may start at 16 at the latest.
      if (d.offset < 1 || d.offset - 1 + LocateField(d) > cur->header.valueSize)
        return SampleFail("screens.txt", line, "field outside the value area");
      cur->fields.push_back(d);
      if (p[0] == "F") ++cur->header.fieldCount;
      else ++cur->header.extraCount;
    } else {
      return SampleFail("screens.txt", line, "bad line");
    }
  }
  // Packed last, since the field counts are final only when all lines are read.
  for (auto& [id, s] : screens) s.record = SdRecord(s);
  return screens.empty() ? SampleFail("screens.txt", "", "no screens") : 0;
}

int ReadParams(const SampleContext& ctx, std::map<std::string, std::string>& tables) {
  std::map<std::string, int> entries;
  for (const std::string& line : SampleLines(ctx, "params.txt")) {
    auto p = SampleSplit(line);
    if (p.size() < 2) return SampleFail("params.txt", line, "bad line");
    std::string& t = tables[p[1]];
    if (t.empty()) t.assign(kAPFileSize, '\0');
    if (p[0] == "E" && p.size() == 6) {
      int& n = entries[p[1]];
      if (n >= kAPEntries) return SampleFail("params.txt", line, "more than 300 entries");
      // The fifth entry (n = 4) goes to bytes 4, 304 and 604 and to the word at 908.
      t[n] = static_cast<char>(atoi(p[2].c_str()));
      t[300 + n] = static_cast<char>(atoi(p[3].c_str()));
      t[600 + n] = p[4].empty() ? ' ' : p[4][0];
      PutLE16(t, 900 + 2 * n, atoi(p[5].c_str()));
      ++n;
    } else if (p[0] == "I" && p.size() == 6) {
      const int i = atoi(p[2].c_str());
      if (i < 1 || i > kAPIndexes) return SampleFail("params.txt", line, "AP index outside 1-200");
      // Three columns indexed from 1: texts of 30 from 1500, single bytes from 7500 and codes of 6
      // from 7700. Index 2 is at 1530, 7501 and 7706.
      t.replace(1500 + 30 * (i - 1), 30, SampleFit(p[3], 30));
      t[7500 + i - 1] = static_cast<char>(atoi(p[4].c_str()));
      t.replace(7700 + 6 * (i - 1), 6, SampleFit(p[5], 6));
    } else {
      return SampleFail("params.txt", line, "bad line");
    }
  }
  return 0;
}

// The AP value and text of a screen and type code, as the tables give them.
void APEntry(const std::string& table, int apIndex, int& value, std::string& text) {
  value = 0;
  text = std::string(30, ' ');
  // The first matching entry wins. The byte is compared unsigned, or an index above 127 would
  // never match. An empty table leaves the value 0 and the text blank.
  for (int e = 0; e < kAPEntries && !table.empty(); ++e)
    if (static_cast<unsigned char>(table[e]) == apIndex) {
      value = GetLE16(table, 900 + 2 * e);
      break;
    }
  if (!table.empty() && apIndex >= 1 && apIndex <= kAPIndexes)
    text = table.substr(1500 + 30 * (apIndex - 1), 30);
}

// The lines are already encoded: the entity record first, then its guides in source order.
struct EntityFile {
  std::string code;
  std::vector<std::string> lines;  // record text
};

int BuildTaxData(SampleContext& ctx) {
  const std::string control = ctx.root + "/c/QV/WORK/QVFDSC01";
  FILE* cf = fopen(control.c_str(), "rb");
  if (!cf) return SampleFail("taxdata", control, "no workstation control file");
  std::string rec(3000, ' ');
  size_t got = fread(rec.data(), 1, rec.size(), cf);
  fclose(cf);
  if (got != rec.size()) return SampleFail("taxdata", control, "short workstation control file");
  const std::string manager = Field(rec, 18), suffix = Field(rec, 7), variant = Field(rec, 105);
  const std::string group = Field(rec, 4);
  const std::string home = Field(rec, 52) + ":\\" + Field(rec, 50) + Field(rec, 51) + "\\";
  // On the home drive the path is built from fields 53 and 54. On another drive field 53 is left
  // out and no backslash follows the colon, so field 54 has to bring its own.
  const std::string data = Field(rec, 55) == Field(rec, 52)
                               ? Field(rec, 55) + ":\\" + Field(rec, 53) + Field(rec, 54) + "\\"
                               : Field(rec, 55) + ":" + Field(rec, 54) + "\\";

  std::map<std::string, Screen> screens;
  std::map<std::string, std::string> tables;
  if (ReadScreens(ctx, screens) || ReadParams(ctx, tables)) return 1;

  std::string error;
  std::vector<std::string> sdLines;
  for (auto& [id, s] : screens) sdLines.push_back(rmtool::EncodeRecord(s.record));
  // Without a variant, manager HN and a blank suffix give HNFSSD.BTV, the name BuildTransfer looks
  // for. With one, its first character is dropped and the suffix becomes the extension.
  const std::string sdName = variant.empty() ? manager + "FSSD" + suffix + ".BTV"
                                             : manager + "FD" + "SD" + variant.substr(1) + "." + suffix;
  // The key is the first four bytes of the record: state, screen number and the 'F'.
  if (rmtool::BuildFile(Host(ctx, home + sdName), "record 80\nvariable\nkey 1:4\n", sdLines,
                        error) != 0)
    return SampleFail("screens.txt", sdName, error);
  for (auto& [state, t] : tables)
    if (int rc = SampleWrite(Host(ctx, home + manager + state + "AP" + suffix + variant), t))
      return rc;

  // Guides are encoded with the engine's own field conversions.
  std::vector<EntityFile> files;
  std::string entityRec;
  BEGuide guide;
  const Screen* screen = nullptr;
  // Does nothing when no guide is open. It adds to the last file in the list, so it must run
  // before a new file is pushed, or the guide would go to the wrong entity. Packing waits until
  // here because a V line can still change the description.
  auto flush = [&]() -> int {
    if (!screen) return 0;
    PackBEGuide(guide);
    files.back().lines.push_back(rmtool::EncodeRecord(BERecordBuffer()));
    screen = nullptr;
    return 0;
  };
  for (const std::string& line : SampleLines(ctx, "taxdata.txt")) {
    auto p = SampleSplit(line);
    if (p[0] == "E" && p.size() == 5) {
      flush();
      files.push_back({p[1], {}});
      // The number is padded with zeros to nine digits, 12345 becoming 000012345. The min keeps
      // the unsigned subtraction from wrapping when the number is longer, and SampleFit then cuts
      // it.
      entityRec = "E" + SampleFit(std::string(9 - std::min<size_t>(9, p[2].size()), '0') + p[2], 9) +
                  "    ";
      entityRec.resize(kEntityRecordSize, ' ');
      entityRec[269] = p[3].empty() ? ' ' : p[3][0];
      entityRec[400] = static_cast<char>(atoi(p[4].c_str()));
      SetEntitySelectors(entityRec);
      files.back().lines.push_back(rmtool::EncodeRecord(entityRec));
    } else if (p[0] == "G" && p.size() == 7 && !files.empty()) {
      flush();
      auto it = screens.find(p[1] + ":" + p[4]);
      if (it == screens.end()) return SampleFail("taxdata.txt", line, "no such screen");
      screen = &it->second;
      guide = BEGuide();
      std::string entity = entityRec.substr(1, 9), state = p[1];
      if (SetBEKeyParts(entity, state, atoi(p[2].c_str()), p[3], atoi(p[4].c_str()), p[5], p[6],
                        guide) != 0)
        return SampleFail("taxdata.txt", line, "key part out of range");
      int apValue;
      std::string apText;
      // Must follow SetBEKeyParts, since apIndex is not set in this function. A state without
      // parameters gets an empty table here, after the AP files are written, so no file appears
      // for it.
      APEntry(tables[p[1]], guide.apIndex, apValue, apText);
      guide.apValue = static_cast<int16_t>(apValue);
      guide.apText = apText;
      guide.char23 = entityRec.substr(269, 1);
      guide.char84 = screen->header.flag ? "S" : "F";
      guide.description = screen->header.title;
      guide.dataLength = static_cast<int16_t>(screen->header.valueSize + kValueBase);
      // Clears the previous guide's values and sets the size before any value is put.
      BERecordBuffer().assign(guide.dataLength, '\0');
    } else if ((p[0] == "V" || p[0] == "XV") && p.size() == 3 && screen) {
      const int n = atoi(p[1].c_str());
      const int st = PutFld(screen->header, screen->fields, p[0] == "V" ? 0 : 1, n, p[2]);
      if (st != 0) return SampleFail("taxdata.txt", line, "value refused (" + std::to_string(st) + ")");
      // The screen title stands as the description unless the screen's own description field is
      // given a value; an extra field with the same number does not count.
      if (p[0] == "V" && n == screen->header.descField)
        guide.description = SampleFit(p[2], 30);
    } else {
      return SampleFail("taxdata.txt", line, "bad line");
    }
  }
  // The last guide has no later line to close it.
  flush();
  for (const EntityFile& f : files) {
    const std::string name = data + "BE" + f.code + group + ".BTV";
    if (rmtool::BuildFile(Host(ctx, name), "record 85\nvariable\nkey 1:14\n", f.lines, error) != 0)
      return SampleFail("taxdata.txt", name, error);
  }
  return 0;
}

}  // namespace

// Must stay below 55, where BuildTransfer copies the screen and parameter files written here.
KELBRY_SAMPLE_BUILDER(50, BuildTaxData);
