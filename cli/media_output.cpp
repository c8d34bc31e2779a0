/*
 * Writes one image or one sound from the engine to a file named by the user, picking the form from
 * OUT's extension. The engine always writes into a part file beside OUT; that file is then either
 * renamed onto OUT when its bytes already suit, or read back, converted (an image re-encoded from
 * the engine's BMP, raw PCM wrapped in a WAV header) and written afresh. The part file's
 * destructor removes whatever is left. Each engine call is followed by Check, and both entry
 * points return a one-line description of what was written.
 */
#include "cli/media_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/cli_common.h"
#include "platform/image_codec.h"

namespace tarnel::cli {
namespace {

using namespace tarnel::com;
namespace fs = std::filesystem;

// The engine's file, written beside OUT and removed unless it becomes OUT.
class PartFile {
public:
    // The part path is OUT plus ".tarnel-part", e.g. "a.png" becomes "a.png.tarnel-part", so it
    // lies in OUT's folder.
    explicit PartFile(const std::string& out) : path_(out + ".tarnel-part") {}
    // Removal errors are ignored: after MoveTo, or when the engine never wrote, the part file is
    // simply absent.
    ~PartFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    const std::string& Path() const { return path_; }
    std::vector<uint8_t> Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void MoveTo(const std::string& out) const {
        std::error_code ec;
        fs::rename(path_, out, ec);
        if (ec) throw CommandError{out + ": cannot write the file (" + ec.message() + ")"};
    }

private:
    std::string path_;
};

void WriteBytes(const std::string& out, const std::vector<uint8_t>& bytes) {
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The state is tested after close, so failures to open, write or flush all throw.
    f.close();
    if (!f) throw CommandError{out + ": cannot write the file"};
}

// Ends with the first error event of the call, or `failed` when it gave S_FALSE.
void Check(EngineClient& engine, HRESULT hr, const std::string& what, const std::string& failed) {
    // Error events are checked before hr, so an engine error code wins over the generic failed
    // text.
    engine.ThrowIfErrors(what);
    if (hr != S_OK) throw CommandError{what + ": " + failed};
}

std::string TypeName(ImageType t) {
    switch (t) {
        case ImageType::Png: return "PNG";
        case ImageType::Jpeg: return "JPEG";
        case ImageType::Bmp: return "BMP";
        case ImageType::Gif: return "GIF";
        default: return "unknown";
    }
}

// Gives e.g. "PNG, 320x240 px, " then the size and the note; the dimensions appear only when
// ProbeImage can read them.
std::string ImageDetail(const std::vector<uint8_t>& bytes, const std::string& note = {}) {
    const ImageType type = DetectImageType(bytes.data(), bytes.size());
    ImageInfo info;
    std::string detail = TypeName(type);
    if (ProbeImage(bytes.data(), bytes.size(), type, info))
        detail += ", " + std::to_string(info.width) + "x" + std::to_string(info.height) + " px";
    return detail + ", " + SizeText(bytes.size()) + note;
}

bool HasAlpha(const RgbaImage& image) {
    // Pixels are RGBA, four bytes each, so alpha sits at bytes 3, 7, 11 and on; any value below
    // 255 counts as transparency.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return true;
    return false;
}

// SWF sound codes: 0 PCM in the player's byte order (little-endian on every
// player there is), 1 ADPCM, 2 MP3, 3 PCM little-endian, 4-6 Nellymoser, 11 Speex.
std::string SoundFormatName(int format) {
    switch (format) {
        case 0:
        case 3: return "PCM";
        case 1: return "ADPCM";
        case 2: return "MP3";
        case 4:
        case 5:
        case 6: return "Nellymoser";
        case 11: return "Speex";
        default: return "sound format " + std::to_string(format);
    }
}

double RateOf(int code) {
    static const double kRates[] = {5512.5, 11025, 22050, 44100};
    // The two-bit rate code indexes the table, e.g. 3 gives 44100 Hz; any other code gives 0.
    return code >= 0 && code < 4 ? kRates[code] : 0;
}

// The extension of the file the engine writes for a sound as stored.
std::string StoredExtension(int format, bool stream) {
    switch (format) {
        case 1: return stream ? "adpcm" : "wav"; // event ADPCM comes decoded
        case 2: return "mp3";
        case 4:
        case 5:
        case 6: return "nel";
        case 11: return "spx";
        default: return "raw";
    }
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> WavOf(const std::vector<uint8_t>& pcm, unsigned channels, unsigned rate, unsigned bits) {
    const uint32_t blockAlign = channels * bits / 8;
    // Trailing bytes that make no whole frame are dropped, e.g. 1023 bytes of stereo 16-bit
    // (blockAlign 4) keep 1020.
    const uint32_t dataSize = static_cast<uint32_t>(pcm.size() - pcm.size() % blockAlign);
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    PutLE(out, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // integer PCM
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    PutLE(out, rate * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataSize, 4);
    out.insert(out.end(), pcm.begin(), pcm.begin() + dataSize);
    return out;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

} // namespace

// Chooses by OUT's extension among three paths: the engine's own export for no image extension or
// GIF, the stored picture renamed when it already has the wanted type, or the decoded bitmap
// re-encoded here.
std::string WriteImageAs(EngineClient& engine, IFlashImage* image, const std::string& what, const std::string& method,
                         const std::string& out) {
    const ImageType want = ImageTypeFromExtension(out);
    PartFile part(out);
    Bstr to = Bstr::FromUtf8(part.Path());
    // Nothing here encodes GIF, so a .gif OUT takes the engine's file and then checks that it
    // holds GIF.
    if (want == ImageType::Unknown || want == ImageType::Gif) {
        // No image extension: the engine's own choice, as the method makes it.
        const HRESULT hr = method == "ExportBitmap" ? image->ExportBitmap(to.Get()) : image->ExportImage(to.Get());
        Check(engine, hr, out, "the image could not be written");
        const std::vector<uint8_t> bytes = part.Read();
        const ImageType stored = DetectImageType(bytes.data(), bytes.size());
        // E.g. image.gif for a JPEG-stored image is refused; OUT is left untouched and the
        // destructor removes the part file.
        if (want == ImageType::Gif && stored != ImageType::Gif)
            throw CommandError{out + ": " + what + " holds " + TypeName(stored) +
                               " data and tarnel writes GIF only as stored; use .png, .bmp or .jpg"};
        part.MoveTo(out);
        return ImageDetail(bytes);
    }
    // The stored picture when it is already of the asked type...
    Check(engine, image->ExportImage(to.Get()), out, "the image could not be written");
    std::vector<uint8_t> stored = part.Read();
    if (DetectImageType(stored.data(), stored.size()) == want) {
        part.MoveTo(out);
        return ImageDetail(stored);
    }
    // ...else the engine's decoded bitmap, encoded here.
    Check(engine, image->ExportBitmap(to.Get()), out, "the image could not be decoded");
    RgbaImage pixels;
    if (ImageStatus st = DecodeImage(part.Read(), ImageType::Bmp, pixels); !st)
        throw CommandError{out + ": " + what + ": " + st.error};
    std::vector<uint8_t> bytes;
    if (ImageStatus st = EncodeImage(pixels, want, bytes); !st) throw CommandError{out + ": " + st.error};
    WriteBytes(out, bytes);
    const std::string from = TypeName(DetectImageType(stored.data(), stored.size()));
    // JPEG has no alpha channel, so the note warns when any pixel was not fully opaque.
    const bool alphaLost = want == ImageType::Jpeg && HasAlpha(pixels);
    return ImageDetail(bytes, ", converted from " + from + (alphaLost ? "; transparency dropped" : ""));
}

// Reads the sound's format properties and refuses a mismatched extension before asking the engine
// to export; PCM bound for .wav is wrapped here, everything else is renamed unchanged.
std::string WriteSoundAs(EngineClient& engine, IFlashSound* sound, const std::string& what, const std::string& out) {
    uint8_t format = 0, rate = 0, size = 0, type = 0;
    uint32_t samples = 0;
    VARIANT_BOOL streamFlag = VARIANT_FALSE;
    sound->get_Format(&format);
    sound->get_SampleRate(&rate);
    sound->get_SampleSize(&size);
    sound->get_SampleType(&type);
    sound->get_SampleCount(&samples);
    sound->get_IsStreamSound(&streamFlag);
    const bool stream = streamFlag != VARIANT_FALSE;
    const unsigned channels = type ? 2 : 1;
    const unsigned hz = static_cast<unsigned>(RateOf(rate));
    const std::string stored = StoredExtension(format, stream);
    const std::string ext = ExtensionOf(out);
    const bool pcm = format == 0 || format == 3;
    // A .wav from PCM is built here; a .wav for other formats passes only when the stored
    // extension is wav, as for event ADPCM.
    const bool toWav = ext == "wav" && pcm;
    static const char* const kKnown[] = {"wav", "mp3", "raw", "adpcm", "nel", "spx"};
    bool known = false;
    for (const char* k : kKnown) known |= ext == k;
    // An extension outside kKnown is accepted and gets the stored data. E.g. an MP3 sound to
    // "a.wav" is known, not "mp3" and not PCM, so it is refused with "use .mp3"; a PCM sound to
    // "a.mp3" is told "use .wav or .raw".
    if (known && ext != stored && !toWav) {
        std::string holds = SoundFormatName(format) + (stream && format == 1 ? " stream blocks" : " data");
        throw CommandError{out + ": " + what + " holds " + holds + ", which tarnel does not write as ." + ext +
                           "; use ." + (pcm ? "wav or ." : "") + stored};
    }

    PartFile part(out);
    Bstr to = Bstr::FromUtf8(part.Path());
    Check(engine, sound->ExportSound(to.Get()), out, "the sound could not be written");
    std::vector<uint8_t> bytes = part.Read();
    // The size flag picks 16 or 8 bits for PCM; other formats count as 16 bits, which only matters
    // when the engine's file is WAV.
    const unsigned bits = pcm ? (size ? 16 : 8) : 16;
    std::string detail;
    if (toWav) {
        bytes = WavOf(bytes, channels, hz, bits);
        WriteBytes(out, bytes);
        detail = "WAV from PCM";
    } else {
        part.MoveTo(out);
        // The engine's file is judged by content: decoded event ADPCM arrives as WAV and reads
        // "WAV from ADPCM".
        detail = ContentKind(bytes) == "WAV" ? "WAV from " + SoundFormatName(format) : SoundFormatName(format);
        if (pcm) detail += " (raw, " + std::to_string(bits) + " bit little-endian)";
    }
    detail += ", " + std::to_string(hz) + " Hz, " + (channels == 2 ? "stereo" : "mono");
    // The length: from the samples themselves where they are plain, else
    // from the stored sample count of an event sound.
    const bool wav = ContentKind(bytes) == "WAV";
    // A WAV is taken to carry the 44-byte header that WavOf writes; the rest is sample data.
    const size_t sampleBytes = wav ? (bytes.size() > 44 ? bytes.size() - 44 : 0) : bytes.size();
    // E.g. 88200 data bytes, mono 16-bit at rate code 2 (22050 Hz): 88200 / 2 / 22050 gives 2.0 s.
    // A non-PCM event sound uses samples / rate instead, and a non-PCM stream gets -1, meaning no
    // length.
    const double seconds = wav || pcm ? static_cast<double>(sampleBytes) / (channels * bits / 8) / RateOf(rate)
                           : !stream && samples ? samples / RateOf(rate)
                                                : -1;
    if (seconds >= 0) detail += ", " + Seconds(seconds);
    return detail;
}

} // namespace tarnel::cli
