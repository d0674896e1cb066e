// One-instance services, made lazily on first use.
#pragma once

template <class T>
class Singleton {
  public:
    static T* getInstance() {
        if (_instance == nullptr) new T();  // The constructor records the instance
        return static_cast<T*>(_instance);  // Complete by now, so the downcast is sound
    }
    [[nodiscard]] static bool hasInstance() { return _instance != nullptr; }  // Made and not destroyed
    virtual ~Singleton() { _instance = nullptr; }

  protected:
    Singleton() { _instance = this; }

  private:
    static inline Singleton* _instance = nullptr;  // The one T, as its base while it is being built
};
