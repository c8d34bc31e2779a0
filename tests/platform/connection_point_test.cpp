#include "platform/connection_point.h"

#include <gtest/gtest.h>

#include "com_fixtures.h"

namespace tarnel {
namespace {

using test::EventSource;
using test::RecordingSink;

ComPtr<IConnectionPoint> FindPoint(EventSource* source) {
    ComPtr<IConnectionPoint> point;
    // It uses EXPECT rather than ASSERT because the function returns a value; on failure a null
    // point comes back.
    EXPECT_EQ(source->FindConnectionPoint(test::kIidTestEvents, point.Put()), S_OK);
    return point;
}

TEST(ConnectionPoint, AdviseFiresInConnectionOrderAndUnadviseStops) {
    auto source = MakeObject<EventSource>();
    auto first = MakeObject<RecordingSink>();
    auto second = MakeObject<RecordingSink>();
    ComPtr<IConnectionPoint> point = FindPoint(source.Get());

    IID iid;
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, test::kIidTestEvents);

    uint32_t c1 = 0, c2 = 0;
    ASSERT_EQ(point->Advise(first->GetUnknown(), &c1), S_OK);
    ASSERT_EQ(point->Advise(second->GetUnknown(), &c2), S_OK);
    // Cookies are non-zero and differ between sinks.
    EXPECT_NE(c1, 0u);
    EXPECT_NE(c1, c2);

    source->Tick(5);
    ASSERT_EQ(first->Calls().size(), 1u);
    EXPECT_EQ(first->Calls()[0].id, test::kDispTick);
    EXPECT_EQ(first->Calls()[0].value, 5u);
    ASSERT_EQ(second->Calls().size(), 1u);

    EXPECT_EQ(point->Unadvise(c1), S_OK);
    // A cookie that was already unadvised is refused, and so is 0.
    EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    source->Tick(6);
    // first stays at one call after its Unadvise, while second receives the new tick.
    EXPECT_EQ(first->Calls().size(), 1u);
    ASSERT_EQ(second->Calls().size(), 2u);
    EXPECT_EQ(second->Calls()[1].value, 6u);
}

TEST(ConnectionPoint, RefusesSinksWithoutTheEventInterfaceAndUnknownInterfaces) {
    auto source = MakeObject<EventSource>();
    ComPtr<IConnectionPoint> point = FindPoint(source.Get());
    std::atomic<int> destroyed{0};
    auto notASink = MakeObject<test::Thing>(&destroyed);
    uint32_t cookie = 99;
    // Thing lacks the event interface, so Advise refuses it and resets the cookie from 99 to 0.
    EXPECT_EQ(point->Advise(notASink->GetUnknown(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);

    ComPtr<IConnectionPoint> none;
    // Any other interface id, here IDispatch's, finds no point.
    EXPECT_EQ(source->FindConnectionPoint(IDispatch::kIid, none.Put()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(none);
}

TEST(ConnectionPoint, OwnerGoingAwayReleasesSinks) {
    std::atomic<std::thread::id> destroyedOn{};
    auto sink = MakeObject<RecordingSink>(&destroyedOn);
    {
        auto source = MakeObject<EventSource>();
        uint32_t cookie;
        // The point is released at the end of this statement, and leaving the block drops the
        // source, whose destructor disconnects the sink.
        ASSERT_EQ(FindPoint(source.Get())->Advise(sink->GetUnknown(), &cookie), S_OK);
    }
    // This release is then the last one, so the sink is destroyed on this thread at once.
    sink.Reset();
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
}

} // namespace
} // namespace tarnel
