// The test build's window into the game: the page calls Module.ccall('blastgrid_query', 'string',
// ['string'], ['name argument']). Only a build with BLASTGRID_TEST_HOOKS exports it (and so links it
// in at all): a player's page has no such door.

#include "platform/query.h"

#include <string>

extern "C" const char* blastgrid_query(const char* request) {
    static std::string answer;
    const std::string_view text(request ? request : "");
    const size_t space = text.find(' ');
    const std::string_view name = text.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    bool known = false;
    answer = bg::AnswerQuery(name, argument, &known);
    if (!known) answer = "{\"error\":\"no query named " + std::string(name) + "\"}";
    return answer.c_str();
}
