/*
 * Tests the apartment emulation. Calls into an event sink made from another thread are queued for
 * the thread that advised the sink, and they run there in posting order only when that thread
 * pumps with CoWaitAndDispatch or CoDispatchPending. Each fixture test initialises an apartment in
 * SetUp. Connect advises a RecordingSink on an EventSource, and WakeFdReadable polls the
 * apartment's wake descriptor without blocking to see whether calls are waiting. Further tests
 * cover nested initialisation, the wake hook, releases routed back to the sink's thread, a closed
 * apartment, an event thread fed by thread messages, and proxy wrapping.
 */
#include "platform/apartment.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>

#include "com_fixtures.h"
#include "platform/thread_messages.h"

namespace tarnel {
namespace {

using namespace std::chrono_literals;
using test::EventSource;
using test::RecordingSink;

// Each test runs with an apartment on the test thread.
class Apartment : public ::testing::Test {
protected:
    // The assertion stops the test if the thread already had an apartment (S_FALSE) or if
    // initialisation failed.
    void SetUp() override { ASSERT_EQ(CoInitialize(), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // It uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; on failure the cookie stays 0.
    static uint32_t Connect(EventSource* source, RecordingSink* sink) {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(source->FindConnectionPoint(test::kIidTestEvents, point.Put()), S_OK);
        uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink->GetUnknown(), &cookie), S_OK);
        return cookie;
    }
    static bool WakeFdReadable() {
        // A zero timeout makes poll return at once; a readable descriptor means something was
        // posted but not yet dispatched.
        pollfd p{CoApartmentWakeFd(), POLLIN, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
    }
};

TEST_F(Apartment, NestedInitialisationIsCounted) {
    // A second CoInitialize on an initialised thread answers S_FALSE, and its matching
    // CoUninitialize leaves the apartment from SetUp in place.
    EXPECT_EQ(CoInitialize(), S_FALSE);
    CoUninitialize();
    EXPECT_TRUE(CoIsInitialized());
}

TEST_F(Apartment, EventsFromAnotherThreadArriveOnClientThreadInOrderOnlyWhenPumped) {
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>();
    Connect(source.Get(), sink.Get());

    constexpr int kEvents = 200;
    std::thread worker([source] {
        for (int i = 0; i < kEvents; ++i) source->Tick(static_cast<uint8_t>(i));
    });
    // Joining before pumping ensures all 200 ticks were posted, so an empty call list shows that
    // none of them ran on the worker.
    worker.join();
    EXPECT_TRUE(sink->Calls().empty()) << "delivered before the client pumped";
    EXPECT_TRUE(WakeFdReadable());

    int ran = 0;
    while (ran < kEvents) {
        // Each pump returns how many queued calls it ran. One pump may run some or all of them, so
        // the loop adds until it reaches 200, and a zero within a second means calls were lost.
        int n = CoWaitAndDispatch(1000ms);
        ASSERT_GT(n, 0) << "events lost";
        ran += n;
    }
    // Once the queue is drained, the wake descriptor is no longer readable.
    EXPECT_FALSE(WakeFdReadable());
    auto calls = sink->Calls();
    ASSERT_EQ(calls.size(), size_t(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        EXPECT_EQ(calls[i].value, uint32_t(i));
        EXPECT_EQ(calls[i].thread, std::this_thread::get_id());
    }
    // With nothing queued, the pump returns 0.
    EXPECT_EQ(CoWaitAndDispatch(10ms), 0);
}

TEST_F(Apartment, PumpWaitsForCallsPostedWhileWaiting) {
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>();
    Connect(source.Get(), sink.Get());
    std::thread worker([source] {
        // The sleep makes the tick arrive while the main thread is already blocked in
        // CoWaitAndDispatch; the long timeout only bounds a failing run.
        std::this_thread::sleep_for(20ms);
        source->Tick(42);
    });
    int ran = CoWaitAndDispatch(10s);
    worker.join();
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(sink->Calls().size(), 1u);
    EXPECT_EQ(sink->Calls()[0].value, 42u);
}

TEST_F(Apartment, CallsFromTheOwningThreadGoDirect) {
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>();
    Connect(source.Get(), sink.Get());
    // A tick on the thread that advised the sink runs it at once, leaving nothing queued.
    source->Tick(1);
    EXPECT_EQ(sink->Calls().size(), 1u);
    EXPECT_EQ(CoDispatchPending(), 0);
}

TEST_F(Apartment, TwoClientThreadsEachGetTheirOwnEvents) {
    auto source = MakeObject<EventSource>();
    auto mine = MakeObject<RecordingSink>();
    Connect(source.Get(), mine.Get());

    // connected makes sure the other thread has advised before any firing. fired keeps that thread
    // from pumping until all three ticks are posted, since a pump that finds nothing for a second
    // would end its loop early.
    std::atomic<bool> connected{false}, fired{false};
    std::thread::id otherId;
    std::vector<RecordingSink::Call> otherCalls;
    std::thread other([&] {
        // The other thread needs its own apartment so that its sink's calls are queued to it and
        // not to the test thread.
        CoInitialize();
        otherId = std::this_thread::get_id();
        auto sink = MakeObject<RecordingSink>();
        Connect(source.Get(), sink.Get());
        connected = true;
        while (!fired) std::this_thread::yield();
        while (sink->Calls().size() < 3 && CoWaitAndDispatch(1000ms) > 0) {}
        // The calls are copied out before CoUninitialize ends that thread's apartment.
        otherCalls = sink->Calls();
        CoUninitialize();
    });
    while (!connected) std::this_thread::yield();
    // firer is a third thread, so both sinks receive proxied calls, each queued to the thread that
    // advised it.
    std::thread firer([source] {
        for (uint8_t i = 0; i < 3; ++i) source->Tick(i);
    });
    firer.join();
    fired = true;
    other.join();
    // The main thread pumps only after the other thread has drained its own queue, showing that
    // the two queues are separate.
    while (mine->Calls().size() < 3 && CoWaitAndDispatch(1000ms) > 0) {}
    ASSERT_EQ(otherCalls.size(), 3u);
    ASSERT_EQ(mine->Calls().size(), 3u);
    for (const auto& c : otherCalls) EXPECT_EQ(c.thread, otherId);
    for (const auto& c : mine->Calls()) EXPECT_EQ(c.thread, std::this_thread::get_id());
}

TEST_F(Apartment, WakeHookRunsOnEveryPost) {
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>();
    Connect(source.Get(), sink.Get());
    std::atomic<int> wakes{0};
    // The counter is atomic because the posts come from another thread.
    CoSetApartmentWakeHook([&] { wakes.fetch_add(1); });
    std::thread([source] {
        source->Tick(1);
        source->Tick(2);
    }).join();
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(CoDispatchPending(), 2);
    // Clearing the hook keeps it from outliving the counter it captures by reference.
    CoSetApartmentWakeHook(nullptr);
}

TEST_F(Apartment, SinkIsReleasedOnItsOwnThreadWhenTheSourceDiesElsewhere) {
    std::atomic<std::thread::id> destroyedOn{};
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>(&destroyedOn);
    Connect(source.Get(), sink.Get());
    // The test drops its own reference first, so the connection point holds the last one.
    sink.Reset();
    // The source's destructor disconnects the sink on this other thread, but the sink's final
    // release is queued back to the test thread.
    std::thread([s = std::move(source)]() mutable { s.Reset(); }).join();
    EXPECT_EQ(destroyedOn.load(), std::thread::id()) << "released on the wrong thread";
    // The single queued call is that release, and pumping runs it on the test thread.
    EXPECT_EQ(CoDispatchPending(), 1);
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
}

TEST_F(Apartment, ClosedApartmentDropsCallsWithoutCrashing) {
    auto source = MakeObject<EventSource>();
    std::atomic<std::thread::id> destroyedOn{};
    std::thread client([&] {
        CoInitialize();
        auto sink = MakeObject<RecordingSink>(&destroyedOn);
        Connect(source.Get(), sink.Get());
        source->Tick(1); // direct: same thread
        // This tick comes from a third thread, so it is queued to the client apartment that is
        // about to close.
        std::thread([&] { source->Tick(2); }).join();
        CoUninitialize(); // drops the queued call
    });
    client.join();
    source->Tick(3); // the proxy reports RPC_E_DISCONNECTED; nothing to see
    // The connection stays registered even though the call to its closed apartment failed.
    EXPECT_EQ(source->Point().ConnectionCount(), 1u);
    source.Reset(); // last proxy release with the apartment gone
    // The sink was destroyed even though its apartment is gone; which thread did it is not
    // checked.
    EXPECT_NE(destroyedOn.load(), std::thread::id());
}

// The engine's pattern: workers post thread messages to an event thread,
// which fires them through the connection point; the client pumps.
TEST_F(Apartment, EventThreadTurnsPostedMessagesIntoEventsOnTheClientThread) {
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<RecordingSink>();
    Connect(source.Get(), sink.Get());
    // messenger stays 0 until the event thread has its queue, and the main thread waits for that
    // before posting, so no message is posted to a thread without a queue.
    std::atomic<ThreadId> messenger{0};
    std::thread eventThread([&] {
        EnsureMessageQueue();
        messenger = GetCurrentThreadId();
        while (auto m = GetThreadMessage()) {
            if (m->message == kMsgQuit) break;
            // wParam carries the progress value; the uint8_t cast keeps 0 to 100 unchanged.
            if (m->message == kMsgParseProgress) source->Tick(static_cast<uint8_t>(m->wParam));
        }
    });
    while (messenger == 0) std::this_thread::yield();
    std::thread worker([&] {
        for (uintptr_t p = 0; p <= 100; p += 10) PostThreadMessage(messenger, kMsgParseProgress, p, 0);
    });
    worker.join();
    std::vector<uint32_t> seen;
    // The loop pumps until 100 arrives and rebuilds seen from all recorded calls each time,
    // because the events may come in several batches.
    while (seen.empty() || seen.back() != 100) {
        ASSERT_GT(CoWaitAndDispatch(5000ms), 0);
        seen.clear();
        for (const auto& c : sink->Calls()) {
            EXPECT_EQ(c.thread, std::this_thread::get_id());
            seen.push_back(c.value);
        }
    }
    // kMsgQuit ends the event thread's loop so that join returns.
    PostThreadMessage(messenger, kMsgQuit, 0, 0);
    eventThread.join();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// A handler that pumps again (as a modal GUI loop would) keeps the order.
TEST_F(Apartment, NestedPumpingKeepsPostingOrder) {
    // This sink pumps again from inside its first call, as a modal loop would.
    class PumpingSink final : public ComObject<IDispatch> {
    public:
        HRESULT QueryInterface(const IID& iid, void** out) override {
            if (out && iid == test::kIidTestEvents) {
                *out = static_cast<IDispatch*>(this);
                AddRef();
                return S_OK;
            }
            return ComObject::QueryInterface(iid, out);
        }
        HRESULT GetIDsOfNames(const OLECHAR* const*, uint32_t, DISPID*) override { return E_NOTIMPL; }
        HRESULT Invoke(DISPID, uint16_t, DISPPARAMS* params, VARIANT*) override {
            Variant v;
            GetDispatchArg(params, 0, VT_UI4, &v);
            order.push_back(v.ulVal);
            // On event 0 the nested pump runs events 1 to 4 inside this handler, and they must
            // still be recorded after 0.
            if (v.ulVal == 0) CoDispatchPending();
            return S_OK;
        }
        std::vector<uint32_t> order;
    };
    auto source = MakeObject<EventSource>();
    auto sink = MakeObject<PumpingSink>();
    // The sink is advised inline because Connect only takes a RecordingSink.
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(source->FindConnectionPoint(test::kIidTestEvents, point.Put()), S_OK);
    uint32_t cookie;
    ASSERT_EQ(point->Advise(sink->GetUnknown(), &cookie), S_OK);
    std::thread([source] {
        for (uint8_t i = 0; i < 5; ++i) source->Tick(i);
    }).join();
    CoDispatchPending();
    EXPECT_EQ(sink->order, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(ApartmentProxy, WithoutApartmentTheSinkIsUsedAsIs) {
    // This is a plain TEST with no fixture, so this thread has no apartment.
    ASSERT_FALSE(CoIsInitialized());
    auto sink = MakeObject<RecordingSink>();
    ComPtr<IDispatch> bound;
    // Without an apartment the sink itself comes back, and there is no wake descriptor (-1) and no
    // queue.
    ASSERT_EQ(CoMarshalSinkToApartment(sink.Get(), test::kIidTestEvents, bound.Put()), S_OK);
    EXPECT_EQ(bound.Get(), static_cast<IDispatch*>(sink.Get()));
    EXPECT_EQ(CoApartmentWakeFd(), -1);
    EXPECT_EQ(CoDispatchPending(), 0);
}

TEST_F(Apartment, ProxyIsNotWrappedTwiceAndAnswersTheEventInterface) {
    auto sink = MakeObject<RecordingSink>();
    ComPtr<IDispatch> once, twice;
    // Inside an apartment the result is a proxy, not the sink.
    ASSERT_EQ(CoMarshalSinkToApartment(sink.Get(), test::kIidTestEvents, once.Put()), S_OK);
    EXPECT_NE(once.Get(), static_cast<IDispatch*>(sink.Get()));
    // Marshalling the proxy again returns the same proxy rather than adding a second layer.
    ASSERT_EQ(CoMarshalSinkToApartment(once.Get(), test::kIidTestEvents, twice.Put()), S_OK);
    EXPECT_EQ(once.Get(), twice.Get());
    ComPtr<IUnknown> events;
    // The proxy answers the event interface id, which Advise requires of a sink.
    EXPECT_EQ(once->QueryInterface(test::kIidTestEvents, events.PutVoid()), S_OK);
}

} // namespace
} // namespace tarnel
