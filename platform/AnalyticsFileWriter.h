#pragma once
// The desktop analytics backend: appends every event as one JSON object a line
//   {"time": "2026-12-25T07:30:00.250Z", "kind": "design", "id": "app_open", "value": null, "dimension": ""}
// to a file. Sending copies the event into a fixed ring under a short lock (no heap
// allocation, no disk); a background thread writes the ring out at least every
// kWriteIntervalMs, so a killed process loses at most that much, and Flush waits for it.
#include "platform/Analytics.h"
#include "platform/AnalyticsEventRecord.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>

namespace HalyardSDK {

class AnalyticsFileWriter final : public IAnalyticsBackend {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    // Once the file has reached this size it becomes the one old file, "analytics.1.jsonl"
    // (replacing the one before), and a new file starts: at most about twice this is kept.
    static constexpr std::int64_t kRotateBytes = 4 * 1024 * 1024;
    // "analytics.1.jsonl" beside "analytics.jsonl"; for another name, ".1" before its extension.
    static std::string OldFileName(const std::string& path);
    static constexpr int kWriteIntervalMs = 250;
    // Longer ids and messages are cut (at a character boundary) to this many bytes.
    static constexpr std::size_t kMaxText = AnalyticsEventRecord::kMaxText;
    static constexpr std::size_t kMaxDimension = AnalyticsEventRecord::kMaxDimension;

    explicit AnalyticsFileWriter(std::string path, std::size_t capacity = 1024,
                                 std::int64_t rotateBytes = kRotateBytes);
    // Writes what is left and stops the thread.
    ~AnalyticsFileWriter() override;
    AnalyticsFileWriter(const AnalyticsFileWriter&) = delete;
    AnalyticsFileWriter& operator=(const AnalyticsFileWriter&) = delete;

    // Opens the file for appending (creating its folder) and starts the writer thread.
    bool Start() override;
    void Send(const AnalyticsEventView& e) override;
    // Waits (up to a second) until every event sent so far is in the file.
    void Flush() override;

    const std::string& Path() const { return path_; }
    std::int64_t Written() const { return written_.load(); }
    // Events lost because the ring was full or the file could not be written.
    std::int64_t Dropped() const { return dropped_.load(); }

    // One line of the file, without its line feed (exposed for tests).
    static void FormatLine(const AnalyticsEventView& e, std::string& out);

private:
    using Record = AnalyticsEventRecord;
    // A row of record slots left as raw memory until a record is put in one: the pages of slots
    // that were never used are never touched, so they take no room in memory.
    class Slots {
    public:
        explicit Slots(std::size_t n)
            : size_(n),
              data_(static_cast<Record*>(::operator new(std::max<std::size_t>(n, 1) * sizeof(Record)))) {}
        ~Slots() { ::operator delete(data_); }
        Slots(const Slots&) = delete;
        Slots& operator=(const Slots&) = delete;
        std::size_t size() const { return size_; }
        // Slot i, made (with a record's defaults) as it is filled.
        Record& Make(std::size_t i) { return *new (data_ + i) Record; }
        Record& Make(std::size_t i, const Record& from) { return *new (data_ + i) Record(from); }
        const Record& operator[](std::size_t i) const { return data_[i]; }

    private:
        std::size_t size_;
        Record* data_;
    };
    static_assert(std::is_trivially_destructible_v<Record>, "slots are given back without destroying them");
    void run();
    void stop();
    void reportProblems();

    void rotate();

    std::string path_;
    std::string oldPath_;
    std::int64_t rotateBytes_;
    std::int64_t fileBytes_ = 0; // the writer thread's count of what the file holds
    std::FILE* file_ = nullptr;
    Slots ring_;
    Slots batch_;              // the writer thread's copy
    std::string line_, chunk_; // the writer thread's text
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t sentSeq_ = 0, writtenSeq_ = 0;
    bool stopping_ = false, flushWanted_ = false;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread thread_;
    std::atomic<std::int64_t> written_{0}, dropped_{0};
    std::atomic<bool> writeFailed_{false};
    bool writeFailureLogged_ = false, dropLogged_ = false;
};

} // namespace HalyardSDK
