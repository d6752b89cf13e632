#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/ServiceEvents.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace unlucky_files_test {

// The user's files on an unlucky machine: a disk that fills up mid-write, a run cut off in the
// middle of a line, a file that keeps growing, a preferences file that is a pipe, huge, or sits
// where its folder cannot be written.

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Every line of the events file is a whole JSON object.
void ExpectWholeLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    ASSERT_TRUE(text.empty() || text.back() == '\n') << text;
    for (auto& l : Lines(p)) EXPECT_TRUE(Json::accept(l)) << "not a whole line: " << l;
}

// An events file on a disk that fills up: the chosen write stops after `keep` bytes.
class ShortWrites : public EventsFile {
public:
    using EventsFile::EventsFile;
    int failAt = -1;  // the write (counted from 0) that is cut short
    size_t keep = 7;
    void Call(const std::string& name) { Report("test", name); }

protected:
    long WriteSome(int fd, const char* data, size_t size) override {
        if (m_full) {  // the rest of the cut line finds the disk full
            m_full = false;
            errno = ENOSPC;
            return -1;
        }
        if (m_writes++ == failAt && size > keep) {
            m_full = true;
            return EventsFile::WriteSome(fd, data, keep);
        }
        return EventsFile::WriteSome(fd, data, size);
    }

private:
    int m_writes = 0;
    bool m_full = false;
};

TEST(UnluckyFiles, AShortWriteLeavesOnlyWholeLines) {
    TempDir dir;
    const fs::path file = fs::path(dir.path) / "events.jsonl";
    {
        ShortWrites events(file);
        events.failAt = 1;
        Diag::SetQuiet(true);
        events.Call("first");
        events.Call("cut");  // its first 7 bytes reach the disk, the rest does not
        events.Call("third");
        events.Call("fourth");
        Diag::SetQuiet(false);
        auto warnings = Diag::Take();
        // Said when it fails and when it works again, not at every call.
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_NE(warnings[0].find("a write failed"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[1].find("is written again"), std::string::npos) << warnings[1];
    }
    ExpectWholeLines(file);
    EXPECT_EQ(Lines(file).size(), 3u);
}

TEST(UnluckyFiles, ALineCutOffByAnEarlierRunIsEndedBeforeAppending) {
    TempDir dir;
    const fs::path file = dir.Write("events.jsonl", "{\"t\":0,\"service\":\"a\",\"call\":\"b\"}\n{\"t\":0.");
    {
        ShortWrites events(file);
        events.Call("next");
    }
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"t\":0.");  // the damaged line stays as it was, on its own
    EXPECT_TRUE(Json::accept(lines[2])) << lines[2];
}

TEST(UnluckyFiles, TheEventsFileMovesAsideWhenFull) {
    TempDir dir;
    const fs::path file = fs::path(dir.path) / "events.jsonl";
    {
        ShortWrites events(file, 200);
        for (int i = 0; i < 10; ++i) events.Call("call" + std::to_string(i));
    }
    fs::path older = file;
    older += ".1";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(file), 200u + 100u);
    EXPECT_LE(fs::file_size(older), 200u + 100u);
    ExpectWholeLines(file);
    ExpectWholeLines(older);
    EXPECT_NE(Lines(file).back().find("call9"), std::string::npos);
}

TEST(UnluckyFiles, APreferencesFileThatIsAPipeIsLeftAloneAtOnce) {
    TempDir dir;
    const fs::path file = fs::path(dir.path) / "prefs.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    PrefsStore store;
    Diag::SetQuiet(true);
    store.Open(file);  // would wait here for a writer, for good
    store.SetInt("k", 1);
    EXPECT_TRUE(store.Save());
    Diag::SetQuiet(false);
    auto warnings = Diag::Take();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not a regular file"), std::string::npos) << warnings[0];
    EXPECT_TRUE(fs::is_fifo(file));  // not replaced by the save
}

TEST(UnluckyFiles, APreferencesFileTooLargeOrWithAKeyTwiceIsSetAside) {
    struct Case {
        std::string text, why;
    };
    const std::vector<Case> cases = {
        {"{\"k\": \"" + std::string(PrefsStore::kMaxFileSize, 'x') + "\"}", "larger than 1024 KiB"},
        {R"({"SceneToLoad": "001", "SceneToLoad": "002"})", "duplicate key \"SceneToLoad\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        const fs::path file = dir.Write("prefs.json", c.text);
        PrefsStore store;
        Diag::SetQuiet(true);
        store.Open(file);
        Diag::SetQuiet(false);
        auto warnings = Diag::Take();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("kept as prefs.json.corrupt-"), std::string::npos) << warnings[0];
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(store.Values().empty());
    }
}

TEST(UnluckyFiles, SavingIntoAnUnwritableFolderWarnsOnceAndAgainWhenItWorks) {
    TempDir dir;
    const fs::path folder = fs::path(dir.path) / "data";
    dir.Write("data", "a file where the folder should be");
    PrefsStore store;
    store.Open(folder / "prefs.json");
    Diag::SetQuiet(true);
    for (int i = 0; i < 20; ++i) {
        store.SetInt("k", i);
        EXPECT_FALSE(store.Save());
    }
    fs::remove(folder);
    store.SetInt("k", 99);
    EXPECT_TRUE(store.Save());
    Diag::SetQuiet(false);
    auto warnings = Diag::Take();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("preferences not saved"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("preferences saved again"), std::string::npos) << warnings[1];
}

}  // namespace

}  // namespace unlucky_files_test
