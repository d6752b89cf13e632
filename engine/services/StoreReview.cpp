/*
 * Simulates a store's review flow on the game clock. A client passes its request or launch to the
 * service, which queues an operation with a due time and an outcome already decided. Update,
 * called at the end of a frame, finishes the operations that have come due. A launch needs the
 * review info that a successful request delivered, so the request must finish first.
 */
#include "engine/services/StoreReview.h"

#include <algorithm>

#include "engine/scene/World.h"

const char* ReviewErrorName(int code) {
    switch (code) {
        case 0: return "NoError";
        case 1: return "StoreUnavailable";
        case 2: return "InvalidRequest";
        case 3: return "InvalidReviewInfo";
        default: return "ErrorUnknown";
    }
}

StoreReview* StoreReview::Current() {
    World* w = World::Current();
    return w ? w->GetService<StoreReview>() : nullptr;
}

// Holds the service weakly, so a client kept by a component does not keep the service alive. Once
// the service is gone, both calls return an operation that has already finished with
// StoreUnavailable.
class SimulatedReviewClient : public ReviewClient {
public:
    explicit SimulatedReviewClient(std::weak_ptr<SimulatedStoreReview> s) : m_service(std::move(s)) {}
    std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() override {
        if (auto s = m_service.lock()) return s->Request();
        auto op = std::make_shared<ReviewRequestOperation>();  // the service is gone: fail at once
        op->Complete(static_cast<int>(ReviewErrorCode::StoreUnavailable), {});
        return op;
    }
    std::shared_ptr<AsyncOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        if (auto s = m_service.lock()) return s->Launch(info);
        auto op = std::make_shared<AsyncOperation>();
        op->Finish(static_cast<int>(ReviewErrorCode::StoreUnavailable));
        return op;
    }

private:
    std::weak_ptr<SimulatedStoreReview> m_service;
};

// Due times come from the current world's clock, so the time given to Update must come from the
// same clock.
double SimulatedStoreReview::Now() const {
    World* w = World::Current();
    return w ? w->time() : 0;
}

std::shared_ptr<ReviewClient> SimulatedStoreReview::CreateClient() {
    m_sink->Report("review", "createClient");
    // weak_from_this yields a usable pointer only while a shared_ptr owns the service, so create
    // it with make_shared.
    return std::make_shared<SimulatedReviewClient>(weak_from_this());
}

// The outcome is fixed here: changing `requestError` or `delay` afterwards affects later requests
// only. A failing request uses up no id and carries info with id 0.
std::shared_ptr<ReviewRequestOperation> SimulatedStoreReview::Request() {
    m_sink->Report("review", "requestReviewFlow");
    auto op = std::make_shared<ReviewRequestOperation>();
    int error = static_cast<int>(requestError);
    ReviewInfo info;
    if (error == 0) {
        info.id = m_nextInfo++;
        m_issued.push_back(info.id);
    }
    // The operation is stored twice, once as the base type and once as the request type, which
    // tells Update to deliver the info too.
    m_pending.push_back({op, op, Now() + delay, error, info});
    return op;
}

std::shared_ptr<AsyncOperation> SimulatedStoreReview::Launch(const ReviewInfo& info) {
    m_sink->Report("review", "launchReviewFlow");
    auto op = std::make_shared<AsyncOperation>();
    int error = static_cast<int>(launchError);
    // A configured launch error takes precedence; the info is checked only when the launch would
    // otherwise succeed.
    if (error == 0 && (!info || std::find(m_issued.begin(), m_issued.end(), info.id) == m_issued.end()))
        error = static_cast<int>(ReviewErrorCode::InvalidReviewInfo);
    m_pending.push_back({op, nullptr, Now() + delay, error, info});
    return op;
}

void SimulatedStoreReview::Update(double now) {
    // Finishing may start new operations (a routine that resumes at once); take the due ones first.
    std::vector<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // The small tolerance keeps rounding in the clock from costing an extra frame. A request
        // made at 2.0 with a delay of 0.5 is due at 2.5.
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Operations started while these finish go into m_pending and wait for a later Update, even
    // with a delay of 0.
    for (auto& p : due) {
        if (p.request) {
            p.request->Complete(p.error, p.info);
            m_sink->Report("review", "requestFinished", {{"error", ReviewErrorName(p.error)}});
        } else {
            // Finish runs before the report, the count and the hook, so code resumed inside it
            // still sees the old launches() value.
            p.op->Finish(p.error);
            m_sink->Report("review", "launchFinished", {{"error", ReviewErrorName(p.error)}});
            if (p.error == 0) {
                ++m_launches;
                if (onLaunch) onLaunch();
            }
        }
    }
}
