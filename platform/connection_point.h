#pragma once
// Outgoing interfaces: a client finds an object's connection point for an
// event interface and connects its sink with Advise. The ConnectionPoint
// class is the ready-made implementation an object embeds and fires through.
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/dispatch.h"

namespace tarnel {

struct IConnectionPoint : IUnknown {
    static constexpr IID kIid = GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    using Base = IUnknown;
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // The cookie (never 0) names the connection for Unadvise.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIid = GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    using Base = IUnknown;
    // CONNECT_E_NOCONNECTION for an interface the object does not fire.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};

// Connection point of one dispatch-based event interface. Advise asks the
// sink for that interface and, when the calling thread has an apartment,
// stores it bound to that apartment (CoMarshalSinkToApartment), so events
// fired from any thread reach the client on its own thread.
class ConnectionPoint final : public ComObject<IConnectionPoint> {
public:
    explicit ConnectionPoint(const IID& eventIid) : eventIid_(eventIid) {}

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    // Calls every sink in connection order with DISPATCH_METHOD; `args` are
    // in call order. Sinks connected or removed meanwhile are not affected.
    void Fire(DISPID id, std::span<const VARIANT> args);
    void Fire(DISPID id, std::initializer_list<Variant> args);
    // Drops every connection (the owner does this when it goes away).
    void DisconnectAll();
    size_t ConnectionCount() const;

private:
    struct Connection {
        uint32_t cookie;
        ComPtr<IDispatch> sink;
    };
    const IID eventIid_;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
    uint32_t nextCookie_ = 1;
};

} // namespace tarnel
