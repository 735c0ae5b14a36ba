#pragma once

#include <utility>

namespace db {

// An object that several handles share and the last of them deletes, for objects that
// only one thread ever uses (a recordset belongs to the thread of its connection, which is
// opened for one thread). Its count is a plain integer: copying a handle costs an
// increment, where std::shared_ptr takes two atomic operations, and the program copies a
// recordset's handle for every field value it reads.
class ThreadShared {
  public:
    ThreadShared() = default;
    ThreadShared(const ThreadShared&) = delete;
    ThreadShared& operator=(const ThreadShared&) = delete;
    virtual ~ThreadShared() = default;

  private:
    template <typename T>
    friend class ThreadSharedRef;
    int references_ = 0;
};

// A handle to a ThreadShared object of type T. T may be incomplete where handles are only
// copied, moved and destroyed.
template <typename T>
class ThreadSharedRef {
  public:
    ThreadSharedRef() = default;
    explicit ThreadSharedRef(T* object) : object_(object) { retain(); }
    ThreadSharedRef(const ThreadSharedRef& other) : object_(other.object_) { retain(); }
    ThreadSharedRef(ThreadSharedRef&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)) {}
    ThreadSharedRef& operator=(ThreadSharedRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ThreadSharedRef() {
        if (object_ && --object_->references_ == 0)
            delete object_;
    }

    T* get() const { return static_cast<T*>(object_); }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    void retain() {
        if (object_)
            ++object_->references_;
    }
    ThreadShared* object_ = nullptr;
};

}  // namespace db
