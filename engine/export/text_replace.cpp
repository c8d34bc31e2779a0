/*
 * Changes an edit text record's text and colour in place and keeps the sizes around it consistent.
 * The catalog lookup gives a const record, so FindOwnedRecord finds the same object among the
 * records held in mainTags, descending into sprites, in order to change it. After the fields
 * change, the body is encoded again to rebuild the header, the movie's file length moves by the
 * change in record size, and every TextItem that points at the record is updated from it.
 */
#include "engine/export/text_replace.h"

#include <algorithm>

#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

// The record that owns target, searched through sprites, for changing it.
Record* FindOwnedRecord(std::vector<RecordPtr>& records, const Record* target) {
    // Depth first, matching by address, so only the record object found in the catalog matches,
    // not an equal copy.
    for (RecordPtr& r : records) {
        if (r.get() == target) return r.get();
        if (auto* s = r->As<SpriteDef>())
            if (Record* found = FindOwnedRecord(s->children, target)) return found;
    }
    return nullptr;
}

} // namespace

Status ReplaceText(MovieDocument& doc, std::string_view newText, uint32_t id, Rgba color) {
    if (!doc.parser || !doc.parser->loaded) return Status::Fail("no movie is open");
    if (id == 0) return Status::Fail("no text id");
    MovieParser& parser = *doc.parser;
    Catalog& catalog = parser.catalog;
    const Record* found = catalog.Lookup(id);
    if (!found) return Status::Fail("no record with id " + std::to_string(id));
    // Succeeds without changing anything, so doc.modified stays as it was.
    if (found->Code() != tag::DefineEditText || !found->As<EditTextDef>())
        return Status::Ok(); // static texts and the rest keep their records
    Record* rec = FindOwnedRecord(catalog.mainTags, found);
    if (!rec) return Status::Fail("edit text " + std::to_string(id) + " is not part of the movie");
    EditTextDef& edit = *rec->As<EditTextDef>();

    // The stored text cannot hold a NUL: it ends the string.
    const std::string text(newText.substr(0, newText.find('\0')));
    // With no HasText the old length counts as 0, so delta is the whole new length. Example: old
    // "abc" (3) and new "hello" (5) give delta 2, and a MaxLength of 10 becomes 12; a delta of -5
    // on a MaxLength of 3 clamps to 0.
    const int64_t oldLength = edit.Has(editflag::HasText) ? int64_t(edit.initialText.size()) : 0;
    const int64_t delta = int64_t(text.size()) - oldLength;

    edit.color = color;
    edit.flags |= editflag::HasTextColor;
    if (!text.empty()) {
        edit.flags |= editflag::HasText;
        edit.initialText = text;
    } else {
        edit.flags &= uint16_t(~editflag::HasText);
        edit.initialText.clear();
    }
    if (edit.Has(editflag::HasMaxLength))
        edit.maxLength = static_cast<uint16_t>(std::clamp<int64_t>(int64_t(edit.maxLength) + delta, 0, 0xFFFF));
    // Only a longer text sets these flags; a shorter or equal one leaves them as they are.
    if (parser.image.version > 5 && delta > 0) edit.flags |= editflag::AutoSize | editflag::Multiline;

    // Measured before the header is rewritten, so that change is the new record size minus the old
    // one.
    const uint32_t oldSize = rec->DataSize();
    const uint32_t length = static_cast<uint32_t>(EncodeRecordBody(*rec).size());
    rec->header.code = tag::DefineEditText;
    rec->header.length = length;
    rec->header.headerSize = static_cast<uint8_t>(TagHeaderSize(tag::DefineEditText, length));
    // Short header form: the code shifted above six bits, with the length in the low six bits. A
    // length of 63 or more stores 0x3F there, the marker of the long form.
    rec->header.raw = static_cast<uint16_t>(tag::DefineEditText << 6 | (length < 63 ? length : 0x3F));
    const int64_t change = int64_t(rec->DataSize()) - int64_t(oldSize);
    parser.image.fileLength =
        static_cast<uint32_t>(std::clamp<int64_t>(int64_t(parser.image.fileLength) + change, 0, 0xFFFFFFFF));

    // Each catalog text item built from this record gets the new colour, text and size.
    for (TextItem& item : catalog.texts) {
        if (item.record != rec) continue;
        item.hasColor = true;
        item.color = color;
        item.hasText = edit.Has(editflag::HasText);
        item.initialText = edit.initialText;
        item.dataSize = rec->DataSize();
    }
    doc.modified = true;
    return Status::Ok();
}

} // namespace tarnel
