#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace bad_level_files_test {

// Every file of tests/data/bad that carries `// expect: FRAGMENT` lines is broken on purpose:
// `stonewood validate` must refuse it with exit code 2 and one error line that starts with the
// file's path and holds every fragment (the object path, component and field, and what is wrong).
// Files without such lines are the good parts of the small game data folder they use.

namespace fs = std::filesystem;

namespace {

const std::string kBadDir = STONEWOOD_TEST_DATA "/bad";
const std::string kGameData = kBadDir + "/game";

struct CorpusFile {
    std::string path;                     // absolute
    std::string name;                     // relative to tests/data/bad
    std::vector<std::string> fragments;   // empty: a good file
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<CorpusFile> Corpus() {
    std::vector<CorpusFile> out;
    for (auto& e : fs::recursive_directory_iterator(kBadDir)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        if (e.path().filename() == "build.json" || e.path().filename() == "assets.json") continue;
        CorpusFile f{e.path().string(), fs::relative(e.path(), kBadDir).string(), {}};
        std::istringstream in(ReadAll(e.path()));
        const std::string mark = "// expect: ";
        for (std::string line; std::getline(in, line);)
            if (line.rfind(mark, 0) == 0) f.fragments.push_back(line.substr(mark.size()));
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.name; }

std::string TestName(const ::testing::TestParamInfo<CorpusFile>& info) {
    std::string s;
    for (char c : info.param.name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

class BadLevelFile : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(BadLevelFile, ValidateRefusesItAndNamesFileAndField) {
    const CorpusFile& f = GetParam();
    auto r = RunStonewood({"validate", "--game-data", kGameData, f.path});
    if (f.fragments.empty()) {
        EXPECT_EQ(r.code, 0) << f.name << ":\n" << r.err;
        return;
    }
    ASSERT_EQ(r.code, 2) << f.name << ":\n" << r.out << r.err;
    bool found = false;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line) && !found;) {
        if (line.rfind(f.path + ": ", 0) != 0) continue;
        bool all = true;
        for (auto& frag : f.fragments) all = all && line.find(frag) != std::string::npos;
        found = all;
    }
    std::string want;
    for (auto& frag : f.fragments) want += "\n  " + frag;
    EXPECT_TRUE(found) << f.name << ": no line names the file and holds" << want << "\ngot:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadLevelFile, ::testing::ValuesIn(Corpus()), TestName);

// All of them at once, as a level designer checking a folder would: one line per error, every
// file counted, no crash.
TEST(BadLevelFiles, CheckedTogetherEachFileIsCounted) {
    std::vector<std::string> args = {"validate", "--game-data", kGameData};
    size_t bad = 0;
    for (auto& f : Corpus()) {
        args.push_back(f.path);
        bad += !f.fragments.empty();
    }
    ASSERT_GT(bad, 0u);
    auto r = RunStonewood(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(std::to_string(bad) + " of " + std::to_string(args.size() - 3) + " files with errors"),
              std::string::npos)
        << r.err;
}

// Validating and loading agree: a scene validate refuses does not load either (exit 2), and one
// it accepts loads without a single error line.
TEST(BadLevelFiles, WhatValidateRefusesDoesNotLoadAndWhatItAcceptsLoadsCleanly) {
    TempDir userData;
    const std::string dataDir = "--data-dir=" + userData.path;
    for (auto& f : Corpus()) {
        if (f.fragments.empty() || f.name.rfind("game/", 0) == 0) continue;  // the templates of the folder
        auto r = RunStonewood({"sim", "--game-data", kGameData, "--scene", f.path, "--seconds", "0", dataDir});
        EXPECT_EQ(r.code, 2) << f.name << ":\n" << r.err;
    }
    for (auto& e : fs::directory_iterator(STONEWOOD_SOURCE_DATA "/scenes")) {
        const std::string path = e.path().string();
        SCOPED_TRACE(path);
        auto v = RunStonewood({"validate", path});
        ASSERT_EQ(v.code, 0) << v.err;
        auto r = RunStonewood({"sim", "--scene", path, "--seconds", "0", dataDir});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    }
}

}  // namespace

}  // namespace bad_level_files_test
