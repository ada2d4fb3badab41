#pragma once
// The command table as the reader meets it: the help texts in Japanese (CLI11's own words
// and groups included), and the texts made from the table itself, so they cannot drift from
// it: the completions of bash, zsh and fish and the manual page. The build writes those with
// `tessaryn-cli --generate bash|zsh|fish|man` (an option for the build, not listed in --help).
#include <CLI/CLI.hpp>
#include <string>

// The help flag, CLI11's labels and the groups' names in Japanese, on `app` and every command
// under it. Call after every command is set up.
void LocalizeHelp(CLI::App& app);

// "bash", "zsh", "fish" or "man"; an empty text for another kind.
std::string GenerateFromTable(const CLI::App& app, const std::string& kind);
