#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace field_doc_test {

// An editor's hover help says what a field does: every field of every type the game itself
// registers (what `stonewood schema` prints; this binary also holds the tests' own types)
// carries a line of its own, and the schema shows that line.
TEST(FieldDocs, EveryFieldOfTheGameSaysWhatItDoes) {
    ProcessResult r = RunStonewood({"schema"});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json schema = nlohmann::json::parse(r.out);
    std::vector<std::string> missing;
    int described = 0;
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        if (!schema["$defs"].contains(t->name)) continue;
        for (const FieldInfo* f : t->AllFields()) {
            if (f->doc.empty()) {
                missing.push_back(t->name + "." + f->name);
                continue;
            }
            ++described;
            const nlohmann::json& props = schema["$defs"][t->name]["properties"];
            if (props.contains(f->name)) {
                EXPECT_NE(props[f->name].value("description", "").find(f->doc), std::string::npos) << t->name << "." << f->name;
            }
        }
    }
    EXPECT_GT(described, 0);
    std::string list;
    for (auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " fields without a description:" << list;
}

}  // namespace field_doc_test
