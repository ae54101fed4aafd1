// SUMCHECK: checks files against a checksum list, prints the list line of one file, or checks a
// small file that carries its own checksum entry.
//
//   SUMCHECK [name [output]] [/c] [/x] [/p]
//
// Exit code: 0 after a complete run, the DOS error number when the list or a file cannot be
// found, opened or read, 19 when a self-checked file has no entry, 1 for a file too big to
// self-check.
//
// Every name (the file, the list, each list line, the output file) is a DOS name on the drive
// table: drive letters and paths from the root of the current drive are found, and a name that
// would leave its drive is refused with the DOS error, as in every other program.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/search.h"
#include "programs/sumcheck/checksum.h"
#include "programs/sumcheck/errortext.h"

namespace sumcheck {
namespace {

const char kDefaultList[] = "CRCKLIST.CRC";
const char kLineEnd[] = "\r\n";
constexpr uint64_t kSelfCheckLimit = 1024;

// A DOS file handle closed with its owner.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile() {
    if (handle_) dos::CloseHandle(handle_);
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  int Open(const std::string& name) { return dos::OpenHandle(name, 0, handle_); }
  int Create(const std::string& name) { return dos::CreateHandle(name, 0, handle_); }
  // Reads up to count bytes; got = 0 at the end. 0 or the DOS error.
  int Read(char* buffer, size_t count, size_t& got) {
    return dos::ReadHandle(handle_, buffer, count, got);
  }
  int handle() const { return handle_; }

 private:
  int handle_ = 0;
};

// All output goes through here: every character has its top bit cleared. It goes to standard
// output, or to the DOS file given.
class Output {
 public:
  explicit Output(DosFile* file) : file_(file) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  Output& operator<<(const std::string& s) {
    for (char c : s) buf_ += static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
    if (buf_.size() >= 4096) Flush();
    return *this;
  }
  void LineEnd() { *this << kLineEnd; }
  // Ends the last line so that output appended after this run starts on a line of its own.
  void Finish() {
    if (!(buf_.empty() ? lastWasLf_ : buf_.back() == '\n')) LineEnd();
    Flush();
  }

 private:
  void Flush() {
    if (buf_.empty()) return;
    lastWasLf_ = buf_.back() == '\n';
    if (file_) {
      size_t put = 0;
      dos::WriteHandle(file_->handle(), buf_.data(), buf_.size(), put);
    } else {
      size_t off = 0;
      while (off < buf_.size()) {
        ssize_t n = write(STDOUT_FILENO, buf_.data() + off, buf_.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
    }
    buf_.clear();
  }
  DosFile* file_;
  std::string buf_;
  bool lastWasLf_ = true;
};

// Looks a file up as the directory search finds it (a directory is not found): 0 and its
// size, or the DOS error.
int FindFile(const std::string& name, uint64_t& size) {
  dos::DirSearch search;
  std::string rec;
  if (int err = search.First(name, 0, rec)) return err;
  size = 0;
  for (int i = 3; i >= 0; --i)
    size = size << 8 | static_cast<unsigned char>(rec[dos::kFindSizeOffset + static_cast<size_t>(i)]);
  return 0;
}

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF]};
}

std::string Decimal10(uint64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 10 ? std::string(10 - s.size(), '0') + s : s;
}

// Checksum of a file read in pieces, the version text masked when asked; 0 or the DOS error.
int ChecksumFile(const std::string& name, bool mask, uint16_t& sum) {
  DosFile file;
  if (int err = file.Open(name)) return err;
  bool masking = mask && HasVersionedExtension(name);
  Checksum16 ck;
  std::string piece(kPieceSize, '\0');
  for (;;) {
    size_t got = 0;
    if (int err = file.Read(piece.data(), kPieceSize, got)) return err;
    if (got == 0) break;
    std::string data = piece.substr(0, got);
    if (masking && MaskVersion(data)) masking = false;
    ck.Add(data);
    if (got < kPieceSize) break;
  }
  ck.PadToBlock();
  sum = ck.value();
  return 0;
}

// The lines of a list, read byte by byte up to LF.
class ListReader {
 public:
  explicit ListReader(DosFile& file) : file_(file) {}
  // One line without CR and LF; false at the end of the list. err is set when the list cannot
  // be read.
  bool Line(std::string& line, int& err) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == got_) {
        pos_ = got_ = 0;
        err = file_.Read(buf_, sizeof buf_, got_);
        if (err || got_ == 0) return any && err == 0;
      }
      char c = buf_[pos_++];
      any = true;
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
  }

 private:
  DosFile& file_;
  char buf_[4096];
  size_t pos_ = 0, got_ = 0;
};

struct ListEntry {
  std::string path, high, low;
};

// false for a line to skip: blank, or first non-blank character "0".
bool ParseListLine(const std::string& line, ListEntry& e) {
  size_t p = line.find_first_not_of(' ');
  if (p == std::string::npos || line[p] == '0') return false;
  size_t end = line.find(' ', p);
  if (end == std::string::npos) end = line.size();
  e.path = line.substr(p, end - p);
  size_t q = line.find_first_not_of(' ', end);
  if (q == std::string::npos) q = line.size();
  e.high = line.substr(q, 2);
  e.low = q + 3 <= line.size() ? line.substr(q + 3, 2) : std::string();
  return true;
}

