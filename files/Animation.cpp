// Animation.cpp -- the animation file and its ping-pong preview.
#include "files/Animation.h"

#include "files/TextFields.h"
#include "model/Main.h"

#include <cstddef>

static const FieldSpec AnimationFields[] = {
    { FieldKind::Name, "anim" },    { FieldKind::Name, "mask" },       { FieldKind::Name, "Object" },
    { FieldKind::Number, "width" }, { FieldKind::Number, "height" },   { FieldKind::Number, "types" },
    { FieldKind::Count, "framecount" }, { FieldKind::Number, "speed" },
};

ReadResult LoadAnim(const char* filename)
{
    std::ifstream file;
    const ReadResult opened = OpenForReading(file, filename, "animation");
    if (!opened.Ok())
        return ReportResult(opened);
    return ReportResult(ReadAnim(file, filename));
}

ReadResult ReadAnim(std::istream& in, const char* name)
{
    // The names are the reader's own; they are forgotten once the images
    // are loaded.  Nothing changes unless the whole file is good.
    char names[3][NameSize];
    int32_t numbers[5];
    const ReadResult read = ReadTextFields(in, name, "animation", AnimationFields, 8, names, numbers);
    if (!read.Ok())
        return read;
    const int32_t width = numbers[0], height = numbers[1], types = numbers[2];
    const int32_t framecount = numbers[3], speed = numbers[4];

    bmoAnim.Load(NULL, names[0]);
    bmoAnimMask.Load(NULL, names[1]);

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
