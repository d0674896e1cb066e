// One-instance services, made lazily on first use.
#pragma once

template <class T>
class Singleton {
  public:
    static T* getInstance() {
        if (_instance == nullptr) new T();  // The constructor records the instance
        return _instance;
    }
    [[nodiscard]] static bool hasInstance() { return _instance != nullptr; }  // Made and not destroyed
    virtual ~Singleton() { _instance = nullptr; }

  protected:
    Singleton() { _instance = static_cast<T*>(this); }

  private:
    static inline T* _instance = nullptr;
};
