/*
 * Keeps a list of program steps with a current position, stored in control-record fields as fixed
 * columns. A caller loads the list, pushes, steps back or skips on the array with its own cur and
 * count, and saves it again; the steps in between do not touch the record. Stepping back cuts off
 * the tail by dropping last entries, while moving on closes gaps by shifting later entries down.
 */
#include "lib/calc/flowlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lib/system/sysctl.h"

namespace {

constexpr int kFieldWidth = 10;

// Numeric value of a stored column, rounded to an integer; blanks around it are ignored and a
// text that does not start with a number reads as 0.
int16_t ColumnValue(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  const char* start = text.c_str() + b;
  char* end = nullptr;
  double v = std::strtod(start, &end);
  if (end == start || !std::isfinite(v) || std::fabs(v) > 32767.0) return 0;
  return static_cast<int16_t>(std::lround(v));
}

std::string Column(const std::string& field, size_t from, size_t len) {
  return from < field.size() ? field.substr(from, len) : std::string();
}

}  // namespace

int FlowLoad(FlowArray& flow, int& cur, int& count) {
  cur = 0;
  count = 0;
  while (count < kFlowCapacity) {
    const std::string field = SysCtlFld(kFlowFirstField + count);
    if (field.empty()) break;
    ++count;
    flow[count].id = ColumnValue(Column(field, 0, 4));
    flow[count].state = ColumnValue(Column(field, 4, 1));
    if (Column(field, 5, 1) == "*") cur = count;
  }
  return 0;
}

int FlowSave(const FlowArray& flow, int cur, int count) {
  for (int i = 1; i <= kFlowCapacity; ++i) {
    std::string field(kFieldWidth, ' ');
    if (i <= count) {
      const std::string id = std::to_string(flow[i].id);
      // Same columns as FlowLoad cuts: id 45 in state 2, not current, becomes 45, two blanks, 2N
      // and four blanks.
      field.replace(0, std::min<size_t>(id.size(), 4), id, 0, 4);
      field[4] = std::to_string(flow[i].state)[0];
      field[5] = i == cur ? '*' : 'N';
    }
    SetSysCtlFld(kFlowFirstField - 1 + i, field, "");
  }
  return 0;
}

int FlowPush(FlowArray& flow, int id, int state, int& count, int& cur) {
  if (count >= kFlowCapacity) return 1;
  if (count < 0) count = 0;
  ++count;
  flow[count].id = static_cast<int16_t>(id);
  flow[count].state = static_cast<int16_t>(state);
  if (cur == 0) cur = 1;
  return 0;
}

int FlowDropLast(FlowArray&, int& count, int& cur) {
  if (count <= 0) return 1;
  if (cur == count) --cur;
  --count;
  return 0;
}

int FlowTruncate(FlowArray& flow, int cur, int& count) {
  // With cur 2 and count 5 three entries go. A cur above count is never met, so the list is
  // emptied and the next drop's 1 ends the loop.
  int result = 0;
  while (count != cur && result == 0) result = FlowDropLast(flow, count, cur);
  return result;
}

int FlowBack(FlowArray& flow, int& cur, int& count) {
  int result = 0;
  for (;;) {
    --cur;
    // Started with no current entry there is nothing before it either.
    if (cur <= 0) {
      cur = 0;
      return result;
    }
    if (flow[cur].state == 1 && FlowTruncate(flow, cur, count) != 0) result = 1;
    if (!(flow[cur].state == 3 && cur > 1 && result == 0)) return result;
  }
}

int FlowSkip(FlowArray& flow, int& cur, int& count) {
  int result = 0;
  for (;;) {
    if (cur >= count) return 1;
    if (cur >= 1 && flow[cur].state == 3) {
      int n = 1;
      // A step in 2001-3000 goes together with the step before it; the first entry has none.
      if (flow[cur].id >= 2001 && flow[cur].id <= 3000 && cur > 1) {
        --cur;
        n = 2;
      }
      // With cur 3 of 5 on id 2500, cur is now 2 and n is 2: entries 4 and 5 move to 2 and 3, and
      // count becomes 3. cur then already stands on the step after the removed ones, so it is not
      // advanced.
      for (int i = cur; i + n <= count; ++i) flow[i] = flow[i + n];
      count -= n;
    } else {
      ++cur;
      result = 0;
    }
    if (!(cur < count && flow[cur].state == 4)) return result;
  }
}

int FlowCurrentId(int& id) {
  FlowArray flow{};
  int cur = 0, count = 0;
  int result = FlowLoad(flow, cur, count);
  // Slot 0 stays zero because FlowLoad fills from index 1, so a list without a current entry gives
  // id 0.
  id = flow[cur].id;
  return result;
}
