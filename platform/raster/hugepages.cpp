// hugepages.cpp -- the storage of pixels (objects.h's AllocatePixels): a
// large block straight from the system, in huge pages where they fit.
#include "platform/raster/objects.h"
#include "platform/raster/raster.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

// Under AddressSanitizer every block comes from the heap, where each access
// is checked against the block's own end.
#if defined(__SANITIZE_ADDRESS__)
#define PIXELS_ON_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXELS_ON_HEAP_ONLY 1
#endif
#endif

#if defined(__linux__) && !defined(PIXELS_ON_HEAP_ONLY)
constexpr size_t PAGE = size_t(4) << 10;
constexpr size_t HUGE_PAGE = size_t(2) << 20;
constexpr size_t HUGE_BLOCK_MIN = size_t(256) << 10;   // below this, the heap

// What a block takes from the system.  Whole 4 KB pages, and whole huge
// pages when that holds at most a quarter more: a back buffer of 784 x 541
// (1.7 MB) then takes one huge page, filled in one fault where 4 KB pages
// cost 425, each several microseconds on a virtual machine.  A block that
// would waste more is not rounded up (a 455 x 255 picture would take 2 MB
// for its 464 KB).
static size_t MappedSize(size_t bytes)
{
    const size_t pages = (bytes + PAGE - 1) & ~(PAGE - 1);
    const size_t huge = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    return huge - pages <= huge / 4 ? huge : pages;
}

// Whether a block is taken as whole huge pages: its pages are then made
// only as it is first written, and the rest of its last one is a tail that
// small pictures are carved from.
bool TakesHugePages(size_t bytes)
{
    return bytes >= HUGE_BLOCK_MIN && MappedSize(bytes) % HUGE_PAGE == 0;
}

// A block rounded up to whole huge pages has a tail that none of its own
// pixels use: up to a quarter of it (300 KB behind a back buffer).  Small
// pictures (tiles, buttons, their masks) are carved from such tails first,
// in order, so the memory the rounding holds is used, and their pixels are
// written where a huge page is already made.  A tail is not reused piece by
// piece: its huge pages go back to the system once the block and every
// picture carved from it are freed.
struct RoundedBlock {
    char* start;
    size_t size;    // whole huge pages
    size_t used;    // from the start: the block's own pixels, then what was carved
    int live;       // the block itself, and each picture carved from it not yet freed
};
// A plain array, not a vector: pictures held by the program's own globals
// are freed after every destructor of this file has run.  A rounded block
// past the first few is just not carved from.
constexpr int MAX_ROUNDED_BLOCKS = 16;
static RoundedBlock roundedBlocks[MAX_ROUNDED_BLOCKS];
static int roundedCount;

constexpr size_t CARVE_ALIGN = 64;   // a cache line: rows of a picture start aligned

static size_t CarvedSize(size_t bytes)
{
    return (bytes + CARVE_ALIGN - 1) & ~(CARVE_ALIGN - 1);
}

static void* CarveFromTail(size_t bytes)
{
    for (int i = 0; i < roundedCount; i++) {
        RoundedBlock& b = roundedBlocks[i];
        if (b.size - b.used >= CarvedSize(bytes)) {
            char* p = b.start + b.used;
            b.used += CarvedSize(bytes);
            b.live++;
            return p;
        }
    }
    return nullptr;
}

// The rounded block holding `p`, or null.
static RoundedBlock* RoundedBlockOf(const void* p)
{
    const char* c = static_cast<const char*>(p);
    for (int i = 0; i < roundedCount; i++)
        if (c >= roundedBlocks[i].start && c < roundedBlocks[i].start + roundedBlocks[i].size)
            return &roundedBlocks[i];
    return nullptr;
}

void* AllocatePixels(size_t bytes)
{
    if (bytes < HUGE_BLOCK_MIN) {
        if (void* carved = CarveFromTail(bytes))
            return carved;
        return ::operator new(bytes);
    }
    const size_t size = MappedSize(bytes);
    if (size < HUGE_PAGE) {
        // No huge page fits inside: plain pages, straight from the system,
        // so that a freed surface goes back to it at once.  Every pixel is
        // written soon (a picture read, a fill), so the pages are all made
        // in this one call rather than one fault each on first write.
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        return mapped;
    }
    // Map one huge page more than needed, then unmap the ends so that the
    // block starts on a huge-page boundary: every whole 2 MB of it can then
    // be backed by one huge page (one fault instead of 512), and only the
    // tail, in 4 KB pages, is less.
    void* mapped = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1));
    const size_t head = size_t(aligned - start);   // less than a huge page
    if (head > 0)
        munmap(start, head);
    munmap(aligned + size, HUGE_PAGE - head);
    // A request only: where the system keeps no huge pages, 4 KB pages serve.
    madvise(aligned, size, MADV_HUGEPAGE);
    if (size % HUGE_PAGE == 0 && size > CarvedSize(bytes) && roundedCount < MAX_ROUNDED_BLOCKS)
        roundedBlocks[roundedCount++] = {aligned, size, CarvedSize(bytes), 1};
    return aligned;
}

void FreePixels(void* block, size_t bytes)
{
    if (RoundedBlock* b = RoundedBlockOf(block)) {
        if (--b->live == 0) {
            munmap(b->start, b->size);
            *b = roundedBlocks[--roundedCount];
        }
    } else if (bytes < HUGE_BLOCK_MIN) {
        ::operator delete(block);
    } else {
        munmap(block, MappedSize(bytes));
    }
}
#else
bool TakesHugePages(size_t) { return false; }
void* AllocatePixels(size_t bytes) { return ::operator new(bytes); }
void FreePixels(void* block, size_t) { ::operator delete(block); }
#endif
