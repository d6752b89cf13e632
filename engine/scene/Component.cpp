#include "engine/scene/Component.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

// ---------------------------------------------------------------- pools
// One pool per size class of 16 bytes up to 1 KiB, carved out of 64 KiB slabs and never given
// back: freed blocks go on the pool's free list and are handed out again first. The engine runs
// on one thread. Under AddressSanitizer components come from the ordinary heap, so that it still
// sees every use after free.
#if defined(__SANITIZE_ADDRESS__)
#define STONEWOOD_COMPONENT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STONEWOOD_COMPONENT_POOLS 0
#endif
#endif
#ifndef STONEWOOD_COMPONENT_POOLS
#define STONEWOOD_COMPONENT_POOLS 1
#endif

namespace {
constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};
struct Pool {
    FreeBlock* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};
Pool& PoolOf(std::size_t rounded) {
    static Pool pools[kMaxPooled / kGrain + 1];
    return pools[rounded / kGrain];
}
constexpr std::size_t Rounded(std::size_t n) { return (n + kGrain - 1) / kGrain * kGrain; }
}  // namespace

// Not inlined: where the pools are off, g++ would otherwise pair the class's delete with the
// global new it sees inside and warn of a mismatch that is not there.
[[gnu::noinline]] void* Component::operator new(std::size_t n) {
    if (!STONEWOOD_COMPONENT_POOLS || n > kMaxPooled) return ::operator new(n);
    const std::size_t size = Rounded(n);
    Pool& pool = PoolOf(size);
    if (FreeBlock* b = pool.free) {
        pool.free = b->next;
        return b;
    }
    if (static_cast<std::size_t>(pool.end - pool.next) < size) {
        // On a cache line: a block of a line's size then takes exactly one.
        pool.next = static_cast<char*>(::operator new(kSlab, std::align_val_t{64}));
        pool.end = pool.next + kSlab;
    }
    void* p = pool.next;
    pool.next += size;
    return p;
}

[[gnu::noinline]] void Component::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    if (!STONEWOOD_COMPONENT_POOLS || n > kMaxPooled) {
        ::operator delete(p);
        return;
    }
    Pool& pool = PoolOf(Rounded(n));
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pool.free;
    pool.free = b;
}

// ---------------------------------------------------------------- type tests

uint16_t Component::ClassIdOf(const std::type_info& t) {
    // By the address of the type's description: two descriptions of one class (possible across
    // shared libraries) only cost a second id, never a wrong answer.
    static std::unordered_map<const std::type_info*, uint16_t> ids;
    auto it = ids.find(&t);
    if (it != ids.end()) return it->second;
    if (ids.size() >= 0xFFFF) return 0;
    return ids.emplace(&t, static_cast<uint16_t>(ids.size() + 1)).first->second;
}

Transform* Component::transform() const { return m_gameObject->transform(); }

World& Component::world() const { return m_gameObject->world(); }

const std::string& Component::TypeName() const {
    static const std::string unknown = "Component";
    return m_type ? m_type->name : unknown;
}

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    world().RefreshActivation(m_gameObject);
}

void Component::Invoke(const std::string& method, float seconds) { world().Invoke(this, method, seconds); }
void Component::CancelInvoke(const std::string& method) { world().CancelInvoke(this, method); }
void Component::CancelInvoke() { world().CancelInvoke(this, ""); }
bool Component::IsInvoking(const std::string& method) const { return world().IsInvoking(this, method); }

uint64_t Component::StartRoutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }

uint64_t Component::StartRoutine(const std::string& name) {
    const RoutineInfo* r = m_type ? m_type->FindRoutine(name) : nullptr;
    if (!r) {
        Diag::Error("StartRoutine: " + TypeName() + " has no routine \"" + name + "\"");
        return 0;
    }
    return world().StartRoutine(this, r->start(this));
}

void Component::StopRoutine(uint64_t id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutines(this); }
