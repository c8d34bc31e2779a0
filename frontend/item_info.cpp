/*
 * Turns engine objects into label/value rows for the information panel, taking every label and
 * every yes/no or choice text from LanguageTexts. MovieInfoRows reads the movie's header
 * properties from IFlashMain. TagInfoRows reads an item through its character interface and then
 * through the interface of its kind. FrameRows builds one row for each placed object of a frame.
 * The direct getter calls ignore their results and start from zero, so a failed numeric getter
 * reads as 0. Coded values outside their known tables are shown as plain numbers.
 */
#include "frontend/item_info.h"

#include <QFileInfo>

#include "frontend/engine_items.h"
#include "frontend/resource_tree.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {

QString YesNo(bool v, const LanguageTexts& t) {
    return t.Text(v ? "IDS_ListView_SwfInfo_Item_Yes" : "IDS_ListView_SwfInfo_Item_No");
}

// Looks up a code in a list of text keys and returns the translated text. A code out of range,
// negative ones included, comes back as the number itself, so an unknown code stays visible. With
// the two sample-type keys, 1 gives the Stereo text and 5 gives "5".
QString Pick(long long index, std::initializer_list<const char*> keys, const LanguageTexts& t) {
    if (index < 0 || index >= static_cast<long long>(keys.size())) return QString::number(index);
    return t.Text(keys.begin()[index]);
}

// Works like Pick, but the names are returned as written, without translation.
QString Literal(long long index, std::initializer_list<const char*> names) {
    if (index < 0 || index >= static_cast<long long>(names.size())) return QString::number(index);
    return QString::fromLatin1(names.begin()[index]);
}

} // namespace

// Code 2 gives "PNG", and code 4 gives "4".
QString ImageFormatName(long long code) {
    // The engine's codes: what an image export writes.
    return Literal(code, {"BMP", "JPEG", "PNG", "PCX"});
}

// The table is indexed directly by the code, so codes 7 to 10 hold their own numbers to keep Speex
// at 11. Codes of 12 and above print as numbers.
QString SoundFormatName(long long code) {
    // The SoundFormat field of the movie.
    return Literal(code, {"PCM (native byte order)", "ADPCM", "MP3", "PCM (little-endian)", "Nellymoser 16 kHz",
                          "Nellymoser 8 kHz", "Nellymoser", "7", "8", "9", "10", "Speex"});
}

// Swaps the low and high bytes and drops the top byte: 0x00336699 becomes "996633". The six-digit
// zero padding keeps leading zero channels, so 0x00FF0000 reads "0000FF".
QString ColorHex(uint32_t c) {
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

InfoRows MovieInfoRows(IFlashMain* main, const QString& previewPath, const LanguageTexts& t) {
    InfoRows rows;
    if (!main) return rows;
    // The previewed path takes priority over the engine's FileName, so the file-size row measures
    // the file the user is looking at.
    QString name = previewPath;
    if (name.isEmpty()) {
        Bstr b;
        main->get_FileName(b.Put());
        name = FromBstr(b);
    }
    uint32_t size = 0;
    main->get_SWFDataSize(&size);
    uint8_t version = 0;
    main->get_SWFVersion(&version);
    VARIANT_BOOL compressed = VARIANT_FALSE;
    main->get_IsCompressed(&compressed);
    int32_t frames = 0, width = 0, height = 0;
    main->get_FrameCount(&frames);
    main->get_MovieWidth(&width);
    main->get_MovieHeight(&height);
    float rate = 0;
    main->get_FrameRate(&rate);
    uint32_t color = 0;
    main->get_BackgroundColor(&color);
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_FileName"), name});
    const QString bytes = QLatin1Char(' ') + t.Text("IDS_ListView_SwfInfo_Item_Bytes");
    // What the file takes on disk, and what its header says the movie
    // takes uncompressed: they differ for compressed movies and projectors.
    const QFileInfo file(name);
    // The file-size row is left blank when the name is not an existing regular file.
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_FileSize"),
                    file.isFile() ? QString::number(file.size()) + bytes : QString()});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_HeaderLength"), QString::number(size) + bytes});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_Version"), QString::number(version)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_Compressed"), YesNo(compressed != VARIANT_FALSE, t)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_FrameCount"), QString::number(frames)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_FrameRate"), QString::number(rate)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_Height"), QString::number(height)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_Width"), QString::number(width)});
    rows.push_back({t.Text("IDS_ListView_SwfInfo_Item_BKColor"), ColorHex(color)});
    return rows;
}

