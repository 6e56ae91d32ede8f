// sprites.h -- builds a Sprite from the fields a test cares about, every
// other field zero.
#pragma once

#include "model/Main.h"

inline Sprite MakeSprite(int x, int y, int width, int height, int type, int powerUp = 0, int timer = 0)
{
    Sprite s = {};
    s.x = short(x);
    s.y = short(y);
    s.width = short(width);
    s.height = short(height);
    s.type = short(type);
    s.PowerUpType = short(powerUp);
    s.timer = short(timer);
    return s;
}
