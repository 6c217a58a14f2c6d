#pragma once

// Reading content files: every loader of JSON content (scene, templates, models, sprites, animations)
// lists its files and reports faults the same way, "<label>: malformed JSON: <where>".

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bg {

// False with *error = "<label>: cannot read the file" or "<label>: malformed JSON: ... line 3, column 5".
bool ReadJsonFile(const std::filesystem::path& path, const std::string& label, nlohmann::ordered_json* out,
                  std::string* error);

// The *.json files in dir (and below it when recursive), sorted; empty when dir is missing.
std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& dir, bool recursive);

// Reads the *.json files of a content folder in sorted order and hands each to `each` with its name (the
// file's stem) and its label, "<kind>/<path below dir>", which starts every fault about it. Stops at the
// first file that cannot be read or that `each` refuses.
using JsonFileVisitor = std::function<bool(const std::string& name, const std::string& label,
                                           nlohmann::ordered_json& document, std::string* error)>;
bool ForEachJsonFile(const std::filesystem::path& dir, const std::string& kind, bool recursive,
                     const JsonFileVisitor& each, std::string* error);

// A library's folder, subfolders included: each file adds one entry named after it through `add`, which
// says why it refuses; a name the library `has` already (from another file) is refused, since content
// refers to entries by name alone. `noun` names an entry in that message ("a model named ...").
bool LoadLibraryFolder(const std::filesystem::path& dir, const std::string& kind, const std::string& noun,
                       const std::function<bool(const std::string& name)>& has,
                       const std::function<bool(const std::string& name, const nlohmann::ordered_json& document,
                                                std::string* why)>& add,
                       std::string* error);

}  // namespace bg
