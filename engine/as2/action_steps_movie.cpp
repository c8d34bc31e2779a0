// Movie clips and frames: the timeline statements, goto, getURL and its
// load forms, drags, tellTarget and ifFrameLoaded.
#include "engine/as2/action_decoder.h"

namespace tarnel::as2::decode {

namespace {

// Actions that print as a call of this name with their operands in the
// order they were pushed.
struct Statement {
    // The number of stack values the statement takes, printed as its arguments.
    uint8_t code;
    uint8_t arity;
    const char* name;
};

// Statements whose operands come straight from the stack. Only the names differ from the listing
// names.
constexpr Statement kStatements[] = {
    {actioncode::NextFrame, 0, "nextFrame"},
    {actioncode::PrevFrame, 0, "prevFrame"},
    {actioncode::Play, 0, "play"},
    {actioncode::Stop, 0, "stop"},
    {actioncode::ToggleQuality, 0, "toggleHighQuality"},
    {actioncode::StopSounds, 0, "stopAllSounds"},
    {actioncode::StopDrag, 0, "stopDrag"},
    {actioncode::RemoveSprite, 1, "removeMovieClip"},
    {actioncode::Trace, 1, "trace"},
    {actioncode::Call, 1, "call"},
    {actioncode::CloneSprite, 3, "duplicateMovieClip"},
};

// The level of a "_levelN" target ("_level" + n when it is computed), or null.
ExprPtr LevelOf(const Expr& target) {
    // A literal "_levelN" has 1 to 5 digits, because its length must be above 6 and below 12. A
    // leading zero is accepted only on its own: "_level0" gives 0 and "_level10" gives 10, while
    // "_level01" and "_levelx" give null.
    static constexpr std::string_view kLevel = "_level";
    if (target.kind == ExprKind::String && target.text.size() > kLevel.size() && target.text.size() < 12 &&
        target.text.compare(0, kLevel.size(), kLevel) == 0) {
        const std::string digits = target.text.substr(kLevel.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            (digits.size() == 1 || digits[0] != '0'))
            return NumberExpr(std::stod(digits));
    }
    // A computed target such as "_level" + n yields n itself.
    if (target.kind == ExprKind::Binary && (target.text == "+" || target.text == "add") &&
        target.args[0]->kind == ExprKind::String && target.args[0]->text == kLevel)
        return target.args[1];
    return nullptr;
}

// getURL2 as the statement that wrote it: the flags choose between getURL,
// loadMovie and loadVariables, a "_levelN" target between those and their
// *Num forms, and an empty URL loaded into a clip or level is an unload.
ExprPtr UrlCall(const GetUrl2Operands& u, ExprPtr url, ExprPtr target) {
    // A level is looked for only when the loadTarget flag is clear. A "_levelN" target then
    // selects a *Num form.
    const ExprPtr level = u.loadTarget ? nullptr : LevelOf(*target);
    const bool noUrl = url->kind == ExprKind::String && url->text.empty();
    std::string name;
    // Arguments start as the URL, then the level number if there is one, otherwise the target.
    std::vector<ExprPtr> args{url, level ? level : target};
    if (u.loadVariables) {
        name = level ? "loadVariablesNum" : "loadVariables";
    } else if (noUrl && u.method == 0 && (u.loadTarget || level)) {
        name = level ? "unloadMovieNum" : "unloadMovie";
        args.erase(args.begin());
    } else if (u.loadTarget || level) {
        name = level ? "loadMovieNum" : "loadMovie";
    } else {
        name = "getURL";
        // A plain getURL with no method and an empty literal target keeps only the URL.
        if (u.method == 0 && target->kind == ExprKind::String && target->text.empty()) args.pop_back();
    }
    // Method 3 appends nothing.
    if (u.method == 1) args.push_back(StringExpr("GET"));
    if (u.method == 2) args.push_back(StringExpr("POST"));
    return CallExpr(name, std::move(args));
}

// startDrag(target, lock) with the four bounds when it constrains.
void StartDrag(Stack& st, Sink& sink) {
    // The target is on top, then the lock flag, then the constrain flag.
    ExprPtr target = Pop(st), lock = Pop(st), constrain = Pop(st);
    double c = 0;
    std::vector<ExprPtr> args{target, lock};
    // The four bounds are popped only when constrain is a nonzero literal number. They come off in
    // reverse, y2 first, and print as x1, y1, x2, y2.
    if (LiteralNumber(*constrain, c) && c != 0) {
        ExprPtr y2 = Pop(st), x2 = Pop(st), y1 = Pop(st), x1 = Pop(st);
        args.insert(args.end(), {x1, y1, x2, y2});
    }
    sink.Emit(ExprStmt(CallExpr("startDrag", std::move(args))));
}

} // namespace

// Returns the index of the next action to decode, or kNoIndex when the action at i is not a movie
// action, so that other steps can try it.
size_t Decoder::StepMovie(const Region& r, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    for (const Statement& s : kStatements) {
        if (s.code != a.code) continue;
        std::vector<ExprPtr> args(s.arity);
        // Pops into the last slot first, so the arguments print in push order.
        for (size_t k = s.arity; k-- > 0;) args[k] = Pop(st);
        sink.Emit(ExprStmt(CallExpr(s.name, std::move(args))));
        return i + 1;
    }
    switch (a.code) {
        case actioncode::StartDrag: StartDrag(st, sink); return i + 1;
        case actioncode::GotoFrame:
        case actioncode::GotoLabel: return Goto(r, i, sink);
        case actioncode::GotoFrame2: {
            GotoFrame2Operands g;
            ReadGotoFrame2(a.operands, g);
            // A scene bias prints as a scene given by the number of frames before it.
            std::vector<ExprPtr> args{Pop(st)};
            if (g.hasSceneBias) args.insert(args.begin(), NumberExpr(g.sceneBias));
            sink.Emit(ExprStmt(CallExpr(g.play ? "gotoAndPlay" : "gotoAndStop", std::move(args))));
            return i + 1;
        }
        case actioncode::GetUrl: {
            GetUrlOperands u;
            if (!ReadGetUrl(a.operands, options_.swfVersion, u)) {
                Marker(sink, "// [malformed getURL]");
                return i + 1;
            }
            // A getURL action carries its URL and target as operands. An empty target is left out.
            std::vector<ExprPtr> args{StringExpr(u.url)};
            if (!u.target.empty()) args.push_back(StringExpr(u.target));
            sink.Emit(ExprStmt(CallExpr("getURL", std::move(args))));
            return i + 1;
        }
        case actioncode::GetUrl2: {
            GetUrl2Operands u;
            ReadGetUrl2(a.operands, u);
            ExprPtr target = Pop(st), url = Pop(st);
            sink.Emit(ExprStmt(UrlCall(u, std::move(url), std::move(target))));
            return i + 1;
        }
        case actioncode::SetTarget:
        case actioncode::SetTarget2: {
            std::string name;
            if (a.code == actioncode::SetTarget) ReadStringOperand(a.operands, options_.swfVersion, name);
            ExprPtr target = a.code == actioncode::SetTarget ? StringExpr(name) : Pop(st);
            // Any open tellTarget is closed first. An empty literal target only closes, which is
            // how setTarget("") ends a tellTarget.
            sink.CloseTell();
            if (!(target->kind == ExprKind::String && target->text.empty())) sink.OpenTell(target);
            return i + 1;
        }
        case actioncode::WaitForFrame:
        case actioncode::WaitForFrame2: return IfFrameLoaded(r, st, i, sink);
        default: return kNoIndex;
    }
}

// gotoAndPlay and gotoAndStop compile to a goto followed by play or stop.
size_t Decoder::Goto(const Region& r, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    const bool byFrame = a.code == actioncode::GotoFrame;
    uint16_t f = 0;
    std::string label;
    if (byFrame ? !ReadU16(a.operands, f) : !ReadStringOperand(a.operands, options_.swfVersion, label)) {
        Marker(sink, "// [malformed goto]");
        return i + 1;
    }
    // Frame operands are stored counting from 0 and printed counting from 1: 0 prints as
    // gotoAndStop(1).
    ExprPtr frame = byFrame ? NumberExpr(f + 1.0) : StringExpr(label);
    auto nextIs = [&](uint8_t code) {
        // The next action is absorbed only if it lies inside the region and no loop closes back to
        // it. If a loop started there, absorbing it would take away that loop's first action.
        return i + 1 < acts_.size() && acts_[i + 1].code == code && acts_[i + 1].position < r.end &&
               flow_.loopCloses[i + 1].empty();
    };
    const bool play = nextIs(actioncode::Play);
    sink.Emit(ExprStmt(CallExpr(play ? "gotoAndPlay" : "gotoAndStop", {frame})));
    // A following play gives gotoAndPlay and a following stop gives gotoAndStop. Either one is
    // consumed and decoding resumes two actions on. With neither, gotoAndStop is printed and only
    // the goto is consumed.
    return play || nextIs(actioncode::Stop) ? i + 2 : i + 1;
}

size_t Decoder::IfFrameLoaded(const Region& r, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    WaitForFrameOperands w;
    const bool byNumber = a.code == actioncode::WaitForFrame;
    if (!(byNumber ? ReadWaitForFrame(a.operands, w) : ReadWaitForFrame2(a.operands, w))) {
        Marker(sink, "// [malformed waitForFrame]");
        return i + 1;
    }
    // The numbered form adds 1 to its frame. The stack form pops its frame expression.
    ExprPtr frame = byNumber ? NumberExpr(w.frame + 1.0) : Pop(st);
    // The body is the skip count's actions after this one, clipped to the region. Example: i = 4
    // and skip 2 give endIdx 7, so the body is actions 5 and 6.
    const size_t endIdx = std::min(i + 1 + w.skip, IndexFrom(r.end));
    // The body's end offset is the start of action endIdx, or the end of all code when the skip
    // runs past the last action. Either is clipped to r.end.
    const uint32_t end = endIdx < acts_.size() ? std::min(acts_[endIdx].position, r.end) : std::min(endAll_, r.end);
    // The body is decoded on a copy of the stack, so values it pushes or pops do not change the
    // stack outside the block.
    Stack ws = Copy(st);
    StmtList body = Block(Inner(r, a.Next(), end, end), ws);
    sink.Emit(BlockStmt(StmtKind::Other, {"ifFrameLoaded(", frame, ") {"}, std::move(body)));
    // Decoding continues at the action at the body's end offset.
    return IndexFrom(end);
}

} // namespace tarnel::as2::decode
