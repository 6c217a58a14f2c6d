#include "app/game_app.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "blastgrid: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    return app::Run(*options);
}
