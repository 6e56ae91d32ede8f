// Animation.h -- the animation file (drawing/AnimPlay.h plays it).
#pragma once

// Reads an animation file: loads its strips into bmoAnim and bmoAnimMask
// and appends its frames to Animation2.  A malformed file changes nothing.
void LoadAnim(const char* filename);
