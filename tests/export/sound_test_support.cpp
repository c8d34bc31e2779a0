/*
 * Builds the sound records and ADPCM data the export tests feed in, decodes that data with
 * libavcodec as an independent reference, and locates and runs ffmpeg to make movies at test time.
 * RandomAdpcm's output goes to both DecodeSwfAdpcm and DecodeAdpcmWithLibavcodec so the two can be
 * compared sample for sample.
 */
#include "sound_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "engine/core/bit_writer.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel::test {

RawRecord DefineSoundRecord(uint16_t id, uint8_t format, uint8_t rate, uint8_t size, uint8_t type, uint32_t sampleCount,
                            const Bytes& data) {
    BitWriter w;
    w.UI16(id);
    // The 4 + 2 + 1 + 1 bits fill exactly one byte, so the sample count that follows starts on a
    // byte boundary.
    w.UB(format, 4);
    w.UB(rate, 2);
    w.UB(size, 1);
    w.UB(type, 1);
    w.UI32(sampleCount);
    w.Bytes(data);
    return {tag::DefineSound, w.Take()};
}

RawRecord StreamHeadRecord(uint8_t streamByte, uint16_t samplesPerFrame) {
    BitWriter w;
    // The playback byte takes only the low four bits; a format of 2 in the high four bits adds the
    // latency field, so 0x2A gets one and 0x16 does not.
    w.UI8(streamByte & 0x0F);
    w.UI8(streamByte);
    w.UI16(samplesPerFrame);
    if ((streamByte >> 4) == 2) w.SI16(0);
    return {tag::SoundStreamHead2, w.Take()};
}

Bytes RandomAdpcm(unsigned codeBits, unsigned channels, uint32_t frames, uint32_t seed, size_t extraBytes) {
    const uint64_t packets = (frames + 4095) / 4096;
    // Each packet of up to 4096 frames has a 22-bit header per channel (16-bit sample, 6-bit
    // index) after the 2-bit size field; for 8892 frames, 2 channels and 3-bit codes this gives 3
    // packets and 53486 bits, 6686 bytes.
    const uint64_t bits = 2 + packets * 22 * channels + uint64_t(frames) * codeBits * channels;
    Bytes data(size_t((bits + 7) / 8) + extraBytes);
    std::mt19937 gen(seed);
    for (uint8_t& b : data) b = static_cast<uint8_t>(gen());
    // Only the top two bits of the first byte are overwritten, with codeBits - 2, so 5-bit codes
    // store 3 there.
    if (!data.empty()) data[0] = static_cast<uint8_t>((data[0] & 0x3F) | (codeBits - 2) << 6);
    return data;
}

AvDecode DecodeAdpcmWithLibavcodec(const Bytes& data, unsigned channels) {
    AvDecode out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
    if (!codec) {
        out.error = "libavcodec has no adpcm_swf decoder";
        return out;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // done frees the frame, packet and context together and is called on every return from here
    // on.
    auto done = [&] {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    };
    av_channel_layout_default(&ctx->ch_layout, int(channels));
    ctx->sample_rate = 22050;
    if (avcodec_open2(ctx, codec, nullptr) < 0 || av_new_packet(pkt, int(data.size())) < 0) {
        out.error = "cannot open the decoder";
        done();
        return out;
    }
    std::memcpy(pkt->data, data.data(), data.size());
    if (avcodec_send_packet(ctx, pkt) < 0) {
        out.error = "the decoder refused the packet";
        done();
        return out;
    }
    // A null packet starts draining, so the loop below receives every buffered frame and stops
    // once none are left.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) {
        const int n = frame->nb_samples;
        if (frame->format == AV_SAMPLE_FMT_S16) {
            const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
            out.samples.insert(out.samples.end(), s, s + size_t(n) * channels);
        } else if (frame->format == AV_SAMPLE_FMT_S16P) {
            for (int i = 0; i < n; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    out.samples.push_back(reinterpret_cast<const int16_t*>(frame->data[c])[i]);
        } else {
            out.error = "unexpected sample format";
            done();
            return out;
        }
        av_frame_unref(frame);
    }
    out.ok = true;
    done();
    return out;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The condition uses <= so the entry after the last colon is tried too; empty entries, such as
    // between two adjacent colons, are skipped.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        std::error_code ec;
        if (!dir.empty() && std::filesystem::is_regular_file(std::filesystem::path(dir) / name, ec))
            return (std::filesystem::path(dir) / name).string();
        start = end + 1;
    }
    return {};
}

std::filesystem::path MakeFfmpegSwf(const std::filesystem::path& dir, int fps, double seconds, bool withAudio,
                                    std::string& why) {
    // The name carries fps and an a suffix for audio, e.g. made12a.swf, so variants made in one
    // directory do not overwrite each other.
    const std::filesystem::path out = dir / ("made" + std::to_string(fps) + (withAudio ? "a" : "") + ".swf");
    const std::string ffmpeg = FindProgram("ffmpeg");
    if (ffmpeg.empty()) {
        why = "ffmpeg is not installed";
        return {};
    }
    std::vector<std::string> argv = {
        ffmpeg,
        "-nostdin",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "testsrc=size=160x120:rate=" + std::to_string(fps) + ":duration=" + std::to_string(seconds)};
    if (withAudio) {
        argv.insert(argv.end(),
                    {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds)});
    }
    argv.insert(argv.end(), {"-c:v", "flv1", "-r", std::to_string(fps)});
    if (withAudio) argv.insert(argv.end(), {"-c:a", "libmp3lame", "-ar", "22050", "-ac", "1", "-b:a", "32k"});
    argv.insert(argv.end(), {"-f", "swf", out.string()});
    const RunResult r = RunProgram(argv);
    if (r.status != 0) {
        why = "ffmpeg failed: " + r.err;
        return {};
    }
    return out;
}

} // namespace tarnel::test
