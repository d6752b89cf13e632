#pragma once
#include <map>
#include <string>
#include <vector>

// Runs a program (no shell) and collects its exit code and output, for tests of the binary.
struct ProcessResult {
    int code = -1;
    std::string out, err;
};
ProcessResult RunProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// `stonewood ARGS...` of this build.
ProcessResult RunStonewood(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// A fresh folder under the system's temporary folder, removed again at the end of the scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string Write(const std::string& name, const std::string& text) const;  // returns the full path
    std::string Read(const std::string& name) const;
};
