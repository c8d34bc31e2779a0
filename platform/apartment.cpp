/*
 * Gives each thread that calls CoInitialize an Apartment. It holds a mutex-guarded queue of calls,
 * an eventfd whose counter shows whether the queue holds anything, and an optional hook run after
 * each post. ApartmentProxy wraps an IDispatch sink: calls from the owning thread go straight
 * through, while calls from other threads copy their arguments into OwnedParams and are queued
 * until the owner pumps through CoWaitAndDispatch or CoDispatchPending. The thread_local slot
 * holds the apartment and the CoInitialize nesting count. Proxies share ownership of the
 * apartment, so it outlives CoUninitialize and then refuses posts.
 */
#include "platform/apartment.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/com_ptr.h"

namespace tarnel {
namespace {

// Marks our proxies, so that a proxy is never wrapped again.
constexpr IID kIidApartmentProxy = GuidLiteral("{5B0E6C41-27D4-4B8E-9C1A-3E7F0D2A6B91}");

class Apartment {
public:
    // If eventfd fails, wakeFd_ is negative; CoInitialize checks for this and discards the
    // apartment.
    Apartment() : owner_(std::this_thread::get_id()), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Apartment() {
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
    int WakeFd() const { return wakeFd_; }

    // False when the apartment is closed; the call is then not run.
    bool Post(std::function<void()> call) {
        // The hook is copied under the lock and called after the lock is released, so a concurrent
        // SetHook can still be followed by one call to the old hook.
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            queue_.push_back(std::move(call));
            // Each post adds 1 to the eventfd counter, which keeps the descriptor readable until
            // Drain resets it.
            Signal();
            hook = hook_;
        }
        ready_.notify_one();
        if (hook) hook();
        return true;
    }

    void SetHook(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    // Runs what is queued now, one call at a time so that a call which pumps
    // again keeps the posting order.
    int Dispatch(std::chrono::milliseconds timeout) {
        size_t budget;
        {
            std::unique_lock lock(mutex_);
            // A zero timeout skips the wait, which is how CoDispatchPending runs without blocking.
            if (timeout.count() > 0) ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
            // Only calls queued by this point are run. Calls posted while they run wait for the
            // next pump, so a call that keeps posting cannot keep Dispatch looping.
            budget = queue_.size();
        }
        int ran = 0;
        while (budget-- > 0) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex_);
                // The queue can be emptied early when a call closed the apartment or pumped again
                // itself.
                if (queue_.empty()) break;
                call = std::move(queue_.front());
                queue_.pop_front();
                // Reading the eventfd resets its counter to zero, so the descriptor stops polling
                // readable when the last queued call is taken.
                if (queue_.empty()) Drain();
            }
            // The call runs outside the lock, so it may post, pump or close this apartment itself.
            call();
            ++ran;
        }
        return ran;
    }

    void Close() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            dropped.swap(queue_);
            hook_ = nullptr;
            Drain();
        }
        // Destroyed here, on the owning thread, which releases what they hold.
        dropped.clear();
    }

private:
    // The descriptor's counter is non-zero exactly while the queue is not empty.
    void Signal() {
        uint64_t one = 1;
        ssize_t n = write(wakeFd_, &one, sizeof one);
        (void)n;
    }
    void Drain() {
        uint64_t value;
        // With EFD_NONBLOCK, reading a zero counter returns at once instead of blocking; Close can
        // do this on an empty queue.
        ssize_t n = read(wakeFd_, &value, sizeof value);
        (void)n;
    }

    const std::thread::id owner_;
    const int wakeFd_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> hook_;
    bool closed_ = false;
};

struct ThreadApartment {
    std::shared_ptr<Apartment> apartment;
    int initCount = 0;
    // Runs at thread exit, closing an apartment that was never uninitialized: queued calls are
    // dropped and proxies then get RPC_E_DISCONNECTED.
    ~ThreadApartment() {
        if (apartment) apartment->Close();
    }
};

ThreadApartment& Current() {
    thread_local ThreadApartment slot;
    return slot;
}

// Copies DISPPARAMS so that a queued call owns its arguments.
struct OwnedParams {
    std::vector<Variant> args;
    std::vector<DISPID> named;
    HRESULT CopyFrom(const DISPPARAMS* p) {
        if (!p) return S_OK;
        // Rejects a null array with a non-zero count, and more named arguments than arguments,
        // before anything is copied.
        if ((p->cArgs && !p->rgvarg) || (p->cNamedArgs && !p->rgdispidNamedArgs) || p->cNamedArgs > p->cArgs)
            return E_INVALIDARG;
        args.resize(p->cArgs);
        for (uint32_t i = 0; i < p->cArgs; ++i) {
            // Each argument is deep-copied, so the queued call stays valid after the caller frees
            // its own arguments.
            HRESULT hr = VariantCopy(&args[i], &p->rgvarg[i]);
            if (FAILED(hr)) return hr;
        }
        named.assign(p->rgdispidNamedArgs, p->rgdispidNamedArgs + p->cNamedArgs);
        return S_OK;
    }
    DISPPARAMS View() {
        DISPPARAMS p;
        // Variant has VARIANT's layout; the array is passed as the callee expects.
        p.rgvarg = args.empty() ? nullptr : static_cast<VARIANT*>(args.data());
        p.cArgs = static_cast<uint32_t>(args.size());
        p.rgdispidNamedArgs = named.empty() ? nullptr : named.data();
        p.cNamedArgs = static_cast<uint32_t>(named.size());
        return p;
    }
};

