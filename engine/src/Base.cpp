// Reference counting, the autorelease pool, the retained object array and the affine transform.
#include <algorithm>
#include <limits>
#include <vector>

#include "ox/Base.h"

namespace ox {

const Color3B Color3B::WHITE(255, 255, 255);

namespace {
// The objects waiting for the next drain. It keeps its capacity across drains, so that a
// frame which creates many objects does not grow it again from nothing every frame.
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
// The batch a drain is releasing; also kept, so that the pool and it trade buffers.
std::vector<Ref*>& draining() {
    static std::vector<Ref*> objects;
    return objects;
}
bool drainRunning = false;
}  // namespace

Ref::~Ref() = default;

void Ref::retain() {
    ++refs_;
}

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) {
    if (obj) pool().push_back(obj);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; those are released in the same drain.
    // A drain reached from such a destructor leaves them to the drain already running.
    if (drainRunning) return;
    drainRunning = true;
    std::vector<Ref*>& batch = draining();
    while (!pool().empty()) {
        batch.swap(pool());
        for (Ref* obj : batch) obj->release();
        batch.clear();
    }
    drainRunning = false;
}

size_t AutoreleasePool::pending() {
    return pool().size();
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
