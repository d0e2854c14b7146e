#pragma once
// What is wrong with the folder a package goes into, when the first file of a run (its
// journal) cannot be made there: the seller is to hear of the folder, not of a journal that
// never existed.

#include <filesystem>
#include <string>

#include "base/result.h"

namespace quobix {

// The folder's fault, in the seller's words ("不存在", "是只读的", "已满", ...); the reason
// of `failure` (the file that could not be made) where the folder shows none.
std::string packageFolderProblem(const std::filesystem::path& folder, const Failure& failure);

}  // namespace quobix
