#include "app/Balance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/Report.h"
#include "app/Sim.h"
#include "engine/core/Format.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

int BalanceBad(const std::string& message) {
    std::fprintf(stderr, "stonewood balance: %s\n", message.c_str());
    return 2;
}

int BalanceFailed(const std::string& message) {
    std::fprintf(stderr, "stonewood balance: %s\n", message.c_str());
    return 1;
}

bool ParseSeed(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(text);
    return true;
}

const char* kOutcomes[] = {"won", "lost", "undecided"};

std::string Percent(size_t part, size_t whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return buf;
}

std::string Seconds(double t) { return FormatNumber(std::round(t * 10) / 10); }

// The value below which the fraction `p` of the sorted values lie (nearest rank).
double Quantile(const std::vector<double>& sorted, double p) {
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

std::string ReadText(const fs::path& file) {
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
        pthread_sigmask(SIG_BLOCK, &waited, &before);
    }
    ~SignalsWaited() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsWaited(const SignalsWaited&) = delete;
    SignalsWaited& operator=(const SignalsWaited&) = delete;
};

bool Spawn(const std::string& self, const std::vector<std::string>& args, const sigset_t& mask, Worker& w, std::string& error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = (w.dir / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    if (rc != 0) {
        error = "cannot start a worker: " + std::string(std::strerror(rc));
        return false;
    }
    return true;
}

void DrawProgress(size_t done, size_t total) {
    const int width = 40;
    int filled = total ? static_cast<int>(static_cast<double>(width) * static_cast<double>(done) / static_cast<double>(total)) : width;
    std::printf("\rbalance: [%s%s] %zu/%zu", std::string(static_cast<size_t>(filled), '#').c_str(),
                std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, total);
    std::fflush(stdout);
}

}  // namespace

bool ParseSeedRange(const std::string& text, std::vector<uint64_t>& seeds, std::string& error) {
    seeds.clear();
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        uint64_t a = 0, b = 0;
        auto dash = part.find('-');
        bool ok = dash == std::string::npos ? ParseSeed(part, a) && ParseSeed(part, b)
                                            : ParseSeed(part.substr(0, dash), a) && ParseSeed(part.substr(dash + 1), b);
        if (!ok || b < a) {
            error = "--seeds: expected A-B with A <= B, a seed, or a list of them (\"1-500\", \"7\", \"1-10,15\"), got \"" + text + "\"";
            return false;
        }
        if (b - a >= 1000000 || seeds.size() + (b - a + 1) > 1000000) {
            error = "--seeds: at most a million matches at a time";
            return false;
        }
        for (uint64_t s = a;; ++s) {
            seeds.push_back(s);
            if (s == b) break;
        }
    }
    if (seeds.empty()) {
        error = "--seeds: no seeds in \"" + text + "\"";
        return false;
    }
    return true;
}

