// The driver's reading of the flow list, run on the list in memory: each pusher of the system
// does what it does to the list (drop what follows its entry, push its steps), the driver moves
// on, and the order of the steps is compared with the order the pushers mean.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/flowdriver/consumer.h"

namespace {

using Steps = std::vector<std::pair<int, int>>;  // (id, state) pushed
using Order = std::vector<int>;

// What a program does to the list at its k-th run (k from 1): the steps it pushes, or nothing
// (it leaves the list alone) when the script has no entry for that run.
struct Program {
  std::vector<Steps> runs;  // runs[k - 1]; an empty Steps pushes nothing but still truncates
  bool pushes = true;       // false: never touches the list (TREEWALK, the calculation steps)
};

// Runs the driver's loop from a first program started with an empty list; returns the ids in
// the order they ran (at most 200).
Order Drive(int first, std::map<int, Program> programs) {
  FlowArray flow{};
  int cur = 0, count = 0;
  std::map<int, int> runs;
  Order order;
  flow::RanStep ran{0, first};
  int id = first;
  while (order.size() < 200) {
    order.push_back(id);
    Program& p = programs[id];
    int k = runs[id]++;
    if (p.pushes && k < static_cast<int>(p.runs.size())) {
      FlowTruncate(flow, cur, count);
      for (auto [pid, state] : p.runs[k]) FlowPush(flow, pid, state, count, cur);
    }
    if (flow::MoveOn(flow, cur, count, ran) != flow::Move::Next) break;
    id = flow[cur].id;
    ran = {cur, id};
  }
  return order;
}

const Program kStep{{}, false};

// The runner: one entry per request, then the completing entry that pushes nothing.
Program Runner(int requests, bool output) {
  Program p;
  Steps steps = {{75, 3}, {85, 4}, {6550, 3}, {6500, 3}};
  if (output) steps.push_back({7000, 4});
  for (int i = 0; i < requests; ++i) p.runs.push_back(steps);
  p.runs.push_back({});
  return p;
}

std::map<int, Program> World(std::map<int, Program> pushers) {
  std::map<int, Program> w = {{75, kStep}, {85, kStep}, {6550, kStep}, {6500, kStep},
                              {7000, kStep}};
  for (auto& [id, p] : pushers) w[id] = p;
  return w;
}

struct Case {
  const char* name;
  int first;
  std::map<int, Program> programs;
  Order order;
};

// 6400 stands for the definition program, 9001 for the manager program that starts the
// divisional run, 9002 for the fedmove driver, 9003 for the import driver.
std::vector<Case> Cases() {
  return {
      {"DefinitionCalcThenTheRunner", 6400,
       World({{6400, Program{{{{6450, 2}}}}}, {6450, Runner(1, true)}}),
       {6400, 6450, 75, 6550, 6500, 7000, 85, 6450}},
      {"RunnerWithoutOutputStep", 6400,
       World({{6400, Program{{{{6450, 2}}}}}, {6450, Runner(2, false)}}),
       {6400, 6450, 75, 6550, 6500, 85, 6450, 75, 6550, 6500, 85, 6450}},
      {"DefinitionLeftWithoutCalc", 6400, World({{6400, Program{{{}}}}}), {6400}},
      {"DivisionalRunOutputOnceAfterTheRun", 9001,
       World({{9001, Program{{{{7000, 4}, {6450, 2}}}}}, {6450, Runner(2, false)}}),
       {9001, 6450, 75, 6550, 6500, 85, 6450, 75, 6550, 6500, 85, 6450, 7000}},
      {"RunnerStartedDirectlyHandsOverOnce", 6450, World({{6450, Runner(1, true)}}),
       {6450, 75, 6550, 6500, 7000, 85}},
      {"FedmoveDriverStateFourStepsOnTheWayBack", 9002,
       World({{9002, Program{{{{82, 4}, {316, 3}, {901, 4}, {5012, 3}, {5001, 3}}}}},
              {82, kStep}, {316, kStep}, {901, kStep}, {5012, kStep}, {5001, kStep}}),
       {9002, 316, 5012, 5001, 901, 82}},
      {"ImportDriverAllStateThree", 9003,
       World({{9003, Program{{{{36, 3}, {72, 3}, {5004, 3}, {11, 3}}}}}, {36, kStep}, {72, kStep},
              {5004, kStep}, {11, kStep}}),
       {9003, 36, 72, 5004, 11}},
      // A state-3 step of 2001-3000 takes the entry before it along as the list moves on
      // from it: here the state-4 entry it was pushed after, which therefore never runs.
      {"StepOfTwoThousandsTakesTheEntryBeforeItAlong", 9004,
       World({{9004, Program{{{{9100, 4}, {2500, 3}, {75, 3}}}}}, {9100, kStep}, {2500, kStep}}),
       {9004, 2500, 75}},
  };
}

class Consumer : public ::testing::TestWithParam<Case> {};

TEST_P(Consumer, EveryPushedStepRunsOnceInTheOrderMeant) {
  const Case& c = GetParam();
  EXPECT_EQ(Drive(c.first, c.programs), c.order);
}

INSTANTIATE_TEST_SUITE_P(Pushers, Consumer, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsumerRules, AStepWhoseEntryIsNoLongerCurrentCannotBeFollowed) {
  FlowArray flow{};
  int cur = 0, count = 0;
  FlowPush(flow, 6450, 2, count, cur);
  FlowPush(flow, 75, 3, count, cur);
  cur = 2;
  EXPECT_EQ(flow::MoveOn(flow, cur, count, {1, 6450}), flow::Move::Lost);
  cur = 1;
  EXPECT_EQ(flow::MoveOn(flow, cur, count, {1, 75}), flow::Move::Lost);
}

TEST(ConsumerRules, SteppingBackStopsAtAStateOneEntryAndDropsWhatFollows) {
  FlowArray flow{};
  int cur = 0, count = 0;
  for (auto [id, state] : Steps{{1, 1}, {6400, 3}, {6450, 2}}) FlowPush(flow, id, state, count, cur);
  cur = 3;
  ASSERT_EQ(flow::MoveOn(flow, cur, count, {3, 6450}), flow::Move::Next);
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(count, 1);
}

}  // namespace
