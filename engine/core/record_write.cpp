/*
 * Turns parsed records back into tag bytes. A BodyWriter visitor holds the target writer and the
 * record's code, and std::visit picks the writer for the body's type; the code chooses the fields
 * that only some tag versions carry. EncodeRecordBody writes one body into a fresh writer and
 * appends its trailing bytes, and WriteRecord puts a header carrying that length in front of it.
 * Sprites are the exception: they are written straight into the outer writer, their children go
 * through WriteRecord in turn, and the length is patched in afterwards. Counts the format caps are
 * clamped, and some flags are raised to match what is actually written.
 */
#include "engine/core/record_write.h"

#include <algorithm>

namespace tarnel {
namespace {

// A list that cannot be stored leaves an empty one, so the record stays whole.
void WriteFilters(BitWriter& w, const std::vector<Filter>& filters) {
    if (!WriteFilterList(w, filters)) w.UI8(0);
}

void WriteSoundInfo(BitWriter& w, const SoundInfo& s) {
    // Flags follow the content so that the envelope count always matches.
    uint8_t flags = s.flags;
    // An envelope with points forces HasEnvelope; if the flag is set but the envelope is empty, a
    // count of 0 is written.
    if (!s.envelope.empty()) flags |= 0x08;
    w.UI8(flags);
    if (flags & 0x01) w.UI32(s.inPoint);
    if (flags & 0x02) w.UI32(s.outPoint);
    if (flags & 0x04) w.UI16(s.loopCount);
    if (flags & 0x08) {
        // The envelope count is a UI8, so only the first 255 points are written.
        const size_t n = std::min<size_t>(s.envelope.size(), 255);
        w.UI8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) {
            w.UI32(s.envelope[i].pos44);
            w.UI16(s.envelope[i].left);
            w.UI16(s.envelope[i].right);
        }
    }
}

void WriteAssets(BitWriter& w, const std::vector<AssetEntry>& assets) {
    // The count is a UI16; entries past 65535 are not written.
    const size_t n = std::min<size_t>(assets.size(), 0xffff);
    w.UI16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.UI16(assets[i].id);
        w.String(assets[i].name);
    }
}

// Writes the characters of a string that must not hold a NUL, then the NUL.
void WriteCString(BitWriter& w, const std::string& s) { w.String(std::string_view(s.c_str())); }

// Several tag versions share one struct, so the writers test `code` to decide which version-only
// fields to emit. `w` may be the outer stream when a sprite writes its children in place.
struct BodyWriter {
    BitWriter& w;
    uint16_t code;

    void operator()(const GenericTag& g) { w.Bytes(g.body); }

    void operator()(const ShapeDef& s) {
        w.UI16(s.id);
        WriteRect(w, s.bounds);
        // DefineShape4 puts edge bounds and its flag byte between the bounds and the shape data.
        if (code == tag::DefineShape4) {
            WriteRect(w, s.edgeBounds);
            w.UI8(s.flags4);
        }
        w.Bytes(s.shapeData);
    }

    void operator()(const MorphShapeDef& m) {
        w.UI16(m.id);
        WriteRect(w, m.startBounds);
        WriteRect(w, m.endBounds);
        if (code == tag::DefineMorphShape2) {
            WriteRect(w, m.startEdgeBounds);
            WriteRect(w, m.endEdgeBounds);
            w.UI8(m.flags2);
        }
        // The end-edges offset is written as stored, not derived from morphData.
        w.UI32(m.endEdgesOffset);
        w.Bytes(m.morphData);
    }

    void operator()(const JpegImageDef& j) {
        w.UI16(j.id);
        // The UI32 length tells a reader where the alpha plane begins. With a 1000-byte image, the
        // alpha starts at body offset 2 + 4 + 1000.
        if (code == tag::DefineBitsJPEG3) {
            w.UI32(static_cast<uint32_t>(j.imageData.size()));
            w.Bytes(j.imageData);
            w.Bytes(j.alphaData);
        } else {
            w.Bytes(j.imageData);
        }
    }

    void operator()(const LosslessImageDef& img) {
        w.UI16(img.id);
        w.UI8(img.format);
        w.UI16(img.width);
        w.UI16(img.height);
        // Only colour-mapped images (format 3) carry the colour table size byte.
        if (img.format == 3) w.UI8(img.colorTableSize);
        w.Bytes(img.zlibData);
    }

