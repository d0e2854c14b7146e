#pragma once
// The command line speaks the seller's language: the help's headings and the usage errors of
// the argument parser in Chinese, like the Run log and the commands' own messages. Option
// names stay as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace quobix::cli {

// Chinese help headings, help flag and usage-error messages for `app` and every command added
// to it afterwards (call it before adding them).
void useChineseUsageTexts(CLI::App& app);

// The headings of the command list and of each command's help flag; call it once every
// command is added.
void nameCommandsGroup(CLI::App& app);

// Each command's help ends with its own exit codes, one whole phrase a line; the program's
// help points to them. Call it once every command is added.
void setExitCodeFooters(CLI::App& app);

// The closest of `known` to `word` when it is near enough to be a slip of the keys; "" when
// none is.
std::string closestName(std::string_view word, const std::vector<std::string>& known);

// The usage error that names what the parser would pass over or misname: a command or an
// option the program does not know, with the closest known one ("未知选项 --lsit（是不是
// --list？）"), or a --price value the shell split in two for want of quotes. `words` are
// the arguments after the program's name. std::nullopt when there is none of these.
std::optional<std::string> unknownWordsText(const CLI::App& app,
                                            const std::vector<std::string>& words);

// A parse error's message in Chinese, the names and values it quotes kept; a message of an
// unknown form comes back as it is, after "用法错误：".
std::string usageErrorText(const CLI::Error& error);

}  // namespace quobix::cli
