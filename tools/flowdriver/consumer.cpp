#include "tools/flowdriver/consumer.h"

namespace flow {

Move MoveOn(FlowArray& flow, int& cur, int& count, const RanStep& ran) {
  if (ran.cur == 0) {
    if (count <= 0) return Move::End;
    // A push into an empty list made the first entry current, but nothing has run it: move
    // on to it as from no entry, so that a state-4 entry there is passed over as usual.
    cur = 0;
    FlowSkip(flow, cur, count);
    return cur >= 1 && cur <= count ? Move::Next : Move::End;
  }
  if (cur != ran.cur || cur > count || flow[cur].id != ran.id) return Move::Lost;
  if (cur < count) {
    // Steps follow it. A state-4 step that has run goes when the list moves on from it, as a
    // state-3 step does; kept, it would run again when the list steps back over it.
    if (flow[cur].state == 4) flow[cur].state = 3;
    FlowSkip(flow, cur, count);
    return Move::Next;
  }
  // The last entry has run and pushed nothing: it is done whatever its state. It goes, and the
  // list steps back from its place onto the step before it.
  FlowDropLast(flow, count, cur);
  cur = count + 1;
  FlowBack(flow, cur, count);
  return cur >= 1 && cur <= count ? Move::Next : Move::End;
}

}  // namespace flow
