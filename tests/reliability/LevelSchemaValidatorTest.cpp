#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace level_schema_validator_test {

// An editor learns the level format from `stonewood schema`. These tests check that schema with
// a stock validator, Debian's python3-jsonschema (Draft 2020-12), as such an editor would: the
// shipped scenes and templates all pass, and the broken files of tests/data/bad are refused,
// except those whose fault only shows with the whole file or with other files (listed below).

namespace fs = std::filesystem;

namespace {

const std::string kPython = "/usr/bin/python3";  // Debian's, beside its python3-jsonschema
const std::string kHelper = STONEWOOD_TEST_DATA "/../support/schema_validate.py";
const std::string kBadDir = STONEWOOD_TEST_DATA "/bad";

// Broken files the schema lets through, and why it cannot say what is wrong with them.
const std::map<std::string, std::string> kBeyondTheSchema = {
    {"object-duplicate-id.json", "ids are unique across the whole file"},
    {"ref-missing-component.json", "whether the object referred to has that component"},
    {"template-inner-id-dangling.json", "which ids a placed template brings along is in the template's file"},
    {"template-override-missing-component.json", "which components a template has is in the template's file"},
    {"template-placement-incomplete.json", "the placed template leaves a required reference empty, in its own file"},
    {"template-places-itself.json", "the cycle runs through the template's file"},
    {"template-with-errors.json", "the errors are in the template's file"},
    {"game/templates/dangling.json", "the id referred to is not in the file"},
    {"game/templates/loop.json", "the cycle is a property of the file naming itself"},
    {"syntax-nested-too-deep.json", "JSON Schema has no measure of depth; the loader stops at 100 levels"},
    {"syntax-duplicate-key.json", "a JSON reader keeps one of the two values; the schema never sees the other"},
    {"hook-calls-itself.json", "which hook a method runs is known to the game, not to the schema"},
    {"range-nav-cells-too-many.json", "the cell count comes from the size, the cell size and the transform together"},
    {"template-fan-out.json", "the objects are counted through the templates' files"},
    {"game/templates/fan0.json", "the objects are counted through the templates it places"},
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "ok FILE", "refused FILE: why" or "unreadable FILE: why", by file.
std::map<std::string, std::string> Check(const std::string& schemaText, const std::vector<std::string>& files) {
    TempDir dir;
    std::vector<std::string> args = {kPython, kHelper, dir.Write("schema.json", schemaText)};
    args.insert(args.end(), files.begin(), files.end());
    ProcessResult r = RunProcess(args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    std::map<std::string, std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string rest = line.substr(space + 1);
        out[rest.substr(0, rest.find(": "))] = line;
    }
    return out;
}

std::string Schema(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"schema"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProcessResult r = RunStonewood(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

class LevelSchemaValidator : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessResult probe = RunProcess({kPython, "-c", "import jsonschema; jsonschema.Draft202012Validator"});
        ASSERT_EQ(probe.code, 0) << "Debian's python3-jsonschema is needed (scripts/install-deps installs it): " << probe.err;
    }
};

TEST_F(LevelSchemaValidator, AcceptsEveryShippedSceneAndTemplate) {
    std::vector<std::string> files;
    for (const char* folder : {"scenes", "templates"})
        for (auto& e : fs::directory_iterator(fs::path(STONEWOOD_SOURCE_DATA) / folder))
            if (e.path().extension() == ".json") files.push_back(e.path().string());
    ASSERT_FALSE(files.empty());
    // From the registry alone, and with the shipped folder's asset and template names.
    for (const std::string& schema : {Schema(), Schema({"--game-data", STONEWOOD_SOURCE_DATA})}) {
        auto results = Check(schema, files);
        for (auto& f : files) EXPECT_EQ(results[f], "ok " + f);
    }
}

// The generated levels are plain JSON: the validator's own command reads them as they are, with
// no comment taken out first.
TEST_F(LevelSchemaValidator, StockCommandReadsTheGeneratedLevelsAsTheyAre) {
    TempDir dir;
    const std::string schema = dir.Write("schema.json", Schema());
    int levels = 0;
    for (auto& e : fs::directory_iterator(fs::path(STONEWOOD_SOURCE_DATA) / "scenes")) {
        if (e.path().extension() != ".json") continue;
        ++levels;
        ProcessResult r = RunProcess({kPython, "-m", "jsonschema", "-i", e.path().string(), schema});
        EXPECT_EQ(r.code, 0) << e.path() << ": " << r.out << r.err;
    }
    EXPECT_GT(levels, 0);
}

TEST_F(LevelSchemaValidator, RefusesTheBrokenFilesWhoseFaultItCanState) {
    std::vector<std::string> files;
    std::set<std::string> broken;
    for (auto& e : fs::recursive_directory_iterator(kBadDir)) {
        const std::string base = e.path().filename().string();
        if (!e.is_regular_file() || e.path().extension() != ".json" || base == "build.json" || base == "assets.json") continue;
        files.push_back(e.path().string());
        if (ReadAll(e.path()).find("// expect: ") != std::string::npos) broken.insert(e.path().string());
    }
    ASSERT_FALSE(broken.empty());
    auto results = Check(Schema({"--game-data", kBadDir + "/game"}), files);
    for (auto& f : files) {
        const std::string name = fs::relative(f, kBadDir).string();
        const std::string& got = results[f];
        if (!broken.count(f)) {
            EXPECT_EQ(got, "ok " + f) << "a good part of the corpus";
        } else if (auto beyond = kBeyondTheSchema.find(name); beyond != kBeyondTheSchema.end()) {
            // Kept true: once the schema refuses one of these, it leaves the list.
            EXPECT_EQ(got, "ok " + f) << name << " is listed as beyond the schema (" << beyond->second << ")";
        } else if (name.rfind("syntax-", 0) == 0 && got.rfind("unreadable ", 0) == 0) {
            // Not JSON at all: no schema is asked.
        } else {
            EXPECT_EQ(got.rfind("refused ", 0), 0u) << name << ": " << got;
        }
    }
}

}  // namespace

}  // namespace level_schema_validator_test
