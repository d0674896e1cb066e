// Reference counting, the autorelease pool and the retained object array.
#include <vector>

#include "ox/Base.h"

namespace ox {

const Color3B Color3B::WHITE(255, 255, 255);

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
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
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* obj : batch) obj->release();
    }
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

}  // namespace ox
