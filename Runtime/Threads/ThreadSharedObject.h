#pragma once

#include <atomic>
#include <memory>

// A reference-counted object shared between threads: the count starts at 1 and changes atomically with full
// barriers; the Release that brings it to 0 deletes the object.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    mutable std::atomic<int> m_RefCount{1};
};

// Holds one reference and releases it.
struct ThreadSharedObjectRelease
{
    void operator()(const ThreadSharedObject* object) const
    {
        if (object != nullptr)
            object->Release();
    }
};
template <class T> using SharedObjectPtr = std::unique_ptr<T, ThreadSharedObjectRelease>;
