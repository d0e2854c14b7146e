/*
 * Copies a file's raw stream buffer, so whitespace and line ends arrive unchanged.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace quobix::test {

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quobix::test
