// Engine internals shared between the core's source files; not part of the public interface.
#pragma once

#include <string>

#include "ox/Base.h"

namespace ox {

class Director;

namespace detail {

// The director when one exists, without creating it (destructors run during teardown).
Director* directorIfAny();

// Drops every closure posted to the main-thread queue without running it.
void discardMainThreadQueue();

// True when a relative name climbs out of its root through a ".." component.
bool escapesRoot(const std::string& relativeName);

// Hands a new object's first reference to the pool, after a successful init().
template <class T>
T* autoreleased(T* obj) {
    if (!obj->init()) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// Takes over the first reference of a new object (no extra retain).
template <class T>
RefPtr<T> adopt(T* obj) {
    RefPtr<T> p(obj);
    obj->release();
    return p;
}

}  // namespace detail
}  // namespace ox
