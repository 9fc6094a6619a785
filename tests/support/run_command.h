// Runs a command line in a process of its own, as a user at a shell would,
// and collects its exit code and everything it printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace corvane::test {

struct CommandResult {
    int exitCode = -1;  // -1 when it could not run or did not exit normally
    std::string output; // stdout and stderr
};

// `text` as one shell word (no apostrophe inside).
inline std::string Quoted(const std::string& text)
{
    // Appended in steps: g++ 12 at -O3 takes `"'" + text` for an overlapping copy.
    std::string word(1, '\'');
    word += text;
    word += '\'';
    return word;
}

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace corvane::test
