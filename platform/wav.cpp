/*
 * Serialises clips to 16-bit PCM WAV bytes in memory and saves them one file per clip. EncodeWav
 * appends a 44-byte header and the samples through the little-endian Put helpers; ExportClips
 * hands that buffer to WriteFileAtomic for each name it finds in the library.
 */
#include "platform/wav.h"

#include "platform/files.h"

#include <system_error>

namespace bg {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
// The array holds four characters and a terminating zero, which is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
    // A count or rate of zero or less falls back to mono or 44100, keeping the derived header
    // fields consistent.
    const uint32_t channels = static_cast<uint32_t>(clip.Channels > 0 ? clip.Channels : 1);
    const uint32_t rate = static_cast<uint32_t>(clip.SampleRate > 0 ? clip.SampleRate : 44100);
    const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts the bytes after this field: 100 mono samples give 36 + 200 = 236, in a 244-byte file.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : clip.Samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

bool ExportClips(ClipLibrary& library, const std::filesystem::path& folder, int* written, std::string* error) {
    *written = 0;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        *error = "cannot use " + folder.string() + " as a folder" + (ec ? ": " + ec.message() : "");
        return false;
    }
    for (const std::string& name : library.Names()) {
        const AudioClip* clip = library.Find(name);
        if (!clip) continue;
        const std::filesystem::path path = folder / (name + ".wav");
        if (!WriteFileAtomic(path, EncodeWav(*clip))) {
            *error = "cannot write " + path.string();
            return false;
        }
        // After a failure, *written still holds the number of files finished before it.
        ++*written;
    }
    return true;
}

}  // namespace bg
