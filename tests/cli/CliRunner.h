#pragma once
// Runs the built tessaryn-cli with arguments (a shell command line) and collects its output.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct CliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// `shell` comes before the program on the command line: "ulimit -v 80000; ", "VAR=x ".
inline CliRun RunCliAfter(const std::string& shell, const std::string& arguments)
{
    static int counter = 0;
    std::filesystem::path err =
        std::filesystem::temp_directory_path() /
        ("tsr-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::string command = shell + TSR_CLI_PATH + " " + arguments + " 2>" + err.string();
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.Out.append(buffer.data(), n);
    run.Status = WEXITSTATUS(::pclose(pipe));
    std::ifstream in(err);
    run.Err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(err);
    return run;
}

inline CliRun RunCli(const std::string& arguments)
{
    return RunCliAfter("", arguments);
}

// A word for the shell's command line (the test's own paths and names hold no quote).
inline std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}
