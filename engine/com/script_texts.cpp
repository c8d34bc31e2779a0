#include "engine/com/script_texts.h"

#include "engine/as3/script_items.h"

namespace tarnel::com {

as2::ScriptText ScriptItemSourceText(const MovieDocument& doc, const ScriptItem& item) {
    if (item.ownerKind == 13) return as3::ClassItemText(item);
    return as2::ScriptItemText(doc.parser->catalog, item, doc.parser->image.version);
}

} // namespace tarnel::com
