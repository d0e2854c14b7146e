#pragma once
// Reading what the program wrote, in tests.

#include <filesystem>
#include <string>

namespace quobix::test {

// Every byte of the file; "" when it cannot be read.
std::string fileBytes(const std::filesystem::path& file);

}  // namespace quobix::test
