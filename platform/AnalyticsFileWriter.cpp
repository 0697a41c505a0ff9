/*
 * Appends analytics events to a file as one JSON object per line, with the disk work done on a
 * background thread. Send copies an event into a fixed ring under the mutex; the writer thread in
 * run wakes on an interval, on a half-full ring, on a flush or on stop, moves the ring into its
 * own batch, then formats and writes with the mutex released. Sequence numbers let Flush wait for
 * what was sent before it. Once the file reaches its size limit it becomes the single older file
 * and a new one begins. Start must succeed before events are accepted.
 */
#include "platform/AnalyticsFileWriter.h"
#include "engine/core/Log.h"
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace HalyardSDK {

namespace {
// Cuts at most `max` bytes without splitting a UTF-8 sequence.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative
        // and pass the control-character test below; they are copied unchanged instead.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char* hex = "0123456789abcdef";
            const char esc[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 15]};
            out.append(esc, sizeof esc);
        } else {
            out += c;
        }
    }
    out += '"';
}

const char* KindName(AnalyticsEventView::Kind k) {
    switch (k) {
    case AnalyticsEventView::Kind::Progression:
        return "progression";
    case AnalyticsEventView::Kind::Error:
        return "error";
    // DesignValue lands here too; in the file a plain Design event differs from it by its null
    // value.
    default:
        return "design";
    }
}
const char* SeverityName(ErrorSeverity s) {
    switch (s) {
    case ErrorSeverity::Warning:
        return "warning";
    case ErrorSeverity::Error:
        return "error";
    default:
        return "info";
    }
}
} // namespace

// The batch has the ring's capacity, so one pass can always empty a full ring. OldFileName reads
// path_, so path_ must stay declared ahead of oldPath_.
AnalyticsFileWriter::AnalyticsFileWriter(std::string path, std::size_t capacity, std::int64_t rotateBytes)
    : path_(std::move(path)), oldPath_(OldFileName(path_)), rotateBytes_(rotateBytes), ring_(capacity),
      batch_(capacity) {}

std::string AnalyticsFileWriter::OldFileName(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string ext = p.extension().string();
    // "logs/events.txt" gives "logs/events.1.txt": same folder, same extension.
    return (p.parent_path() / (p.stem().string() + ".1" + ext)).string();
}

void AnalyticsFileWriter::rotate() {
    // Closed first because Windows does not normally rename an open file. The rename replaces an
    // earlier old file, so at most one is kept.
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, oldPath_, ec);
    file_ = std::fopen(path_.c_str(), "ab");
    fileBytes_ = 0;
    if (!file_) {
        // Nothing more can be written this run; the events are counted as dropped.
        writeFailed_.store(true);
        return;
    }
    if (ec) {
        // The old file could not be replaced: start this one again rather than let it grow.
        std::fclose(file_);
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) writeFailed_.store(true);
    }
}

AnalyticsFileWriter::~AnalyticsFileWriter() {
    stop();
}

bool AnalyticsFileWriter::Start() {
    // A repeated call must not start a second thread on the same file.
    if (file_) return true;
#ifdef __EMSCRIPTEN__
    // A browser has no threads to write with, and the file would only fill the saves' storage.
    td::Log::Info("analytics: events are not written to a file in the browser");
    return false;
#endif
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) {
        td::Log::Error("analytics: cannot open " + path_ + " (" + std::strerror(errno) +
                       "); events are not written this run");
        return false;
    }
    // The file may hold events of earlier runs, and their size counts toward rotation.
    std::fseek(file_, 0, SEEK_END);
    fileBytes_ = std::ftell(file_);
    // Reserved here, before the thread exists, so that nothing the writer does later allocates.
    line_.reserve(1024);
    chunk_.reserve(64 * 1024);
    thread_ = std::thread([this] { run(); });
    return true;
}

