// Any bytes go to the stream reader and to the save decoder. Besides not crashing, whatever reads must
// write back to a stream that reads to the same thing, so a value mangled on the way through shows.

#include "core/game.h"
#include "platform/nrbf.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

void CheckStream(std::span<const uint8_t> bytes) {
    std::string error;
    const auto document = bg::nrbf::Read(bytes, &error);
    if (!document) {
        if (error.empty()) __builtin_trap();
        return;
    }
    const auto* root = document->Root.As<bg::nrbf::ClassObject>();
    if (!root) return;
    const std::vector<uint8_t> written = bg::nrbf::Write(*root);
    // Compared as bytes, since a NaN read from the stream never equals itself.
    const auto again = bg::nrbf::Read(written, &error);
    const auto* rereadRoot = again ? again->Root.As<bg::nrbf::ClassObject>() : nullptr;
    if (!rereadRoot || bg::nrbf::Write(*rereadRoot) != written) __builtin_trap();
}

void CheckSave(std::span<const uint8_t> bytes) {
    std::string error;
    const auto save = Game::Decode({bytes.begin(), bytes.end()}, &error);
    if (!save) return;
    const std::vector<uint8_t> encoded = Game::Encode(*save);
    const auto again = Game::Decode(encoded, &error);
    if (!again || Game::Encode(*again) != encoded) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CheckStream(bytes);
    CheckSave(bytes);
    return 0;
}
