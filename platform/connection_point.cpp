/*
 * Keeps the sinks advised for one event interface and fires events to them through IDispatch. Each
 * sink is bound to the advising thread's apartment and keyed by a cookie. Every access to
 * connections_ takes mutex_, but sinks are called and released only after the lock is let go.
 */
#include "platform/connection_point.h"

#include "platform/apartment.h"

namespace tarnel {

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = eventIid_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    ComPtr<IDispatch> events;
    // A sink that does not answer to the event interface cannot connect.
    if (FAILED(sink->QueryInterface(eventIid_, events.PutVoid())) || !events) return CONNECT_E_CANNOTCONNECT;
    ComPtr<IDispatch> bound;
    // Binding uses Advise's calling thread, so when that thread has an apartment, events fired
    // from any thread reach the sink there.
    HRESULT hr = CoMarshalSinkToApartment(events.Get(), eventIid_, bound.Put());
    if (FAILED(hr)) return hr;
    std::lock_guard lock(mutex_);
    // Cookie 0 is never issued; when the counter wraps, it skips over 0.
    if (nextCookie_ == 0) nextCookie_ = 1; // after wrapping around
    *cookie = nextCookie_++;
    connections_.push_back({*cookie, std::move(bound)});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
    ComPtr<IDispatch> removed; // released after the lock is let go
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->cookie == cookie) {
            removed = std::move(it->sink);
            connections_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

void ConnectionPoint::Fire(DISPID id, std::span<const VARIANT> args) {
    std::vector<ComPtr<IDispatch>> sinks;
    {
        std::lock_guard lock(mutex_);
        // Sinks are copied under the lock and called after it is released, so a sink may Advise or
        // Unadvise during Fire; one removed mid-Fire can still receive this event.
        for (const Connection& c : connections_) sinks.push_back(c.sink);
    }
    for (const auto& sink : sinks) DispatchCall(sink.Get(), id, DISPATCH_METHOD, args, nullptr);
}

void ConnectionPoint::Fire(DISPID id, std::initializer_list<Variant> args) {
    std::vector<VARIANT> plain(args.begin(), args.end()); // shallow: args keep ownership
    Fire(id, std::span<const VARIANT>(plain));
}

void ConnectionPoint::DisconnectAll() {
    std::vector<Connection> dropped;
    {
        std::lock_guard lock(mutex_);
        // The old connections are released when `dropped` goes out of scope, after the lock is let
        // go.
        dropped.swap(connections_);
    }
}

size_t ConnectionPoint::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

} // namespace tarnel
