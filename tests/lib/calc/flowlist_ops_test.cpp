// The in-memory operations of the flow list (no control record involved).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/calc/flowlist.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;  // (id, state) of entries 1..n

// Entries are numbered from 1, so e[0] goes to f[1] and slot 0 stays unused. The braces zero the
// whole array first, which leaves the slots past the list at id 0 and state 0.
FlowArray Make(const Entries& e) {
  FlowArray f{};
  for (size_t i = 0; i < e.size(); ++i) {
    f[i + 1].id = static_cast<int16_t>(e[i].first);
    f[i + 1].state = static_cast<int16_t>(e[i].second);
  }
  return f;
}

// Reads only up to count, because a removed entry may still sit in the array behind it. A count of
// 0 gives an empty list.
Entries Live(const FlowArray& f, int count) {
  Entries e;
  for (int i = 1; i <= count; ++i) e.emplace_back(f[i].id, f[i].state);
  return e;
}

enum class Op { Truncate, DropLast, Back, Skip };

struct Case {
  const char* name;
  Op op;
  Entries list;
  int cur;
  int result;
  // Compared after the call against the count the operation left, so a wrong count shows up here
  // as a list that is too long or too short.
  Entries wantList;  // the live entries after the operation
  int wantCur;
};

// FlowDropLast takes count before cur, the other three take cur before count. Both are plain ints,
// so a swapped pair would compile without a word.
int Apply(Op op, FlowArray& f, int& cur, int& count) {
  switch (op) {
    case Op::Truncate: return FlowTruncate(f, cur, count);
    case Op::DropLast: return FlowDropLast(f, count, cur);
    case Op::Back: return FlowBack(f, cur, count);
    case Op::Skip: return FlowSkip(f, cur, count);
  }
  // Matches no expected result, so an Op without a branch fails its case.
  return -99;
}

