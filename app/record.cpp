/*
 * Writes an input recording as text: Open truncates the file and puts down three "#" header lines,
 * Add appends one line per event, and Close ends it. Add returns nothing, so a write that fails
 * midway stays in the stream's state until Close reports it.
 */
#include "app/record.h"

#include <cstdio>
#include <iterator>

namespace app {

std::string DescribeSave(const std::filesystem::path& saveFile) {
    std::ifstream in(saveFile, std::ios::binary);
    if (!in) return "no Save.dat at " + saveFile.string() + " (a fresh start)";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 32-bit FNV-1a: xor, then multiply, wrapping modulo 2^32. An empty file gives 811c9dc5.
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return "Save.dat at " + saveFile.string() + ": " + std::to_string(bytes.size()) + " bytes, FNV-1a " + hex;
}

bool InputRecorder::Open(const std::string& path, double frameStep, const std::filesystem::path& saveFile,
                         std::string* error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        *error = "cannot write " + path;
        return false;
    }
    char step[48];
    // Ten significant digits: a step of 1/60 is written as 0.01666666667.
    std::snprintf(step, sizeof step, "%.10g", frameStep);
    out_ << "# blastgrid input record\n"
         << "# frame step " << step << " s: replay with --input " << path << " --fixed-dt " << step << "\n"
         << "# started from " << DescribeSave(saveFile) << "\n";
    return static_cast<bool>(out_);
}

void InputRecorder::Add(int64_t frame, const bg::InputEvent& e) {
    bg::InputEvent at = e;
    at.frame = frame;
    out_ << bg::FormatInputEvent(at) << '\n';
}

bool InputRecorder::Close() {
    // Flushed before the check, since buffered bytes can still fail to reach the disk.
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    return ok;
}

}  // namespace app