int CheckList(Output& out, const std::string& listName, bool mask) {
  uint64_t size = 0;
  if (int err = FindFile(listName, size)) {
    out << listName << DosErrorText(err);
    return err;
  }
  DosFile list;
  if (int err = list.Open(listName)) {
    out << std::string(kDefaultList) + " " << DosErrorText(err);
    return err;
  }
  ListReader lines(list);
  std::string line;
  int readErr = 0;
  while (lines.Line(line, readErr)) {
    ListEntry e;
    if (!ParseListLine(line, e)) continue;
    out << e.path << " " << e.high + e.low;
    uint64_t fileSize = 0;
    if (int err = FindFile(e.path, fileSize)) {
      out << DosErrorText(err);
      out.LineEnd();
      continue;
    }
    if (fileSize == 0) {
      out << "  + BAD +";
      out.LineEnd();
      continue;
    }
    uint16_t sum = 0;
    if (int err = ChecksumFile(e.path, mask, sum)) {
      out << DosErrorText(err);
      return err;
    }
    const std::string hi = Hex2(sum >> 8), lo = Hex2(sum & 0xFF);
    out << "  " << hi << lo << (hi == e.high && lo == e.low ? " + GOOD +" : "  + BAD +");
    out.LineEnd();
  }
  if (readErr) {
    out << DosErrorText(readErr);
    return readErr;
  }
  out << "DONE";
  return 0;
}

int PrintListLine(Output& out, const std::string& name, bool mask) {
  out << name << " ";
  uint64_t size = 0;
  if (int err = FindFile(name, size)) {
    out << DosErrorText(err);
    return err;
  }
  if (size == 0) {
    out << "  + BAD +";
    return 0;
  }
  uint16_t sum = 0;
  if (int err = ChecksumFile(name, mask, sum)) {
    out << DosErrorText(err);
    return err;
  }
  out << Hex2(sum >> 8) << " " << Hex2(sum & 0xFF) << " " << Decimal10(size);
  out.LineEnd();
  return 0;
}

int SelfCheck(Output& out, const std::string& name, bool mask) {
  uint64_t size = 0;
  if (int err = FindFile(name, size)) {
    out << name << DosErrorText(err);
    return err;
  }
  if (size > kSelfCheckLimit) {
    out << "++" << name << "  File too big++";
    return 1;
  }
  std::string data;
  {
    DosFile f;
    char buf[kSelfCheckLimit + 1];
    size_t n = 0;
    int err = f.Open(name);
    if (err == 0) err = f.Read(buf, sizeof buf, n);
    if (err) {
      out << name << DosErrorText(err);
      return err;
    }
    data.assign(buf, n);
  }
  if (mask && HasVersionedExtension(name)) MaskVersion(data);
  const size_t at = data.find(name);
  if (at == std::string::npos) {
    out << name << DosErrorText(kNoCrcEntry);
    return kNoCrcEntry;
  }
  size_t q = data.find_first_not_of(' ', at + name.size());
  if (q == std::string::npos) q = data.size();
  std::string expected;
  // The entry's own digits are taken out of the sum: they are checksummed as "0" characters.
  for (size_t pos : {q, q + 1, q + 3, q + 4}) {
    if (pos >= data.size()) break;
    expected += data[pos];
    data[pos] = '0';
  }
  Checksum16 ck;
  ck.Add(data);
  ck.PadToBlock();
  const std::string computed = Hex2(ck.value() >> 8) + Hex2(ck.value() & 0xFF);
  out << name << " " << expected << " " << "  " << computed
      << (computed == expected ? " + GOOD +" : "  + BAD +");
  out.LineEnd();
  return 0;
}

struct Args {
  std::vector<std::string> words;  // name, then output
  char mode = 0;                    // 'C', 'X' or 0: the first of /c and /x given
  bool mask = false;
};

Args Parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    const size_t slash = w.find('/');
    if (slash != 0 && !w.empty()) a.words.push_back(w.substr(0, slash));
    if (slash == std::string::npos) continue;
    for (char c : w.substr(slash)) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if ((c == 'C' || c == 'X') && a.mode == 0) a.mode = c;
      if (c == 'P') a.mask = true;
    }
  }
  return a;
}

int Main(int argc, char** argv) {
  Args a = Parse(argc, argv);
  DosFile outFile;
  if (a.words.size() >= 2) {
    if (int err = outFile.Create(a.words[1])) {
      std::fprintf(stderr, "SUMCHECK: cannot create %s%s\n", a.words[1].c_str(),
                   DosErrorText(err).c_str());
      return err;
    }
  }
  Output out(a.words.size() >= 2 ? &outFile : nullptr);
  int rc;
  if (a.words.empty()) {
    // No name: the list of the current directory.
    rc = a.mode == 'X' ? SelfCheck(out, kDefaultList, a.mask) : CheckList(out, kDefaultList, a.mask);
  } else if (a.mode == 'C') {
    rc = CheckList(out, a.words[0], a.mask);
  } else if (a.mode == 'X') {
    rc = SelfCheck(out, a.words[0], a.mask);
  } else {
    rc = PrintListLine(out, a.words[0], a.mask);
  }
  out.Finish();
  return rc;
}

}  // namespace
}  // namespace sumcheck

int main(int argc, char** argv) { return sumcheck::Main(argc, argv); }
