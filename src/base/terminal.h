#pragma once
// Whether the process's standard output or error is a terminal, where a line can be redrawn
// in place; a pipe or a file keeps every byte written.

namespace quobix {

enum class StandardStream { Output, Error };

bool isTerminal(StandardStream stream);

}  // namespace quobix
