#pragma once
// A test client of the engine object: creates Tarnel.FlashMain through the
// COM layer (the server library beside the test program), connects a sink
// that records every event with the thread it arrived on, and pumps this
// thread's apartment. Movies are built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/com/flash_interfaces.h"
#include "engine/com/tarnel_ids.h"
#include "engine/core/movie_builder.h"
#include "engine/core/record_write.h"
#include "engine/core/records.h"
#include "engine/core/tag_record.h"
#include "platform/apartment.h"
#include "platform/com_ptr.h"
#include "platform/object_creation.h"
#include "support/test_support.h"

namespace tarnel::test {

using Bytes = std::vector<uint8_t>;

struct Event {
    DISPID id = 0;
    uint32_t value = 0;
    std::thread::id thread;
    bool duringCall = false; // raised while the client was inside an engine call
};

class RecordingSink final : public ComObject<com::IFlashMainEvents> {
public:
    explicit RecordingSink(const std::atomic<bool>* inCall) : inCall_(inCall) {}
    HRESULT GetIDsOfNames(const OLECHAR* const*, uint32_t, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) override {
        Variant v;
        const VARTYPE vt = id == com::event_id::OnErrorEvents ? VT_UI4 : VT_UI1;
        if (FAILED(GetDispatchArg(params, 0, vt, &v))) return E_INVALIDARG;
        events.push_back({id, vt == VT_UI4 ? v.ulVal : v.bVal, std::this_thread::get_id(), inCall_->load()});
        return S_OK;
    }
    std::vector<Event> events; // touched on the client thread only

private:
    const std::atomic<bool>* inCall_;
};

// One engine object with its sink, on the calling thread (which must stay
// the same for the client's life).
class EngineClient {
public:
    EngineClient() {
        EXPECT_TRUE(SUCCEEDED(CoInitialize()));
        HRESULT hr = CreateInstanceByProgId("Tarnel.FlashMain", &main);
        EXPECT_EQ(hr, S_OK);
        if (!main) return;
        ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(main.As(&container), S_OK);
        EXPECT_EQ(container->FindConnectionPoint(com::kIidFlashMainEvents, point.Put()), S_OK);
        sink = MakeObject<RecordingSink>(&inCall_);
        EXPECT_EQ(point->Advise(sink->GetUnknown(), &cookie), S_OK);
    }
    ~EngineClient() {
        if (point) point->Unadvise(cookie);
        point.Reset();
        main.Reset();
        sink.Reset();
        CoUninitialize();
    }

    // Runs an engine call flagged as "inside a call" for the sink.
    template <class F>
    auto Call(F&& f) {
        inCall_.store(true);
        auto r = f(main.Get());
        inCall_.store(false);
        return r;
    }

    // Pumps until `done` holds or the timeout passes; false on timeout.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            CoWaitAndDispatch(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Pumps for a moment, for events that are not expected to come.
    void PumpBriefly() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) CoWaitAndDispatch(std::chrono::milliseconds(20));
    }

    // Waits for a parse's 100: one that follows its 0 (a parse closed just
    // after it ended may still have its 100 on the way).
    bool WaitProgress100() {
        return PumpUntil([&] {
            const std::vector<uint32_t> p = Progress();
            auto zero = std::find(p.rbegin(), p.rend(), 0u);
            return zero != p.rend() && std::find(p.rbegin(), zero, 100u) != zero;
        });
    }
    size_t Count(DISPID id, uint32_t value) const {
        size_t n = 0;
        for (const Event& e : sink->events) n += e.id == id && e.value == value;
        return n;
    }
    std::vector<uint32_t> Errors() const {
        std::vector<uint32_t> out;
        for (const Event& e : sink->events)
            if (e.id == com::event_id::OnErrorEvents) out.push_back(e.value);
        return out;
    }
    std::vector<uint32_t> Progress() const {
        std::vector<uint32_t> out;
        for (const Event& e : sink->events)
            if (e.id == com::event_id::OnParseProcess) out.push_back(e.value);
        return out;
    }
    void ClearEvents() { sink->events.clear(); }
    // Closes the movie and forgets every event raised so far: closing waits
    // for the workers, and FileName without a movie raises error 1 after
    // whatever they posted.
    void Drain() {
        main->CloseFile();
        const size_t before = Count(com::event_id::OnErrorEvents, com::error_code::NoMovie);
        Bstr name;
        main->get_FileName(name.Put());
        PumpUntil([&] { return Count(com::event_id::OnErrorEvents, com::error_code::NoMovie) > before; });
        ClearEvents();
    }

    // Opens and parses a movie file; true when it became ready.
    bool OpenAndParse(const std::string& path, bool projector = false) {
        Bstr p = Bstr::FromUtf8(path);
        Drain();
        if ((projector ? main->OpenFileFromEXE(p.Get()) : main->OpenFileFromSWF(p.Get())) != S_OK) return false;
        if (main->ParseSWF() != S_OK) return false;
        if (!WaitProgress100()) return false;
        VARIANT_BOOL ready = VARIANT_FALSE;
        main->get_IsReady(&ready);
        return ready != VARIANT_FALSE;
    }

    ComPtr<com::IFlashMain> main;
    ComPtr<IConnectionPoint> point;
    ComPtr<RecordingSink> sink;
    uint32_t cookie = 0;