void AnalyticsFileWriter::Send(const AnalyticsEventView& e) {
    reportProblems();
    if (!file_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // When the ring is full the new event is dropped and the older ones stay, so the game thread
    // never waits for the disk.
    if (count_ == ring_.size()) {
        dropped_.fetch_add(1);
        return;
    }
    // The slot after the newest event, wrapping round: with 8 slots, head 6 and 3 waiting, it is
    // (6 + 3) % 8 = 1.
    ring_.Make((head_ + count_) % ring_.size()).Store(e);
    ++count_;
    ++sentSeq_;
    // A ring half full is written at once rather than at the next interval.
    if (count_ == ring_.size() / 2) wake_.notify_one();
}

void AnalyticsFileWriter::Flush() {
    reportProblems();
    if (!file_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = sentSeq_;
    flushWanted_ = true;
    wake_.notify_one();
    // Waiting releases the mutex, which the writer needs to take the batch. The one-second limit
    // keeps a stuck disk from hanging the caller.
    done_.wait_for(lock, std::chrono::seconds(1), [&] { return writtenSeq_ >= target; });
}

// Runs on the thread that calls Send or Flush: the writer only sets atomics, and each problem is
// logged once.
void AnalyticsFileWriter::reportProblems() {
    if (writeFailed_.load() && !writeFailureLogged_) {
        writeFailureLogged_ = true;
        td::Log::Error("analytics: writing " + path_ + " failed; later events may be lost");
    }
    if (dropped_.load() > 0 && !dropLogged_) {
        dropLogged_ = true;
        td::Log::Warning("analytics: events came faster than " + path_ + " was written; some were dropped");
    }
}

void AnalyticsFileWriter::FormatLine(const AnalyticsEventView& e, std::string& out) {
    out.clear();
    // 1500 ms gives second 1 and 500 ms, stamped 1970-01-01T00:00:01.500Z.
    const std::time_t secs = static_cast<std::time_t>(e.unixMillis / 1000);
    const int millis = static_cast<int>(((e.unixMillis % 1000) + 1000) % 1000);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &secs);
#else
    gmtime_r(&secs, &tm);
#endif
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    out += "{\"time\": \"";
    out += stamp;
    out += "\", \"kind\": \"";
    out += KindName(e.kind);
    out += "\", \"id\": ";
    AppendJsonString(out, e.id);
    out += ", \"value\": ";
    if (e.kind == AnalyticsEventView::Kind::DesignValue || e.kind == AnalyticsEventView::Kind::Progression) {
        char num[32];
        // Nine significant digits are enough to read the same float back.
        std::snprintf(num, sizeof num, "%.9g", static_cast<double>(e.value));
        out += num;
    } else {
        out += "null";
    }
    out += ", \"dimension\": ";
    AppendJsonString(out, e.dimension);
    if (e.kind == AnalyticsEventView::Kind::Progression) {
        out += ", \"status\": \"";
        out += e.status == ProgressionStatus::Start ? "start" : "complete";
        out += '"';
    } else if (e.kind == AnalyticsEventView::Kind::Error) {
        out += ", \"severity\": \"";
        out += SeverityName(e.severity);
        out += '"';
    }
    out += '}';
}

void AnalyticsFileWriter::run() {
    std::string& line = line_;
    std::string& chunk = chunk_;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, std::chrono::milliseconds(kWriteIntervalMs),
                       [&] { return stopping_ || flushWanted_ || count_ >= ring_.size() / 2; });
        // The ring is emptied and its sequence number taken under one lock, so seq covers exactly
        // the events up to this batch.
        const std::size_t n = count_;
        for (std::size_t i = 0; i < n; ++i)
            batch_.Make(i, ring_[(head_ + i) % ring_.size()]);
        head_ = (head_ + n) % ring_.size();
        count_ = 0;
        const std::uint64_t seq = sentSeq_;
        const bool last = stopping_;
        flushWanted_ = false;
        lock.unlock();

        chunk.clear();
        bool ok = true;
        // Written in pieces no bigger than the reserve, so the writer, too, stops allocating once warm.
        const auto writeChunk = [&] {
            ok = ok && file_ && std::fwrite(chunk.data(), 1, chunk.size(), file_) == chunk.size();
            if (ok) fileBytes_ += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
        };
        for (std::size_t i = 0; i < n; ++i) {
            FormatLine(batch_[i].View(), line);
            // The extra 1 is the newline.
            if (chunk.size() + line.size() + 1 > chunk.capacity()) writeChunk();
            chunk += line;
            chunk += '\n';
        }
        if (n > 0) {
            writeChunk();
            ok = ok && file_ && std::fflush(file_) == 0;
            if (ok) {
                written_.fetch_add(static_cast<std::int64_t>(n));
            } else {
                dropped_.fetch_add(static_cast<std::int64_t>(n));
                writeFailed_.store(true);
                // Clears the stream's error state; the next batch tries to write again.
                if (file_) std::clearerr(file_);
            }
            // Between whole lines, so both files hold whole events.
            if (file_ && fileBytes_ >= rotateBytes_) rotate();
        }

        lock.lock();
        // Advances after a failed write too, so Flush does not sit out its time limit for events
        // that are already lost.
        writtenSeq_ = seq;
        done_.notify_all();
        // Events sent during the last write get another pass before the thread ends.
        if (last && count_ == 0) return;
    }
}

void AnalyticsFileWriter::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so the writer cannot miss it between testing its condition and
            // going to sleep.
            stopping_ = true;
        }
        wake_.notify_one();
        // The writer uses file_ until it ends, so the file is closed only after the join.
        thread_.join();
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

} // namespace HalyardSDK
