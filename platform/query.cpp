/*
 * Keeps a process-wide table of named callbacks, filled by one function and run by the other.
 */
#include "platform/query.h"

#include <map>

namespace bg {

namespace {

std::map<std::string, QueryHandler, std::less<>>& Handlers() {
    static std::map<std::string, QueryHandler, std::less<>> handlers;
    return handlers;
}

}  // namespace

void SetQuery(std::string name, QueryHandler handler) {
    Handlers()[std::move(name)] = std::move(handler);
}

std::string AnswerQuery(std::string_view name, std::string_view argument, bool* known) {
    // An empty handler counts as unknown, since calling an empty std::function throws.
    const auto it = Handlers().find(name);
    *known = it != Handlers().end() && it->second;
    return *known ? it->second(argument) : std::string();
}

}  // namespace bg