InfoRows TagInfoRows(int kindCode, IDispatch* item, const LanguageTexts& t) {
    InfoRows rows;
    if (!item) return rows;
    // Both script kinds go through the IFlashScript cast and return early, so no character
    // properties are read from them.
    if (kindCode == kind::Script || kindCode == kind::AbcScript) {
        auto* s = static_cast<IFlashScript*>(item);
        rows.push_back(
            {t.Text("IDS_ListView_TagInfo_Item_OwnerTyp"), QString::number(Int(s, &IFlashScript::get_OwnerType))});
        rows.push_back(
            {t.Text("IDS_ListView_TagInfo_Item_OwnerID"), QString::number(Int(s, &IFlashScript::get_OwnerID))});
        rows.push_back(
            {t.Text("IDS_ListView_TagInfo_Item_LineCount"), QString::number(Int(s, &IFlashScript::get_LineCount))});
        return rows;
    }
    // A frame gets no tag rows at all.
    if (kindCode == kind::Frame) return rows;
    // Every remaining kind gets the common rows below, read through this pointer, before the rows
    // for its own kind.
    IFlashCharacter* c = AsCharacter(kindCode, item);
    const long long xmin = Int(c, &IFlashCharacter::get_BoundXmin), xmax = Int(c, &IFlashCharacter::get_BoundXmax);
    const long long ymin = Int(c, &IFlashCharacter::get_BoundYmin), ymax = Int(c, &IFlashCharacter::get_BoundYmax);
    const long long dataSize = Int(c, &IFlashCharacter::get_DataSize),
                    offset = Int(c, &IFlashCharacter::get_DataOffset);
    rows.push_back({t.Text("IDS_ListView_TagInfo_Item_TagType"), QStringLiteral("%1(%2)")
                                                                     .arg(Str(c, &IFlashCharacter::get_TagTypeName))
                                                                     .arg(Int(c, &IFlashCharacter::get_TagTypeID))});
    rows.push_back(
        {t.Text("IDS_ListView_TagInfo_Item_CharacterID"), QString::number(Int(c, &IFlashCharacter::get_CharacterID))});
    // Size and offset appear in decimal and then in lowercase hex: 300 reads "300(0x12c)".
    rows.push_back(
        {t.Text("IDS_ListView_TagInfo_Item_DataSize"), QStringLiteral("%1(0x%2)").arg(dataSize).arg(dataSize, 0, 16)});
    rows.push_back(
        {t.Text("IDS_ListView_TagInfo_Item_Offset"), QStringLiteral("%1(0x%2)").arg(offset).arg(offset, 0, 16)});
    // Shows the top-left corner followed by width and height. For example, xmin 20, xmax 220, ymin
    // 40 and ymax 140 print "(20, 40)-[200 * 100]".
    rows.push_back({t.Text("IDS_ListView_TagInfo_Item_Bounds"),
                    QStringLiteral("(%1, %2)-[%3 * %4]").arg(xmin).arg(ymin).arg(xmax - xmin).arg(ymax - ymin)});
    switch (kindCode) {
        // Each case casts item to its kind's interface, so kindCode must match the object actually
        // passed.
        case kind::Image: {
            auto* i = static_cast<IFlashImage*>(item);
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_ImageType"), ImageFormatName(Int(i, &IFlashImage::get_Format))});
            break;
        }
        case kind::Sound: {
            auto* s = static_cast<IFlashSound*>(item);
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_CompressedFormat"),
                            SoundFormatName(Int(s, &IFlashSound::get_Format))});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_SampleRate"),
                            Literal(Int(s, &IFlashSound::get_SampleRate), {"5.5 kHz", "11 kHz", "22 kHz", "44 kHz"})});
            // Any nonzero SampleSize is shown as 16 bits, and zero as 8.
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_SampleSize"), QStringLiteral("%1 %2")
                                                                     .arg(Int(s, &IFlashSound::get_SampleSize) ? 16 : 8)
                                                                     .arg(t.Text("IDS_ListView_TagInfo_Item_Bit"))});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_SampleType"),
                            Pick(Int(s, &IFlashSound::get_SampleType),
                                 {"IDS_ListView_TagInfo_Item_Mono", "IDS_ListView_TagInfo_Item_Stereo"}, t)});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_SampleCount"),
                            QString::number(Int(s, &IFlashSound::get_SampleCount))});
            break;
        }
        case kind::Font: {
            auto* f = static_cast<IFlashFont*>(item);
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_FontName"), Str(f, &IFlashFont::get_FontName)});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_Encoding"),
                            Literal(Int(f, &IFlashFont::get_Encoding), {"ANSI", "ShiftJIS"})});
            // Codes 0 and 1 both map to the Latin text, and codes above 5 print as numbers.
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_Language"),
                 Pick(Int(f, &IFlashFont::get_LanguageCode),
                      {"IDS_ListView_TagInfo_Item_Language_Latin", "IDS_ListView_TagInfo_Item_Language_Latin",
                       "IDS_ListView_TagInfo_Item_Language_Japanese", "IDS_ListView_TagInfo_Item_Language_Korean",
                       "IDS_ListView_TagInfo_Item_Language_SimpChinese",
                       "IDS_ListView_TagInfo_Item_Language_TraditionalChinese"},
                      t)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsItalic"), YesNo(Bool(f, &IFlashFont::get_IsItalic), t)});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_IsBorder"), YesNo(Bool(f, &IFlashFont::get_IsBold), t)});
            break;
        }
        case kind::Text: {
            auto* x = static_cast<IFlashText*>(item);
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_TextString"), Str(x, &IFlashText::get_TextString)});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_TextColor"), QStringLiteral("R:%1 G:%2 B:%3 A:%4")
                                                                               .arg(Int(x, &IFlashText::get_ColorR))
                                                                               .arg(Int(x, &IFlashText::get_ColorG))
                                                                               .arg(Int(x, &IFlashText::get_ColorB))
                                                                               .arg(Int(x, &IFlashText::get_ColorA))});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_UsingFontID"),
                            QString::number(Int(x, &IFlashText::get_UsingFontID))});
            // Only tag type 37 gets the layout rows that follow. Every other text kind stops after
            // the font ID.
            if (Int(c, &IFlashCharacter::get_TagTypeID) != 37) break;
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_UsingFontHeight"),
                            QString::number(Int(x, &IFlashText::get_UsingFontHeight))});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_VariableName"), Str(x, &IFlashText::get_VariableName)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_LeftMargin"), QString::number(Int(x, &IFlashText::get_LeftMargin))});
            rows.push_back({t.Text("IDS_ListView_TagInfo_Item_RightMargin"),
                            QString::number(Int(x, &IFlashText::get_RightMargin))});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_Indenet"), QString::number(Int(x, &IFlashText::get_Indent))});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_Leading"), QString::number(Int(x, &IFlashText::get_Leading))});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsWordWrap"), YesNo(Bool(x, &IFlashText::get_IsWordWrap), t)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsMultiline"), YesNo(Bool(x, &IFlashText::get_IsMultiline), t)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsPassword"), YesNo(Bool(x, &IFlashText::get_IsPassword), t)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsReadonly"), YesNo(Bool(x, &IFlashText::get_IsReadOnly), t)});
            rows.push_back(
                {t.Text("IDS_ListView_TagInfo_Item_IsAutosize"), YesNo(Bool(x, &IFlashText::get_IsAutoSize), t)});
            break;
        }
        default: break;
    }
    return rows;
}

