// Basic value types and reference counting of the ox engine layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ox {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    Vec2() = default;
    Vec2(float px, float py) : x(px), y(py) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    [[nodiscard]] float getMinX() const { return origin.x; }
    [[nodiscard]] float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] float getMinY() const { return origin.y; }
    [[nodiscard]] float getMaxY() const { return origin.y + size.height; }
    [[nodiscard]] float getMidX() const { return origin.x + size.width * 0.5f; }
    [[nodiscard]] float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges count as inside.
    [[nodiscard]] bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A 2 x 3 affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    [[nodiscard]] Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Affine operator*(const Affine& inner) const;  // this after inner
    [[nodiscard]] Affine inverse() const;
    [[nodiscard]] Rect applyToRect(const Rect& r) const;  // Axis-aligned hull of the transformed rectangle
};

// The keys and game-controller buttons the backends report. A controller's B button is
// the Back key, as on a television's remote.
enum class KeyCode : int {
    NONE = 0,
    BACK = 6,  // The Back key of the device (Escape or Backspace on a desktop, a controller's B)
    // Keyboard
    LEFT = 20,
    RIGHT,
    UP,
    DOWN,
    TAB,
    ENTER,  // Return or the keypad's Enter
    SPACE,
    KEY_1 = 31,
    KEY_2,
    KEY_3,
    KEY_A = 40,
    KEY_D,
    KEY_E,
    KEY_P,
    KEY_Q,
    KEY_S,
    KEY_W,
    // Game controller (the left stick pushed past half way counts as the d-pad)
    PAD_A = 60,
    PAD_X,
    PAD_Y,
    PAD_START,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_LEFT_TRIGGER,
    PAD_RIGHT_TRIGGER,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_UP,
    PAD_DOWN,
};

// Names of the keys: ox/Event.h.

// Intrusive reference count. A new object starts with one reference owned by the
// autorelease pool when it comes from a create() factory (see autorelease()); the
// pool drops that reference at the end of the frame. Parents, running actions and
// RefPtr hold their own references.
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: every RefPtr copy and every frame's walk over nodes and actions counts
    // references, too often for a call into the library each time.
    void retain() { ++refs_; }  // Add one owner
    void release() {            // Drop one owner; deletes at zero
        if (--refs_ == 0) delete this;
    }
    Ref* autorelease();  // Hand one reference to the pool
    [[nodiscard]] unsigned int getReferenceCount() const { return refs_; }

    // Nodes and actions come and go by the thousand in a busy frame; their memory is kept
    // on per-thread free lists by size and reused, rather than taken from the heap anew
    // each time (see Base.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

  private:
    unsigned int refs_ = 1;
};

// An allocator that takes its memory from the same per-thread free lists as Ref objects:
// for the small arrays that come and go with them (the steps of a sequence, the parts of
// a spawn), so that those reuse memory rather than asking the heap each time.
template <class T>
struct RefBlockAllocator {
    using value_type = T;
    RefBlockAllocator() = default;
    template <class U>
    RefBlockAllocator(const RefBlockAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
    T* allocate(std::size_t n) { return static_cast<T*>(Ref::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Ref::operator delete(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RefBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Releases every object handed to autorelease() since the last drain. The director
// drains it at the end of every frame; tests may drain it themselves.
class AutoreleasePool {
  public:
    static void add(Ref* obj);
    static void drain();
    [[nodiscard]] static size_t pending();
};

// Owning smart pointer over Ref (retains on copy, releases on destruction).
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        std::swap(p_, tmp.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr tmp(std::move(o));
        std::swap(p_, tmp.p_);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr tmp(p);
        std::swap(p_, tmp.p_);
        return *this;
    }
    [[nodiscard]] T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }  // NOLINT: implicit on purpose

  private:
    T* p_ = nullptr;
};

// An ordered array of retained objects (the game's clear list).
class RefArray : public Ref {
  public:
    static RefArray* createWithCapacity(size_t capacity);  // Autoreleased
    void addObject(Ref* obj);                              // Retains obj
    void removeAllObjects();
    [[nodiscard]] size_t count() const { return items_.size(); }
    [[nodiscard]] Ref* getObjectAtIndex(size_t i) const { return items_[i].get(); }
    [[nodiscard]] const std::vector<RefPtr<Ref>>& items() const { return items_; }

  private:
    std::vector<RefPtr<Ref>> items_;
};

}  // namespace ox