    void operator()(const PlaceObjectRec& p) {
        w.UI16(p.id);
        w.UI16(p.depth);
        WriteMatrix(w, p.matrix);
        if (p.hasColorTransform) {
            CxForm cx = p.colorTransform;
            // PlaceObject uses the colour transform without alpha. A copy is changed so that the
            // record itself is left untouched.
            cx.hasAlpha = false;
            WriteCxForm(w, cx);
        }
    }

    void operator()(const PlaceObject2Rec& p) {
        using namespace place;
        w.UI8(p.flags);
        if (code == tag::PlaceObject3) w.UI8(p.flags2);
        w.UI16(p.depth);
        // In PlaceObject3 the class name comes before the character id. It is written for
        // HasClassName, or when HasImage and HasCharacter are both set.
        if (code == tag::PlaceObject3 && (p.Has2(HasClassName) || (p.Has2(HasImage) && p.Has(HasCharacter))))
            WriteCString(w, p.className);
        if (p.Has(HasCharacter)) w.UI16(p.id);
        if (p.Has(HasMatrix)) WriteMatrix(w, p.matrix);
        if (p.Has(HasColorTransform)) {
            CxForm cx = p.colorTransform;
            // PlaceObject2 and PlaceObject3 always use the colour transform with alpha.
            cx.hasAlpha = true;
            WriteCxForm(w, cx);
        }
        if (p.Has(HasRatio)) w.UI16(p.ratio);
        if (p.Has(HasName)) WriteCString(w, p.name);
        if (p.Has(HasClipDepth)) w.UI16(p.clipDepth);
        if (code == tag::PlaceObject3) {
            if (p.Has2(HasFilterList)) WriteFilters(w, p.filters);
            if (p.Has2(HasBlendMode)) w.UI8(p.blendMode);
            if (p.Has2(HasCacheAsBitmap)) w.UI8(p.bitmapCache);
            if (p.Has2(HasVisible)) w.UI8(p.visible);
            if (p.Has2(OpaqueBackground)) WriteRgba(w, p.background);
        }
        // Clip actions run to the end of the body, so they must come last and are written raw.
        if (p.Has(HasClipActions)) w.Bytes(p.clipActions);
    }

    // RemoveObject2 carries only the depth.
    void operator()(const RemoveObjectRec& r) {
        if (code == tag::RemoveObject) w.UI16(r.id);
        w.UI16(r.depth);
    }

    void operator()(const ButtonDef& b) {
        const bool v2 = code == tag::DefineButton2;
        // The character records go into a separate buffer so their size is known before writing
        // the action offset, which comes ahead of them.
        BitWriter recs;
        for (const ButtonCharRecord& br : b.records) {
            const uint8_t flags = br.flags == 0 ? uint8_t{buttonstate::Up} : br.flags; // 0 would end the list
            recs.UI8(flags);
            recs.UI16(br.id);
            recs.UI16(br.depth);
            WriteMatrix(recs, br.matrix);
            if (v2) {
                CxForm cx = br.colorTransform;
                cx.hasAlpha = true;
                WriteCxForm(recs, cx);
                if (flags & buttonstate::HasFilterList) WriteFilters(recs, br.filters);
                if (flags & buttonstate::HasBlendMode) recs.UI8(br.blendMode);
            }
        }
        // A zero byte ends the character record list.
        recs.UI8(0);
        const ByteVec& recBytes = recs.Buffer();
        w.UI16(b.id);
        if (v2) {
            w.UI8(b.flags);
            // Counted from the offset field itself; 0 means no condition actions.
            const size_t offset = b.actions.empty() ? 0 : 2 + recBytes.size();
            // For example, 40 bytes of records give an offset of 42. An offset too large for a
            // UI16 is written as 0.
            w.UI16(static_cast<uint16_t>(offset <= 0xffff ? offset : 0));
        }
        w.Bytes(recBytes);
        w.Bytes(b.actions);
    }

    void operator()(const SetBackgroundColorRec& c) {
        w.UI8(c.r);
        w.UI8(c.g);
        w.UI8(c.b);
    }

