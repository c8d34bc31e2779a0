/*
 * Tests per-thread message queues. A thread must call EnsureMessageQueue before others can post to
 * it by its id; messages from one poster arrive in posting order; posting fails with no queue,
 * after the owner has exited, or when the queue is full. GetThreadMessage waits, optionally up to
 * a timeout, and returns empty when nothing comes, while PeekThreadMessage returns at once and
 * removes the message only when asked.
 */
#include "platform/thread_messages.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tarnel {
namespace {

using namespace std::chrono_literals;

TEST(ThreadMessages, PostedMessagesArriveInOrderWithTheirValues) {
    // Zero means not yet ready; the main thread spins until the receiver has a queue, so no post
    // can come before it exists.
    std::atomic<ThreadId> receiverId{0};
    std::vector<ThreadMessage> got;
    std::thread receiver([&] {
        EnsureMessageQueue();
        receiverId = GetCurrentThreadId();
        for (;;) {
            auto m = GetThreadMessage();
            if (!m || m->message == kMsgQuit) break;
            got.push_back(*m);
        }
    });
    while (receiverId == 0) std::this_thread::yield();
    std::vector<std::thread> posters;
    for (int p = 0; p < 2; ++p) {
        // The two posters use different message codes and lParam values of 0 and -1; their
        // interleaving is free, and only the order within each poster is checked.
        posters.emplace_back([&, p] {
            for (int i = 0; i < 500; ++i)
                ASSERT_TRUE(PostThreadMessage(receiverId, kMsgParseProgress + p, uintptr_t(i), -p));
        });
    }
    for (auto& t : posters) t.join();
    // Quit is posted after both posters have joined, so it is last; the receiver stops on it
    // without recording it.
    ASSERT_TRUE(PostThreadMessage(receiverId, kMsgQuit, 0, 0));
    receiver.join();

    ASSERT_EQ(got.size(), 1000u);
    // Next expected wParam for each poster: poster 1's messages must carry 0, 1, 2, ... with no
    // gap or swap.
    uintptr_t next[2] = {0, 0};
    for (const auto& m : got) {
        int p = int(m.message - kMsgParseProgress);
        ASSERT_TRUE(p == 0 || p == 1);
        EXPECT_EQ(m.wParam, next[p]++) << "out of order from poster " << p;
        EXPECT_EQ(m.lParam, -p);
    }
}

TEST(ThreadMessages, PostingNeedsALiveQueue) {
    EXPECT_FALSE(PostThreadMessage(0, kMsgNull, 0, 0));
    ThreadId ended = 0;
    std::thread([&] {
        EnsureMessageQueue();
        ended = GetCurrentThreadId();
        EXPECT_TRUE(PostThreadMessage(ended, kMsgNull, 0, 0));
    }).join();
    EXPECT_NE(ended, 0u);
    // Once its thread has ended, the queue is gone and posts are refused.
    EXPECT_FALSE(PostThreadMessage(ended, kMsgNull, 0, 0)); // how a dead event thread is noticed
    ThreadId noQueue = 0;
    std::thread([&] { noQueue = GetCurrentThreadId(); }).join();
    // A thread that never created a queue cannot receive posts.
    EXPECT_FALSE(PostThreadMessage(noQueue, kMsgNull, 0, 0));
    EXPECT_NE(noQueue, ended); // ids are not reused
}

TEST(ThreadMessages, PeekTimeoutAndQueueLimit) {
    std::thread([] {
        EnsureMessageQueue();
        const ThreadId self = GetCurrentThreadId();
        EXPECT_FALSE(PeekThreadMessage(true));
        // A 5 ms wait on an empty queue returns empty instead of blocking.
        EXPECT_FALSE(GetThreadMessage(5ms));

        ASSERT_TRUE(PostThreadMessage(self, kMsgErrorEvent, 13, 0));
        // A peek without removal leaves the message queued, so the removing peek that follows
        // returns the same one, and the queue is then empty.
        auto peeked = PeekThreadMessage(false);
        ASSERT_TRUE(peeked);
        EXPECT_EQ(peeked->wParam, 13u);
        auto removed = PeekThreadMessage(true);
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->message, kMsgErrorEvent);
        EXPECT_FALSE(PeekThreadMessage(true));

        // Posts until refused; exactly kMaxQueuedMessages must be accepted.
        size_t accepted = 0;
        while (PostThreadMessage(self, kMsgNull, 0, 0)) ++accepted;
        EXPECT_EQ(accepted, kMaxQueuedMessages);
        // Taking one message frees one slot.
        ASSERT_TRUE(GetThreadMessage(0ms));
        EXPECT_TRUE(PostThreadMessage(self, kMsgNull, 0, 0)); // room again
    }).join();
}

} // namespace
} // namespace tarnel
