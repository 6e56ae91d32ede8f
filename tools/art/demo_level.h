// demo_level.h -- the demo level: where each block of the demo tile set
// stands, checked against the editor's own placement rule.
#pragma once

#include <string>
#include <vector>

namespace art {

struct Block {
    int x, y, type, power;   // top-left corner in client pixels, tile frame, power-up kind
};

std::vector<Block> demoLevel();

// True when the editor would accept every block, in order: each inside the
// canvas margins and clear of the blocks before it.  Reports each that is not.
bool checkLevel(const std::vector<Block>& level);

// The level file: the tile-set image names, then one line per block; every
// line ends with CR LF.
std::string levelText(const std::vector<Block>& level);

}  // namespace art