    void operator()(const FontDef& f) {
        // DefineFont's offset table holds n UI16 entries measured from the table start, so 2*n is
        // added. With 3 glyphs, a glyph at shape offset 10 is written as 16.
        if (code == tag::DefineFont) {
            const size_t n = f.glyphOffsets.size();
            // A glyph-less DefineFont has no offset table; the shape bytes follow the id directly.
            if (n == 0) {
                w.UI16(f.id);
                w.Bytes(f.glyphShapes);
                return;
            }
            w.UI16(f.id);
            for (uint32_t o : f.glyphOffsets) w.UI16(static_cast<uint16_t>(2 * n + o));
            w.Bytes(f.glyphShapes);
            return;
        }
        using namespace fontflag;
        const size_t n = f.glyphOffsets.size();
        uint8_t flags = f.flags;
        const uint64_t narrowTable = (n + 1) * 2;
        // Wide offsets are forced when a narrow table plus the shapes exceeds 0xffff. With 10
        // glyphs the table is 22 bytes, so 65520 bytes of shapes give 65542 and switch to wide.
        if (narrowTable + f.glyphShapes.size() > 0xffff) flags |= WideOffsets;
        bool wideCodes = flags & WideCodes;
        // Any code above 0xff, in the code table or in a kerning pair, forces wide codes.
        for (uint16_t c : f.codeTable)
            if (c > 0xff) wideCodes = true;
        for (const KerningPair& k : f.kerning)
            if (k.code1 > 0xff || k.code2 > 0xff) wideCodes = true;
        if (wideCodes) flags |= WideCodes;
        const bool wideOffsets = flags & WideOffsets;
        // The table has one extra entry, the code table offset. With 10 glyphs and wide offsets it
        // is 44 bytes.
        const uint64_t tableSize = (n + 1) * (wideOffsets ? 4 : 2);

        w.UI16(f.id);
        w.UI8(flags);
        w.UI8(f.languageCode);
        // The name length is a UI8, so the name is cut to 255 bytes.
        const size_t nameLen = std::min<size_t>(f.name.size(), 255);
        w.UI8(static_cast<uint8_t>(nameLen));
        w.Bytes(reinterpret_cast<const uint8_t*>(f.name.data()), nameLen);
        w.UI16(static_cast<uint16_t>(n));
        auto putOffset = [&](uint64_t v) {
            if (wideOffsets) w.UI32(static_cast<uint32_t>(v));
            else w.UI16(static_cast<uint16_t>(v));
        };
        // Glyph offsets are stored relative to the start of the offset table, not to the shapes.
        for (uint32_t o : f.glyphOffsets) putOffset(tableSize + o);
        // The code table offset points just past the shapes. It is left out only for a glyph-less
        // font without layout whose hasCodeTableOffset is false.
        if (f.hasCodeTableOffset || n > 0 || (flags & HasLayout)) putOffset(tableSize + f.glyphShapes.size());
        w.Bytes(f.glyphShapes);
        for (size_t i = 0; i < n; ++i) {
            // Exactly n codes are written: missing entries become 0 and extra entries are dropped.
            uint16_t c = i < f.codeTable.size() ? f.codeTable[i] : 0;
            if (wideCodes) w.UI16(c);
            else w.UI8(static_cast<uint8_t>(c));
        }
        if (flags & HasLayout) {
            w.SI16(f.ascent);
            w.SI16(f.descent);
            w.SI16(f.leading);
            // Advances and bounds are padded to n entries, with 0 and an empty Rect.
            for (size_t i = 0; i < n; ++i) w.SI16(i < f.advances.size() ? f.advances[i] : 0);
            for (size_t i = 0; i < n; ++i) WriteRect(w, i < f.glyphBounds.size() ? f.glyphBounds[i] : Rect{});
            // The kerning count is a UI16; pairs past 65535 are not written.
            const size_t k = std::min<size_t>(f.kerning.size(), 0xffff);
            w.UI16(static_cast<uint16_t>(k));
            for (size_t i = 0; i < k; ++i) {
                if (wideCodes) {
                    w.UI16(f.kerning[i].code1);
                    w.UI16(f.kerning[i].code2);
                } else {
                    w.UI8(static_cast<uint8_t>(f.kerning[i].code1));
                    w.UI8(static_cast<uint8_t>(f.kerning[i].code2));
                }
                w.SI16(f.kerning[i].adjustment);
            }
        }
    }

    void operator()(const FontInfoDef& fi) {
        // Codes are wide when the flag asks for it, always for DefineFontInfo2, or when any code
        // is above 0xff.
        bool wide = (fi.flags & 0x01) || code == tag::DefineFontInfo2;
        for (uint16_t c : fi.codeTable)
            if (c > 0xff) wide = true;
        w.UI16(fi.fontId);
        const size_t nameLen = std::min<size_t>(fi.name.size(), 255);
        w.UI8(static_cast<uint8_t>(nameLen));
        w.Bytes(reinterpret_cast<const uint8_t*>(fi.name.data()), nameLen);
        // The flag byte is written to match the code width actually used.
        w.UI8(static_cast<uint8_t>(wide ? (fi.flags | 0x01) : fi.flags));
        if (code == tag::DefineFontInfo2) w.UI8(fi.languageCode);
        for (uint16_t c : fi.codeTable) {
            if (wide) w.UI16(c);
            else w.UI8(static_cast<uint8_t>(c));
        }
    }

