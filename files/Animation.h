// Animation.h -- the animation file and its ping-pong preview.
#pragma once

// Reads an animation file: loads its strips into bmoAnim and bmoAnimMask
// and appends its frames to Animation2.  A malformed file changes nothing.
void LoadAnim(const char* filename);

// Draws the preview's current frame, steps forwards or backwards, and pauses
// for frame 0's timer.  With no frames it does nothing.
void AnimPlay();
