#pragma once
// The sound preview: a play button over the sound's file as the engine
// writes it (ADPCM as WAV, MP3 as a plain stream); uncompressed samples get
// a WAV header here. It plays through Qt Multimedia when the build has it;
// without, the button hands the file to the desktop's player.
#include <QString>
#include <QWidget>
#include <functional>

#include "engine/com/flash_interfaces.h"
#include "frontend/language_texts.h"

class QLabel;
class QPushButton;
class QUrl;
class QMediaPlayer;
class QAudioOutput;

namespace pelgrave {

class SoundPanel : public QWidget {
    Q_OBJECT
public:
    // `openUrl` opens a file with the desktop's handler (the fallback).
    SoundPanel(const LanguageTexts& texts, std::function<void(const QUrl&)> openUrl, QWidget* parent = nullptr);
    ~SoundPanel() override;

    // Writes the sound of an item into `folder` and makes it ready to play;
    // the line under the button says why when it cannot be played.
    void Show(tarnel::com::IFlashSound* sound, uint32_t characterId, const QString& folder);
    void Stop();
    void ApplyTexts();

    QPushButton* PlayButton() const { return play_; }
    QLabel* State() const { return state_; }
    // The file played, "" when the sound has none that plays.
    QString File() const { return file_; }

private:
    void TogglePlay();

    const LanguageTexts& texts_;
    std::function<void(const QUrl&)> openUrl_;
    QPushButton* play_ = nullptr;
    QLabel* state_ = nullptr;
    QString file_;
    bool playing_ = false;
#ifdef PELGRAVE_HAVE_SOUND
    QMediaPlayer* player_ = nullptr; // made on the first play
    QAudioOutput* output_ = nullptr;
#endif
};

// Picks Qt Multimedia's FFmpeg backend unless QT_MEDIA_BACKEND names one:
// the GStreamer backend of Qt 6.4 crashes when GStreamer's own plugins are
// missing, while FFmpeg's libraries come with Qt Multimedia. Call before the
// first sound is played (before the application object, at best).
void ChooseSoundBackend();

// A WAV file around uncompressed samples of the movie's SoundFormat 0 or 3
// (both little-endian as stored on the platforms movies were made for).
QByteArray WavAround(const QByteArray& samples, int rateCode, bool sixteenBit, bool stereo);

} // namespace pelgrave
