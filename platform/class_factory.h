#pragma once
// IClassFactory and the small helpers a server needs to hand out objects
// and to know whether it is still in use.
#include <atomic>

#include "platform/com_ptr.h"

namespace tarnel {

struct IClassFactory : IUnknown {
    static constexpr IID kIid = GuidLiteral("{00000001-0000-0000-C000-000000000046}");
    using Base = IUnknown;
    // Aggregation is not supported: `outer` must be null.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

// Counts a server's live objects and LockServer calls.
class ServerLocks {
public:
    void Lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    bool InUse() const { return count_.load(std::memory_order_acquire) > 0; }

private:
    std::atomic<long> count_{0};
};

// Factory of a default-constructible object class T.
template <class T>
class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(ServerLocks& locks) : locks_(locks) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<T> object = MakeObject<T>();
        return object->QueryInterface(iid, out);
    }
    HRESULT LockServer(bool lock) override {
        lock ? locks_.Lock() : locks_.Unlock();
        return S_OK;
    }

private:
    ServerLocks& locks_;
};

} // namespace tarnel
