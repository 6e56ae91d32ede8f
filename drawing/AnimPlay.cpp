// AnimPlay.cpp -- the ping-pong preview of the animation frames read so far
// (files/Animation.cpp reads them).
#include "drawing/AnimPlay.h"

#include "model/Main.h"

#include <cstddef>

void AnimPlay()
{
    // With no frames there is nothing to show and nothing to wait for.
    if (Animation2.empty())
        return;

    // Position, size and pause come from frame 0; only the frame number
    // comes from the frame being shown.  `loop` only ever moves within the
    // list, but it is a shared variable, so never trust it as an index.
    const std::size_t n = Animation2.size();
    const Sprite& first = Animation2[0];
    const std::size_t shown = loop < 0 ? 0 : static_cast<std::size_t>(loop) < n ? static_cast<std::size_t>(loop) : n - 1;
    DrawTile(first.x, first.y, Animation2[shown].type, first.width, first.height, bmoAnimMask, bmoAnim);

    // One step: the first rule that holds, and no other.  n - 1 and n - 2
    // are unsigned, so with one frame n - 2 is the largest value and the
    // preview stays on frame 0.  Each end frame is drawn twice in a row
    // because the call that turns only changes the direction.
    const std::size_t at = static_cast<std::size_t>(loop);
    const std::size_t last = n - 1;
    const std::size_t beforeLast = n - 2;
    if (!repeat && at < last)
        ++loop;
    else if (repeat && loop > 0)
        --loop;
    else if (at > beforeLast && !repeat)
        repeat = true;
    else if (repeat && loop <= 0)
        repeat = false;

    // The pause is the frame rate of the whole program while it plays.  A
    // negative timer (a speed past 32767) is no pause.
    if (first.timer > 0)
        Sleep(static_cast<DWORD>(first.timer));
}
