/*
 * Decodes the body of one movie record into a typed structure chosen by its tag code, and inflates
 * lossless image data on request. ParseRecord bounds a BitReader to the record's length and passes
 * it to ReadRecordBody, which dispatches through ReadStructure to a reader for that kind of
 * record. Each reader fills fields in the order the format lays them out and keeps large payloads
 * as raw bytes through Rest. A reader that refuses its data, or a read that overruns the record,
 * leaves a GenericTag holding the record's bytes unchanged; bytes left after a successful read are
 * kept as trailing.
 */
#include "engine/core/record_read.h"

#include <algorithm>
#include <zlib.h>

#include "engine/core/decompress.h"

namespace tarnel {
namespace {

// Skips to the next byte boundary first, so unread bits of a partly read byte are dropped, then
// takes every byte left in the record.
ByteVec Rest(BitReader& r) {
    r.Align();
    return r.Bytes(r.Remaining());
}

// Each flag bit adds one optional field, in this order: 0x01 in point, 0x02 out point, 0x04 loop
// count, 0x08 an envelope. The envelope's one-byte count precedes its points. The loop stops at an
// overrun, so a count larger than the data adds no further points.
void ReadSoundInfo(BitReader& r, SoundInfo& s) {
    s.flags = r.UI8();
    if (s.flags & 0x01) s.inPoint = r.UI32();
    if (s.flags & 0x02) s.outPoint = r.UI32();
    if (s.flags & 0x04) s.loopCount = r.UI16();
    if (s.flags & 0x08) {
        unsigned n = r.UI8();
        for (unsigned i = 0; i < n && !r.Overrun(); ++i) {
            EnvelopePoint p;
            p.pos44 = r.UI32();
            p.left = r.UI16();
            p.right = r.UI16();
            s.envelope.push_back(p);
        }
    }
}

// Reads a two-byte count, then that many id and string pairs. Stopping at an overrun keeps an
// oversized count from adding many empty entries.
std::vector<AssetEntry> ReadAssets(BitReader& r) {
    std::vector<AssetEntry> out;
    unsigned n = r.UI16();
    for (unsigned i = 0; i < n && !r.Overrun(); ++i) {
        AssetEntry e;
        e.id = r.UI16();
        e.name = r.String();
        out.push_back(std::move(e));
    }
    return out;
}

// Shape records are not decoded here; everything after the header fields is kept raw. DefineShape4
// has an extra edge rectangle and a flag byte before them.
bool ReadShape(uint16_t code, BitReader& r, ShapeDef& s) {
    s.id = r.UI16();
    ReadRect(r, s.bounds);
    if (code == tag::DefineShape4) {
        ReadRect(r, s.edgeBounds);
        s.flags4 = r.UI8();
    }
    s.shapeData = Rest(r);
    return true;
}

// endEdgesOffset is stored as read and not checked against the morph data, which stays raw.
bool ReadMorph(uint16_t code, BitReader& r, MorphShapeDef& m) {
    m.id = r.UI16();
    ReadRect(r, m.startBounds);
    ReadRect(r, m.endBounds);
    if (code == tag::DefineMorphShape2) {
        ReadRect(r, m.startEdgeBounds);
        ReadRect(r, m.endEdgeBounds);
        m.flags2 = r.UI8();
    }
    m.endEdgesOffset = r.UI32();
    m.morphData = Rest(r);
    return true;
}

bool ReadJpeg(uint16_t code, BitReader& r, JpegImageDef& j) {
    j.id = r.UI16();
    if (code == tag::DefineBitsJPEG3) {
        uint32_t alphaOffset = r.UI32();
        // The alpha offset is the length of the image part, and the rest is alpha data. With 100
        // bytes left and an offset of 60, the image gets 60 bytes and the alpha gets 40. An offset
        // above what remains refuses the record.
        if (r.Overrun() || alphaOffset > r.Remaining()) return false;
        j.imageData = r.Bytes(alphaOffset);
        j.alphaData = Rest(r);
    } else {
        j.imageData = Rest(r);
    }
    return true;
}

bool ReadLossless(BitReader& r, LosslessImageDef& img) {
    img.id = r.UI16();
    img.format = r.UI8();
    img.width = r.UI16();
    img.height = r.UI16();
    // Only format 3 carries a colour-table size byte. The pixels stay compressed until
    // InflateLosslessData is called.
    if (img.format == 3) img.colorTableSize = r.UI8();
    if (r.Overrun()) return false;
    img.zlibData = Rest(r);
    return true;
}

bool ReadPlace2(uint16_t code, BitReader& r, PlaceObject2Rec& p) {
    using namespace place;
    p.flags = r.UI8();
    // Only PlaceObject3 has the second flag byte; for PlaceObject2, flags2 keeps its default.
    if (code == tag::PlaceObject3) p.flags2 = r.UI8();
    p.depth = r.UI16();
    // The class name sits between depth and character id, so it must be read here. PlaceObject3
    // has it when HasClassName is set, or when both HasImage and HasCharacter are.
    if (code == tag::PlaceObject3 && (p.Has2(HasClassName) || (p.Has2(HasImage) && p.Has(HasCharacter))))
        p.className = r.String();
    if (p.Has(HasCharacter)) p.id = r.UI16();
    if (p.Has(HasMatrix)) ReadMatrix(r, p.matrix);
    if (p.Has(HasColorTransform)) ReadCxForm(r, p.colorTransform, true);
    if (p.Has(HasRatio)) p.ratio = r.UI16();
    if (p.Has(HasName)) p.name = r.String();
    if (p.Has(HasClipDepth)) p.clipDepth = r.UI16();
    if (code == tag::PlaceObject3) {
        if (p.Has2(HasFilterList)) ReadFilterList(r, p.filters);
        if (p.Has2(HasBlendMode)) p.blendMode = r.UI8();
        if (p.Has2(HasCacheAsBitmap)) p.bitmapCache = r.UI8();
        if (p.Has2(HasVisible)) p.visible = r.UI8();
        if (p.Has2(OpaqueBackground)) p.background = ReadRgba(r);
    }
    // Clip actions run to the end of the record and are kept undecoded.
    if (p.Has(HasClipActions)) p.clipActions = Rest(r);
    return true;
}

bool ReadButton(uint16_t code, BitReader& r, ButtonDef& b) {
    const bool v2 = code == tag::DefineButton2;
    b.id = r.UI16();
    size_t actionField = 0;
    uint16_t actionOffset = 0;
    if (v2) {
        b.flags = r.UI8();
        // The action offset counts from the position of its own field, so that position is saved
        // before the offset is read.
        actionField = r.BytePos();
        actionOffset = r.UI16();
    }
    for (;;) {
        uint8_t flags = r.UI8();
        // A zero flags byte ends the character records. An overrun also ends them, so missing data
        // cannot loop.
        if (flags == 0 || r.Overrun()) break;
        ButtonCharRecord br;
        br.flags = flags;
        br.id = r.UI16();
        br.depth = r.UI16();
        ReadMatrix(r, br.matrix);
        // Only DefineButton2 records carry a colour transform and, by their flags, filters and a
        // blend mode.
        if (v2) {
            ReadCxForm(r, br.colorTransform, true);
            if (flags & buttonstate::HasFilterList) ReadFilterList(r, br.filters);
            if (flags & buttonstate::HasBlendMode) br.blendMode = r.UI8();
        }
        b.records.push_back(std::move(br));
    }
    // If the offset field is at byte 3 and the records end at byte 20, only an action offset of 17
    // is accepted by the check below.
    if (r.Overrun()) return false;
    // The condition actions must follow the records directly; anything else
    // is kept whole as a generic record.
    if (v2 && actionOffset != 0 && actionField + actionOffset != r.BytePos()) return false;
    // With a zero offset and bytes left over, the button is accepted without actions, and
    // ParseRecord keeps those bytes as trailing.
    if (v2 && actionOffset == 0 && r.Remaining() > 0) return true; // trailing bytes, no actions
    b.actions = Rest(r);
    return true;
}

bool ReadFont1(BitReader& r, FontDef& f) {
    f.id = r.UI16();
    const size_t tableStart = r.BytePos();
    const size_t tableBytes = r.Remaining();
    // A record holding only the id is accepted as a font with no glyphs.
    if (tableBytes == 0) return true;
    uint16_t first = r.UI16();
    size_t n = first / 2u;
    // The first offset also gives the table's size in bytes, so the glyph count is half of it. A
    // value below 2 gives no glyphs and is refused, as is one pointing past the data.
    if (n == 0 || first > tableBytes) return false;
    std::vector<uint32_t> offsets{first};
    for (size_t i = 1; i < n && !r.Overrun(); ++i) offsets.push_back(r.UI16());
    if (r.Overrun()) return false;
    // Every offset must point past the table and stay within the data.
    for (uint32_t o : offsets)
        if (o < 2 * n || o > tableBytes) return false;
    f.glyphOffsets.reserve(n);
    // Offsets are rebased to the glyph shapes that follow the table: first 6 gives n 3, and
    // offsets 6, 10, 14 become 0, 4, 8.
    for (uint32_t o : offsets) f.glyphOffsets.push_back(static_cast<uint32_t>(o - 2 * n));
    r.SeekByte(tableStart + 2 * n);
    f.glyphShapes = Rest(r);
    return true;
}

bool ReadFont23(BitReader& r, FontDef& f) {
    using namespace fontflag;
    f.id = r.UI16();
    f.flags = r.UI8();
    f.languageCode = r.UI8();
    unsigned nameLen = r.UI8();
    ByteVec name = r.Bytes(nameLen);
    f.name.assign(name.begin(), name.end());
    const size_t n = r.UI16();
    if (r.Overrun()) return false;
    const bool wideOffsets = f.flags & WideOffsets;
    const size_t offSize = wideOffsets ? 4 : 2;
    const size_t tableStart = r.BytePos();
    const size_t avail = r.Remaining();
    // The whole offset table must fit in the remaining data before any of it is read.
    if (n * offSize > avail) return false;
    std::vector<uint32_t> offsets(n);
    for (size_t i = 0; i < n; ++i) offsets[i] = wideOffsets ? r.UI32() : r.UI16();
    // All offsets count from tableStart, and the table holds n glyph offsets plus the code-table
    // offset. So with two-byte offsets and n 2, the glyph shapes begin at 6.
    const size_t tableSize = (n + 1) * offSize;
    uint32_t codeOffset = 0;
    // With no glyphs and no room for a code-table offset, the font has neither. codeOffset stays
    // 0, and no glyph shapes are taken.
    if (n == 0 && r.Remaining() < offSize) {
        f.hasCodeTableOffset = false;
    } else {
        codeOffset = wideOffsets ? r.UI32() : r.UI16();
        // The code table must start after the offset table and within the data.
        if (r.Overrun() || codeOffset < tableSize || codeOffset > avail) return false;
    }
    f.glyphOffsets.reserve(n);
    for (uint32_t o : offsets) {
        // No glyph may start past the code table. With n 2, offsets 6 and 20 and codeOffset 34,
        // the stored offsets are 0 and 14, and 28 bytes of shapes are taken.
        if (o < tableSize || o > codeOffset) return false;
        f.glyphOffsets.push_back(static_cast<uint32_t>(o - tableSize));
    }
    if (f.hasCodeTableOffset) {
        f.glyphShapes = r.Bytes(codeOffset - tableSize);
        // Leaves the reader on the first code-table entry, which codeOffset places relative to
        // tableStart.
        r.SeekByte(tableStart + codeOffset);
    }
    // WideCodes makes every code, here and in the kerning pairs, two bytes instead of one.
    const bool wideCodes = f.flags & WideCodes;
    f.codeTable.reserve(n);
    for (size_t i = 0; i < n && !r.Overrun(); ++i) f.codeTable.push_back(wideCodes ? r.UI16() : r.UI8());
    // The layout block holds three metrics, n advances, n bounds rectangles, then a two-byte
    // kerning count.
    if (f.flags & HasLayout) {
        f.ascent = r.SI16();
        f.descent = r.SI16();
        f.leading = r.SI16();
        f.advances.reserve(n);
        for (size_t i = 0; i < n && !r.Overrun(); ++i) f.advances.push_back(r.SI16());
        f.glyphBounds.reserve(n);
        for (size_t i = 0; i < n && !r.Overrun(); ++i) {
            Rect b;
            ReadRect(r, b);
            f.glyphBounds.push_back(b);
        }
        unsigned k = r.UI16();
        for (unsigned i = 0; i < k && !r.Overrun(); ++i) {
            KerningPair p;
            p.code1 = wideCodes ? r.UI16() : r.UI8();
            p.code2 = wideCodes ? r.UI16() : r.UI8();
            p.adjustment = r.SI16();
            f.kerning.push_back(p);
        }
    }
    return true;
}

bool ReadFontInfo(uint16_t code, BitReader& r, FontInfoDef& fi) {
    fi.fontId = r.UI16();
    unsigned nameLen = r.UI8();
    ByteVec name = r.Bytes(nameLen);
    fi.name.assign(name.begin(), name.end());
    fi.flags = r.UI8();
    if (code == tag::DefineFontInfo2) fi.languageCode = r.UI8();
    if (r.Overrun()) return false;
    // Flag bit 0x01 selects two-byte codes. Codes are read while a whole code remains, so an odd
    // last byte is left for ParseRecord to keep as trailing.
    if (fi.flags & 0x01) {
        while (r.Remaining() >= 2) fi.codeTable.push_back(r.UI16());
    } else {
        while (r.Remaining() >= 1) fi.codeTable.push_back(r.UI8());
    }
    return true;
}

bool ReadText(uint16_t code, BitReader& r, StaticTextDef& t) {
    t.id = r.UI16();
    ReadRect(r, t.bounds);
    ReadMatrix(r, t.matrix);
    t.glyphBits = r.UI8();
    t.advanceBits = r.UI8();
    // Bit widths above 32 are refused before any glyph field is read with them.
    if (t.glyphBits > 32 || t.advanceBits > 32) return false;
    for (;;) {
        uint8_t flags = r.UI8();
        // A zero flags byte ends the text runs; an overrun ends them too.
        if (flags == 0 || r.Overrun()) break;
        TextRun run;
        run.flags = flags;
        // Fields follow a fixed order: font id, colour, x, y, then height. Height comes with the
        // font id under 0x08. The colour is RGBA for DefineText2 and RGB otherwise.
        if (flags & 0x08) run.fontId = r.UI16();
        if (flags & 0x04) run.color = code == tag::DefineText2 ? ReadRgba(r) : ReadRgb(r);
        if (flags & 0x01) run.xOffset = r.SI16();
        if (flags & 0x02) run.yOffset = r.SI16();
        if (flags & 0x08) run.height = r.UI16();
        unsigned n = r.UI8();
        run.glyphs.reserve(n);
        for (unsigned i = 0; i < n && !r.Overrun(); ++i) {
            TextGlyph g;
            g.index = r.UB(t.glyphBits);
            g.advance = r.SB(t.advanceBits);
            run.glyphs.push_back(g);
        }
        // Glyph entries are bit-packed, so each run is padded to a byte before the next flags
        // byte.
        r.Align();
        t.runs.push_back(std::move(run));
    }
    return true;
}

bool ReadEditText(BitReader& r, EditTextDef& e) {
    using namespace editflag;
    e.id = r.UI16();
    ReadRect(r, e.bounds);
    // The first flag byte becomes the high byte, so its bits sit at 0x100 and above.
    e.flags = static_cast<uint16_t>(r.UI8() << 8);
    e.flags |= r.UI8();
    if (e.Has(HasFont)) e.fontId = r.UI16();
    if (e.Has(HasFontClass)) e.fontClass = r.String();
    // A height follows whenever a font is named, by id or by class.
    if (e.Has(HasFont) || e.Has(HasFontClass)) e.fontHeight = r.UI16();
    if (e.Has(HasTextColor)) e.color = ReadRgba(r);
    if (e.Has(HasMaxLength)) e.maxLength = r.UI16();
    if (e.Has(HasLayout)) {
        e.align = r.UI8();
        e.leftMargin = r.UI16();
        e.rightMargin = r.UI16();
        e.indent = r.UI16();
        e.leading = r.SI16();
    }
    // The variable name is always present, even when empty. The initial text follows only under
    // HasText.
    e.variableName = r.String();
    if (e.Has(HasText)) e.initialText = r.String();
    return true;
}

bool ReadSceneLabels(BitReader& r, SceneLabelsRec& s) {
    // Scenes come first, then frame labels. Each list is a variable-length count followed by
    // number and name pairs.
    for (auto* list : {&s.scenes, &s.labels}) {
        uint32_t n = r.EncodedU32();
        for (uint32_t i = 0; i < n && !r.Overrun(); ++i) {
            NumberedName e;
            e.number = r.EncodedU32();
            e.name = r.String();
            list->push_back(std::move(e));
        }
    }
    return true;
}

// Replaces whatever the variant held with a default T and returns it, so each reader starts from
// fresh fields.
template <class T>
T& Emplace(RecordBody& out) {
    return out.emplace<T>();
}

bool ReadStructure(uint16_t code, BitReader& r, RecordBody& out) {
    // Every case returns its reader's answer. ReadRecordBody also rejects the result when the
    // reader overran the record.
    switch (code) {
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4: return ReadShape(code, r, Emplace<ShapeDef>(out));
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: return ReadMorph(code, r, Emplace<MorphShapeDef>(out));
        case tag::DefineBits:
        case tag::DefineBitsJPEG2:
        case tag::DefineBitsJPEG3: return ReadJpeg(code, r, Emplace<JpegImageDef>(out));
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: return ReadLossless(r, Emplace<LosslessImageDef>(out));
        case tag::PlaceObject: {
            auto& p = Emplace<PlaceObjectRec>(out);
            p.id = r.UI16();
            p.depth = r.UI16();
            ReadMatrix(r, p.matrix);
            // The colour transform is optional and counts as present only when bytes remain after
            // the matrix.
            p.hasColorTransform = !r.Overrun() && r.Remaining() > 0;
            if (p.hasColorTransform) ReadCxForm(r, p.colorTransform, false);
            return true;
        }
        case tag::PlaceObject2:
        case tag::PlaceObject3: return ReadPlace2(code, r, Emplace<PlaceObject2Rec>(out));
        case tag::RemoveObject: {
            auto& ro = Emplace<RemoveObjectRec>(out);
            ro.id = r.UI16();
            ro.depth = r.UI16();
            return true;
        }
        // RemoveObject2 carries only a depth, so the record's id keeps its default.
        case tag::RemoveObject2: Emplace<RemoveObjectRec>(out).depth = r.UI16(); return true;
        case tag::DefineButton:
        case tag::DefineButton2: return ReadButton(code, r, Emplace<ButtonDef>(out));
        case tag::SetBackgroundColor: {
            auto& c = Emplace<SetBackgroundColorRec>(out);
            c.r = r.UI8();
            c.g = r.UI8();
            c.b = r.UI8();
            return true;
        }
        case tag::DefineFont: return ReadFont1(r, Emplace<FontDef>(out));
        case tag::DefineFont2:
        case tag::DefineFont3: return ReadFont23(r, Emplace<FontDef>(out));
        case tag::DefineFontInfo:
        case tag::DefineFontInfo2: return ReadFontInfo(code, r, Emplace<FontInfoDef>(out));
        case tag::DefineText:
        case tag::DefineText2: return ReadText(code, r, Emplace<StaticTextDef>(out));
        case tag::DefineEditText: return ReadEditText(r, Emplace<EditTextDef>(out));
        case tag::DoAction: Emplace<DoActionRec>(out).actions = Rest(r); return true;
        case tag::DoInitAction: {
            auto& d = Emplace<DoActionRec>(out);
            d.spriteId = r.UI16();
            d.actions = Rest(r);
            return true;
        }
        case tag::DefineSound: {
            auto& s = Emplace<SoundDef>(out);
            s.id = r.UI16();
            // The four bit fields of 4, 2, 1 and 1 bits fill exactly one byte, which leaves the
            // sample count byte-aligned.
            s.format = static_cast<uint8_t>(r.UB(4));
            s.rate = static_cast<uint8_t>(r.UB(2));
            s.size = static_cast<uint8_t>(r.UB(1));
            s.type = static_cast<uint8_t>(r.UB(1));
            s.sampleCount = r.UI32();
            s.data = Rest(r);
            return true;
        }
        case tag::StartSound: {
            auto& s = Emplace<StartSoundRec>(out);
            s.soundId = r.UI16();
            ReadSoundInfo(r, s.info);
            return true;
        }
        case tag::DefineButtonSound: {
            auto& s = Emplace<ButtonSoundDef>(out);
            s.buttonId = r.UI16();
            for (int i = 0; i < 4; ++i) {
                s.soundIds[i] = r.UI16();
                // A zero sound id means that state has no sound and no info block follows.
                if (s.soundIds[i]) ReadSoundInfo(r, s.infos[i]);
            }
            return true;
        }
        case tag::SoundStreamHead:
        case tag::SoundStreamHead2: {
            auto& h = Emplace<SoundStreamHeadRec>(out);
            h.playback = r.UI8();
            h.stream = r.UI8();
            h.sampleCount = r.UI16();
            // The two-byte latency field is read only when Compression() returns 2 and two bytes
            // remain.
            if (h.Compression() == 2 && !r.Overrun() && r.Remaining() >= 2) {
                h.hasLatencySeek = true;
                h.latencySeek = r.SI16();
            }
            return true;
        }
        case tag::DefineButtonCxform: {
            auto& b = Emplace<ButtonCxformRec>(out);
            b.buttonId = r.UI16();
            ReadCxForm(r, b.colorTransform, false);
            return true;
        }
        case tag::DefineSprite: {
            auto& s = Emplace<SpriteDef>(out);
            // Only the sprite's id and frame count are read. The sprite's own records remain in
            // the reader, so ParseRecord keeps them as trailing.
            s.id = r.UI16();
            s.frameCount = r.UI16();
            return true;
        }
        case tag::FrameLabel: {
            auto& f = Emplace<FrameLabelRec>(out);
            f.name = r.String();
            // A single byte after the name sets the anchor; without it, hasAnchor stays false.
            if (!r.Overrun() && r.Remaining() > 0) {
                f.hasAnchor = true;
                f.anchor = r.UI8();
            }
            return true;
        }
        case tag::ExportAssets:
        // Both codes share one layout, a count of id and name pairs.
        case tag::SymbolClass: Emplace<AssetListRec>(out).assets = ReadAssets(r); return true;
        case tag::ImportAssets:
        case tag::ImportAssets2: {
            auto& im = Emplace<ImportAssetsRec>(out);
            im.url = r.String();
            if (code == tag::ImportAssets2) {
                im.reserved1 = r.UI8();
                im.reserved2 = r.UI8();
            }
            im.assets = ReadAssets(r);
            return true;
        }
        case tag::DefineVideoStream: {
            auto& v = Emplace<VideoStreamDef>(out);
            v.id = r.UI16();
            v.numFrames = r.UI16();
            v.width = r.UI16();
            v.height = r.UI16();
            v.flags = r.UI8();
            v.codec = r.UI8();
            return true;
        }
        case tag::VideoFrame: {
            auto& v = Emplace<VideoFrameRec>(out);
            v.streamId = r.UI16();
            v.frameNum = r.UI16();
            v.data = Rest(r);
            return true;
        }
        case tag::FileAttributes: Emplace<FileAttributesRec>(out).flags = r.UI32(); return true;
        case tag::DefineFontAlignZones: {
            auto& z = Emplace<FontAlignZonesRec>(out);
            z.fontId = r.UI16();
            z.csmHint = r.UI8();
            z.zones = Rest(r);
            return true;
        }
        case tag::DoABC: {
            auto& a = Emplace<DoAbcRec>(out);
            a.flags = r.UI32();
            a.name = r.String();
            a.abc = Rest(r);
            return true;
        }
        case tag::DoABCDefine: {
            auto& a = Emplace<DoAbcRec>(out);
            // DoABCDefine has no flags or name; the whole body is the code block.
            a.hasFlagsAndName = false;
            a.abc = Rest(r);
            return true;
        }
        case tag::DefineSceneAndFrameLabelData: return ReadSceneLabels(r, Emplace<SceneLabelsRec>(out));
        case tag::DefineScalingGrid: {
            auto& g = Emplace<ScalingGridRec>(out);
            g.id = r.UI16();
            ReadRect(r, g.splitter);
            return true;
        }
        // Any other code is refused here and is kept as a GenericTag.
        default: return false;
    }
}

} // namespace

// Returns the byte size the inflated data should have, or 0 for an unknown format. Width and
// height are widened to 64 bits first, so the products cannot overflow.
uint64_t LosslessInflatedSize(uint8_t format, uint16_t width, uint16_t height, uint8_t colorTableSize, bool withAlpha) {
    const uint64_t w = width, h = height;
    switch (format) {
        // The colour table has colorTableSize + 1 entries of 3 or 4 bytes, and each pixel row is
        // padded to a multiple of 4. Width 5, height 2 and size 255 without alpha give 768 + 8 × 2
        // = 784.
        case 3: return (uint64_t{colorTableSize} + 1) * (withAlpha ? 4 : 3) + ((w + 3) & ~uint64_t{3}) * h;
        // Two bytes per pixel, with each row padded to 4: width 3 gives 6 bytes rounded to 8 per
        // row.
        case 4: return ((w * 2 + 3) & ~uint64_t{3}) * h;
        // Four bytes per pixel with no row padding: width 10 and height 10 give 400.
        case 5: return w * h * 4;
        default: return 0;
    }
}

ByteVec InflateLosslessData(const LosslessImageDef& img, bool withAlpha) {
    ByteVec pixels;
    uint64_t want = LosslessInflatedSize(img.format, img.width, img.height, img.colorTableSize, withAlpha);
    // An unknown format, a zero-sized image or no compressed data gives an empty result.
    if (want == 0 || img.zlibData.empty()) return pixels;
    // Never more than the image needs, nor more than the data could inflate to.
    want = std::min<uint64_t>(want, MaxInflatedSize(img.zlibData.size()));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return pixels;
    try {
        // An allocation failure yields an empty result rather than an exception.
        pixels.resize(static_cast<size_t>(want));
    } catch (const std::bad_alloc&) {
        inflateEnd(&zs);
        return {};
    }
    zs.next_in = const_cast<Bytef*>(img.zlibData.data());
    // zlib counts bytes in uInt, so both lengths are clamped to fit it.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(img.zlibData.size(), 0x7fffffff));
    zs.next_out = pixels.data();
    zs.avail_out = static_cast<uInt>(std::min<uint64_t>(want, 0x7fffffff));
    // A single Z_FINISH call inflates into the buffer. Its return value is not examined, so the
    // output is whatever was produced before the stream ended, failed or the buffer filled.
    inflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    // Shrinks the buffer to the bytes actually produced, which can be fewer than the image needs.
    pixels.resize(produced);
    return pixels;
}

// Answers from its own list of numeric codes without consulting ReadStructure. Changing the codes
// ReadStructure handles does not change this answer.
bool HasStructureReader(uint16_t code) {
    switch (code) {
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 17:
        case 18:
        case 20:
        case 21:
        case 22:
        case 23:
        case 26:
        case 28:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 39:
        case 43:
        case 45:
        case 46:
        case 48:
        case 56:
        case 57:
        case 59:
        case 60:
        case 61:
        case 62:
        case 69:
        case 70:
        case 71:
        case 73:
        case 75:
        case 76:
        case 78:
        case 82:
        case 83:
        case 84:
        case 86: return true;
        default: return false;
    }
}

// A refused body, or a read that ran past the record, turns the body into an empty GenericTag and
// returns false. ParseRecord then fills that GenericTag with the raw bytes.
bool ReadRecordBody(uint16_t code, BitReader& r, RecordBody& out) {
    if (!ReadStructure(code, r, out) || r.Overrun()) {
        out.emplace<GenericTag>();
        return false;
    }
    return true;
}

// Builds the owned Record for one header. body must point at the record's first body byte and hold
// header.length bytes.
RecordPtr ParseRecord(const TagRecord& header, uint32_t imageOffset, const uint8_t* body) {
    auto rec = std::make_unique<Record>();
    rec->header = header;
    rec->offset = imageOffset;
    // The reader is bounded to the record's own length, so no reader can reach the next record.
    BitReader r(body, header.length);
    if (ReadRecordBody(header.code, r, rec->body)) {
        r.Align();
        // Bytes after the decoded fields, aligned to a byte, are kept so the record can be rebuilt
        // exactly.
        if (r.Remaining() > 0) rec->trailing.assign(body + r.BytePos(), body + header.length);
    } else if (header.length > 0) {
        std::get<GenericTag>(rec->body).body.assign(body, body + header.length);
    }
    return rec;
}

} // namespace tarnel