private:
    std::atomic<bool> inCall_{false};
};

// The export progress values posted so far, and whether 100 came last.
inline std::vector<uint32_t> ExportProgress(const EngineClient& c) {
    std::vector<uint32_t> out;
    for (const Event& e : c.sink->events)
        if (e.id == com::event_id::OnExportProcess) out.push_back(e.value);
    return out;
}

inline bool ExportEnded(const EngineClient& c) {
    const std::vector<uint32_t> p = ExportProgress(c);
    return !p.empty() && p.back() == 100;
}

// ---- movies

inline RawRecord Rec(uint16_t code, Bytes body = {}) { return RawRecord{code, std::move(body)}; }

template <class Def>
Bytes Body(uint16_t code, Def def) {
    Record r;
    r.header.code = code;
    r.body = std::move(def);
    return EncodeRecordBody(r);
}

// Background, a font, two edit texts, a shape placed on frame 1 and inside
// a two-frame sprite that frame 2 places, a frame script.
inline Bytes RichMovie() {
    FontDef font;
    font.id = 1;
    font.flags = fontflag::Bold | fontflag::Ansi;
    font.name = "Verdana";
    EditTextDef full;
    full.id = 2;
    full.bounds = {0, 2000, 0, 400};
    full.flags = editflag::HasText | editflag::WordWrap | editflag::Multiline | editflag::HasTextColor |
                 editflag::HasFont | editflag::HasLayout | editflag::AutoSize;
    full.fontId = 1;
    full.fontHeight = 240;
    full.color = {10, 20, 30, 40};
    full.leftMargin = 5;
    full.rightMargin = 6;
    full.indent = 7;
    full.leading = -2;
    full.variableName = "score";
    full.initialText = "h\xC3\xA9llo";
    EditTextDef bare;
    bare.id = 3;
    bare.bounds = {0, 100, 0, 100};
    ShapeDef shape;
    shape.id = 4;
    shape.bounds = {-20, 400, -40, 800};
    shape.shapeData = {0, 0, 0, 0};
    PlaceObject2Rec place;
    place.flags = place::HasCharacter | place::HasMatrix | place::HasName;
    place.depth = 1;
    place.id = 4;
    place.matrix.translateX = 100;
    place.matrix.translateY = 200;
    place.name = "inst";
    PlaceObject2Rec placeSprite;
    placeSprite.flags = place::HasCharacter;
    placeSprite.depth = 2;
    placeSprite.id = 5;
    MovieLayout layout;
    layout.frameCount = 2;
    return BuildMovie(
        layout, {
                    Rec(tag::SetBackgroundColor, {0x11, 0x22, 0x33}),
                    Rec(tag::DefineFont2, Body(tag::DefineFont2, font)),
                    Rec(tag::DefineEditText, Body(tag::DefineEditText, full)),
                    Rec(tag::DefineEditText, Body(tag::DefineEditText, bare)),
                    Rec(tag::DefineShape, Body(tag::DefineShape, shape)),
                    Rec(tag::DefineSprite, EncodeSpriteBody(5, 2,
                                                            {Rec(tag::PlaceObject2, Body(tag::PlaceObject2, place)),
                                                             Rec(tag::ShowFrame), Rec(tag::ShowFrame), Rec(tag::End)})),
                    Rec(tag::PlaceObject2, Body(tag::PlaceObject2, place)),
                    Rec(tag::DoAction, {0}),
                    Rec(tag::ShowFrame),
                    Rec(tag::PlaceObject2, Body(tag::PlaceObject2, placeSprite)),
                    Rec(tag::ShowFrame),
                    Rec(tag::End),
                });
}

// A movie whose walk takes a while: many frames, each moving one shape.
inline Bytes LargeMovie(int frames) {
    ShapeDef shape;
    shape.id = 1;
    shape.bounds = {0, 100, 0, 100};
    shape.shapeData = {0, 0, 0, 0};
    std::vector<RawRecord> records{Rec(tag::DefineShape, Body(tag::DefineShape, shape))};
    for (int i = 0; i < frames; ++i) {
        PlaceObject2Rec move;
        move.flags = (i == 0 ? place::HasCharacter : place::Move) | place::HasMatrix;
        move.depth = 1;
        move.id = 1;
        move.matrix.translateX = i % 1000;
        records.push_back(Rec(tag::PlaceObject2, Body(tag::PlaceObject2, move)));
        records.push_back(Rec(tag::ShowFrame));
    }
    records.push_back(Rec(tag::End));
    MovieLayout layout;
    layout.frameCount = static_cast<uint16_t>(std::min(frames, 65535));
    return BuildMovie(layout, records);
}

} // namespace tarnel::test
