// SUMCHECK: checks files against a checksum list, prints the list line of one file, or checks a
// small file that carries its own checksum entry.
//
//   SUMCHECK [name [output]] [/c] [/x] [/p]
//
// Exit code: 0 after a complete run, the DOS error number when the list or a file cannot be
// found, opened or read, 19 when a self-checked file has no entry, 1 for a file too big to
// self-check.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "programs/sumcheck/checksum.h"
#include "programs/sumcheck/hostfile.h"

namespace sumcheck {
namespace {

const char kDefaultList[] = "CRCKLIST.CRC";
const char kLineEnd[] = "\r\n";
constexpr uint64_t kSelfCheckLimit = 1024;

// A host file descriptor closed with its owner.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// All output goes through here: every character has its top bit cleared.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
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
    size_t off = 0;
    while (off < buf_.size()) {
      ssize_t n = write(fd_, buf_.data() + off, buf_.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    buf_.clear();
  }
  int fd_;
  std::string buf_;
  bool lastWasLf_ = true;
};

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF]};
}

std::string Decimal10(uint64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 10 ? std::string(10 - s.size(), '0') + s : s;
}

// Checksum of a file read in pieces, the version text masked when asked; 0 or the DOS error.
int ChecksumFile(const std::string& hostPath, const std::string& name, bool mask, uint16_t& sum) {
  Fd fd(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return DosErrorFromErrno(errno);
  bool masking = mask && HasVersionedExtension(name);
  Checksum16 ck;
  std::string piece(kPieceSize, '\0');
  for (;;) {
    size_t got = 0;
    while (got < kPieceSize) {
      ssize_t n = read(fd.get(), piece.data() + got, kPieceSize - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return DosErrorFromErrno(errno);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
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

// Reads one list line (without CR and LF); false at the end of the list. err is set when the
// list cannot be read.
bool ReadListLine(std::FILE* f, std::string& line, int& err) {
  line.clear();
  bool any = false;
  for (;;) {
    int c = std::fgetc(f);
    if (c == EOF) {
      if (std::ferror(f)) err = DosErrorFromErrno(errno);
      return any && err == 0;
    }
    any = true;
    if (c == '\n') return true;
    if (c != '\r') line += static_cast<char>(c);
  }
}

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

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

int CheckList(Output& out, const std::string& listName, bool mask) {
  std::string host;
  uint64_t size = 0;
  if (int err = FindFile(listName, host, size)) {
    out << listName << DosErrorText(err);
    return err;
  }
  std::unique_ptr<std::FILE, FileCloser> list(std::fopen(host.c_str(), "rbe"));
  if (!list) {
    int err = DosErrorFromErrno(errno);
    out << std::string(kDefaultList) + " " << DosErrorText(err);
    return err;
  }
  std::string line;
  int readErr = 0;
  while (ReadListLine(list.get(), line, readErr)) {
    ListEntry e;
    if (!ParseListLine(line, e)) continue;
    out << e.path << " " << e.high + e.low;
    std::string fileHost;
    uint64_t fileSize = 0;
    if (int err = FindFile(e.path, fileHost, fileSize)) {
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
    if (int err = ChecksumFile(fileHost, e.path, mask, sum)) {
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
  std::string host;
  uint64_t size = 0;
  if (int err = FindFile(name, host, size)) {
    out << DosErrorText(err);
    return err;
  }
  if (size == 0) {
    out << "  + BAD +";
    return 0;
  }
  uint16_t sum = 0;
  if (int err = ChecksumFile(host, name, mask, sum)) {
    out << DosErrorText(err);
    return err;
  }
  out << Hex2(sum >> 8) << " " << Hex2(sum & 0xFF) << " " << Decimal10(size);
  out.LineEnd();
  return 0;
}

int SelfCheck(Output& out, const std::string& name, bool mask) {
  std::string host;
  uint64_t size = 0;
  if (int err = FindFile(name, host, size)) {
    out << name << DosErrorText(err);
    return err;
  }
  if (size > kSelfCheckLimit) {
    out << "++" << name << "  File too big++";
    return 1;
  }
  std::string data;
  {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(host.c_str(), "rbe"));
    if (!f) {
      int err = DosErrorFromErrno(errno);
      out << name << DosErrorText(err);
      return err;
    }
    char buf[kSelfCheckLimit + 1];
    size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (std::ferror(f.get())) {
      int err = DosErrorFromErrno(errno);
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
  int outFd = STDOUT_FILENO;
  std::unique_ptr<Fd> outFile;
  if (a.words.size() >= 2) {
    std::string host;
    int err = ResolveName(a.words[1], host);
    if (err == 0) {
      outFile = std::make_unique<Fd>(open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
      if (!outFile->ok()) err = DosErrorFromErrno(errno);
    }
    if (err) {
      std::fprintf(stderr, "SUMCHECK: cannot create %s%s\n", a.words[1].c_str(),
                   DosErrorText(err).c_str());
      return err;
    }
    outFd = outFile->get();
  }
  Output out(outFd);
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
