/*
 * Plays the seeds by running this same program once per seed in child processes and collecting
 * what they leave on disk. RunSimWorkers loops: it fills free slots through Spawn, reaps a
 * finished child without blocking, and sleeps on signals only when no child has ended. A child's
 * printed output and its result come back through files in a folder named after its place in the
 * seed list. SIGCHLD must be blocked before the first Spawn, which is why SignalsWaited is built
 * ahead of the loop.
 */
#include "app/SimWorkers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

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
};

// While the workers run, their ends and an interrupt (Ctrl-C, kill) are waited for as signals,
// so that an interrupted run stops its workers and clears its folder.
struct SignalsWaited {
    sigset_t waited, before;
    SignalsWaited() {
        sigemptyset(&waited);
        sigaddset(&waited, SIGCHLD);
        sigaddset(&waited, SIGINT);
        sigaddset(&waited, SIGTERM);
        // While blocked, a signal stays pending, so a worker that ends between waitpid and
        // sigwaitinfo still wakes the wait. Unblocked, SIGCHLD would be dropped by default and the
        // loop could sleep for good.
        pthread_sigmask(SIG_BLOCK, &waited, &before);
    }
    ~SignalsWaited() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsWaited(const SignalsWaited&) = delete;
    SignalsWaited& operator=(const SignalsWaited&) = delete;
};

// argv borrows the strings of self and args, so both must live until posix_spawn returns.
// posix_spawn does no PATH search, so self has to be a real path.
bool Spawn(const std::string& self, const std::vector<std::string>& args, const sigset_t& mask, Worker& w, std::string& error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = (w.dir / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: stdout must already point at output.txt for stderr to
    // follow it there.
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
    if (rc != 0) {
        error = "cannot start a worker: " + std::string(std::strerror(rc));
        return false;
    }
    return true;
}

void DrawProgress(size_t done, size_t total) {
    const int width = 40;
    // 3 of 8 done gives 40 * 3 / 8 = 15 marks and 25 blanks; a total of 0 draws a full bar instead
    // of dividing by zero.
    int filled = total ? static_cast<int>(static_cast<double>(width) * static_cast<double>(done) / static_cast<double>(total)) : width;
    std::printf("\rbalance: [%s%s] %zu/%zu", std::string(static_cast<size_t>(filled), '#').c_str(),
                std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, total);
    std::fflush(stdout);
}

}  // namespace

SimWorkersOutcome RunSimWorkers(const std::vector<uint64_t>& seeds, size_t jobs, const SimWorkerArgs& argsFor) {
    SimWorkersOutcome failed;  // before any worker started
    failed.code = 1;
    std::error_code ec;
    const fs::path selfPath = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        failed.failures.push_back("cannot find its own program to start the workers: " + ec.message());
        return failed;
    }
    const std::string self = selfPath.string();
    const fs::path root = fs::temp_directory_path() / ("stonewood-balance-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same pid could hold stale results, so it is
    // cleared first.
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        failed.failures.push_back(root.string() + ": cannot make the workers' folder: " + ec.message());
        return failed;
    }
    std::string error;
    SimWorkersOutcome out;
    // Sized up front so that a worker can fill its own slot by index, whatever order the workers
    // end in.
    out.results.resize(seeds.size());
    std::vector<std::string>& failures = out.failures;
    int failureCode = 0;
    std::string badInput;  // the first worker's complaint; the others would only repeat it
    std::map<pid_t, Worker> running;
    size_t next = 0, &done = out.done;
    const bool tty = ::isatty(STDOUT_FILENO);
    bool stopLaunching = false, interrupted = false;
    SignalsWaited signals;
    while (done < seeds.size() && (next < seeds.size() || !running.empty())) {
        while (!stopLaunching && running.size() < jobs && next < seeds.size()) {
            Worker w;
            w.seed = seeds[next];
            w.index = next++;
            w.dir = root / std::to_string(w.index);
            fs::create_directories(w.dir, ec);
            if (!Spawn(self, argsFor(w.seed, w.dir), signals.before, w, error)) {
                failures.push_back(error);
                failureCode = 1;
                stopLaunching = true;
                break;
            }
            running[w.pid] = w;
        }
        if (running.empty()) break;
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid == 0) {
            // Nothing has ended yet: wait for a worker's end or an interrupt.
            siginfo_t info;
            // Several ends may merge into one SIGCHLD, so the signal is just a wake-up: the loop
            // returns to waitpid, which reaps children one at a time until it yields 0.
            if (::sigwaitinfo(&signals.waited, &info) > 0 && info.si_signo != SIGCHLD) {
                interrupted = true;
                break;
            }
            continue;
        }
        if (pid < 0) break;
        auto it = running.find(pid);
        // waitpid(-1) takes any child of the process; one that is not in the map is no worker and
        // does not count as done.
        if (it == running.end()) continue;
        Worker w = it->second;
        running.erase(it);
        ++done;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        std::string why;
        Json j;
        if (code == 0) {
            std::string text = ReadWorkerFile(w.dir / "result.json");
            j = Json::parse(text, nullptr, false);
            // An empty or missing result.json parses to a discarded value, which leaves why empty
            // and ends as "no result"; FromJson can put its own reason there.
            if (j.is_discarded() || !MatchResult::FromJson(j, out.results[w.index], why)) code = 1;
            if (why.empty() && code != 0) why = "no result";
        }
        if (code != 0) {
            std::string output = ReadWorkerFile(w.dir / "output.txt");
            while (!output.empty() && output.back() == '\n') output.pop_back();
            failures.push_back("seed " + std::to_string(w.seed) + ": sim " +
                               (WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status)) : "exited with " + std::to_string(code)) +
                               (why.empty() ? "" : " (" + why + ")") + (output.empty() ? "" : ":\n" + output));
            // Bad input (an unknown level, a broken file) fails every seed alike.
            if (code == 2) {
                // Code 2 outranks 1 and is kept once set. Workers already running are still
                // reaped, but their later complaints do not replace the first.
                if (failureCode != 2) badInput = failures.back();
                failureCode = 2;
                stopLaunching = true;
            } else if (failureCode == 0) {
                failureCode = 1;
            }
        }
        if (tty) DrawProgress(done, seeds.size());
    }
    if (tty) std::printf("\n");
    // All are told to stop before the first is waited for, so they wind down together; the waiting
    // ensures that none still writes when the folder is removed.
    for (auto& [pid, w] : running) ::kill(pid, SIGTERM);
    for (auto& [pid, w] : running) ::waitpid(pid, nullptr, 0);
    fs::remove_all(root, ec);
    out.interrupted = interrupted;
    if (failureCode == 2) out.failures = {badInput};
    out.code = interrupted ? 1 : failureCode;
    return out;
}
