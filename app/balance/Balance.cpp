/*
 * Turns the balance options into matches played, figures printed and an exit code. RunBalance
 * checks the options, expands the seed text into a list, and has PlaySeeds run one worker per
 * seed; the results then feed the summary, the optional CSV and histogram, and last the
 * comparison. A baseline that is not a CSV goes through the same PlaySeeds with the same seeds and
 * job count, so both sides meet the same conditions. Options refused here return 2 before any
 * match starts.
 */
#include "app/balance/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/balance/BalanceCompare.h"
#include "app/balance/BalanceReport.h"
#include "app/balance/SimWorkers.h"
#include "app/match/Paths.h"
#include "app/sim/Report.h"
#include "app/sim/Sim.h"
#include "engine/core/Format.h"
#include "engine/data/GameData.h"

namespace fs = std::filesystem;

namespace {

int BalanceBad(const std::string& message) {
    std::fprintf(stderr, "stonewood balance: %s\n", message.c_str());
    return 2;
}

// Digits alone pass, so a sign or a blank is refused. The limit of 19 digits keeps std::stoull
// from throwing: 9999999999999999999 still fits in 64 bits, while some 20-digit numbers do not. On
// failure `out` keeps its old value.
bool ParseSeed(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(text);
    return true;
}

}  // namespace

