#pragma once

// Reading content files: every loader of JSON content (scene, templates, models, sprites, animations)
// lists its files and reports faults the same way, "<label>: malformed JSON: <where>".

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace bg {

// False with *error = "<label>: cannot read the file" or "<label>: malformed JSON: ... line 3, column 5".
bool ReadJsonFile(const std::filesystem::path& path, const std::string& label, nlohmann::ordered_json* out,
                  std::string* error);

// The *.json files in dir (and below it when recursive), sorted; empty when dir is missing.
std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& dir, bool recursive);

}  // namespace bg
