/*
 * Turns layout texts and escaped record lines into record-manager calls, and file contents back
 * into text. A file operation first resolves its name to a DOS name, for which a host path gets a
 * temporary drive in KELBRY_DRIVES, and then works through a position block. The resolver must
 * outlive the open file, so it is declared first: the file is closed before the drive goes away.
 * Functions return 0, the manager's status, or -1 for text refused before it reaches the manager.
 * The buffer built for a create and the one a stat call fills are read with the same offsets.
 */
#include "tools/rmtool/rmlib.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "lib/system/leword.h"
#include "platform/dos/path.h"
#include "platform/recmgr/recmgr.h"

namespace rmtool {

namespace {

using recmgr::RecMgrCall;

std::string Le(long v, int bytes) { return LeBytes(static_cast<uint32_t>(v), bytes); }

long GetLe(const std::string& s, size_t at, int bytes) {
  return static_cast<long>(LeUnsignedAt(s, at, bytes));
}

std::string Status(int st) { return "record manager status " + std::to_string(st); }

// A host path reached through a drive letter of its own while the object lives.
class NameResolver {
 public:
  // makeFolder: a host path's folder is made when it is not there (a file is being created).
  NameResolver(const std::string& name, bool makeFolder) {
    // A colon in second place marks a DOS name, which is used as it stands; the destructor then
    // has nothing to restore.
    if (name.size() >= 2 && name[1] == ':') {
      dosName_ = name;
      return;
    }
    // Made absolute so that a bare name such as "a.dat" has a parent folder to map.
    std::filesystem::path p = std::filesystem::absolute(name);
    std::error_code ec;
    if (makeFolder) std::filesystem::create_directories(p.parent_path(), ec);
    // Searches downward from Z: with Z and Y in use, X is taken.
    char letter = 'Z';
    while (letter > 'A' && dos::FindDrive(letter)) --letter;
    const char* old = std::getenv("KELBRY_DRIVES");
    if (old) {
      hadOld_ = true;
      old_ = old;
    }
    // The new drive is appended to the existing table: with "C=/dos" set and the file /tmp/a.dat,
    // the table becomes "C=/dos;Z=/tmp" and the DOS name "Z:\a.dat".
    std::string table = (old && *old ? old_ + ";" : std::string()) + letter + "=" + p.parent_path().string();
    setenv("KELBRY_DRIVES", table.c_str(), 1);
    dos::ReloadDriveTable();
    dosName_ = std::string(1, letter) + ":\\" + p.filename().string();
    mapped_ = true;
  }
  ~NameResolver() {
    if (!mapped_) return;
    // hadOld_ tells a variable that was set but empty from one that was not set, so each is put
    // back as it was.
    if (hadOld_) {
      setenv("KELBRY_DRIVES", old_.c_str(), 1);
    } else {
      unsetenv("KELBRY_DRIVES");
    }
    dos::ReloadDriveTable();
  }
  // A copy would restore the environment a second time.
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;
  const std::string& dosName() const { return dosName_; }

 private:
  std::string dosName_;
  bool mapped_ = false;
  bool hadOld_ = false;
  std::string old_;
};

// One open file.
class Open {
 public:
  explicit Open(const std::string& dosName) {
    std::string key = dosName + '\0';
    int len = 0;
    status_ = RecMgrCall(recmgr::kOpOpen, pb_, nullptr, len, key, 0);
  }
  ~Open() {
    // Only a successful open is closed.
    if (status_ == 0) Call(recmgr::kOpClose, nullptr, 0, 0);
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  int status() const { return status_; }
  // len is the buffer size on entry and the length of the data on return. The key buffer is new at
  // each call and its contents are dropped; the position in the file carries over in pb_ alone.
  int Call(int op, void* data, int& len, int keyNum) {
    std::string key(255, '\0');
    return RecMgrCall(op, pb_, data, len, key, keyNum);
  }
  // For callers that don't need the returned length. Inside, len is a named variable, so the call
  // goes to the overload above and does not recurse.
  int Call(int op, void* data, int&& len, int keyNum) { return Call(op, data, len, keyNum); }

 private:
  char pb_[recmgr::kPosBlockSize] = {};
  int status_ = 0;
};

int Transaction(int op) {
  char pb[recmgr::kPosBlockSize] = {};
  std::string key;
  int len = 0;
  return RecMgrCall(op, pb, nullptr, len, key, 0);
}

// Digits only, so a sign is refused; the limit of six digits keeps atoi within int. On refusal v
// is unchanged.
bool ParseInt(const std::string& s, int& v) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 6) return false;
  v = std::atoi(s.c_str());
  return true;
}

struct SpecSeg {
  int pos = 0, len = 0, type = 0;
};

}  // namespace

