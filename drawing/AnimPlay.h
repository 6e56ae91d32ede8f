// AnimPlay.h -- the ping-pong preview of the animation frames read so far.
#pragma once

// Draws the preview's current frame, steps forwards or backwards, and pauses
// for frame 0's timer.  With no frames it does nothing.
void AnimPlay();
