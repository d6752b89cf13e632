#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/services/ServiceEvents.h"

// Error codes of the store review service; 0 is success.
enum class ReviewErrorCode { NoError = 0, StoreUnavailable = 1, InvalidRequest = 2, InvalidReviewInfo = 3, ErrorUnknown = 4 };
// The service's name for a code ("NoError", "StoreUnavailable", ...; "ErrorUnknown" for others).
const char* ReviewErrorName(int code);

// What a successful request hands to the launch.
struct ReviewInfo {
    uint64_t id = 0;  // 0: none
    explicit operator bool() const { return id != 0; }
};

// The request's operation: on success it also carries the review info.
class ReviewRequestOperation : public AsyncOperation {
public:
    const ReviewInfo& GetResult() const { return m_result; }
    void Complete(int errorCode, ReviewInfo info) {
        m_result = info;
        Finish(errorCode);
    }

private:
    ReviewInfo m_result;
};

// One conversation with the store's review prompt.
class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<AsyncOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class StoreReview {
public:
    virtual ~StoreReview() = default;
    virtual std::shared_ptr<ReviewClient> CreateClient() = 0;
    // Called at the end of every frame with the game clock (operations finish here).
    virtual void Update(double /*now*/) {}
    static StoreReview* Current();
};

// Answers each request and launch `delay` seconds of game time later, at the end of a frame,
// with `requestError` or `launchError` (0 by default; tests set them to make the flow fail).
// A launch with review info that no successful request gave fails with InvalidReviewInfo.
// "review": "createClient"; "requestReviewFlow"; "requestFinished" {"error": name};
// "launchReviewFlow"; "launchFinished" {"error": name}.
class SimulatedStoreReview : public StoreReview, public std::enable_shared_from_this<SimulatedStoreReview> {
public:
    explicit SimulatedStoreReview(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    std::shared_ptr<ReviewClient> CreateClient() override;
    void Update(double now) override;

    float delay = 0.5f;
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    // Told when a launch succeeds (the viewer shows its rating dialog).
    std::function<void()> onLaunch;

    size_t pending() const { return m_pending.size(); }
    int launches() const { return m_launches; }

private:
    friend class SimulatedReviewClient;
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        std::shared_ptr<ReviewRequestOperation> request;  // set for requests
        double due;
        int error;
        ReviewInfo info;
    };
    std::shared_ptr<ReviewRequestOperation> Request();
    std::shared_ptr<AsyncOperation> Launch(const ReviewInfo& info);
    double Now() const;

    std::shared_ptr<EventSink> m_sink;
    std::vector<Pending> m_pending;
    std::vector<uint64_t> m_issued;  // review info handed out by successful requests
    uint64_t m_nextInfo = 1;
    int m_launches = 0;
};
