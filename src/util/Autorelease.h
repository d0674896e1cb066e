// The end of a factory: a new object whose set-up succeeded is handed to the autorelease
// pool; one whose set-up failed is released at once and the factory gives null.
#pragma once

template <class T>
T* autoreleasedIf(T* object, bool setUp) {
    if (!setUp) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}
