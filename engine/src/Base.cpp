// Reference counting, the autorelease pool, the retained object array and the affine transform.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "ox/Base.h"

namespace ox {

const Color3B Color3B::WHITE(255, 255, 255);

namespace {
// The objects waiting for the next drain. It keeps its capacity across drains, so that a
// frame which creates many objects does not grow it again from nothing every frame.
// Plain statics, so that adding asks no guard (nothing is autoreleased while statics are
// made).
std::vector<Ref*> pool;
// The batch a drain is releasing; also kept, so that the pool and it trade buffers.
std::vector<Ref*> draining;
bool drainRunning = false;
}  // namespace

// [SECTION] Memory of reference-counted objects

namespace {

// Sizes are rounded up to a multiple of kGrain; blocks up to kLargestKept bytes are kept.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestKept = 512;
constexpr std::size_t kClasses = kLargestKept / kGrain;
// At most this many free blocks of one size wait on a thread; more go back to the heap.
constexpr std::uint32_t kKeptPerClass = 2048;

// Sanitizer builds take every object from the heap, so that a use after free is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// One thread's free blocks. Trivially destructible, so that it stays usable while the
// thread (or the process) ends; the reaper below hands the blocks back and closes it.
struct FreeLists {
    FreeBlock* head[kClasses];
    std::uint32_t count[kClasses];
    bool reaperArmed;
    bool closed;
};
constinit thread_local FreeLists freeLists{};

// The first thread that keeps blocks (the main thread: it makes the nodes and actions)
// finds its lists without asking for the thread_local, since in a shared library each such
// lookup is a call: it knows itself by its thread pointer, which is one register to read.
// Its lists are still its thread_local ones; once its reaper has run nobody is the owner.
#if (defined(__x86_64__) || defined(__aarch64__)) && !defined(__EMSCRIPTEN__)
constexpr bool kOwnerByThreadPointer = true;
#else
constexpr bool kOwnerByThreadPointer = false;
#endif
char noOwnerAnyMore;  // Its address is never a thread pointer
void* const kNoOwnerAnyMore = &noOwnerAnyMore;
std::atomic<void*> ownerThread{nullptr};
[[maybe_unused]] FreeLists* ownerLists = nullptr;  // Read and written by the owner thread only

void* threadPointer() {
    if constexpr (kOwnerByThreadPointer) return __builtin_thread_pointer();
    return nullptr;
}

struct Reaper {
    Reaper() = default;
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;
    ~Reaper() {
        // A later thread may come to have the same thread pointer.
        if (kOwnerByThreadPointer && ownerThread.load(std::memory_order_relaxed) == threadPointer())
            ownerThread.store(kNoOwnerAnyMore, std::memory_order_relaxed);
        freeLists.closed = true;  // Objects freed from here on go straight to the heap
        for (FreeBlock*& head : freeLists.head) {
            while (FreeBlock* block = head) {
                head = block->next;
                ::operator delete(block);
            }
        }
    }
};

void armReaper() {
    thread_local Reaper reaper;
    static_cast<void>(reaper);
}

FreeLists& listsOfThisThread() {
    if constexpr (kOwnerByThreadPointer) {
        void* const self = threadPointer();
        void* owner = ownerThread.load(std::memory_order_relaxed);
        if (owner == self) return *ownerLists;
        FreeLists& lists = freeLists;
        if (owner == nullptr && ownerThread.compare_exchange_strong(owner, self, std::memory_order_relaxed)) {
            ownerLists = &lists;
            // Armed now, so that the owner's end always gives the place up.
            lists.reaperArmed = true;
            armReaper();
        }
        return lists;
    }
    return freeLists;
}

// The size class of a block, or kClasses when blocks of that size are not kept.
std::size_t sizeClass(std::size_t size) {
    if (!kKeepBlocks || size == 0 || size > kLargestKept) return kClasses;
    return (size - 1) / kGrain;
}

}  // namespace

void* Ref::operator new(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c == kClasses) return ::operator new(size);
    FreeLists& lists = listsOfThisThread();
    if (FreeBlock* block = lists.head[c]) {
        lists.head[c] = block->next;
        --lists.count[c];
        return block;
    }
    // Every block of a class has the class's full size, whatever size asked for it.
    return ::operator new((c + 1) * kGrain);
}

void Ref::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = sizeClass(size);
    FreeLists& lists = listsOfThisThread();
    if (c == kClasses || lists.closed || lists.count[c] >= kKeptPerClass) {
        ::operator delete(p);
        return;
    }
    if (!lists.reaperArmed) {
        lists.reaperArmed = true;
        armReaper();
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = lists.head[c];
    lists.head[c] = block;
    ++lists.count[c];
}

// [SECTION] Ref

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) {
    if (obj) pool.push_back(obj);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; those are released in the same drain.
    // A drain reached from such a destructor leaves them to the drain already running.
    if (drainRunning) return;
    drainRunning = true;
    while (!pool.empty()) {
        draining.swap(pool);
        for (Ref* obj : draining) obj->release();
        draining.clear();
    }
    drainRunning = false;
}

size_t AutoreleasePool::pending() {
    return pool.size();
}

RefArray* RefArray::createWithCapacity(size_t capacity) {
    auto* array = new RefArray();
    array->items_.reserve(capacity);
    array->autorelease();
    return array;
}

void RefArray::addObject(Ref* obj) {
    if (obj) items_.emplace_back(obj);
}

void RefArray::removeAllObjects() {
    // Clear through a local so that destructors running now see an already empty array.
    std::vector<RefPtr<Ref>> old;
    old.swap(items_);
}

// [SECTION] Affine

Affine Affine::operator*(const Affine& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
}

Rect Affine::applyToRect(const Rect& r) const {
    const Vec2 corners[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                             apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.f) {
        // Nothing maps back through a flattened transform (a scale of 0): every point
        // becomes NaN, which no rectangle contains.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan};
    }
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

}  // namespace ox
