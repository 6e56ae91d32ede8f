// Animation.h -- the animation file (drawing/AnimPlay.h plays it).
#pragma once

#include "model/Report.h"

#include "files/TextSource.h"

// Opens an animation file and reads it with ReadAnim(); shows nothing.
ReadResult LoadAnim(const char* filename);

// Reads an animation from an open source, under the name `name`: loads its
// strips into bmoAnim and bmoAnimMask and appends its frames to Animation2.
// A malformed file changes nothing.
ReadResult ReadAnim(TextSource& in, const char* name);
