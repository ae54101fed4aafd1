/*
 * Reads and writes guides and entity records through BtrieveFar. A guide read packs the guide's
 * key, calls the record manager and unpacks the key and head that come back. The keys kept in
 * State carry a walk from call to call: "+" and "-" continue from the last one, so a read by
 * another operator has to come first. Guides and entities keep separate keys. Whole guide records
 * travel in BERecordBuffer, which an "A" read replaces and PutBEGuide writes out.
 */
#include "lib/taxdata/guidefile.h"

#include <algorithm>

#include "lib/system/btrieve.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/taxdata/guidekey.h"
#include "lib/system/wiring.h"

namespace {

struct GuideFileState {
  std::string guideKey = std::string(kBEKeySize, '\0');   // left by the last guide read/write
  std::string entityKey = std::string(kBEKeySize, '\0');  // left by the last entity read
  char lastMode = ' ';
  int lastSlot = 0;
};

GuideFileState& State() {
  static GuideFileState s;
  return s;
}

std::string Trim(const std::string& s) { return QPRTrim(QPLTrim(s)); }

// F and L can share the inclusive operators because the callers first set the key to the lowest or
// highest bound.
int GuideOperation(const std::string& op) {
  if (op == "=") return kOpGetEqual;
  if (op == "+") return kOpGetNext;
  if (op == "-") return kOpGetPrevious;
  if (op == ">") return kOpGetGreater;
  if (op == ">=" || op == "F") return kOpGetGreaterOrEqual;
  if (op == "<") return kOpGetLess;
  if (op == "<=" || op == "L") return kOpGetLessOrEqual;
  return -1;
}

std::string KeyTrace(const BEGuide& g) {
  return g.kind + g.entityNo + g.state + NumText(g.apIndex) + NumText(g.subNo) +
         NumText(g.screenNo) + g.typeCode + NumText(g.seqNo);
}

// The key fields, which lie before offset 14, are left alone. Numbers in the head are stored low
// byte first, unlike those in the key.
void HeadToGuide(const std::string& head, BEGuide& g) {
  std::string h = Fit(head, kGuideHeadSize, '\0');
  g.dataLength = GetLE16(h, 14);
  g.word17 = GetLE16(h, 16);
  g.keyValue = GetLE16(h, 18);
  g.apValue = GetLE16(h, 20);
  g.char23 = h.substr(22, 1);
  g.apText = h.substr(23, 30);
  g.description = h.substr(53, 30);
  g.char84 = h.substr(83, 1);
  g.flag = (ByteAt(h, 84) & 1) ? -1 : 0;
}

int WriteRecord(int op, BEFileCtl& beFile) {
  std::string& rec = BERecordBuffer();
  int len = static_cast<int>(rec.size());
  return BtrieveFar(op, beFile.slot, rec.data(), len, State().guideKey, 0);
}

}  // namespace

void ResetGuideFileState() { State() = GuideFileState(); }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetGuideFileState);
}  // namespace

int OpenBEFile(int mode, BEFileCtl& beFile, std::string& fileName, int openMode) {
  if (fileName.empty() && mode != kOpClose)
    fileName =
        DataDir() + "BE" + SysCtlFld(kFldCurrentEntity) + SysCtlFld(kFldCurrentGroup) + ".BTV";
  // The record manager takes the path through the key argument, and the blank marks its end.
  std::string key = fileName + " ";
  int len = 0;
  int status = BtrieveFar(mode, beFile.slot, nullptr, len, key, openMode);
  if (mode == kOpOpen && status == 0) beFile.fileName = fileName.substr(0, 30);
  return status;
}

int GetBEGuide(BEFileCtl& beFile, BEGuide& guide, const std::string& op, int lock,
               const std::string& mode) {
  GuideFileState& s = State();
  int operation = GuideOperation(op);
  int status = 0;
  int bias = 0;
  if (!mode.empty() && mode[0] == 'K') bias = kKeyOnly;
  else if (lock == 1) bias = kWaitLock;
  else if (lock == 2) bias = kNoWaitLock;
  s.lastMode = mode.empty() ? ' ' : mode[0];
  s.lastSlot = beFile.slot;
  if (operation < 0) {
    status = kBtvInvalidOp;  // no such operation
  } else {
    if (op == "F") SetBEKeyBounds("F", guide);
    if (op == "L") SetBEKeyBounds("L", guide);
    // "+" and "-" must reuse the key left by the previous call, or the walk would lose its place.
    if (op != "+" && op != "-") s.guideKey = PackBEKey(guide);
    std::string head(kGuideHeadSize, '\0');
    int len = kGuideHeadSize;
    status = BtrieveFar(operation + bias, beFile.slot, head.data(), len, s.guideKey, 0);
    // The buffer holds just the head, so a longer record reports "too short" after delivering the
    // part wanted here.
    if (status == kBtvBufferTooShort) status = 0;
    BEGuide found;
    UnpackBEKey(s.guideKey, found);
    // A read that runs past the scope, or onto an entity record, looks like the end of the file to
    // the caller. An exact read is exempt and can reach guides outside the scope.
    if (status == 0 && op != "=" && !GuideInScope(found)) status = kBtvEndOfFile;
    if (status == 0 && s.lastMode == 'A') {
      // The whole record, fetched by position so that a walk keeps its place.
      int size = std::max<int>(static_cast<uint16_t>(GetLE16(head, 14)), 4);
      std::string rec(size, '\0');
      int plen = 4;
      status = BtrieveFar(kOpGetPosition, beFile.slot, rec.data(), plen, s.guideKey, 0);
      if (status == 0) {
        int rlen = size;
        status = BtrieveFar(kOpGetDirect + bias, beFile.slot, rec.data(), rlen, s.guideKey, 0);
      }
      if (status == 0) BERecordBuffer() = rec;
    }
    if (status == 0) {
      if (op != "=") guide.CopyKeyFrom(found);
      // A key-only read delivers no data, so the guide's head fields keep their values.
      if (bias != kKeyOnly) HeadToGuide(head, guide);
    }
  }
  const int level = Trace().TraceLevel;
  if (level >= 2000 && level <= 2099)
    WriteTraceLine("GetBEGuide%:(" + NumText(status) + ")" + KeyTrace(guide) + "|" + op +
                  NumText(lock) + mode);
  return status;
}

