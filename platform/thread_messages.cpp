/*
 * Gives each thread a message queue that other threads find by a small numeric id. A process-wide
 * directory maps ids to shared queues. Posting copies a queue's shared_ptr under the directory
 * lock and then appends under the queue's own lock, so the queue stays valid even if its thread
 * exits in between. A thread's queue is created on its first EnsureMessageQueue, GetThreadMessage
 * or PeekThreadMessage call, and posts to that thread fail until then.
 */
#include "platform/thread_messages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tarnel {
namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<ThreadMessage> messages;
};

struct Directory {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
};

Directory& Queues() {
    static Directory* directory = new Directory; // outlives every thread's exit
    return *directory;
}

// A thread's own queue; leaving the directory at thread exit makes later
// posts to the thread fail.
struct ThreadSlot {
    ThreadId id = 0;
    std::shared_ptr<Queue> queue;
    ~ThreadSlot() {
        // Only threads that created a queue are in the directory.
        if (!queue) return;
        Directory& d = Queues();
        std::lock_guard lock(d.mutex);
        d.queues.erase(id);
    }
};

ThreadSlot& Slot() {
    // Ids start at 1 so that 0 marks a slot with no id yet. Each thread takes the next number on
    // its first call, and numbers are never handed out twice.
    static std::atomic<ThreadId> nextId{1};
    thread_local ThreadSlot slot;
    if (slot.id == 0) slot.id = nextId.fetch_add(1, std::memory_order_relaxed);
    return slot;
}

Queue& OwnQueue() {
    ThreadSlot& slot = Slot();
    if (!slot.queue) {
        slot.queue = std::make_shared<Queue>();
        Directory& d = Queues();
        std::lock_guard lock(d.mutex);
        d.queues[slot.id] = slot.queue;
    }
    return *slot.queue;
}

} // namespace

ThreadId GetCurrentThreadId() { return Slot().id; }

void EnsureMessageQueue() { OwnQueue(); }

bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::shared_ptr<Queue> queue;
    {
        Directory& d = Queues();
        std::lock_guard lock(d.mutex);
        auto it = d.queues.find(thread);
        if (it == d.queues.end()) return false;
        queue = it->second;
    }
    {
        std::lock_guard lock(queue->mutex);
        // A queue holding kMaxQueuedMessages refuses the post instead of growing.
        if (queue->messages.size() >= kMaxQueuedMessages) return false;
        queue->messages.push_back({message, wParam, lParam});
    }
    // Notifying after the lock is released keeps the woken thread from blocking at once on the
    // mutex.
    queue->ready.notify_one();
    return true;
}

std::optional<ThreadMessage> GetThreadMessage(std::optional<std::chrono::milliseconds> timeout) {
    Queue& q = OwnQueue();
    std::unique_lock lock(q.mutex);
    // The predicate makes a spurious wakeup go back to waiting.
    auto ready = [&] { return !q.messages.empty(); };
    if (timeout) {
        // wait_for with a predicate returns false only when the queue is still empty when the
        // timeout ends.
        if (!q.ready.wait_for(lock, *timeout, ready)) return std::nullopt;
    } else {
        q.ready.wait(lock, ready);
    }
    ThreadMessage m = q.messages.front();
    q.messages.pop_front();
    return m;
}

std::optional<ThreadMessage> PeekThreadMessage(bool remove) {
    Queue& q = OwnQueue();
    std::lock_guard lock(q.mutex);
    if (q.messages.empty()) return std::nullopt;
    ThreadMessage m = q.messages.front();
    // With remove false the message stays at the front for the next Get or Peek.
    if (remove) q.messages.pop_front();
    return m;
}

} // namespace tarnel
