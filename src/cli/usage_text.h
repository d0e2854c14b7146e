#pragma once
// The command line speaks the seller's language: the help's headings and the usage errors of
// the argument parser in Chinese, like the Run log and the commands' own messages. Option
// names stay as they are.

#include <string>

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

// A parse error's message in Chinese, the names and values it quotes kept; a message of an
// unknown form comes back as it is, after "用法错误：".
std::string usageErrorText(const CLI::Error& error);

}  // namespace quobix::cli
