#pragma once
// The core's progress, error and stop channel, turned into posted events for
// one FlashMain.
#include <atomic>

#include "engine/com/event_messenger.h"
#include "engine/core/event_channel.h"

namespace tarnel::com {

class PostingChannel final : public EventChannel {
public:
    PostingChannel(EventTargetId target, const std::atomic<bool>* stop) : target_(target), stop_(stop) {}

    // Only changes are posted (the walk reports after every record), and the
    // walk never reports completion: 100 is the worker's own last word.
    void ParseProgress(uint8_t percent) override;
    void Error(uint32_t code) override { PostEvent(target_, kMsgErrorEvent, code); }
    bool StopRequested() const override { return stop_ && stop_->load(); }

private:
    const EventTargetId target_;
    const std::atomic<bool>* const stop_;
    int last_ = -1;
};

} // namespace tarnel::com
