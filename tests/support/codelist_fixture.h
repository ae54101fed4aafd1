// Calls of the code-list store for its tests: SetCodeList through remembered arguments, lists
// built the way programs build them, and the store's reports recorded instead of shown.
// Header-only: works over whichever store the test links (plain or record-manager).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ui/codelist.h"

namespace testenv {

// What the store reported: message boxes and program-exception reports ("text|proc").
struct CodeListReports {
  std::vector<std::string> messages;
  std::vector<std::string> exceptions;
  std::vector<int> statuses;
};
inline CodeListReports& RecordedCodeListReports() {
  static CodeListReports reports;
  return reports;
}
inline int RecordCodeListMessage(const std::string& text) {
  RecordedCodeListReports().messages.push_back(text);
  return 1;
}
inline void RecordCodeListException(const std::string& text, int status,
                                    const std::string& proc) {
  RecordedCodeListReports().exceptions.push_back(text + "|" + proc);
  RecordedCodeListReports().statuses.push_back(status);
}

// A code blank-padded to the store's 12 characters.
inline std::string Pad12(const std::string& s) {
  std::string p = s;
  p.resize(kCodeListCodeLen, ' ');
  return p;
}

// Mixed into a test fixture: one list's SetCodeList arguments kept between calls.
class CodeListCalls {
 protected:
  int Op(int op, std::string code = "", std::string mark = "", std::string desc = "") {
    code_ = code;
    mark_ = mark;
    desc_ = desc;
    return SetCodeList(op, code_, mark_, desc_, index_, slot_);
  }
  int OpAt(int op, int index, std::string code = "", std::string mark = "",
           std::string desc = "") {
    index_ = index;
    return Op(op, code, mark, desc);
  }
  int Count() {
    OpAt(kCLCount, 0);
    return index_;
  }
  int Marked() {
    OpAt(kCLMarkedCount, 0);
    return index_;
  }
  // Entry i's code (the call is expected to succeed).
  std::string Code(int i) {
    EXPECT_EQ(OpAt(kCLGetEntry, i), 0) << i;
    return code_;
  }
  // Appends "C1" .. "Cn" with descriptions "Desc 1" .. "Desc n".
  void AppendNumbered(int n) {
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(Op(kCLAppend, "C" + std::to_string(i), "", "Desc " + std::to_string(i)), 0);
    }
  }
  // A list created with op and filled with the codes (descriptions "Desc " + code), flushed
  // as a program finishes it unless told otherwise.
  void Build(int op, const std::vector<std::string>& codes, bool flush = true) {
    ASSERT_EQ(OpAt(op, 0), 0);
    for (const auto& c : codes) ASSERT_EQ(Op(kCLAppend, c, "", "Desc " + c), 0) << c;
    if (flush) {
      ASSERT_EQ(OpAt(kCLFlush, 0), 0);
    }
  }

  std::string code_, mark_, desc_;
  int index_ = 0;
  int slot_ = 0;
};

}  // namespace testenv
