/*
 * Holds the COM objects shared by the platform tests. Thing implements two interfaces and counts
 * its destructions through an atomic owned by the test. RecordingSink is an IDispatch event sink
 * that records each Invoke under a mutex and can report the thread it was destroyed on.
 * EventSource owns one ConnectionPoint for kIidTestEvents and fires Tick through it. Tests advise
 * a RecordingSink on an EventSource's point, call Tick, then read Calls.
 */
#pragma once
// Small objects the platform tests share: an object counting its own
// destruction, an event sink recording calls, and an event source.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/connection_point.h"

namespace tarnel::test {

// This is the event interface id; a sink must answer it from QueryInterface to be advised.
constexpr IID kIidTestEvents = GuidLiteral("{3A1F6D20-8C4B-4E7A-B5D9-0F2E6A1C7B34}");
// This is Tick's dispatch id, which the sinks record with each call.
constexpr DISPID kDispTick = 1;

struct IThing : IUnknown {
    static constexpr IID kIid = GuidLiteral("{91B2C3D4-5E6F-4708-9A1B-2C3D4E5F6071}");
    using Base = IUnknown;
    virtual int Value() = 0;
};

struct IOtherThing : IUnknown {
    static constexpr IID kIid = GuidLiteral("{A2B3C4D5-6E7F-4819-8A2B-3C4D5E6F7182}");
    using Base = IUnknown;
    virtual int Other() = 0;
};

class Thing final : public ComObject<IThing, IOtherThing> {
public:
    explicit Thing(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    int Value() override { return 7; }
    int Other() override { return 8; }

private:
    // The destructor is private, so code outside the class cannot delete a Thing directly.
    ~Thing() override { destroyed_->fetch_add(1); }
    std::atomic<int>* destroyed_;
};

// Records each call: its dispatch id, the first argument as UI4, the thread.
class RecordingSink final : public ComObject<IDispatch> {
public:
    struct Call {
        DISPID id;
        uint32_t value;
        std::thread::id thread;
    };
    explicit RecordingSink(std::atomic<std::thread::id>* destroyedOn = nullptr) : destroyedOn_(destroyedOn) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        // The event interface id is answered with the IDispatch pointer, adding a reference as
        // QueryInterface must; other ids go to ComObject.
        if (out && iid == kIidTestEvents) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }
    HRESULT GetIDsOfNames(const OLECHAR* const*, uint32_t, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) override {
        Variant v;
        // A first argument that is missing or will not convert records 0xFFFFFFFF; Tick's UI1
        // argument widens to UI4.
        uint32_t value = SUCCEEDED(GetDispatchArg(params, 0, VT_UI4, &v)) ? v.ulVal : 0xFFFFFFFF;
        std::lock_guard lock(mutex_);
        calls_.push_back({id, value, std::this_thread::get_id()});
        return S_OK;
    }
    // Calls returns a copy, so callers can read it while other threads keep appending.
    std::vector<Call> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    ~RecordingSink() override {
        // The destroying thread is stored so tests can check where the last release ran.
        if (destroyedOn_) destroyedOn_->store(std::this_thread::get_id());
    }
    std::atomic<std::thread::id>* destroyedOn_;
    std::mutex mutex_;
    std::vector<Call> calls_;
};

class EventSource final : public ComObject<IConnectionPointContainer> {
public:
    EventSource() : point_(MakeObject<ConnectionPoint>(kIidTestEvents)) {}
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only the event interface has a point; any other id gets CONNECT_E_NOCONNECTION and
        // leaves out null.
        if (!(iid == kIidTestEvents)) return CONNECT_E_NOCONNECTION;
        *out = point_.Get();
        (*out)->AddRef();
        return S_OK;
    }
    void Tick(uint8_t value) { point_->Fire(kDispTick, {Variant::UI1(value)}); }
    ConnectionPoint& Point() { return *point_; }

private:
    // Disconnecting here releases the advised sinks when the source goes away.
    ~EventSource() override { point_->DisconnectAll(); }
    ComPtr<ConnectionPoint> point_;
};

} // namespace tarnel::test
