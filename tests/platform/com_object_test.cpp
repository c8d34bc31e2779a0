/*
 * Tests ComObject and ComPtr: QueryInterface answers, object identity and error codes, thread-safe
 * reference counting, and ComPtr's CopyTo, Adopt and Put ownership rules. Destruction is observed
 * through Thing's counter.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "com_fixtures.h"
#include "platform/com_ptr.h"
#include "platform/dispatch.h"

namespace tarnel {
namespace {

using test::IOtherThing;
using test::IThing;
using test::Thing;

TEST(ComObject, QueryInterfaceFollowsTheRules) {
    std::atomic<int> destroyed{0};
    ComPtr<Thing> thing = MakeObject<Thing>(&destroyed);

    ComPtr<IThing> a;
    ComPtr<IOtherThing> b;
    ASSERT_EQ(thing.As(&a), S_OK);
    ASSERT_EQ(thing.As(&b), S_OK);
    EXPECT_EQ(a->Value(), 7);
    EXPECT_EQ(b->Other(), 8);

    // Identity: IUnknown is the same pointer whichever interface asks.
    ComPtr<IUnknown> u1, u2;
    ASSERT_EQ(a.As(&u1), S_OK);
    ASSERT_EQ(b.As(&u2), S_OK);
    // Both routes reach the same IUnknown pointer.
    EXPECT_EQ(u1.Get(), u2.Get());

    ComPtr<IDispatch> none;
    // Thing does not implement IDispatch, so the query fails and leaves the pointer null.
    EXPECT_EQ(thing.As(&none), E_NOINTERFACE);
    EXPECT_FALSE(none);
    EXPECT_EQ(thing->QueryInterface(IThing::kIid, nullptr), E_POINTER);

    thing.Reset();
    a.Reset();
    b.Reset();
    u1.Reset();
    // Five references were held, and the object survives until the last one, u2, is released.
    EXPECT_EQ(destroyed.load(), 0);
    u2.Reset();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ComObject, ReferenceCountsAreThreadSafe) {
    std::atomic<int> destroyed{0};
    ComPtr<Thing> thing = MakeObject<Thing>(&destroyed);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // Eight threads run 20000 rounds each of adding and dropping references at the same time; a
    // lost count update would destroy the object early or never.
    for (int t = 0; t < 8; ++t) {
        // Each thread holds its own reference and churns through copies.
        threads.emplace_back([&go, copy = thing] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 20000; ++i) {
                ComPtr<Thing> local = copy;
                ComPtr<IOtherThing> other;
                // The query result is discarded; the call only adds a reference that other's
                // destructor then releases.
                local.As(&other);
                local->AddRef();
                local->Release();
            }
        });
    }
    go = true;
    thing.Reset(); // the last reference goes to whichever thread ends last
    for (auto& t : threads) t.join();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ComPtr, AdoptCopyToAndPut) {
    std::atomic<int> destroyed{0};
    ComPtr<Thing> thing = MakeObject<Thing>(&destroyed);
    IThing* raw = nullptr;
    ComPtr<IThing> asThing = thing;
    ASSERT_EQ(asThing.CopyTo(&raw), S_OK);
    // CopyTo added a reference for raw, and the Release below undoes this probe's extra one.
    EXPECT_EQ(raw->AddRef(), 4u); // thing, asThing, raw, and this one
    raw->Release();
    // Adopt takes over raw's reference without adding one, so after the two resets adopted holds
    // the only reference left.
    ComPtr<IThing> adopted = ComPtr<IThing>::Adopt(raw);
    thing.Reset();
    asThing.Reset();
    EXPECT_EQ(destroyed.load(), 0);
    *adopted.Put() = nullptr; // Put releases what it held
    EXPECT_EQ(destroyed.load(), 1);
}

} // namespace
} // namespace tarnel
