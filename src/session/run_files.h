#pragma once
// The files a harvest run works on besides its package, which the package must never be
// written over: the item list, the list's lock (whose release would delete the package),
// the temporaries the list is rewritten through, the settings file of the options folder and
// the cookie file the login is kept in (written again while the run goes on).

#include <filesystem>
#include <optional>
#include <string>

namespace quobix {

// What of the run's own `package` names, as the refusal says it ("列表文件 L",
// "列表文件 L 的锁文件", ...); nothing when it is none of them. Paths compare as files: links,
// ".." and hard links to one file are that file.
std::optional<std::string> runFileNamedBy(const std::filesystem::path& package,
                                          const std::filesystem::path& list,
                                          const std::filesystem::path& optionsDir,
                                          const std::filesystem::path& cookieFile);

}  // namespace quobix