int PutBEGuide(BEFileCtl& beFile, BEGuide& guide, const std::string& mode) {
  GuideFileState& s = State();
  int status;
  guide.kind = "G";
  if (mode == "U") {
    if (BERecordBuffer().size() < static_cast<size_t>(kGuideHeadSize))
      BERecordBuffer().resize(kGuideHeadSize, '\0');
    // Later "A" reads size their buffer by this length, so it has to match what is written.
    PutLE16(BERecordBuffer(), 14, static_cast<int>(BERecordBuffer().size()));
    status = WriteRecord(kOpUpdate, beFile);
  } else {
    // The guide is locked before it is rewritten: no-wait first, then waiting for the holder,
    // so a value written meanwhile by another workstation is not overwritten unseen.
    BEGuide work;
    auto lockedRead = [&]() {
      work = BEGuide();
      work.CopyKeyFrom(guide);
      // Mode "F" reads just the head; "A" would replace BERecordBuffer and lose the values about
      // to be written. The head goes into work so that guide keeps the caller's data.
      int st = GetBEGuide(beFile, work, "=", 2, "F");
      if (st == kBtvRecordLocked || st == kBtvFileLocked) {
        work = BEGuide();
        work.CopyKeyFrom(guide);
        st = GetBEGuide(beFile, work, "=", 1, "F");
      }
      return st;
    };
    guide.dataLength = static_cast<int16_t>(BERecordBuffer().size());
    PackBEGuide(guide);
    status = lockedRead();
    if (status == 0) {
      status = WriteRecord(kOpUpdate, beFile);
    } else if (BtvEndOfScan(status)) {
      // Any other failure, such as a record still locked, is returned without writing.
      s.guideKey = PackBEKey(guide);
      status = WriteRecord(kOpInsert, beFile);
      // Inserted by another workstation since our read: update that guide instead.
      if (status == kBtvDuplicateKey && lockedRead() == 0) status = WriteRecord(kOpUpdate, beFile);
    }
  }
  const int level = Trace().TraceLevel;
  if (level >= 2010 && level <= 2099)
    WriteTraceLine("PutBEGuide%:(" + NumText(status) + ")" + KeyTrace(guide));
  return status;
}

int GetBERecord(BEFileCtl& beFile, std::string& entity, std::string& record,
                const std::string& op, int lock) {
  GuideFileState& s = State();
  if (record.size() != static_cast<size_t>(kEntityRecordSize))
    record.resize(kEntityRecordSize, ' ');
  int bias = 0;
  if (lock == 1) bias = kWaitLock;
  else if (lock == 2) bias = kNoWaitLock;
  else if (lock == 5) {
    bias = kKeyOnly;
    // A key-only read returns no record data, so this mark lets the type test at the end pass.
    record[0] = 'E';
  }
  std::string o = UpperAscii(op);
  int operation = GuideOperation(o);
  entity = PadStr(Trim(entity), "0", "L", 9);
  if (operation < 0) return kBtvInvalidOp;
  // Nine zero or FF bytes lie below or above any nine digits, so the inclusive read lands on the
  // first or last entity.
  if (o == "F") s.entityKey = "E" + std::string(9, '\0') + "    ";
  else if (o == "L") s.entityKey = "E" + std::string(9, '\xFF') + "    ";
  else if (o != "+" && o != "-") s.entityKey = Fit("E" + entity + "    ", kBEKeySize);
  int len = kEntityRecordSize;
  int status = BtrieveFar(operation + bias, beFile.slot, record.data(), len, s.entityKey, 0);
  if (status == kBtvBufferTooShort) status = 0;
  // Guides share the file, so a walk that leaves the entity records ends here.
  if (status == 0 && record[0] != 'E') status = kBtvEndOfFile;
  return status;
}

int GetBEData(BEFileCtl& beFile, std::string& entity) {
  std::string record;
  int status = GetBERecord(beFile, entity, record, "=", 0);
  // After a failed read the selectors of the previous entity stay in force.
  if (status == 0) SetEntitySelectors(record);
  return status;
}

