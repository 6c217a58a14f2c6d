#include "platform/json_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace bg {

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
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace bg
