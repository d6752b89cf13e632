#include "engine/data/JsonReader.h"

#include "engine/data/JsonPositions.h"

#include <cctype>
#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Walks the text for the library's parser and remembers how far it has read: the reader's
// callbacks have no position of their own.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char** read = nullptr;  // shared by the copies the parser makes

    reference operator*() const { return *p; }
    CountingIterator& operator++() {
        *read = ++p;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p == o.p; }
    bool operator!=(const CountingIterator& o) const { return p != o.p; }
};

// Builds the document the way the library's own builder does, except that a key is appended to
// its object without the library's search for an earlier one (a search through every key so far:
// an object of many keys took quadratic time). Repeats are found by a set, once an object has
// more keys than a short scan looks through.
class LinearBuilder {
public:
    LinearBuilder(Json& root, const char* begin, const char* const* read) : m_root(root), m_begin(begin), m_read(read) {}

    // Where each value was met, in the order met: the parent's values before its children's,
    // as a walk of the finished document meets them. (The values' addresses are only known at
    // the end: a growing object copies its members to their new place.)
    bool recording = false;
    std::vector<size_t> met;

    void Positions(JsonPositions& out) const {
        out.at.reserve(met.size());
        size_t next = 0;
        auto take = [&](const Json& value) {
            if (next < met.size()) out.at[&value] = met[next++];
        };
        // Depth first, children in order, without recursion.
        std::vector<std::pair<const Json*, size_t>> stack = {{&m_root, 0}};
        while (!stack.empty()) {
            auto& [value, i] = stack.back();
            const Json* child = nullptr;
            if (value->is_object()) {
                auto& entries = static_cast<const Entries&>(value->get_ref<const Json::object_t&>());
                if (i < entries.size()) child = &entries[i].second;
            } else if (value->is_array()) {
                auto& items = value->get_ref<const Json::array_t&>();
                if (i < items.size()) child = &items[i];
            }
            if (!child) {
                stack.pop_back();
                continue;
            }
            ++i;
            take(*child);
            stack.push_back({child, 0});
        }
    }

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(Json::number_integer_t v) { return Put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(v); }
    bool string(std::string& v) { return Put(std::move(v)); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) {
        m_open.push_back({PutValue(Json(Json::value_t::object)), {}});
        return true;
    }
    bool end_object() {
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_open.push_back({PutValue(Json(Json::value_t::array)), {}});
        return true;
    }
    bool end_array() {
        m_open.pop_back();
        return true;
    }
    bool key(std::string& k) {
        Open& o = m_open.back();
        auto& entries = static_cast<Entries&>(o.value->get_ref<Json::object_t&>());
        bool repeated = false;
        if (!o.keys && entries.size() < kScan) {
            for (auto& e : entries) repeated = repeated || e.first == k;
        } else {
            if (!o.keys) {
                o.keys = std::make_unique<std::unordered_set<std::string>>();
                for (auto& e : entries) o.keys->insert(e.first);
            }
            repeated = !o.keys->insert(k).second;
        }
        if (repeated) {
            auto at = static_cast<std::size_t>(*m_read - m_begin);
            throw nlohmann::detail::parse_error::create(101, at, "duplicate key \"" + k + "\" in one object", nullptr);
        }
        if (recording) {
            // The reader stands just past the key's closing quote: the key starts before it.
            size_t end = static_cast<size_t>(*m_read - m_begin);
            size_t start = end;
            if (start > 0) --start;  // the closing quote
            while (start > 0 && !(m_begin[start - 1] == '"' && (start < 2 || m_begin[start - 2] != '\\'))) --start;
            met.push_back(start > 0 ? start - 1 : 0);
        }
        entries.emplace_back(std::move(k), nullptr);
        m_slot = &entries.back().second;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

private:
    using Entries = std::vector<std::pair<const std::string, Json>>;
    static constexpr std::size_t kScan = 8;
    struct Open {
        Json* value;
        std::unique_ptr<std::unordered_set<std::string>> keys;  // made once the object is large
    };

    template <class V>
    bool Put(V&& v) {
        PutValue(std::forward<V>(v));
        return true;
    }
    template <class V>
    Json* PutValue(V&& v) {
        if (m_open.empty()) {
            m_root = Json(std::forward<V>(v));
            return &m_root;
        }
        Json* top = m_open.back().value;
        if (top->is_array()) {
            auto& items = top->get_ref<Json::array_t&>();
            if (recording) met.push_back(ItemStart());
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *m_slot = Json(std::forward<V>(v));
        return m_slot;
    }
    // The first character of the value just read: the reader stands past it, and past one
    // character more after a number or a word.
    size_t ItemStart() const {
        const char* p = *m_read;
        if (p > m_begin) --p;
        auto token = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-'; };
        if (p > m_begin && !token(*p) && *p != '"' && *p != '[' && *p != '{') --p;
        if (*p == '"') {
            while (p > m_begin && !(p[-1] == '"' && (p - 1 == m_begin || p[-2] != '\\'))) --p;
            if (p > m_begin) --p;
        } else if (token(*p)) {
            while (p > m_begin && token(p[-1])) --p;
        }
        return static_cast<size_t>(p - m_begin);
    }

    Json& m_root;
    const char* m_begin;
    const char* const* m_read;
    std::vector<Open> m_open;
    Json* m_slot = nullptr;  // the value of the key just read
};

}  // namespace

namespace JsonReader {

Json Parse(const std::string& text, bool ignoreComments, JsonPositions* positions) {
    // The library's reader takes a NUL byte for the end of the input and would quietly drop
    // whatever follows it. No JSON text holds one (not even inside a string), so it is refused.
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        throw nlohmann::detail::parse_error::create(101, nul + 1, "a NUL byte (\\u0000) where JSON text was expected", nullptr);
    Json out;
    const char* read = text.data();
    CountingIterator first{text.data(), &read}, last{text.data() + text.size(), &read};
    LinearBuilder builder(out, text.data(), &read);
    builder.recording = positions != nullptr;
    Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true, ignoreComments);
    if (positions) {
        positions->SetText(text);
        builder.Positions(*positions);
    }
    return out;
}

}  // namespace JsonReader