// The result is a 16-byte header followed by 16 bytes for each key segment, numbers low byte
// first.
int BuildCreateBuffer(const std::string& specText, std::string& buffer, std::string& error) {
  int recLen = 0, page = 0;
  bool variable = false;
  std::vector<std::pair<std::vector<SpecSeg>, int>> keys;  // segments, flags
  std::istringstream in(specText);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches the text.
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return -1;
    };
    if (word == "record" || word == "page") {
      std::string n;
      int v;
      if (!(words >> n) || !ParseInt(n, v)) return fail("a number must follow " + word);
      (word == "record" ? recLen : page) = v;
    } else if (word == "variable") {
      variable = true;
    } else if (word == "key") {
      std::vector<SpecSeg> segs;
      int flags = 0;
      // Flags may stand before, between or after the segments; they are collected first and apply
      // to every segment of the key.
      while (words >> word) {
        if (word == "dup") {
          flags |= 1;
        } else if (word == "mod") {
          flags |= 2;
        } else if (word == "desc") {
          flags |= 64;
        } else {
          SpecSeg seg;
          std::istringstream parts(word);
          std::string a, b, t;
          // "5:4:int" gives position 5, length 4, type int; "5:4" leaves the type empty, which
          // means string.
          std::getline(parts, a, ':');
          std::getline(parts, b, ':');
          std::getline(parts, t);
          if (!ParseInt(a, seg.pos) || !ParseInt(b, seg.len)) return fail("bad segment '" + word + "'");
          if (t.empty() || t == "string") {
            seg.type = 0;
          } else if (t == "int") {
            seg.type = 1;
          } else if (t == "uint") {
            seg.type = 14;
          } else if (t == "auto") {
            seg.type = 15;
          } else {
            return fail("unknown key type '" + t + "'");
          }
          segs.push_back(seg);
        }
      }
      if (segs.empty()) return fail("a key needs at least one segment");
      keys.emplace_back(segs, flags);
    } else {
      return fail("unknown item '" + word + "'");
    }
  }
  if (recLen <= 0) {
    error = "no record length";
    return -1;
  }
  int nSegs = 0;
  for (auto& k : keys) nSegs += static_cast<int>(k.first.size());
  // Without a page size, the estimate is rounded up to a multiple of 512, at most 4096. A fixed
  // record of 600 bytes with two segments needs 16 + 600 + 6 = 622, so the page is 1024.
  if (page == 0) {
    int need = 8 * nSegs + recLen + 6 + (variable ? 4 : 0);
    page = ((need + 511) / 512) * 512;
    if (page > 4096) page = 4096;
  }
  buffer = Le(recLen, 2) + Le(page, 2) + Le(static_cast<long>(keys.size()), 2) + Le(0, 4) +
           Le(8 | (variable ? 1 : 0), 2) + Le(0, 4);
  for (auto& [segs, flags] : keys) {
    for (size_t i = 0; i < segs.size(); ++i) {
      // 16 marks a segment that another one of the same key follows; StatFile relies on it to find
      // where a key ends. A "dup" key of a string and then an int segment gets 17 and 257.
      int f = flags | (i + 1 < segs.size() ? 16 : 0) | (segs[i].type ? 256 : 0);
      buffer += Le(segs[i].pos, 2) + Le(segs[i].len, 2) + Le(f, 2) + Le(0, 4) +
                std::string(1, static_cast<char>(segs[i].type)) + std::string(5, '\0');
    }
  }
  return 0;
}

// Undoes EncodeRecord. A backslash that starts no full escape, as in "\x4", is kept as text. For a
// variable file recordLength is only the minimum; shorter records are padded with blanks in both
// cases.
int DecodeRecord(const std::string& line, int recordLength, bool variable, std::string& record,
                 std::string& error) {
  record.clear();
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
      record += '\\';
      ++i;
    } else if (c == '\\' && i + 3 < line.size() && line[i + 1] == 'x' &&
               std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
      record += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      record += c;
    }
  }
  if (!variable && static_cast<int>(record.size()) > recordLength) {
    error = "record longer than " + std::to_string(recordLength) + " bytes: " + line;
    return -1;
  }
  if (static_cast<int>(record.size()) < recordLength) record.resize(recordLength, ' ');
  return 0;
}

