#pragma once

// Named questions about the running game, answered as text (usually JSON). The browser's test build asks
// them from the page (blastgrid_query in platform/web/query_export.cpp); the desktop build registers them
// too but nothing calls them from outside.

#include <functional>
#include <string>
#include <string_view>

namespace bg {

using QueryHandler = std::function<std::string(std::string_view argument)>;

// Replaces any earlier handler of that name.
void SetQuery(std::string name, QueryHandler handler);

// The named handler's answer; empty, with *known false, when no handler has that name.
std::string AnswerQuery(std::string_view name, std::string_view argument, bool* known);

}  // namespace bg
