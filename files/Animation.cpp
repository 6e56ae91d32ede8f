// Animation.cpp -- the animation file.
#include "files/Animation.h"

#include "files/FindFile.h"
#include "files/OpenFile.h"
#include "files/TextFields.h"
#include "model/Main.h"

// The labels are the fields' names in the README, which messages use.
static const FieldSpec AnimationFields[] = {
    { FieldKind::Name, "image" },   { FieldKind::Name, "mask" },     { FieldKind::Name, "name" },
    { FieldKind::Number, "width" }, { FieldKind::Number, "height" }, { FieldKind::Number, "framestep" },
    { FieldKind::Count, "count" },  { FieldKind::Number, "speed" },
};

ReadResult LoadAnim(const char* filename)
{
    return ReadFileWith(filename, "animation", ReadAnim);
}

ReadResult ReadAnim(TextSource& in, const char* name)
{
    // The names are the reader's own; they are forgotten once the images
    // are loaded.  Nothing changes unless the whole file is good.
    char names[3][NameSize];
    int32_t numbers[5];
    ReadResult read = ReadTextFields(in, name, "animation", AnimationFields, 8, names, numbers);
    if (!read.Ok())
        return read;
    const int32_t width = numbers[0], height = numbers[1], types = numbers[2];
    const int32_t framecount = numbers[3], speed = numbers[4];

    LoadNamedImage(bmoAnim, names[0], name, "animation", read.images);
    LoadNamedImage(bmoAnimMask, names[1], name, "animation", read.images);

    // N + 1 frames at the preview's fixed place; the frame number runs on
    // from the template's total, so a second file continues the first.
    for (int32_t i = 0; i < framecount + 1; ++i) {
        Animation.x = 250;
        Animation.y = 200;
        Animation.width = Low16(width);
        Animation.height = Low16(height);
        Animation.type = Low16(int64_t(Animation.type) + types);
        Animation.timer = Low16(speed);
        Animation2.push_back(Animation);
    }
    return read;
}
