#pragma once
// The process-wide event thread. Anything in the engine raises a client
// event by posting a thread message (error code, parse progress, export
// progress) for one FlashMain; the messenger turns each message into a call
// of that object's connected sinks. Sinks are bound to their client's
// apartment, so the client receives the calls on its own thread, in posting
// order, after the call that caused them has returned.
#include <cstdint>

#include "platform/com_ptr.h"
#include "platform/connection_point.h"
#include "platform/thread_messages.h"

namespace tarnel::com {

// Names the FlashMain an event is for; 0 is never used.
using EventTargetId = uint32_t;

// Registers an object's connection point and makes sure the messenger runs.
// Returns the id to post events for.
EventTargetId AttachEventTarget(ComPtr<ConnectionPoint> point);
// Forgets the target; events still queued for it are dropped. The messenger
// ends when its last target is gone.
void DetachEventTarget(EventTargetId target);

// Posts one event without waiting. `message` is kMsgErrorEvent,
// kMsgParseProgress or kMsgExportProgress.
void PostEvent(EventTargetId target, uint32_t message, uint32_t value);

// The messenger's thread id, 0 while none runs.
ThreadId MessengerThreadId();

} // namespace tarnel::com
