/*
 * Lists a folder's JSON files, parses them one at a time and hands each document to a callback,
 * reporting a failure as a labelled line through *error. LoadLibraryFolder adds a check on names
 * and wraps ForEachJsonFile, which takes its paths from JsonFilesIn and parses them with
 * ReadJsonFile. A false from the callback travels back up and ends the walk, so files after the
 * faulty one are not opened.
 */
#include "platform/json_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace bg {

// *out is assigned only once the parse succeeds, so a failure leaves it as it was. An empty file
// opens normally and is reported as malformed JSON.
bool ReadJsonFile(const std::filesystem::path& path, const std::string& label, nlohmann::ordered_json* out,
                  std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = label + ": cannot read the file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        *out = nlohmann::ordered_json::parse(text.str());
    } catch (const nlohmann::ordered_json::parse_error& e) {
        std::string what = e.what();
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest says where.
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        *error = label + ": malformed JSON: " + what;
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& dir, bool recursive) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e.path());
    };
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec))
            take(*it);
    } else {
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec))
            take(*it);
    }
    // Directory iteration has no specified order; sorting fixes the load order and which fault is
    // met first.
    std::sort(files.begin(), files.end());
    return files;
}

bool ForEachJsonFile(const std::filesystem::path& dir, const std::string& kind, bool recursive,
                     const JsonFileVisitor& each, std::string* error) {
    for (const auto& f : JsonFilesIn(dir, recursive)) {
        // With kind "models", props/crate.json gets the label "models/props/crate.json", while the
        // name passed on is just "crate".
        const std::string label = kind + "/" + std::filesystem::relative(f, dir).generic_string();
        nlohmann::ordered_json j;
        if (!ReadJsonFile(f, label, &j, error)) return false;
        if (!each(f.stem().string(), label, j, error)) return false;
    }
    return true;
}

bool LoadLibraryFolder(const std::filesystem::path& dir, const std::string& kind, const std::string& noun,
                       const std::function<bool(const std::string& name)>& has,
                       const std::function<bool(const std::string& name, const nlohmann::ordered_json& document,
                                                std::string* why)>& add,
                       std::string* error) {
    return ForEachJsonFile(
        dir, kind, true,
        [&](const std::string& name, const std::string& label, nlohmann::ordered_json& j, std::string* err) {
            std::string why;
            // Asked before add, because two subfolders can hold the same stem and
            // ModelLibrary::Add would replace the earlier entry.
            if (has(name))
                why = "a " + noun + " named \"" + name + "\" is already loaded from another file";
            else if (add(name, j, &why))
                return true;
            *err = label + ": " + why;
            return false;
        },
        error);
}

}  // namespace bg
