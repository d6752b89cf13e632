#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/JsonPositions.h"
#include "engine/data/JsonReader.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace json_reader_test {

namespace {

std::string Failure(const std::string& text) {
    try {
        JsonReader::Parse(text, true);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(JsonReader, ReadsWhatTheLibraryReadsInFileOrder) {
    const std::string text = R"(// a comment
        {"z": 1, "a": [true, null, -2, 18446744073709551615, 1.5, "t\u00e9xt"], "m": {"y": {}, "b": []}})";
    Json doc = JsonReader::Parse(text, true);
    EXPECT_EQ(doc, Json::parse(text, nullptr, true, true));
    std::vector<std::string> keys;
    for (auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(JsonReader::Parse("7", false), Json(7));
}

// A key given twice is refused wherever it is: in a small object (looked through) and in a large
// one (looked up), however deep.
TEST(JsonReader, AKeyGivenTwiceInOneObjectIsRefused) {
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    struct Case {
        std::string text, key;
    };
    const std::vector<Case> cases = {
        {R"({"objects": [], "objects": [{}]})", "objects"},
        {R"({"a": {"b": {"c": 1, "c": 2}}})", "c"},
        {wide + "\"k3\": 0}", "k3"},
        {R"([{"x": 1}, {"x": 2, "y": 3, "x": 4}])", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_NE(Failure(c.text).find("duplicate key \"" + c.key + "\""), std::string::npos) << Failure(c.text);
    }
    // The same key in different objects is fine.
    EXPECT_EQ(Failure(R"([{"x": 1}, {"x": 2, "y": {"x": 3}}])"), "");
}

TEST(JsonReader, FailsAsTheLibraryDoes) {
    EXPECT_THROW(JsonReader::Parse("{\"a\": }", true), Json::parse_error);
    EXPECT_THROW(JsonReader::Parse("[1e400]", true), Json::out_of_range);
    EXPECT_THROW(JsonReader::Parse("// only a comment", false), Json::parse_error);
}

// The library stops at a NUL byte as at the end of the text: whatever follows it went unread.
TEST(JsonReader, ANulByteAnywhereIsAnError) {
    for (const std::string& text : {std::string("{\"a\": 1}\0{\"b\": ", 15), std::string("{\"a\": 1}\0", 9),
                                    std::string("[1, \0 2]", 8), std::string("{\"a\": \"x\0y\"}", 13)}) {
        SCOPED_TRACE(text.size());
        EXPECT_NE(Failure(text).find("NUL byte"), std::string::npos) << Failure(text);
    }
}

// A very wide object reads in one pass (it took quadratic time: 300,000 keys about a minute).
TEST(JsonReader, AVeryWideObjectKeepsEveryKeyInOrder) {
    std::string text = "{";
    const int n = 300000;
    for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    Json doc = JsonReader::Parse(text, false);
    ASSERT_EQ(doc.size(), static_cast<size_t>(n));
    EXPECT_EQ(doc.items().begin().key(), "k0");
    EXPECT_EQ(doc.back(), n - 1);
}

}  // namespace

}  // namespace json_reader_test

namespace json_reader_positions_test {

// Each value is found at its key (members) or its first character (list items), also when the
// object holding it grows afterwards and moves its members.
TEST(JsonReader, RecordsWhereEachValueStands) {
    const std::string text =
        "{\"a\": {\"deep\": [1,\n  \"two\", {\"x\": true}]},\n"
        " \"b\": 2, \"c\": 3, \"d\": 4, \"e\": 5, \"f\": 6, \"g\": 7, \"h\": 8, \"i\": 9, \"j\": [10]}";
    JsonPositions positions;
    Json doc = JsonReader::Parse(text, false, &positions);
    const Json& deep = doc["a"]["deep"];
    const std::pair<const Json*, const char*> cases[] = {
        {&doc["a"], "line 1, column 2"},  {&deep, "line 1, column 8"},
        {&deep[0], "line 1, column 17"},   {&deep[1], "line 2, column 3"},
        {&deep[2], "line 2, column 10"},   {&deep[2]["x"], "line 2, column 11"},
        {&doc["j"][0], "line 3, column 72"},
    };
    for (auto& [value, expected] : cases) EXPECT_EQ(positions.Describe(value), expected) << value->dump();
    EXPECT_EQ(positions.Describe(&doc), "");
}

}  // namespace json_reader_positions_test
