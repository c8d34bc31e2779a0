#pragma once
// The rows of the information panel: movie information, tag information of
// one item, and the placed objects of one frame.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/com/flash_interfaces.h"
#include "frontend/language_texts.h"

namespace pelgrave {

using InfoRows = QVector<QPair<QString, QString>>;

// previewPath: the file shown, or empty to take the engine's FileName.
InfoRows MovieInfoRows(tarnel::com::IFlashMain* main, const QString& previewPath, const LanguageTexts& t);
InfoRows TagInfoRows(int kindCode, tarnel::IDispatch* item, const LanguageTexts& t);
// One row per placed object: Layer, Character(ID), Name, Position, Scale,
// Rotate, ColorTransform.
QVector<QStringList> FrameRows(tarnel::com::IFlashFrame* frame, const LanguageTexts& t);

// The names of the engine's image Format codes (0 BMP, 1 JPEG, 2 PNG, 3 PCX)
// and of the movie's sound formats (0 native PCM ... 2 MP3 ... 11 Speex).
QString ImageFormatName(long long code);
QString SoundFormatName(long long code);

// 0x00BBGGRR as "RRGGBB".
QString ColorHex(uint32_t oleColor);

} // namespace pelgrave
