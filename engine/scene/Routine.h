#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

// An operation that finishes later (the store review's request and launch). A routine can await
// it; it resumes in the first scheduling phase after the operation is done.
class AsyncOperation {
public:
    bool isDone() const { return m_done; }
    int errorCode() const { return m_error; }
    void Finish(int errorCode) {
        m_done = true;
        m_error = errorCode;
    }

private:
    bool m_done = false;
    int m_error = 0;
};

struct WaitSeconds {
    float seconds;
};
struct NextFrame {};

// A timed routine: a C++20 coroutine run by the world's scheduler.
class Routine {
public:
    enum class Wait { None, Until, Frame, Operation };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;
        uint64_t frame = 0;
        std::shared_ptr<AsyncOperation> operation;
        // Set when the body let a failure out; the routine is then over (the engine reports it).
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(std::shared_ptr<AsyncOperation> op);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    Handle Release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    Handle m_handle;
};
