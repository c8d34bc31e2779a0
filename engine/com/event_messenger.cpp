/*
 * Runs one process-wide messenger thread that turns posted thread messages into sink calls. A map
 * from target id to connection point is shared under a mutex between the API callers and the
 * thread. Attach starts the thread when needed. Post sends the message to the thread with the
 * target id in lParam. The thread maps each message to an event DISPID and argument, looks up the
 * target under the lock, and fires outside it. Removing the last target sends the quit message and
 * ends the thread. The file also holds the ProcessState singleton.
 */
#include "engine/com/event_messenger.h"

#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/com/process_state.h"
#include "engine/com/tarnel_ids.h"

namespace tarnel::com {
namespace {

class Messenger {
public:
    EventTargetId Attach(ComPtr<ConnectionPoint> point) {
        std::lock_guard lock(mutex_);
        const EventTargetId id = nextId_++;
        // When the counter wraps, 0 is skipped so that no target is ever given id 0.
        if (nextId_ == 0) nextId_ = 1;
        targets_.emplace(id, std::move(point));
        // Start runs under the mutex and waits for the thread's id. Run does not take the mutex
        // before reporting its id, so this cannot deadlock.
        if (!thread_.joinable()) Start();
        return id;
    }

    void Detach(EventTargetId id) {
        std::thread ending;
        // Declared before the lock, so the last reference to the point is released only after the
        // mutex has been unlocked.
        ComPtr<ConnectionPoint> dropped;
        {
            std::lock_guard lock(mutex_);
            auto it = targets_.find(id);
            if (it == targets_.end()) return;
            dropped = std::move(it->second);
            targets_.erase(it);
            if (!targets_.empty() || !thread_.joinable()) return;
            // Clearing the id first makes Post drop any later events instead of sending them to a
            // thread that is ending.
            PostThreadMessage(threadId_.exchange(0), kMsgQuit, 0, 0);
            ending = std::move(thread_);
        }
        // Joined outside the lock: the messenger takes it for every message.
        if (ending.get_id() != std::this_thread::get_id()) ending.join();
        else ending.detach();
    }

    void Post(EventTargetId target, uint32_t message, uint32_t value) {
        const ThreadId thread = threadId_.load();
        // With no thread running, the event is dropped.
        if (thread != 0) PostThreadMessage(thread, message, value, static_cast<intptr_t>(target));
    }

    ThreadId Id() const { return threadId_.load(); }

private:
    void Start() {
        // The promise lives on Start's stack; this is valid because Start blocks in get() until
        // Run has called set_value.
        std::promise<ThreadId> started;
        std::future<ThreadId> id = started.get_future();
        thread_ = std::thread([this, &started] { Run(started); });
        threadId_.store(id.get());
    }

    void Run(std::promise<ThreadId>& started) {
        EnsureMessageQueue();
        started.set_value(GetCurrentThreadId());
        while (auto msg = GetThreadMessage()) {
            if (msg->message == kMsgQuit) break;
            DISPID event;
            Variant arg;
            switch (msg->message) {
                case kMsgErrorEvent:
                    event = event_id::OnErrorEvents;
                    arg = Variant::UI4(uint32_t(msg->wParam));
                    break;
                case kMsgParseProgress:
                    event = event_id::OnParseProcess;
                    arg = Variant::UI1(uint8_t(msg->wParam));
                    break;
                case kMsgExportProgress:
                    event = event_id::OnExportProcess;
                    arg = Variant::UI1(uint8_t(msg->wParam));
                    break;
                // Unknown messages are skipped.
                default: continue;
            }
            ComPtr<ConnectionPoint> point;
            {
                std::lock_guard lock(mutex_);
                // lParam carries the target id. A target detached after posting is no longer
                // found, and its event is dropped.
                auto it = targets_.find(static_cast<EventTargetId>(msg->lParam));
                if (it != targets_.end()) point = it->second;
            }
            // The sinks run without the mutex held, so they may attach or detach targets
            // themselves.
            if (point) point->Fire(event, {arg});
        }
    }

    std::mutex mutex_;
    std::unordered_map<EventTargetId, ComPtr<ConnectionPoint>> targets_;
    EventTargetId nextId_ = 1;
    std::thread thread_;
    std::atomic<ThreadId> threadId_{0};
};

Messenger& TheMessenger() {
    // Never destroyed: objects may still be released while the process exits.
    static Messenger* messenger = new Messenger;
    return *messenger;
}

} // namespace

EventTargetId AttachEventTarget(ComPtr<ConnectionPoint> point) { return TheMessenger().Attach(std::move(point)); }
void DetachEventTarget(EventTargetId target) { TheMessenger().Detach(target); }
void PostEvent(EventTargetId target, uint32_t message, uint32_t value) { TheMessenger().Post(target, message, value); }
ThreadId MessengerThreadId() { return TheMessenger().Id(); }

ProcessState& Process() {
    static ProcessState state;
    return state;
}

} // namespace tarnel::com
