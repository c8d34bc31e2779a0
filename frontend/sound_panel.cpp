/*
 * Prepares one movie sound for listening and plays it. Show stops any playback, asks the engine to
 * export the sound into a folder, and wraps raw PCM samples in a WAV header. It then keeps the
 * playable file in file_ and enables the button. TogglePlay either drives a QMediaPlayer created
 * on first use or, in builds without multimedia, hands the file to openUrl_. playing_ is set from
 * the player's state signal and by Stop, and ApplyTexts reads it to label the button.
 */
#include "frontend/sound_panel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QtEndian>
#ifdef PELGRAVE_HAVE_SOUND
#include <QAudioOutput>
#include <QMediaPlayer>
#endif

#include "frontend/engine_items.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {
#ifdef PELGRAVE_HAVE_SOUND
constexpr bool kHaveSound = true;
#else
constexpr bool kHaveSound = false;
#endif
// Values compared with the sound's get_Format: the two PCM codes get a WAV header here, ADPCM and
// MP3 are written by the engine as they are, and any other code cannot be played.
constexpr int kPcmNative = 0, kAdpcm = 1, kMp3 = 2, kPcmLittle = 3;

void Append32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void Append16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
} // namespace

void ChooseSoundBackend() {
    // A value the user already set is kept; the ffmpeg backend is chosen only when the variable is
    // unset or empty.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// Builds a 44-byte canonical PCM WAV header before the samples. rateCode keeps only its low two
// bits as an index into kRates. Example: rateCode 3, 16-bit, stereo gives rate 44100, block align
// 2*16/8 = 4 and a byte rate of 176400.
QByteArray WavAround(const QByteArray& samples, int rateCode, bool sixteenBit, bool stereo) {
    static constexpr quint32 kRates[] = {5512, 11025, 22050, 44100};
    const quint32 rate = kRates[rateCode & 3];
    const quint16 channels = stereo ? 2 : 1, bits = sixteenBit ? 16 : 8;
    const quint16 align = static_cast<quint16>(channels * bits / 8);
    QByteArray out("RIFF");
    // The RIFF size leaves out the 8 bytes of "RIFF" and this field itself: 36 header bytes follow
    // plus the samples.
    Append32(out, static_cast<quint32>(36 + samples.size()));
    out.append("WAVEfmt ");
    Append32(out, 16);
    Append16(out, 1); // PCM
    Append16(out, channels);
    Append32(out, rate);
    Append32(out, rate * align);
    Append16(out, align);
    Append16(out, bits);
    out.append("data");
    Append32(out, static_cast<quint32>(samples.size()));
    out.append(samples);
    return out;
}

SoundPanel::SoundPanel(const LanguageTexts& texts, std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent), texts_(texts), openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("soundPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    play_ = new QPushButton;
    play_->setObjectName(QStringLiteral("soundPlay"));
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play_->setMinimumSize(160, 48);
    layout->addWidget(play_, 0, Qt::AlignHCenter);
    state_ = new QLabel;
    state_->setObjectName(QStringLiteral("soundState"));
    state_->setAlignment(Qt::AlignCenter);
    state_->setWordWrap(true);
    layout->addWidget(state_);
    layout->addStretch(1);
    connect(play_, &QPushButton::clicked, this, &SoundPanel::TogglePlay);
    ApplyTexts();
}

SoundPanel::~SoundPanel() {
#ifdef PELGRAVE_HAVE_SOUND
    // The window's texts are gone by now: no state change may reach them.
    if (player_) {
        // Disconnecting before stop keeps the state-change lambda, which reads texts_, from
        // running during destruction.
        player_->disconnect(this);
        player_->stop();
    }
#endif
}

void SoundPanel::ApplyTexts() {
    // Without multimedia the button offers to open the file outside instead of playing it.
    play_->setText(texts_.Text(playing_ ? "IDS_Sound_Stop" : kHaveSound ? "IDS_Sound_Play" : "IDS_Sound_OpenOutside"));
}

void SoundPanel::Stop() {
#ifdef PELGRAVE_HAVE_SOUND
    if (player_) {
        player_->stop();
        // Clearing the source lets the player let go of the file before Show writes over it.
        player_->setSource(QUrl());
    }
#endif
    playing_ = false;
}

void SoundPanel::Show(IFlashSound* sound, uint32_t characterId, const QString& folder) {
    // Everything is reset before the checks, so a null or unplayable sound leaves the button
    // disabled and file_ empty.
    Stop();
    file_.clear();
    play_->setEnabled(false);
    ApplyTexts();
    if (!sound) return;
    const int format = static_cast<int>(Int(sound, &IFlashSound::get_Format));
    const bool pcm = format == kPcmNative || format == kPcmLittle;
    if (format != kAdpcm && format != kMp3 && !pcm) {
        state_->setText(texts_.Text("IDS_Sound_NoPlayback"));
        return;
    }
    QDir().mkpath(folder);
    // For example, character 12 gives folder/sound12.mp3 for MP3 and folder/sound12.wav otherwise.
    // For PCM, the engine first writes folder/sound12.raw, which becomes the .wav.
    const QString stem = folder + QStringLiteral("/sound%1").arg(characterId);
    const QString written = stem + (format == kMp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"));
    const QString raw = pcm ? stem + QStringLiteral(".raw") : written;
    if (sound->ExportSound(ToBstr(raw).Get()) != S_OK) {
        state_->setText(texts_.Text("IDS_Sound_NoFile"));
        return;
    }
    if (pcm) {
        QFile in(raw), out(written);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return;
        // A nonzero SampleSize selects 16-bit samples and a nonzero SampleType selects stereo. The
        // raw file is removed once its WAV has been written.
        out.write(WavAround(in.readAll(), static_cast<int>(Int(sound, &IFlashSound::get_SampleRate)),
                            Int(sound, &IFlashSound::get_SampleSize) != 0,
                            Int(sound, &IFlashSound::get_SampleType) != 0));
        in.remove();
    }
    file_ = written;
    play_->setEnabled(true);
    // The line stays empty when the sound can play here; otherwise it explains that the file will
    // be opened outside.
    state_->setText(kHaveSound ? QString() : texts_.Text("IDS_Sound_NoMultimedia"));
}

void SoundPanel::TogglePlay() {
    if (file_.isEmpty()) return;
#ifdef PELGRAVE_HAVE_SOUND
    if (playing_) {
        // Only stop is called here; playing_ and the button flip when the player reports its new
        // state.
        player_->stop();
        return;
    }
    if (!player_) {
        // Made on the first play: the media backend loads only when wanted.
        player_ = new QMediaPlayer(this);
        output_ = new QAudioOutput(this);
        player_->setAudioOutput(output_);
        // The button's icon and text follow the player's reported state, which covers both the end
        // of playback and a stop.
        connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            playing_ = s == QMediaPlayer::PlayingState;
            play_->setIcon(style()->standardIcon(playing_ ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
            play_->setText(texts_.Text(playing_ ? "IDS_Sound_Stop" : "IDS_Sound_Play"));
            if (playing_) state_->setText(texts_.Text("IDS_Sound_Playing"));
        });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& why) {
            state_->setText(texts_.Format("IDS_Sound_Failed", {why}));
        });
    }
    // The source is set again on each play, so a file replaced by a later Show is the one that
    // plays.
    player_->setSource(QUrl::fromLocalFile(file_));
    player_->play();
#else
    openUrl_(QUrl::fromLocalFile(file_));
#endif
}

} // namespace pelgrave
