// ImageNames.h -- the names of images written into a saved file.
//
// A level (and a converted level) names its tile image and mask.  The name
// read from a tile set or a level is kept as written wherever it still
// leads to the image; only a name that would lead nowhere from where the
// file is saved is rewritten, relative to that file's folder, so that the
// saved file finds its images again.  Names are bytes: nothing is decoded.
#pragma once

#include <string>

// The name to write for an image in a file saved as `savedFile`:
//   - `name` unchanged when, taken from the folder of `savedFile`, or from
//     the working folder while `savedFile` lies inside it, or as an
//     absolute name, it leads to `drawnFrom`, the file the image was read
//     from (also when `drawnFrom` is empty: nothing better is known);
//   - else the path of `drawnFrom` relative to the folder of `savedFile`,
//     with "/" between its parts (or absolute, when no relative path leads
//     there, as between two Windows drives).
// A rewritten name that would hold white space or be longer than 254
// characters cannot be read back as one word: `name` is kept then.
std::string ImageNameToSave(const std::string& name, const std::string& drawnFrom, const std::string& savedFile);