TEST(FlowOps, MoveAndShrinkTheList) {
  // Skipping from entry 4 (id 2500, state 3) also takes out entry 3, as ids 2001 to 3000 go
  // together with their predecessor. That leaves 10, 20, 50, 60, and cur becomes 3, which is id
  // 50.
  const Entries six = {{10, 2}, {20, 2}, {30, 2}, {2500, 3}, {50, 2}, {60, 2}};
  // A state 3 entry outside that range goes alone: cur keeps its number and thereby points at the
  // entry that moved up. Back passes over state 3 but stops at entry 1 whatever its state, and
  // landing on state 1 cuts off all that follows. With cur 3 and state 1 in entry 2, both cur and
  // count end at 2.
  const Case cases[] = {
      {"truncate after current", Op::Truncate, {{75, 3}, {85, 4}, {6550, 3}}, 2, 0,
       {{75, 3}, {85, 4}}, 2},
      {"truncate with none current empties", Op::Truncate, {{75, 3}, {85, 4}}, 0, 0, {}, 0},
      {"truncate with cur beyond count", Op::Truncate, {{75, 3}}, 3, 1, {}, 3},
      {"truncate at last changes nothing", Op::Truncate, {{75, 3}, {85, 4}}, 2, 0,
       {{75, 3}, {85, 4}}, 2},
      {"drop last current", Op::DropLast, {{1, 2}, {2, 2}, {3, 2}}, 3, 0, {{1, 2}, {2, 2}}, 2},
      {"drop last other", Op::DropLast, {{1, 2}, {2, 2}, {3, 2}}, 1, 0, {{1, 2}, {2, 2}}, 1},
      {"drop last empty", Op::DropLast, {}, 0, 1, {}, 0},
      {"skip removes 2001-3000 with predecessor", Op::Skip, six, 4, 0,
       {{10, 2}, {20, 2}, {50, 2}, {60, 2}}, 3},
      {"skip removes state 3 alone", Op::Skip, {{10, 2}, {75, 3}, {85, 2}}, 2, 0,
       {{10, 2}, {85, 2}}, 2},
      {"skip edge of range 2001", Op::Skip, {{10, 2}, {2001, 3}, {85, 2}}, 2, 0, {{85, 2}}, 1},
      {"skip edge of range 3000", Op::Skip, {{10, 2}, {3000, 3}, {85, 2}}, 2, 0, {{85, 2}}, 1},
      {"skip just outside range 3001", Op::Skip, {{10, 2}, {3001, 3}, {85, 2}}, 2, 0,
       {{10, 2}, {85, 2}}, 2},
      {"skip first entry in range keeps going", Op::Skip, {{2500, 3}, {85, 2}}, 1, 0,
       {{85, 2}}, 1},
      {"skip passes state 4", Op::Skip, {{1, 2}, {2, 4}, {3, 4}, {4, 2}}, 1, 0,
       {{1, 2}, {2, 4}, {3, 4}, {4, 2}}, 4},
      {"skip onto trailing state 4", Op::Skip, {{1, 2}, {2, 4}, {3, 4}}, 1, 0,
       {{1, 2}, {2, 4}, {3, 4}}, 3},
      {"skip at the last entry", Op::Skip, {{1, 2}, {2, 3}}, 2, 1, {{1, 2}, {2, 3}}, 2},
      {"skip on empty list", Op::Skip, {}, 0, 1, {}, 0},
      {"skip from none current", Op::Skip, {{1, 2}, {2, 2}}, 0, 0, {{1, 2}, {2, 2}}, 1},
      {"skip removal then end of list", Op::Skip, {{1, 2}, {5, 3}, {6, 4}}, 2, 0,
       {{1, 2}, {6, 4}}, 2},
      {"back over state 3 to entry 1", Op::Back, {{1, 3}, {2, 3}, {3, 3}, {4, 2}}, 4, 0,
       {{1, 3}, {2, 3}, {3, 3}, {4, 2}}, 1},
      {"back from entry 1 leaves none current", Op::Back, {{1, 2}, {2, 2}}, 1, 0,
       {{1, 2}, {2, 2}}, 0},
      {"back from none current", Op::Back, {{1, 2}}, 0, 0, {{1, 2}}, 0},
      {"back onto state 1 truncates", Op::Back, {{1, 2}, {2, 1}, {3, 2}, {4, 2}}, 3, 0,
       {{1, 2}, {2, 1}}, 2},
      {"back onto state 2 stops", Op::Back, {{1, 2}, {2, 2}, {3, 3}, {4, 2}}, 4, 0,
       {{1, 2}, {2, 2}, {3, 3}, {4, 2}}, 2},
      {"back over state 3 onto state 1", Op::Back, {{1, 1}, {2, 3}, {3, 2}}, 3, 0, {{1, 1}}, 1},
  };
  for (const auto& c : cases) {
    // Each case works on its own copy, since the operations change the array, cur and count in
    // place.
    FlowArray f = Make(c.list);
    int cur = c.cur, count = static_cast<int>(c.list.size());
    EXPECT_EQ(Apply(c.op, f, cur, count), c.result) << c.name;
    EXPECT_EQ(Live(f, count), c.wantList) << c.name;
    EXPECT_EQ(cur, c.wantCur) << c.name;
  }
}

TEST(FlowOps, PushAppendsUpToTheCapacity) {
  FlowArray f{};
  int count = 0, cur = 0;
  // Only the push onto the empty list moves cur, from 0 to 1.
  ASSERT_EQ(FlowPush(f, 6450, 2, count, cur), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(f[1].id, 6450);
  EXPECT_EQ(f[1].state, 2);
  ASSERT_EQ(FlowPush(f, 7000, 4, count, cur), 0);
  EXPECT_EQ(cur, 1) << "a pushed entry never becomes current otherwise";
  // Two entries are in already, so the loop starts at 3 to fill the list exactly; the count of 25
  // below also pins the capacity.
  for (int i = 3; i <= kFlowCapacity; ++i) ASSERT_EQ(FlowPush(f, i, 3, count, cur), 0);
  EXPECT_EQ(count, 25);
  const FlowArray before = f;
  // The 26th push must report 1 and leave count, cur and the stored ids as they were.
  EXPECT_EQ(FlowPush(f, 99, 3, count, cur), 1);
  EXPECT_EQ(count, 25);
  EXPECT_EQ(cur, 1);
  for (int i = 0; i <= kFlowCapacity; ++i) EXPECT_EQ(f[i].id, before[i].id);
}

TEST(FlowOps, DroppedEntryStaysStaleInMemory) {
  FlowArray f = Make({{1, 2}, {2, 3}});
  int count = 2, cur = 1;
  // Dropping only lowers count from 2 to 1 and does not clear slot 2. Code that walks the array
  // must therefore stop at count and not look for an empty entry.
  ASSERT_EQ(FlowDropLast(f, count, cur), 0);
  EXPECT_EQ(f[2].id, 2);
  EXPECT_EQ(f[2].state, 3);
}

}  // namespace
