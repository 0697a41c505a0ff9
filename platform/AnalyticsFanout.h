#pragma once
// Hands every event to several analytics backends (the local file and the game server's outbox).
#include "platform/Analytics.h"
#include <vector>

namespace HalyardSDK {

class AnalyticsFanout final : public IAnalyticsBackend {
public:
    // Not owning; each must outlive the fan-out.
    void Add(IAnalyticsBackend* backend) { backends_.push_back(backend); }
    bool Start() override {
        bool any = false;
        for (IAnalyticsBackend* b : backends_)
            any = b->Start() || any;
        return any;
    }
    void Send(const AnalyticsEventView& e) override {
        for (IAnalyticsBackend* b : backends_)
            b->Send(e);
    }
    void Flush() override {
        for (IAnalyticsBackend* b : backends_)
            b->Flush();
    }

private:
    std::vector<IAnalyticsBackend*> backends_;
};

} // namespace HalyardSDK