// Doubling the backslash and writing other unprintable bytes as hex keeps a record on one line,
// even with a line feed in it ("\x0A").
std::string EncodeRecord(const std::string& record) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : record) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int CreateFile(const std::string& name, const std::string& specText, std::string& error) {
  std::string buffer;
  if (BuildCreateBuffer(specText, buffer, error) != 0) return -1;
  NameResolver r(name, true);
  std::string key = r.dosName() + ' ';
  int len = static_cast<int>(buffer.size());
  char pb[recmgr::kPosBlockSize] = {};
  int st = RecMgrCall(recmgr::kOpCreate, pb, buffer.data(), len, key, 0);
  if (st) error = "create " + name + ": " + Status(st);
  return st;
}

int InsertRecords(const std::string& name, const std::vector<std::string>& lines, std::string& error) {
  NameResolver r(name, false);
  Open f(r.dosName());
  if (f.status()) {
    error = "open " + name + ": " + Status(f.status());
    return f.status();
  }
  std::string stat(4096, '\0');
  int len = static_cast<int>(stat.size());
  int st = f.Call(recmgr::kOpStat, stat.data(), len, 0);
  if (st) {
    error = "stat " + name + ": " + Status(st);
    return st;
  }
  // The record length and the variable bit come from the file itself, as DecodeRecord needs both.
  int recLen = static_cast<int>(GetLe(stat, 0, 2));
  bool variable = (GetLe(stat, 10, 2) & 1) != 0;
  st = Transaction(recmgr::kOpBeginTransaction);
  for (size_t i = 0; st == 0 && i < lines.size(); ++i) {
    std::string rec;
    if (DecodeRecord(lines[i], recLen, variable, rec, error) != 0) {
      // Takes back the lines already inserted before this one.
      Transaction(recmgr::kOpAbortTransaction);
      return -1;
    }
    st = f.Call(recmgr::kOpInsert, rec.data(), static_cast<int>(rec.size()), 0);
    if (st) error = "insert into " + name + ": " + Status(st) + " for: " + lines[i];
  }
  if (st) {
    Transaction(recmgr::kOpAbortTransaction);
    return st;
  }
  st = Transaction(recmgr::kOpEndTransaction);
  if (st) error = "commit " + name + ": " + Status(st);
  return st;
}

int BuildFile(const std::string& name, const std::string& specText, const std::vector<std::string>& lines,
              std::string& error) {
  // The create lies outside the insert's transaction, so a refused record leaves the new file
  // behind.
  int st = CreateFile(name, specText, error);
  return st ? st : InsertRecords(name, lines, error);
}

int ReadByKey(const std::string& name, int keyNum, std::vector<std::string>& records, std::string& error) {
  records.clear();
  NameResolver r(name, false);
  Open f(r.dosName());
  if (f.status()) {
    error = "open " + name + ": " + Status(f.status());
    return f.status();
  }
  std::string buf(65535, '\0');
  int op = recmgr::kOpGetFirst;
  for (;;) {
    // Reset each time, because the previous call left the length of its record here.
    int len = static_cast<int>(buf.size());
    int st = f.Call(op, buf.data(), len, keyNum);
    // The normal way out; records then holds the whole file in key order.
    if (st == recmgr::kStatEndOfFile) return 0;
    if (st) {
      error = "read " + name + " by key " + std::to_string(keyNum) + ": " + Status(st);
      return st;
    }
    records.push_back(buf.substr(0, len));
    op = recmgr::kOpGetNext;
  }
}

int StatFile(const std::string& name, FileStats& stats, std::string& error) {
  NameResolver r(name, false);
  Open f(r.dosName());
  if (f.status()) {
    error = "open " + name + ": " + Status(f.status());
    return f.status();
  }
  std::string buf(4096, '\0');
  int len = static_cast<int>(buf.size());
  int st = f.Call(recmgr::kOpStat, buf.data(), len, 0);
  if (st) {
    error = "stat " + name + ": " + Status(st);
    return st;
  }
  stats = FileStats{};
  stats.recordLength = static_cast<int>(GetLe(buf, 0, 2));
  stats.pageSize = static_cast<int>(GetLe(buf, 2, 2));
  stats.variable = (GetLe(buf, 10, 2) & 1) != 0;
  stats.records = GetLe(buf, 6, 4);
  int nKeys = static_cast<int>(GetLe(buf, 4, 2));
  size_t at = 16;
  // One count for each key, taken from its first segment; the inner loop skips the rest. With keys
  // of two and one segments, the descriptors lie at 16, 32 and 48, and the counts are read at 22
  // and 54.
  for (int k = 0; k < nKeys && at + 16 <= static_cast<size_t>(len); ++k) {
    stats.distinct.push_back(GetLe(buf, at + 6, 4));
    while (at + 16 <= static_cast<size_t>(len) && (GetLe(buf, at + 4, 2) & 16)) at += 16;
    at += 16;
  }
  return 0;
}

}  // namespace rmtool
