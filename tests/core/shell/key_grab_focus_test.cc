/*
 * Plays focus losses and presses of the grabbed key to a KeyGrabFocus, then asks stillInUse
 * whether the window still counts as the user's. The object remembers times between calls, and the
 * answer rests on the gap from the last loss to the press after it, or to the question if no press
 * followed. The times are made up and no clock is read, so the 250 ms limit can be tested to the
 * microsecond.
 */
#include "shell/key_grab_focus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tidewick {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A window that lost the focus less than 250 ms before the grabbed key's press (or before the question, without a
// press after the loss) is still the user's; the events come in the order the adapters report them.
TEST(KeyGrabFocusTest, ALossJustBeforeThePressIsTheGrabs) {
  enum class Kind { FocusLost, Pressed };
  struct Event {
    Kind kind;
    // Rows give milliseconds or microseconds; the row one microsecond inside the limit needs the
    // finer unit to survive the conversion.
    MonotonicTime at;
  };
  struct Row {
    const char* name;
    std::vector<Event> events;
    MonotonicTime askedAt;
    bool expected;
  };
  constexpr Kind Lost = Kind::FocusLost;
  constexpr Kind Press = Kind::Pressed;
  // The limit itself is outside: 1249 - 1000 = 249 is true, 1250 - 1000 = 250 is false. With a
  // loss at 1000 and a press at 1050 the gap is 50, so asking at 3000 still gives true. A press
  // stamped 900 does not follow the loss at 1000, so the question's time is used: 1100 gives 100,
  // 1300 gives 300.
  const Row rows[] = {
      {"never lost the focus", {}, milliseconds(1000), false},
      {"a press, no loss", {{Press, milliseconds(1000)}}, milliseconds(1010), false},
      {"lost, no press, asked inside", {{Lost, milliseconds(1000)}}, milliseconds(1249), true},
      {"lost, no press, asked at 250 ms", {{Lost, milliseconds(1000)}}, milliseconds(1250), false},
      {"lost, no press, asked after", {{Lost, milliseconds(1000)}}, milliseconds(1400), false},
      {"press inside", {{Lost, milliseconds(1000)}, {Press, milliseconds(1100)}}, milliseconds(1101), true},
      {"press a microsecond inside",
       {{Lost, microseconds(1'000'000)}, {Press, microseconds(1'249'999)}},
       microseconds(1'249'999),
       true},
      {"press at 250 ms", {{Lost, milliseconds(1000)}, {Press, milliseconds(1250)}}, milliseconds(1250), false},
      {"press after 250 ms", {{Lost, milliseconds(1000)}, {Press, milliseconds(1300)}}, milliseconds(1300), false},
      {"a late toggle is measured from the press",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(1050)}},
       milliseconds(3000),
       true},
      {"press at the loss's moment",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(1000)}},
       milliseconds(5000),
       true},
      {"press before the loss: measured to now, inside",
       {{Press, milliseconds(1000)}, {Lost, milliseconds(1100)}},
       milliseconds(1200),
       true},
      {"press before the loss: measured to now, after",
       {{Press, milliseconds(1000)}, {Lost, milliseconds(1100)}},
       milliseconds(1400),
       false},
      {"a later loss counts, inside",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(1100)}, {Lost, milliseconds(2000)}},
       milliseconds(2100),
       true},
      {"a later loss counts, after",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(1100)}, {Lost, milliseconds(2000)}},
       milliseconds(2300),
       false},
      {"a later press long after the loss",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(1100)}, {Press, milliseconds(5000)}},
       milliseconds(5000),
       false},
      {"clock backwards: asked before the loss", {{Lost, milliseconds(1000)}}, milliseconds(900), true},
      {"clock backwards: press read before the loss, asked inside",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(900)}},
       milliseconds(1100),
       true},
      {"clock backwards: press read before the loss, asked after",
       {{Lost, milliseconds(1000)}, {Press, milliseconds(900)}},
       milliseconds(1300),
       false},
  };
  for (const auto& [name, events, askedAt, expected] : rows) {
    // A new object for each row, or an earlier row's loss would count in the next.
    KeyGrabFocus focus;
    // Events are played in the order listed and not sorted by time, which the rows with a clock
    // running backwards depend on.
    for (const auto& [kind, at] : events) {
      if (kind == Lost) focus.focusLost(at);
      if (kind == Press) focus.grabbedKeyPressed(at);
    }
    EXPECT_EQ(focus.stillInUse(askedAt), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
