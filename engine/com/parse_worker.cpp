#include "engine/com/parse_worker.h"

#include <algorithm>

#include "engine/com/posting_channel.h"
#include "engine/com/process_state.h"
#include "engine/as3/script_items.h"

namespace tarnel::com {

void PostingChannel::ParseProgress(uint8_t percent) {
    const int value = std::min<int>(percent, 99);
    if (value == last_) return;
    last_ = value;
    Process().lastParseProgress.store(static_cast<uint8_t>(value));
    PostEvent(target_, kMsgParseProgress, static_cast<uint32_t>(value));
}

void RunParseWorker(ParseRequest request) {
    ProcessState& process = Process();
    process.parseWorkers.fetch_add(1);
    PostingChannel channel(request.target, request.stop);
    channel.ParseProgress(0);

    bool cancelled = false;
    MovieDocument& doc = *request.doc;
    if (!doc.fileExists) {
        channel.Error(error_code::FileMissing);
    } else if (Status st = LoadDocument(doc, &channel, as3::ListAbcScriptItems); !st) {
        // A load stopped by CloseFile is a cancellation, not a failure.
        cancelled = channel.StopRequested();
        if (!cancelled && st.errorCode != 0) channel.Error(static_cast<uint32_t>(st.errorCode));
    } else {
        cancelled = WalkCancelled(*doc.parser);
        doc.ready.store(!cancelled);
    }
    // Done before the last word, so that a client may parse again as soon
    // as it hears 100.
    process.parseWorkers.fetch_sub(1);
    request.running->store(false);
    // A cancelled parse says nothing more: its closer is not listening.
    if (!cancelled) {
        process.lastParseProgress.store(100);
        PostEvent(request.target, kMsgParseProgress, 100);
    }
}

} // namespace tarnel::com