    void operator()(const StaticTextDef& t) {
        unsigned glyphBits = t.glyphBits, advanceBits = t.advanceBits;
        for (const TextRun& run : t.runs) {
            for (const TextGlyph& g : run.glyphs) {
                // The bit widths grow to fit the largest glyph index and advance, but never drop
                // below the stored values.
                glyphBits = std::max(glyphBits, UnsignedBitCount(g.index));
                advanceBits = std::max(advanceBits, SignedBitCount(g.advance));
            }
        }
        w.UI16(t.id);
        WriteRect(w, t.bounds);
        WriteMatrix(w, t.matrix);
        w.UI8(static_cast<uint8_t>(glyphBits));
        w.UI8(static_cast<uint8_t>(advanceBits));
        for (const TextRun& run : t.runs) {
            // A flags byte of 0 would end the run list, so 0x80 is written instead. No optional
            // fields follow, because the checks below still read run.flags.
            w.UI8(run.flags == 0 ? uint8_t{0x80} : run.flags);
            if (run.flags & 0x08) w.UI16(run.fontId);
            if (run.flags & 0x04) {
                // DefineText2 stores the colour as RGBA, DefineText as RGB.
                if (code == tag::DefineText2) WriteRgba(w, run.color);
                else WriteRgb(w, run.color);
            }
            if (run.flags & 0x01) w.SI16(run.xOffset);
            if (run.flags & 0x02) w.SI16(run.yOffset);
            if (run.flags & 0x08) w.UI16(run.height);
            // The glyph count is a UI8; glyphs past 255 in a run are dropped.
            const size_t n = std::min<size_t>(run.glyphs.size(), 255);
            w.UI8(static_cast<uint8_t>(n));
            for (size_t i = 0; i < n; ++i) {
                w.UB(run.glyphs[i].index, glyphBits);
                w.SB(run.glyphs[i].advance, advanceBits);
            }
            // Glyph entries are bit-packed, so the writer aligns to a byte before the next run's
            // flag byte.
            w.Align();
        }
        // A zero byte ends the list of runs.
        w.UI8(0);
    }

    void operator()(const EditTextDef& e) {
        using namespace editflag;
        w.UI16(e.id);
        WriteRect(w, e.bounds);
        // The first flag byte holds the high eight bits.
        w.UI8(static_cast<uint8_t>(e.flags >> 8));
        w.UI8(static_cast<uint8_t>(e.flags));
        if (e.Has(HasFont)) w.UI16(e.fontId);
        if (e.Has(HasFontClass)) WriteCString(w, e.fontClass);
        // The font height is present whenever a font id or a font class is present.
        if (e.Has(HasFont) || e.Has(HasFontClass)) w.UI16(e.fontHeight);
        if (e.Has(HasTextColor)) WriteRgba(w, e.color);
        if (e.Has(HasMaxLength)) w.UI16(e.maxLength);
        if (e.Has(HasLayout)) {
            w.UI8(e.align);
            w.UI16(e.leftMargin);
            w.UI16(e.rightMargin);
            w.UI16(e.indent);
            w.SI16(e.leading);
        }
        WriteCString(w, e.variableName);
        if (e.Has(HasText)) WriteCString(w, e.initialText);
    }

    void operator()(const DoActionRec& d) {
        if (code == tag::DoInitAction) w.UI16(d.spriteId);
        w.Bytes(d.actions);
    }

    void operator()(const SoundDef& s) {
        w.UI16(s.id);
        // The format, rate, size and type bit fields fill the one byte after the id.
        w.UB(s.format, 4);
        w.UB(s.rate, 2);
        w.UB(s.size, 1);
        w.UB(s.type, 1);
        w.UI32(s.sampleCount);
        w.Bytes(s.data);
    }

    void operator()(const StartSoundRec& s) {
        w.UI16(s.soundId);
        WriteSoundInfo(w, s.info);
    }

    void operator()(const ButtonSoundDef& s) {
        w.UI16(s.buttonId);
        for (int i = 0; i < 4; ++i) {
            w.UI16(s.soundIds[i]);
            // A sound id of 0 means that state has no sound, so no SoundInfo follows it.
            if (s.soundIds[i]) WriteSoundInfo(w, s.infos[i]);
        }
    }

