/*
 * Turns the command line into an exit status: 2 with the fault and usage on stderr, 0 for help on
 * stdout, otherwise whatever Run returns.
 */
#include "app/game_app.h"
#include "platform/log.h"
#include "platform/memory.h"

#include <cstdio>

int main(int argc, char** argv) {
    bg::ShareOneHeap();
    std::string error;
    auto options = app::ParseOptions(argc, argv, &error);
    if (!options) {
        BG_LOG_ERROR("blastgrid", "%s", error.c_str());
        std::fputs(app::Usage(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    return app::Run(*options);
}
