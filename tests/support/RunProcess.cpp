/*
 * Runs a program to its end and hands back its exit code and what it wrote, and manages the
 * scratch folders this needs. The child writes to two files in a fresh temporary folder, which are
 * read back once it has ended; unlike pipes, files cannot fill up and block it while the parent
 * waits.
 */
#include "tests/support/RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// args must hold at least the program, given as a path, since posix_spawn does not search PATH.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    ProcessResult r;
    TempDir tmp;
    std::string outPath = tmp.path + "/out", errPath = tmp.path + "/err";
    std::vector<std::string> envStrings;
    // Inherited variables named in env are dropped here, so the child sees no name twice: with A=1
    // inherited and env holding A=2, just A=2 is passed.
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        auto eq = s.find('=');
        if (eq != std::string::npos && env.count(s.substr(0, eq))) continue;
        envStrings.push_back(s);
    }
    for (auto& [k, v] : env)
        if (!v.empty()) envStrings.push_back(k + "=" + v);  // an empty value removes the variable
    // These arrays point into args and envStrings, so neither may change before the spawn.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.err = "cannot start " + args[0];
        return r;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
}

ProcessResult RunStonewood(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::vector<std::string> all = {STONEWOOD_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(all, env);
}

TempDir::TempDir() {
    // The process id separates test processes running side by side, the counter the folders within
    // one.
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 ("stonewood-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run may have this name.
    fs::remove_all(p);
    fs::create_directories(p);
    path = p.string();
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(path) / name;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

std::string TempDir::Read(const std::string& name) const { return Slurp((fs::path(path) / name).string()); }
