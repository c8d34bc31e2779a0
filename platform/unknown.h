#pragma once
// IUnknown and the helper base every object of ours derives from.
//
// An interface is an abstract struct with a static `kIid` and, unless it is
// IUnknown itself, `using Base = <interface it extends>;`. ComObject<I...>
// implements reference counting (thread-safe) and QueryInterface over the
// listed interfaces and their bases.
#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com_result.h"
#include "platform/guid.h"

namespace tarnel {

struct IUnknown {
    static constexpr IID kIid = GuidLiteral("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

namespace com_detail {
// Finds iid along I's chain of bases and casts to exactly that interface.
template <class I>
bool CastAlongBases(I* p, const IID& iid, void** out) {
    if (iid == I::kIid) {
        *out = p;
        return true;
    }
    if constexpr (requires { typename I::Base; })
        return CastAlongBases<typename I::Base>(static_cast<typename I::Base*>(p), iid, out);
    return false;
}
} // namespace com_detail

template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IUnknown::kIid) {
            *out = GetUnknown();
        } else if (!Find<First, Rest...>(iid, out)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    // The object's identity: the same pointer for every interface.
    IUnknown* GetUnknown() { return static_cast<First*>(this); }

protected:
    virtual ~ComObject() = default;

private:
    template <class I, class... More>
    bool Find(const IID& iid, void** out) {
        if (com_detail::CastAlongBases<I>(static_cast<I*>(this), iid, out)) return true;
        if constexpr (sizeof...(More) > 0) return Find<More...>(iid, out);
        return false;
    }

    std::atomic<ULONG> refs_{1}; // the creator's reference
};

} // namespace tarnel