// Builds one QStringList for each placed object, indexed from 0 to ItemCount-1, with its columns
// in the order the header names.
QVector<QStringList> FrameRows(IFlashFrame* frame, const LanguageTexts& t) {
    QVector<QStringList> rows;
    if (!frame) return rows;
    // A zero or negative count gives no rows.
    const long long count = Int(frame, &IFlashFrame::get_ItemCount);
    for (int32_t i = 0; i < count; ++i) {
        int32_t depth = 0, type = 0, x = 0, y = 0;
        uint32_t id = 0;
        float sx = 0, sy = 0, r1 = 0, r2 = 0;
        Bstr name, cx;
        frame->get_Depth(i, &depth);
        frame->get_CharacterType(i, &type);
        frame->get_CharacterID(i, &id);
        frame->get_CharacterName(i, name.Put());
        frame->get_TranslateX(i, &x);
        frame->get_TranslateY(i, &y);
        frame->get_ScaleX(i, &sx);
        frame->get_ScaleY(i, &sy);
        frame->get_RotateSkew1th(i, &r1);
        frame->get_RotateSkew2nd(i, &r2);
        frame->get_ColorTransform(i, cx.Put());
        // Translations are divided by 20 and printed with one decimal, so 310 shows as 15.5. Scale
        // and rotate/skew values get three decimals. The character column is the kind's text
        // followed by the ID in parentheses.
        rows.push_back({QString::number(depth), QStringLiteral("%1(%2)").arg(t.Text(KindTextKey(type))).arg(id),
                        FromBstr(name), QStringLiteral("%1, %2").arg(x / 20.0, 0, 'f', 1).arg(y / 20.0, 0, 'f', 1),
                        QStringLiteral("%1, %2").arg(sx, 0, 'f', 3).arg(sy, 0, 'f', 3),
                        QStringLiteral("%1, %2").arg(r1, 0, 'f', 3).arg(r2, 0, 'f', 3), FromBstr(cx)});
    }
    return rows;
}

} // namespace pelgrave
