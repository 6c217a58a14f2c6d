#pragma once

// Clips as RIFF/WAVE files (16-bit PCM), so the synthesised sounds can be listened to and measured with
// any audio tool.

#include "platform/audio.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bg {

std::vector<uint8_t> EncodeWav(const AudioClip& clip);

// Writes every clip of the library to folder/<name>.wav, creating the folder. False with one line in
// *error at the first file that cannot be written.
bool ExportClips(ClipLibrary& library, const std::filesystem::path& folder, int* written, std::string* error);

}  // namespace bg