std::vector<std::string> BalanceSummary(const std::vector<MatchResult>& results) {
    std::vector<std::string> lines;
    for (const char* outcome : kOutcomes) {
        std::vector<double> times;
        for (const MatchResult& r : results)
            if (r.outcome == outcome) times.push_back(r.time);
        char buf[160];
        std::snprintf(buf, sizeof buf, "%-10s %6zu  %s", outcome, times.size(), Percent(times.size(), results.size()).c_str());
        std::string line = buf;
        if (!times.empty() && std::string(outcome) != "undecided") {
            std::sort(times.begin(), times.end());
            line += "   time to outcome: min " + Seconds(times.front()) + "  p10 " + Seconds(Quantile(times, 0.1)) + "  p50 " +
                    Seconds(Quantile(times, 0.5)) + "  p90 " + Seconds(Quantile(times, 0.9)) + "  max " + Seconds(times.back()) + " s";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string BalanceCsv(const std::vector<MatchResult>& results) {
    std::ostringstream o;
    o << "seed,outcome,time,player_stages,opponent_stages,player_buildings_destroyed,opponent_buildings_destroyed,"
         "catapult_bought_by,leader_deaths\n";
    for (const MatchResult& r : results) {
        const MatchFigures& f = r.figures;
        std::string catapult = f.catapultBought[0] && f.catapultBought[1] ? "both" : f.catapultBought[0] ? "player" : f.catapultBought[1] ? "opponent" : "none";
        o << r.seed << "," << r.outcome << "," << (r.time >= 0 ? FormatNumber(r.time) : "") << "," << f.stages[0] << "," << f.stages[1]
          << "," << f.buildingsLost[0] << "," << f.buildingsLost[1] << "," << catapult << "," << f.leaderDeaths << "\n";
    }
    return o.str();
}

std::string BalanceHistogramSvg(const std::vector<MatchResult>& results, const std::string& title) {
    const double W = 960, H = 440, left = 70, right = 20, top = 60, bottom = 70;
    double lo = 1e300, hi = -1e300;
    for (const MatchResult& r : results) {
        if (r.outcome == "undecided") continue;
        lo = std::min(lo, r.time);
        hi = std::max(hi, r.time);
    }
    if (lo > hi) lo = hi = 0;
    // Bins of a round width, about thirty of them over the range.
    double width = 1;
    for (double w : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 500.0})
        if ((hi - lo) / w <= 30) {
            width = w;
            break;
        }
    const double first = std::floor(lo / width) * width;
    const size_t bins = static_cast<size_t>(std::floor((hi - first) / width)) + 1;
    std::vector<size_t> won(bins), lost(bins);
    size_t tallest = 1;
    for (const MatchResult& r : results) {
        if (r.outcome == "undecided") continue;
        size_t b = std::min(bins - 1, static_cast<size_t>((r.time - first) / width));
        (r.outcome == "won" ? won : lost)[b]++;
        tallest = std::max(tallest, won[b] + lost[b]);
    }
    // Whole-match steps on the count axis, four of them.
    const size_t step = (tallest + 3) / 4;
    tallest = step * 4;
    const double plotW = W - left - right, plotH = H - top - bottom, barW = plotW / static_cast<double>(bins);
    auto Y = [&](double count) { return top + plotH * (1 - count / static_cast<double>(tallest)); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>\n";
    o << "<text x=\"" << left << "\" y=\"28\" font-size=\"18\">" << SvgEscape(title) << "</text>\n";
    o << "<text x=\"" << left << "\" y=\"46\">";
    for (const char* outcome : kOutcomes) {
        size_t n = 0;
        for (const MatchResult& r : results) n += r.outcome == outcome ? 1 : 0;
        o << outcome << " " << n << "   ";
    }
    o << "(" << results.size() << " matches; undecided ones have no time)</text>\n";
    for (size_t i = 0; i <= 4; ++i) {
        double count = static_cast<double>(step * i);
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(count) << "\" y2=\"" << Y(count) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 8 << "\" y=\"" << Y(count) + 4 << "\" text-anchor=\"end\">" << FormatNumber(count) << "</text>\n";
    }
    for (size_t b = 0; b < bins; ++b) {
        double x = left + barW * static_cast<double>(b);
        if (won[b]) o << "<rect x=\"" << x + 1 << "\" y=\"" << Y(static_cast<double>(won[b])) << "\" width=\"" << std::max(1.0, barW - 2) << "\" height=\"" << top + plotH - Y(static_cast<double>(won[b])) << "\" fill=\"#2f6bff\"/>\n";
        if (lost[b]) o << "<rect x=\"" << x + 1 << "\" y=\"" << Y(static_cast<double>(won[b] + lost[b])) << "\" width=\"" << std::max(1.0, barW - 2) << "\" height=\"" << Y(static_cast<double>(won[b])) - Y(static_cast<double>(won[b] + lost[b])) << "\" fill=\"#e03b3b\"/>\n";
    }
    const size_t labelEvery = std::max<size_t>(1, bins / 10);
    for (size_t b = 0; b <= bins; b += labelEvery)
        o << "<text x=\"" << left + barW * static_cast<double>(b) << "\" y=\"" << top + plotH + 18 << "\" text-anchor=\"middle\">"
          << FormatNumber(first + width * static_cast<double>(b)) << "</text>\n";
    o << "<text x=\"" << left + plotW / 2 << "\" y=\"" << H - 24 << "\" text-anchor=\"middle\">game time to the outcome (s), bins of " << FormatNumber(width) << " s</text>\n";
    o << "<text transform=\"translate(20," << top + plotH / 2 << ") rotate(-90)\" text-anchor=\"middle\">matches</text>\n";
    o << "<text x=\"" << W - right - 120 << "\" y=\"28\" fill=\"#2f6bff\">won</text><text x=\"" << W - right - 70 << "\" y=\"28\" fill=\"#e03b3b\">lost</text>\n";
    o << "</svg>\n";
    return o.str();
}

int RunBalance(const BalanceOptions& o) {
    if (o.level.empty() == o.scene.empty()) return BalanceBad("give either --level NAME or --scene FILE");
    if (!(o.seconds >= 0) || !std::isfinite(o.seconds)) return BalanceBad("--seconds must be 0 or more (0: until the outcome)");
    if (o.jobs < 0) return BalanceBad("--jobs must be 1 or more");
    std::vector<uint64_t> seeds;
    std::string error;
    if (!ParseSeedRange(o.seeds, seeds, error)) return BalanceBad(error);

    std::error_code ec;
    const fs::path selfPath = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return BalanceFailed("cannot find its own program to start the workers: " + ec.message());
    const std::string self = selfPath.string();
    size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs) : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min(jobs, seeds.size());

    // Each worker gets a user data folder of its own: a fresh one, as `sim --data-dir` with an
    // empty folder, so that every seed plays as it would alone.
    const fs::path root = fs::temp_directory_path() / ("stonewood-balance-" + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (ec) return BalanceFailed(root.string() + ": cannot make the workers' folder: " + ec.message());

    const std::string seconds = FormatNumber(o.seconds > 0 ? o.seconds : kUntilOutcomeCap);
    std::vector<MatchResult> results(seeds.size());
    std::vector<std::string> failures;
    int failureCode = 0;
    std::string badInput;  // the first worker's complaint; the others would only repeat it
    std::map<pid_t, Worker> running;
    size_t next = 0, done = 0;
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
            std::vector<std::string> args = {"sim", o.level.empty() ? "--scene" : "--level", o.level.empty() ? o.scene : o.level,
                                             "--seed", std::to_string(w.seed), "--until-outcome", "--seconds", seconds,
                                             "--data-dir", (w.dir / "user").string(), "--result", (w.dir / "result.json").string()};
            if (o.autopilot) args.push_back("--autopilot");
            if (!o.gameData.empty()) args.insert(args.end(), {"--game-data", o.gameData});
            if (!Spawn(self, args, signals.before, w, error)) {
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
            if (::sigwaitinfo(&signals.waited, &info) > 0 && info.si_signo != SIGCHLD) {
                interrupted = true;
                break;
            }
            continue;
        }
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Worker w = it->second;
        running.erase(it);
        ++done;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        std::string why;
        Json j;
        if (code == 0) {
            std::string text = ReadText(w.dir / "result.json");
            j = Json::parse(text, nullptr, false);
            if (j.is_discarded() || !MatchResult::FromJson(j, results[w.index], why)) code = 1;
            if (why.empty() && code != 0) why = "no result";
        }
        if (code != 0) {
            std::string output = ReadText(w.dir / "output.txt");
            while (!output.empty() && output.back() == '\n') output.pop_back();
            failures.push_back("seed " + std::to_string(w.seed) + ": sim " +
                               (WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status)) : "exited with " + std::to_string(code)) +
                               (why.empty() ? "" : " (" + why + ")") + (output.empty() ? "" : ":\n" + output));
            // Bad input (an unknown level, a broken file) fails every seed alike.
            if (code == 2) {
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
    for (auto& [pid, w] : running) ::kill(pid, SIGTERM);
    for (auto& [pid, w] : running) ::waitpid(pid, nullptr, 0);
    fs::remove_all(root, ec);
    if (interrupted) {
        std::fprintf(stderr, "stonewood balance: interrupted after %zu of %zu matches; no figures\n", done, seeds.size());
        return 1;
    }

    if (failureCode == 2) {
        std::fprintf(stderr, "stonewood balance: %s\n", badInput.c_str());
        return 2;
    }
    for (const std::string& f : failures) std::fprintf(stderr, "stonewood balance: %s\n", f.c_str());
    if (!failures.empty()) {
        std::fprintf(stderr, "stonewood balance: %zu of %zu matches failed; no figures\n", failures.size(), seeds.size());
        return 1;
    }

    const std::string what = (o.level.empty() ? o.scene : "level " + o.level) + ", " + std::to_string(seeds.size()) + " seed" +
                             (seeds.size() == 1 ? "" : "s") + " (" + o.seeds + "), " + (o.autopilot ? "autopilot" : "idle player");
    std::printf("balance: %s, %zu job%s\n", what.c_str(), jobs, jobs == 1 ? "" : "s");
    for (const std::string& line : BalanceSummary(results)) std::printf("%s\n", line.c_str());

    int rc = 0;
    auto write = [&rc](const std::string& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::fprintf(stderr, "stonewood balance: %s: cannot write the file\n", file.c_str());
            rc = 1;
        }
    };
    if (!o.csv.empty()) write(o.csv, BalanceCsv(results));
    if (!o.report.empty()) write(o.report, BalanceHistogramSvg(results, "Time to the outcome: " + what));
    return rc;
}
