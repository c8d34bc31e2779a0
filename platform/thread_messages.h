#pragma once
// Thread message queues: any thread posts a message (id and two values) to a
// thread by its id; the receiving thread gets its messages in posting order.
// A thread's queue exists from its first message call (or
// EnsureMessageQueue) until the thread ends; posting to a thread without a
// queue, or to one that has ended, fails.
#include <chrono>
#include <cstdint>
#include <optional>

namespace tarnel {

using ThreadId = uint32_t; // 0 is never a thread; ids are not reused

// Messages the engine's event thread understands.
constexpr uint32_t kMsgErrorEvent = 0x100;     // wParam: error code
constexpr uint32_t kMsgParseProgress = 0x101;  // wParam: 0..100
constexpr uint32_t kMsgExportProgress = 0x102; // wParam: 0..100
constexpr uint32_t kMsgNull = 0;               // does nothing; probes a queue
constexpr uint32_t kMsgQuit = 0xFFFFFFFF;      // ends the event thread

// Posts beyond this many unread messages fail, so a thread that stopped
// reading cannot make its queue grow without end.
constexpr size_t kMaxQueuedMessages = 10000;

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

ThreadId GetCurrentThreadId();
void EnsureMessageQueue();
bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Waits up to `timeout` (forever without one) for the next message.
std::optional<ThreadMessage> GetThreadMessage(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
// The next message without waiting; it stays queued unless `remove`.
std::optional<ThreadMessage> PeekThreadMessage(bool remove);

} // namespace tarnel
