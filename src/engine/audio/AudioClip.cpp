/*
 * Decodes PCM WAV data into mono float samples. FromWavFile reads the whole file and hands the
 * bytes to FromWav, which walks the chunks, checks the format and then converts frame by frame.
 * The clip holds its own converted samples, so the source bytes can go once decoding returns.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// Bytes are combined lowest first, whatever the machine's own order. The top byte is widened to
// unsigned before the shift, as a value of 128 or more would otherwise reach the sign bit of an
// int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _samples(std::move(samples)) {
    if (sampleRate <= 0) throw ArgumentException("An audio clip needs a positive sample rate.", "sampleRate");
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> b, std::string name) {
    auto fail = [&](const std::string& why) { return FormatException("Sound '" + name + "' is not usable: " + why); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = U32(&b[at + 4]);
        const std::size_t body = at + 8;
        // The loop condition guarantees that body is within the data, so this subtraction cannot
        // wrap; adding size to body is left until the size is known to fit.
        if (size > b.size() - body) throw fail("a chunk runs past the end of the file");
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            if (size < 16) throw fail("short format chunk");
            if (U16(&b[body]) != 1) throw fail("only PCM is supported");
            channels = U16(&b[body + 2]);
            // A rate too large for int turns negative here and is refused by the check after the
            // loop.
            rate = int(U32(&b[body + 4]));
            bits = U16(&b[body + 14]);
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            data = &b[body];
            dataSize = size;
        }
        // Chunks are padded to an even length: a 5-byte body starting at 44 puts the next chunk at
        // 50. Unknown chunks are stepped over the same way.
        at = body + size + (size & 1u);
    }
    // Checked after the walk, so the format and data chunks may come in either order.
    if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16))
        throw fail("only 8- or 16-bit PCM, mono or stereo, is supported");
    if (!data) throw fail("no data chunk");
    const std::size_t frameBytes = std::size_t(channels) * std::size_t(bits / 8);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 2 frames.
    const std::size_t frames = dataSize / frameBytes;
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.f;
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* p = data + i * frameBytes + std::size_t(c) * std::size_t(bits / 8);
            // 16-bit samples are signed, so -32768 becomes -1; 8-bit samples are unsigned around
            // 128, so 0 becomes -1 and 128 becomes 0.
            sum += bits == 16 ? float(std::int16_t(U16(p))) / 32768.f : (float(*p) - 128.f) / 128.f;
        }
        // Averaging keeps stereo within range: 0.5 and -0.25 give 0.125.
        samples[i] = sum / float(channels);
    }
    return std::make_shared<const AudioClip>(std::move(name), rate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromWavFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatException("Sound file " + path.string() + " cannot be read.");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWav(bytes, path.stem().string());
}

}  // namespace engine