// Repeated seeds are kept and will be played again. When a later part is wrong, `seeds` still
// holds the parts before it, so use the list only after true.
bool ParseSeedRange(const std::string& text, std::vector<uint64_t>& seeds, std::string& error) {
    seeds.clear();
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        uint64_t a = 0, b = 0;
        auto dash = part.find('-');
        // A part without a dash is read into both ends, so "7" is the range 7 to 7. The split is
        // at the first dash: "1-2-3" leaves "2-3" for the second number and "-5" leaves an empty
        // first one, and both are refused.
        bool ok = dash == std::string::npos ? ParseSeed(part, a) && ParseSeed(part, b)
                                            : ParseSeed(part.substr(0, dash), a) && ParseSeed(part.substr(dash + 1), b);
        if (!ok || b < a) {
            error = "--seeds: expected A-B with A <= B, a seed, or a list of them (\"1-500\", \"7\", \"1-10,15\"), got \"" + text + "\"";
            return false;
        }
        // The cap is on the whole list, not just on one part: in "1-600000,1-600000" each part is
        // short enough, but the second would bring the list to 1200000.
        if (b - a >= 1000000 || seeds.size() + (b - a + 1) > 1000000) {
            error = "--seeds: at most a million matches at a time";
            return false;
        }
        // The end is tested after the push, so `b` itself is included and `s` is never stepped
        // past it.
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

namespace {

// What a run of the seeds is to play: a level by name or a scene file.
struct Played {
    std::string level, scene;
    std::string Name() const { return level.empty() ? scene : "level " + level; }
};

// "Green Valley (level 000)": the name on the level's start banner, read from its file.
std::string Titled(const Played& what, const std::string& gameData) {
    fs::path file = what.scene;
    // A scene file is opened where it is; a level name is looked up under the game data folder. If
    // the text does not parse or has no title, the plain name is returned instead, so a missing
    // title never stops the run.
    if (file.empty()) file = FindGameData(gameData).dir / "scenes" / (what.level + ".json");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Json doc;
    std::string error;
    std::string title = ParseLevelJson(text.str(), doc, error) ? LevelTitle(doc) : "";
    return title.empty() ? what.Name() : title + " (" + what.Name() + ")";
}

// Plays the seeds of `what`; false (with the exit code in `rc`) when no figures can come of it.
bool PlaySeeds(const BalanceOptions& o, const Played& what, const std::vector<uint64_t>& seeds, size_t jobs,
               std::vector<MatchResult>& results, int& rc) {
    // Each worker gets a user data folder of its own: a fresh one, as `sim --data-dir` with an
    // empty folder, so that every seed plays as it would alone.
    const std::string seconds = FormatNumber(o.seconds > 0 ? o.seconds : kUntilOutcomeCap);
    SimWorkerLimits limits;
    limits.seconds = o.workerSeconds;
    limits.memoryMiB = o.workerMemoryMiB;
    // Builds the command line of one worker. For level 000 and seed 7 it starts "sim --level 000
    // --seed 7 --until-outcome". The name result.json must stay the one that RunSimWorkers reads
    // back from the same folder.
    SimWorkersOutcome played = RunSimWorkers(seeds, jobs, [&](uint64_t seed, const fs::path& folder) {
        std::vector<std::string> args = {"sim", what.level.empty() ? "--scene" : "--level", what.level.empty() ? what.scene : what.level,
                                         "--seed", std::to_string(seed), "--until-outcome", "--seconds", seconds,
                                         "--data-dir", (folder / "user").string(), "--result", (folder / "result.json").string()};
        if (o.autopilot) args.push_back("--autopilot");
        if (!o.gameData.empty()) args.insert(args.end(), {"--game-data", o.gameData});
        return args;
    }, limits);
    // Printed before the outcome is judged, so the reasons appear even when the run ends below
    // without figures.
    for (const std::string& f : played.failures) std::fprintf(stderr, "stonewood balance: %s\n", f.c_str());
    if (played.interrupted) {
        std::fprintf(stderr, "stonewood balance: interrupted after %zu of %zu matches; no figures\n", played.done, seeds.size());
        rc = 1;
        return false;
    }
    if (played.code != 0) {
        rc = played.code;
        return false;
    }
    if (played.crashed)
        std::fprintf(stderr, "stonewood balance: %s: %zu of %zu matches crashed or timed out; the figures are of the others\n",
                     what.Name().c_str(), played.crashed, seeds.size());
    results = std::move(played.results);
    return true;
}

}  // namespace

int RunBalance(const BalanceOptions& o) {
    // Equal emptiness means that both were given or neither was.
    if (o.level.empty() == o.scene.empty()) return BalanceBad("give either --level NAME or --scene FILE");
    // Written as a negated comparison so that NaN fails too; infinity needs the second test.
    if (!(o.seconds >= 0) || !std::isfinite(o.seconds)) return BalanceBad("--seconds must be 0 or more (0: until the outcome)");
    if (o.jobs < 0) return BalanceBad("--jobs must be 1 or more");
    if (!(o.workerSeconds > 0) || !std::isfinite(o.workerSeconds)) return BalanceBad("--worker-seconds must be more than 0");
    std::vector<uint64_t> seeds;
    std::string error;
    if (!ParseSeedRange(o.seeds, seeds, error)) return BalanceBad(error);

    // The baseline: a CSV is read before anything plays, so that a wrong name costs no time.
    std::vector<MatchResult> baseline;
    Played baselinePlay;
    // Ending in ".csv" is what makes the baseline a file of earlier results. The name must be
    // longer than the ending itself.
    const bool baselineCsv = o.compare.size() > 4 && o.compare.substr(o.compare.size() - 4) == ".csv";
    if (baselineCsv && !ReadBalanceCsv(o.compare, baseline, error)) return BalanceBad("--compare: " + error);
    if (!o.compare.empty() && !baselineCsv) {
        // The error code form does not throw on a path that cannot be examined; such a text is
        // then taken as a level name.
        std::error_code ec;
        if (fs::is_regular_file(o.compare, ec)) baselinePlay.scene = o.compare;
        else baselinePlay.level = o.compare;
    }

    // hardware_concurrency may return 0 when the number of cores is unknown, hence the minimum of
    // 1.
    size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs) : std::max(1u, std::thread::hardware_concurrency());
    // The seed list is not empty here, so at least one job remains; with 8 cores and 3 seeds, 3
    // jobs run.
    jobs = std::min(jobs, seeds.size());

    const Played play{o.level, o.scene};
    std::vector<MatchResult> results;
    int failed = 0;
    if (!PlaySeeds(o, play, seeds, jobs, results, failed)) return failed;
    size_t crashed = 0;
    for (const MatchResult& r : results) crashed += r.outcome == "crashed" || r.outcome == "timeout" ? 1 : 0;

    const std::string what = Titled(play, o.gameData) + ", " + std::to_string(seeds.size()) + " seed" +
                             (seeds.size() == 1 ? "" : "s") + " (" + o.seeds + "), " + (o.autopilot ? "autopilot" : "idle player");
    std::printf("balance: %s, %zu job%s\n", what.c_str(), jobs, jobs == 1 ? "" : "s");
    for (const std::string& line : BalanceSummary(results)) std::printf("%s\n", line.c_str());

    int rc = 0;
    // The flush comes before the test because a full disk may show only when the buffer is written
    // out. A failed file sets the exit code but lets the other file and the comparison go ahead.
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

    // This comes after the run's own figures and files are out, so a baseline that fails to play
    // does not cost them.
    if (!o.compare.empty()) {
        std::string baselineName = o.compare;
        if (!baselineCsv) {
            std::printf("balance: the baseline %s, the same seeds\n", baselinePlay.Name().c_str());
            if (!PlaySeeds(o, baselinePlay, seeds, jobs, baseline, failed)) return failed;
            for (const std::string& line : BalanceSummary(baseline)) std::printf("%s\n", line.c_str());
            baselineName = baselinePlay.Name();
        }
        for (const std::string& line : CompareRuns(baseline, baselineName, results, play.Name())) std::printf("%s\n", line.c_str());
    }
    // Figures with crashed matches among them stand, but the run did not go as it should.
    return rc != 0 ? rc : crashed ? 1 : 0;
}
