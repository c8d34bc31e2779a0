/*
 * Walks a movie's records and hands each action container to a visitor, then splits a container
 * into its separate action lists. ForEachContainer recurses into sprite children, so nested clips
 * are covered. ListsOf treats DoAction and DefineButton bytes as one list and reads the other two
 * kinds into one list per condition or event. LoadMovie opens a file as a SWF document and gives
 * null when loading fails.
 */
#pragma once
// Every action list of a corpus movie, found by walking its records (sprite
// children included), with the bytes of the container that holds it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/button_conditions.h"
#include "engine/core/clip_actions.h"
#include "engine/core/movie_document.h"
#include "engine/core/records.h"
#include "engine/core/tag_record.h"

namespace tarnel::as2::test {

enum class Container { DoAction, DefineButton, ButtonConditions, ClipActions };

struct ActionContainer {
    Container kind;
    std::span<const uint8_t> bytes;
};

inline void ForEachContainer(const std::vector<RecordPtr>& records,
                             const std::function<void(const ActionContainer&)>& visit) {
    for (const RecordPtr& rec : records) {
        if (const auto* d = rec->As<DoActionRec>()) {
            visit({Container::DoAction, d->actions});
        } else if (const auto* b = rec->As<ButtonDef>()) {
            // A DefineButton2 with no action bytes is skipped, but a DefineButton is always
            // visited, even when its list is empty.
            if (rec->Code() == tag::DefineButton2) {
                if (!b->actions.empty()) visit({Container::ButtonConditions, b->actions});
            } else {
                visit({Container::DefineButton, b->actions});
            }
        } else if (const auto* p = rec->As<PlaceObject2Rec>()) {
            if (p->Has(place::HasClipActions)) visit({Container::ClipActions, p->clipActions});
        } else if (const auto* s = rec->As<SpriteDef>()) {
            ForEachContainer(s->children, visit);
        }
    }
}

// The action lists of one container (none when it cannot be read), copied
// out (clip action and button condition records own their lists).
inline std::vector<std::vector<uint8_t>> ListsOf(const ActionContainer& c, uint8_t version) {
    std::string error;
    std::vector<std::vector<uint8_t>> out;
    switch (c.kind) {
        case Container::DoAction:
        case Container::DefineButton: out.emplace_back(c.bytes.begin(), c.bytes.end()); break;
        case Container::ButtonConditions: {
            std::vector<ButtonCondition> conds;
            // The read's result and error are ignored, so the lists are whatever conds holds
            // afterwards. The same holds for the clip actions below.
            ReadButtonConditions(c.bytes, conds, error);
            for (ButtonCondition& b : conds) out.push_back(std::move(b.actions));
            break;
        }
        case Container::ClipActions: {
            std::vector<ClipEvent> events;
            ReadClipActions(c.bytes, version, events, error);
            for (ClipEvent& e : events) out.push_back(std::move(e.actions));
            break;
        }
    }
    return out;
}

inline std::unique_ptr<MovieDocument> LoadMovie(const std::filesystem::path& path) {
    auto doc = CreateDocument(path.string(), SourceKind::Swf);
    if (!LoadDocument(*doc)) return nullptr;
    return doc;
}

} // namespace tarnel::as2::test
