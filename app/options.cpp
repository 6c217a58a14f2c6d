/*
 * Turns argv into an Options value and holds the help text. One pass goes left to right, comparing
 * each argument with the known names; options that take a value fetch the next argument through
 * small lambdas that also move the loop index past it. The first fault fills *error and ends the
 * parse with nullopt, so a caller never sees half-filled options. Options left out keep the
 * defaults of the struct, and a valued option given twice keeps its last value.
 */
#include "app/options.h"

#include "platform/log.h"
#include "platform/render_quality.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace app {

// The text is one string literal, so the pointer stays good for the whole run and the caller frees
// nothing. It is not built from the parser's branches: an option added there must be added here by
// hand.
const char* Usage() {
    return "usage: blastgrid [options]\n"
           "  --help              show this text\n"
           "  --headless          run without window, renderer or sound device\n"
           "  --frames N          stop after N frames\n"
           "  --fixed-dt S        every frame lasts S seconds (deterministic runs; headless default 1/60)\n"
           "  --size WxH          window or canvas size in pixels (window 540x960, headless 720x1280)\n"
           "  --data-dir DIR      folder of the save file (default $XDG_DATA_HOME/blastgrid)\n"
           "  --content DIR       content folder (default: installed or source content/)\n"
           "  --check-content     load the content, report the first fault, exit\n"
           "  --export-audio DIR  write every sound and music track as DIR/<name>.wav (16-bit), exit\n"
           "  --input FILE        input timeline: '<frame> down|move|up <x> <y>', '<frame> key|keyup <name>',\n"
           "                      '<frame> pad <button> down|up', '<frame> stick <x> <y>' (see README)\n"
           "  --record FILE       write the run's input as a timeline that --input replays\n"
           "  --autoplay          a bot plays through pointer events, as a finger would\n"
           "  --print-state       print the global state as JSON on stdout after the last frame\n"
           "  --dump-scene FILE   write the scene as JSON after the last frame\n"
           "  --screenshot FILE   write the last frame as PNG (rendered runs)\n"
           "  --stats             print frame-time figures and draw calls at exit\n"
           "  --quality Q         full, software, low, or auto (default: auto, or the settings file's\n"
           "                      'quality =' line): auto starts by the GPU and adapts to the frame rate\n"
           "  --debug             show the debug overlay\n"
           "  --save-every N      (testing) every N frames add one credit and save, logging each save\n"
           "  --log-level L       debug, info, warn, error or off (default info)\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options o;
    // Takes i by reference and steps it onto the value, so the loop's own ++i then lands on the
    // next option. The value is taken as it stands, even with a leading dash: "--frames -5"
    // reaches the number check and is refused there for being below 0.
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            *error = std::string(name) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    // An empty path would quietly mean the current or the default folder.
    auto pathValue = [&](int& i, const char* name) -> const char* {
        const char* v = value(i, name);
        if (v && !*v) {
            *error = std::string(name) + ": expected a path, got \"\"";
            return nullptr;
        }
        return v;
    };
    // Leaves *out untouched on failure; a missing value has already been reported by the inner
    // lambda, so its message is passed on as it is.
    auto wholeNumber = [&](int& i, const char* name, long least, long* out) -> bool {
        const char* v = value(i, name);
        if (!v) return false;
        long n = 0;
        const auto [p, ec] = std::from_chars(v, v + std::strlen(v), n);
        // Three faults meet here: ec is set when there are no digits or the number overflows a
        // long, *p is not the terminator when text follows the digits ("12x"), and n may lie below
        // the option's least. "--save-every 0" parses well but fails the last test, since its
        // least is 1 while that of --frames is 0.
        if (ec != std::errc() || *p || n < least) {
            *error = std::string(name) + ": expected a whole number >= " + std::to_string(least) + ", got \"" + v +
                     "\"";
            return false;
        }
        *out = n;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            // Help does not end the parse: a bad option after it still makes the whole command
            // line fail, and main then exits with 2 instead of 0.
            o.help = true;
        } else if (!std::strcmp(a, "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(a, "--frames")) {
            if (!wholeNumber(i, a, 0, &o.frames)) return std::nullopt;
        } else if (!std::strcmp(a, "--save-every")) {
            if (!wholeNumber(i, a, 1, &o.saveEvery)) return std::nullopt;
        } else if (!std::strcmp(a, "--fixed-dt")) {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            char* end = nullptr;
            const double d = std::strtod(v, &end);
            // strtod reports bad text only through end, so an empty value needs its own test:
            // there end already points at the terminator. "0.02s" stops at the "s" and is refused;
            // "inf" and "nan" are read as numbers and fall to isfinite.
            if (!*v || *end || !std::isfinite(d) || d <= 0 || d > 10) {
                *error = std::string("--fixed-dt: expected seconds > 0, got \"") + v + "\"";
                return std::nullopt;
            }
            o.fixedDt = d;
        } else if (!std::strcmp(a, "--size")) {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The count must be exactly 3: "540x960" fills w, x and h and finds nothing for extra.
            // "540x" gives 2, and "540x960p" gives 4 because extra catches the trailing letter.
            // Both sides must lie in 16 to 16384, so a size that was given can't be mistaken for
            // the 0 that stands for the mode's default.
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 || h < 16 || w > 16384 ||
                h > 16384) {
                *error = std::string("--size: expected WxH, got \"") + v + "\"";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (!std::strcmp(a, "--data-dir")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (!std::strcmp(a, "--content")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.contentDir = v;
        } else if (!std::strcmp(a, "--check-content")) {
            o.checkContent = true;
        } else if (!std::strcmp(a, "--export-audio")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.exportAudio = v;
        } else if (!std::strcmp(a, "--input")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.inputFile = v;
        } else if (!std::strcmp(a, "--record")) {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            o.recordFile = v;
        } else if (!std::strcmp(a, "--autoplay")) {
            o.autoplay = true;
        } else if (!std::strcmp(a, "--print-state")) {
            o.printState = true;
        } else if (!std::strcmp(a, "--dump-scene")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.dumpScene = v;
        } else if (!std::strcmp(a, "--screenshot")) {
            const char* v = pathValue(i, a);
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (!std::strcmp(a, "--quality")) {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            // "auto" is tested apart from the presets because it names the adaptive mode;
            // ChooseQuality later receives the same text and parses it again.
            if (std::strcmp(v, "auto") && !bg::ParseQualityPreset(v)) {
                *error = std::string("--quality: expected full, software, low or auto, got \"") + v + "\"";
                return std::nullopt;
            }
            o.quality = v;
        } else if (!std::strcmp(a, "--stats")) {
            o.stats = true;
        } else if (!std::strcmp(a, "--debug")) {
            o.debug = true;
        } else if (!std::strcmp(a, "--log-level")) {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            bg::LogLevel level;
            // The level is parsed only to refuse a bad name here; the text itself is stored, and
            // Run parses it once more when it sets the level.
            if (!bg::ParseLogLevel(v, &level)) {
                *error = std::string("--log-level: expected debug, info, warn, error or off, got \"") + v + "\"";
                return std::nullopt;
            }
            o.logLevel = v;
        } else {
            *error = std::string("unknown option \"") + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