    void operator()(const SoundStreamHeadRec& h) {
        w.UI8(h.playback);
        w.UI8(h.stream);
        w.UI16(h.sampleCount);
        if (h.hasLatencySeek) w.SI16(h.latencySeek);
    }

    void operator()(const ButtonCxformRec& b) {
        w.UI16(b.buttonId);
        CxForm cx = b.colorTransform;
        // DefineButtonCxform uses the colour transform without alpha.
        cx.hasAlpha = false;
        WriteCxForm(w, cx);
    }

    void operator()(const SpriteDef& s) {
        w.UI16(s.id);
        w.UI16(s.frameCount);
        // Children go through WriteRecord, so nested sprites are written in place as well; null
        // children are skipped.
        for (const RecordPtr& child : s.children)
            if (child) WriteRecord(w, *child);
    }

    void operator()(const FrameLabelRec& f) {
        WriteCString(w, f.name);
        if (f.hasAnchor) w.UI8(f.anchor);
    }

    void operator()(const AssetListRec& a) { WriteAssets(w, a.assets); }

    void operator()(const ImportAssetsRec& im) {
        WriteCString(w, im.url);
        // Only ImportAssets2 has the two reserved bytes after the URL.
        if (code == tag::ImportAssets2) {
            w.UI8(im.reserved1);
            w.UI8(im.reserved2);
        }
        WriteAssets(w, im.assets);
    }

    void operator()(const VideoStreamDef& v) {
        w.UI16(v.id);
        w.UI16(v.numFrames);
        w.UI16(v.width);
        w.UI16(v.height);
        w.UI8(v.flags);
        w.UI8(v.codec);
    }

    void operator()(const VideoFrameRec& v) {
        w.UI16(v.streamId);
        w.UI16(v.frameNum);
        w.Bytes(v.data);
    }

    void operator()(const FileAttributesRec& f) { w.UI32(f.flags); }

    void operator()(const FontAlignZonesRec& z) {
        w.UI16(z.fontId);
        w.UI8(z.csmHint);
        w.Bytes(z.zones);
    }

    void operator()(const DoAbcRec& a) {
        // Code 82 carries the flags and name first; code 72 holds the ABC block alone.
        if (a.hasFlagsAndName) {
            w.UI32(a.flags);
            WriteCString(w, a.name);
        }
        w.Bytes(a.abc);
    }

    void operator()(const SceneLabelsRec& s) {
        // The scenes come first, then the labels, each as an EncodedU32 count followed by its
        // entries.
        for (const auto* list : {&s.scenes, &s.labels}) {
            w.EncodedU32(static_cast<uint32_t>(list->size()));
            for (const NumberedName& e : *list) {
                w.EncodedU32(e.number);
                WriteCString(w, e.name);
            }
        }
    }

    void operator()(const ScalingGridRec& g) {
        w.UI16(g.id);
        WriteRect(w, g.splitter);
    }
};

} // namespace

ByteVec EncodeRecordBody(const Record& rec) {
    // The stored length plus 32 bytes is only a starting capacity for the writer.
    BitWriter w(rec.header.length + 32);
    std::visit(BodyWriter{w, rec.Code()}, rec.body);
    // Alignment ends any bit-packed field on a byte boundary before the trailing bytes are
    // appended.
    w.Align();
    w.Bytes(rec.trailing);
    return w.Take();
}

void WriteRecord(BitWriter& w, const Record& rec) {
    // A DefineSprite whose body stayed a GenericTag takes the ordinary path below.
    if (rec.Code() == tag::DefineSprite && rec.As<SpriteDef>()) {
        // In place: long header now, its length patched once the children are written.
        w.Align();
        const size_t headerPos = w.BytePos();
        // The length is a placeholder of 0. It is patched below through the UI32 at headerPos + 2,
        // which puts the body 6 bytes after headerPos.
        WriteTagHeader(w, tag::DefineSprite, 0);
        std::visit(BodyWriter{w, rec.Code()}, rec.body);
        w.Align();
        w.Bytes(rec.trailing);
        // For example, if the writer is 120 bytes past headerPos at this point, the patched length
        // is 114.
        w.PatchUI32(headerPos + 2, static_cast<uint32_t>(w.BytePos() - headerPos - 6));
        return;
    }
    // Other records are fully encoded first so that the header can carry the final length.
    ByteVec body = EncodeRecordBody(rec);
    WriteTagHeader(w, rec.Code(), static_cast<uint32_t>(body.size()));
    w.Bytes(body);
}

} // namespace tarnel
