/*
 * Plays each seed in a process of its own, so that a crash, a hang or runaway memory costs one
 * match and not the run. RunSimWorkers keeps up to `jobs` children going, waits for them by
 * signal, kills those over a cap, and reads each one's result from its folder. The signals are
 * blocked before the first child starts and restored on return. Results go in by seed position, so
 * their order does not depend on which worker ends first. At the end the remaining children are
 * stopped and reaped before the folders are removed.
 */
#include "app/balance/SimWorkers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text, which for a result then fails to parse and is
// reported as a lost match.
std::string ReadWorkerFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One worker: `stonewood sim` for one seed, its output in a file of its own folder.
struct Worker {
    uint64_t seed = 0;
    size_t index = 0;  // position in the seed list
    fs::path dir;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    std::string capped;   // "timeout" or "crashed" once killed for passing a cap
    std::string why;      // and which
};

// The worker's resident memory in MiB, from /proc; 0 when it cannot be read.
uint64_t ResidentMiB(pid_t pid) {
    // The first two figures of statm are the total and the resident size in pages. With pages of
    // 4096 bytes, 51200 resident pages are 200 MiB.
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0, resident = 0;
    // A 0 can never pass the cap, so a worker that ends just before it is looked at is not blamed
    // for its memory.
    if (!(in >> size >> resident)) return 0;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Stream formatting drops trailing zeros: 120 prints as "120", where std::to_string would give
// "120.000000".
std::string Figure(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// While the workers run, their ends and an interrupt (Ctrl-C, kill) are waited for as signals,
// so that an interrupted run stops its workers and clears its folder.
struct SignalsWaited {
    // `before` is the caller's mask; the destructor puts it back, and Spawn hands it to the
    // workers.
    sigset_t waited, before;
    SignalsWaited() {
        sigemptyset(&waited);
        sigaddset(&waited, SIGCHLD);
        sigaddset(&waited, SIGINT);
        sigaddset(&waited, SIGTERM);
        // The signals must be blocked for sigtimedwait to collect them; a blocked signal stays
        // pending, so one that arrives between two waits is not lost.
        pthread_sigmask(SIG_BLOCK, &waited, &before);
    }
    ~SignalsWaited() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsWaited(const SignalsWaited&) = delete;
    SignalsWaited& operator=(const SignalsWaited&) = delete;
};

// Starts one worker and stores its process id in `w`. The folder `w.dir` must exist already,
// because the worker's output file is opened in it.
bool Spawn(const std::string& self, const std::vector<std::string>& args, const sigset_t& mask, Worker& w, std::string& error) {
    // The pointers borrow the strings of `self` and `args`, which outlive the call. The list must
    // end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = (w.dir / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: stdout is opened first, then stderr becomes a
    // copy of it, so both write to one file in sequence. Swapped, stderr would still go to the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The worker gets the signal mask of before the run, so that an interrupt reaches it too.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    int rc = posix_spawn(&w.pid, self.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than leaving it in errno.
    if (rc != 0) {
        error = "cannot start a worker: " + std::string(std::strerror(rc));
        return false;
    }
    return true;
}

void DrawProgress(size_t done, size_t total) {
    const int width = 40;
    // For 125 of 500 matches, 10 of the 40 places are filled. A total of 0 shows a full bar
    // instead of dividing by zero.
    int filled = total ? static_cast<int>(static_cast<double>(width) * static_cast<double>(done) / static_cast<double>(total)) : width;
    std::printf("\rbalance: [%s%s] %zu/%zu", std::string(static_cast<size_t>(filled), '#').c_str(),
                std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, total);
    std::fflush(stdout);
}

}  // namespace

// Shares three quarters of the machine's memory among the jobs, within 64 to 2048 MiB. With 16384
// MiB, 8 jobs get 1536 each, while 4 jobs would get 3072 and are held to 2048.
uint64_t DefaultWorkerMemoryMiB(size_t jobs) {
    // sysconf returns -1 when it does not know the figure; taken as 0, it leads to the lower bound
    // of 64.
    const uint64_t pages = static_cast<uint64_t>(std::max(0L, ::sysconf(_SC_PHYS_PAGES)));
    const uint64_t totalMiB = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
    const uint64_t share = totalMiB * 3 / 4 / std::max<size_t>(1, jobs);
    return std::clamp<uint64_t>(share, 64, 2048);
}

SimWorkersOutcome RunSimWorkers(const std::vector<uint64_t>& seeds, size_t jobs, const SimWorkerArgs& argsFor,
                                const SimWorkerLimits& limits) {
    SimWorkersOutcome failed;  // before any worker started
    failed.code = 1;
    std::error_code ec;
    std::string self = limits.program;
    if (self.empty()) {
        const fs::path selfPath = fs::read_symlink("/proc/self/exe", ec);
        if (ec) {
            failed.failures.push_back("cannot find its own program to start the workers: " + ec.message());
            return failed;
        }
        self = selfPath.string();
    }
    const uint64_t memoryMiB = limits.memoryMiB ? limits.memoryMiB : DefaultWorkerMemoryMiB(jobs);
    const auto timeCap = std::chrono::duration<double>(limits.seconds);
    // The process id keeps the folders of runs going on at the same time apart. Whatever an
    // earlier process with the same id left there is cleared first.
    const fs::path root = fs::temp_directory_path() / ("stonewood-balance-" + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        failed.failures.push_back(root.string() + ": cannot make the workers' folder: " + ec.message());
        return failed;
    }
    std::string error;
    SimWorkersOutcome out;
    // Sized at once so that each worker's row has its place before any of them ends.
    out.results.resize(seeds.size());
    std::vector<std::string>& failures = out.failures;
    int failureCode = 0;
    std::string badInput;  // the first worker's complaint; the others would only repeat it
    std::map<pid_t, Worker> running;
    size_t next = 0, &done = out.done;
    const bool tty = ::isatty(STDOUT_FILENO);
    bool stopLaunching = false, interrupted = false;
    // Must stand before the first Spawn, which needs the saved mask and whose child may end at
    // once.
    SignalsWaited signals;
    while (done < seeds.size() && (next < seeds.size() || !running.empty())) {
        while (!stopLaunching && running.size() < jobs && next < seeds.size()) {
            Worker w;
            w.seed = seeds[next];
            // The folder is named by position and not by seed, so a seed listed twice gets two
            // folders.
            w.index = next++;
            w.dir = root / std::to_string(w.index);
            fs::create_directories(w.dir, ec);
            if (!Spawn(self, argsFor(w.seed, w.dir), signals.before, w, error)) {
                // A failed start ends the launching, but the workers already running are still
                // waited for and counted.
                failures.push_back(error);
                failureCode = 1;
                stopLaunching = true;
                break;
            }
            w.started = std::chrono::steady_clock::now();
            running[w.pid] = w;
        }
        if (running.empty()) break;
        int status = 0;
        // Asks without blocking before any wait. Several ended children may leave just one pending
        // SIGCHLD, so the loop keeps reaping until none is left and sleeps only then.
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid == 0) {
            // Nothing has ended yet: wait for a worker's end or an interrupt, and look at the
            // workers' time and memory every tenth of a second.
            siginfo_t info;
            const timespec tick = {0, 100 * 1000 * 1000};
            // A timeout returns -1 and a SIGCHLD merely cuts the wait short; just SIGINT and
            // SIGTERM leave the loop.
            if (::sigtimedwait(&signals.waited, &info, &tick) > 0 && info.si_signo != SIGCHLD) {
                interrupted = true;
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto& [p, w] : running) {
                // A worker already killed keeps its first reason and is not killed again.
                if (!w.capped.empty()) continue;
                if (now - w.started > timeCap) {
                    w.capped = "timeout";
                    w.why = "ran longer than " + Figure(limits.seconds) + " s (--worker-seconds)";
                } else if (uint64_t mib = ResidentMiB(p); mib > memoryMiB) {
                    w.capped = "crashed";
                    w.why = "used " + std::to_string(mib) + " MiB, more than " + std::to_string(memoryMiB) + " MiB (--worker-memory)";
                }
                // The worker stays in `running`; a later waitpid reaps it and writes its row like
                // that of any other.
                if (!w.capped.empty()) ::kill(p, SIGKILL);
            }
            continue;
        }
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        // Copied because the erase destroys the entry.
        Worker w = it->second;
        running.erase(it);
        ++done;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        std::string why;
        Json j;
        if (code == 0) {
            std::string text = ReadWorkerFile(w.dir / "result.json");
            j = Json::parse(text, nullptr, false);
            // An exit code of 0 is not enough: without a readable result the match is treated as
            // failed.
            if (j.is_discarded() || !MatchResult::FromJson(j, out.results[w.index], why)) code = 1;
            if (why.empty() && code != 0) why = "no result";
        }
        if (code != 0) {
            std::string output = ReadWorkerFile(w.dir / "output.txt");
            while (!output.empty() && output.back() == '\n') output.pop_back();
            // The cap comes first, since a worker killed for passing it would otherwise be
            // reported as ended by a signal.
            std::string reason = !w.capped.empty() ? w.why
                                 : WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")"
                                                       : "exited with " + std::to_string(code);
            if (w.capped.empty() && !why.empty()) reason += " (" + why + ")";
            if (code == 2 && w.capped.empty() && !WIFSIGNALED(status)) {
                // Bad input (an unknown level, a broken file) fails every seed alike.
                failures.push_back("seed " + std::to_string(w.seed) + ": sim " + reason + (output.empty() ? "" : ":\n" + output));
                // Kept for the first such worker only; the others were already running when the
                // launching stopped. Code 2 also replaces a 1 left by a failed start.
                if (failureCode != 2) badInput = failures.back();
                failureCode = 2;
                stopLaunching = true;
            } else {
                // One match lost to a crash, a hang or a runaway: its row says so, the rest stand.
                auto last = output.rfind('\n');
                std::string lastLine = last == std::string::npos ? output : output.substr(last + 1);
                // The last line of output is added just for a worker that exited by itself, where
                // it is likely to explain the failure.
                if (!lastLine.empty() && w.capped.empty() && !WIFSIGNALED(status)) reason += ": " + lastLine;
                MatchResult& r = out.results[w.index];
                // Cleared first because reading a broken result may have filled part of the row.
                r = MatchResult{};
                r.seed = w.seed;
                r.outcome = w.capped == "timeout" ? "timeout" : "crashed";
                r.reason = reason;
                failures.push_back("seed " + std::to_string(w.seed) + ": " + r.outcome + ": " + reason);
                ++out.crashed;
            }
        }
        if (tty) DrawProgress(done, seeds.size());
    }
    if (tty) std::printf("\n");
    // All are told to stop before any is waited for, so they shut down side by side. Waiting for
    // them comes before the folder is removed, as they may still write there.
    for (auto& [pid, w] : running) ::kill(pid, SIGTERM);
    for (auto& [pid, w] : running) ::waitpid(pid, nullptr, 0);
    fs::remove_all(root, ec);
    out.interrupted = interrupted;
    if (failureCode == 2) out.failures = {badInput};
    // Crashed matches leave this at 0; the caller learns of them from `crashed`.
    out.code = interrupted ? 1 : failureCode;
    return out;
}
