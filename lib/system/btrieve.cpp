#include "lib/system/btrieve.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "lib/system/dosfuncs.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "platform/recmgr/recmgr.h"

namespace {

[[maybe_unused]] const char kModule[] = "LWBTRIEV";

constexpr int kStatusBase = 19000;
constexpr int kMaxCalls = 100;     // calls made while another workstation has the file locked
constexpr int kTraceRecMgr = 19000;
constexpr int kTraceRecMgrStop = 19002;

struct Slot {
  std::string posBlock;  // 128 characters while a file is open here; empty = free
  std::string fileName;  // the name the file was opened under
};

struct BtrieveState {
  std::array<Slot, kBtvSlots + 1> slots;
  long calls = 0;
};

BtrieveState& State() {
  static BtrieveState s;
  return s;
}

void FreeSlot(int slot) {
  State().slots[slot].posBlock.clear();
  State().slots[slot].fileName.clear();
}

void PrepareSlot(int slot, const std::string& name) {
  State().slots[slot].posBlock.assign(recmgr::kPosBlockSize, ' ');
  State().slots[slot].fileName = name;
}

double SecondsSinceMidnight() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + micros / 1e6;
}

// A single-precision number as BASIC wrote it: a leading blank when not negative, no zero
// before the point, at most seven significant digits.
std::string SingleText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  std::string s = buf;
  if (s.find('e') == std::string::npos && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return v < 0 ? s : " " + s;
}

// The open mode of an open: files under the home or system directory keep the mode asked for;
// others are opened accelerated on a local drive, and BIO may ask for verify, accelerated or
// normal opens.
int OpenMode(const std::string& key, int keyNum) {
  std::string bio = EnvText("BIO");
  std::string home = HomeDir(), system = SysDir();
  bool underOwn = key.find(home) != std::string::npos || key.find(system) != std::string::npos;
  if (keyNum == 0 && !underOwn) {
    int drive = 0;
    if (key.size() >= 2 && key[1] == ':') {
      drive = std::toupper(static_cast<unsigned char>(key[0])) - 64;
    }
    if (IsRemoteDrive(drive) == 0) keyNum = -1;
    if (bio == "V") {
      keyNum = -3;
    } else if (bio == "A") {
      keyNum = -1;
    } else if (bio == "R" || bio == "RR") {
      keyNum = 0;
    }
  } else if (keyNum == -1 && bio == "RR") {
    keyNum = 0;
  } else if (keyNum == kOpenNormalPlain && Wired<BtrieveHooks>().openVariant == kBtvOpenInstallTool) {
    keyNum = kOpenNormal;
  }
  return keyNum;
}

void TraceCall(int status, int op, int keyNum, const std::string& key, int slot) {
  TraceState& t = Trace();
  if (t.TraceLevel < kTraceRecMgr) return;
  std::string line = "Btv(" + std::to_string(status) + "):" + std::to_string(op) + NumText(keyNum) +
                     '`' + key + '\'' + NumText(slot) + State().slots[slot].fileName;
  // At the stop level a failure halts the message trace at its own line only.
  bool lower = t.TraceLevel == kTraceRecMgrStop && status != 0 && status != kBtvBufferTooShort;
  if (lower) t.TraceLevel = kTraceRecMgrStop - 1;
  WriteTraceLine(line);
  if (lower) t.TraceLevel = kTraceRecMgrStop;
}

}  // namespace

int BtrieveFar(int op, int& slot, void* data, int& dataLen, std::string& key, int keyNum) {
  BtrieveState& s = State();
  TraceState& t = Trace();
  bool timing = t.TraceLevel != 0;
  double start = timing ? SecondsSinceMidnight() : 0.0;
  ++s.calls;
  if (slot < 0 || slot > kBtvSlots) {
    // No slot of the table: nothing to call with.
    t.LastBtrieveError = kStatusBase + recmgr::kStatNotOpen;
    t.LastBtrieveFile.clear();
    return t.LastBtrieveError;
  }
  const bool isOpen = op == recmgr::kOpOpen || op == recmgr::kOpOpen + recmgr::kNoWaitLock;
  int status = 0;
  bool call = true;

  const bool installTool = Wired<BtrieveHooks>().openVariant == kBtvOpenInstallTool;
  if (isOpen && installTool && slot != 0) {
    // The install tool's wrapper takes a slot given on an open as the file already open there.
    call = false;
  } else if (isOpen) {
    for (int i = kBtvSlots; i >= 1; --i) {
      if (s.slots[i].fileName == key) {
        slot = i;  // the same name shares one slot and one open
        call = false;
        break;
      }
    }
    if (call && slot == 0) {
      for (int i = kBtvSlots; i >= 1 && slot == 0; --i) {
        if (s.slots[i].posBlock.empty()) slot = i;
      }
      if (slot == 0) {
        // Every slot is taken: an open on the scratch slot could not be reached afterwards.
        status = kBtvFileTableFull;
        call = false;
      }
    }
    if (call) {
      keyNum = OpenMode(key, keyNum);
      PrepareSlot(slot, key);
    }
  } else {
    if (op == recmgr::kOpReset) {
      for (int i = 0; i <= kBtvSlots; ++i) FreeSlot(i);
    }
    if (slot == 0) PrepareSlot(0, key);
  }

  if (call) {
    // A free slot is called with a blank block of its own, so that the call does not take it.
    Slot& sl = s.slots[slot];
    std::string freeBlock(recmgr::kPosBlockSize, ' ');
    char* block = sl.posBlock.size() == recmgr::kPosBlockSize ? sl.posBlock.data() : freeBlock.data();
    int calls = 0;
    do {
      status = recmgr::RecMgrCall(op, block, data, dataLen, key, keyNum);
      if (status != 0) status += kStatusBase;
    } while (status == kBtvFileLocked && ++calls < kMaxCalls);
  }

  if (status != 0) {
    t.LastBtrieveError = status;
    t.LastBtrieveFile = call ? s.slots[slot].fileName : key;
    if (isOpen && call) {
      FreeSlot(slot);
      slot = 0;
    }
  }
  TraceCall(status, op, keyNum, key, slot);
  if (call && (op == recmgr::kOpClose || slot == 0)) {
    FreeSlot(slot);
    slot = 0;
  }
  if (t.TraceLevel >= -1999 && t.TraceLevel <= -1990) {
    WriteTraceLine("BtrieveFar:\t" + s.slots[slot].fileName + "\tTime:" +
                  SingleText(SecondsSinceMidnight() - start) + "\tOP:" + NumText(op) + "\tstatus:" +
                  NumText(status));
  }
  return status;
}

std::string BtrieveSlotFileName(int slot) {
  if (slot < 0 || slot > kBtvSlots) return "";
  return State().slots[slot].fileName;
}

bool BtrieveSlotInUse(int slot) {
  return slot >= 1 && slot <= kBtvSlots && !State().slots[slot].posBlock.empty();
}

void ResetBtrieveState() {
  State() = BtrieveState{};
  recmgr::ResetRecMgrState();
}