class ApartmentProxy final : public ComObject<IDispatch> {
public:
    ApartmentProxy(IDispatch* target, const IID& iid, std::shared_ptr<Apartment> apartment)
        : target_(target), iid_(iid), apartment_(std::move(apartment)) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        // Answers to the event interface and to the marker IID with this object, which is how
        // CoMarshalSinkToApartment recognizes an existing proxy.
        if (out && (iid == iid_ || iid == kIidApartmentProxy)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }

    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override {
        if (!apartment_->OnOwnerThread()) return E_NOTIMPL; // only one-way calls cross threads
        return target_->GetIDsOfNames(names, count, ids);
    }

    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override {
        if (apartment_->OnOwnerThread()) return target_->Invoke(id, flags, params, result);
        // A cross-thread call produces no result, so the out VARIANT is cleared rather than left
        // as the caller passed it.
        if (result) VariantClear(result);
        auto owned = std::make_shared<OwnedParams>();
        HRESULT hr = owned->CopyFrom(params);
        if (FAILED(hr)) return hr;
        // The lambda holds its own reference to the target and to the copied arguments, so both
        // live until the queued call runs or is dropped.
        ComPtr<IDispatch> target = target_;
        bool posted = apartment_->Post([target, id, flags, owned] {
            DISPPARAMS view = owned->View();
            // The callee's HRESULT is discarded; the caller already got S_OK when the call was
            // queued.
            target->Invoke(id, flags, &view, nullptr);
        });
        return posted ? S_OK : RPC_E_DISCONNECTED;
    }

private:
    ~ApartmentProxy() override {
        // On the owner thread, target_ is released by the member destructor as usual.
        if (apartment_->OnOwnerThread()) return;
        // The sink must die on its own thread; if the apartment is gone there
        // is no such thread left and it is released here.
        auto holder = std::make_shared<ComPtr<IDispatch>>(std::move(target_));
        if (!apartment_->Post([holder] { holder->Reset(); })) holder->Reset();
    }

    ComPtr<IDispatch> target_;
    const IID iid_;
    const std::shared_ptr<Apartment> apartment_;
};

} // namespace

HRESULT CoInitialize() {
    ThreadApartment& slot = Current();
    if (slot.initCount++ > 0) return S_FALSE;
    slot.apartment = std::make_shared<Apartment>();
    if (slot.apartment->WakeFd() < 0) {
        // Undoes the increment above, so the next CoInitialize tries again from scratch.
        slot.initCount = 0;
        slot.apartment.reset();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CoUninitialize() {
    ThreadApartment& slot = Current();
    if (slot.initCount == 0) return;
    if (--slot.initCount > 0) return;
    // Moved out of the slot first, so CoIsInitialized reports false while proxies still holding
    // the apartment see it closed.
    std::shared_ptr<Apartment> apartment = std::move(slot.apartment);
    apartment->Close();
}

bool CoIsInitialized() { return Current().apartment != nullptr; }

int CoWaitAndDispatch(std::chrono::milliseconds timeout) {
    // The local copy keeps the apartment alive if a dispatched call runs CoUninitialize and clears
    // the slot.
    std::shared_ptr<Apartment> apartment = Current().apartment;
    if (!apartment) {
        if (timeout.count() > 0) std::this_thread::sleep_for(timeout);
        return 0;
    }
    return apartment->Dispatch(timeout);
}

int CoDispatchPending() { return CoWaitAndDispatch(std::chrono::milliseconds(0)); }

int CoApartmentWakeFd() {
    const auto& apartment = Current().apartment;
    return apartment ? apartment->WakeFd() : -1;
}

void CoSetApartmentWakeHook(std::function<void()> hook) {
    if (const auto& apartment = Current().apartment) apartment->SetHook(std::move(hook));
}

HRESULT CoMarshalSinkToApartment(IDispatch* sink, const IID& iid, IDispatch** out) {
    if (!sink || !out) return E_POINTER;
    *out = nullptr;
    ComPtr<IUnknown> already;
    const auto& apartment = Current().apartment;
    // A sink that is already a proxy is handed back as is, so proxies never stack; the reference
    // taken into `already` is released on return.
    if (!apartment || SUCCEEDED(sink->QueryInterface(kIidApartmentProxy, already.PutVoid()))) {
        sink->AddRef();
        *out = sink;
        return S_OK;
    }
    *out = MakeObject<ApartmentProxy>(sink, iid, apartment).Detach();
    return S_OK;
}

} // namespace tarnel
