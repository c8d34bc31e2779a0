#pragma once
// The source text of a script item: ActionScript 1/2 scripts through the
// action decompiler, ActionScript 3 classes through the class printer.
#include "engine/as2/script_text.h"
#include "engine/core/movie_document.h"

namespace tarnel::com {

as2::ScriptText ScriptItemSourceText(const MovieDocument& doc, const ScriptItem& item);

} // namespace tarnel::com
