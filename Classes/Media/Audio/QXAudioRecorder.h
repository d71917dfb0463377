#pragma once
// The one voice recorder. It records one take at a time from the microphone (8 kHz,
// 16-bit, mono PCM into a temporary CAF file), reports its progress every 0.1 s, and
// turns the finished take into an AMR file in the media cache folder.
//
// It works on a thread of its own, the serial queue "QXRecorderThread": start, stop,
// cancel, the encoding and the meter ticks all run there, in the order posted, and
// callers never wait. The system recorder's events (on the main loop) only post a task
// there. Every report goes to the main queue and reads the delegate at delivery.
//
// Takes are named "%.0f.caf" (temporary folder) and "%.0f.amr" (media cache) from the
// current time, each taking the first second from then whose file is free, created
// exclusively: two takes never share a file. Each take carries its own path and length
// to its encoding, and its temporary file is deleted once it is done with.
#include "Platform/media/AVAudioRecorder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
class Timer;
} // namespace platform

// Reports of the recorder, all on the main queue.
class QXAudioRecorderDelegate {
public:
    virtual ~QXAudioRecorderDelegate() = default;
    virtual void didStartRecord() {}
    // 1 the take could not start, 2 it did not finish, 3 it could not be encoded, 4 it
    // was shorter than minVoiceLength.
    virtual void didRecordFailedWithError(int64_t code) { (void)code; }
    // Every 0.1 s while recording: the meter (0 to 1), then the length in seconds.
    virtual void didRecordingWithMeters(float meters) { (void)meters; }
    virtual void didRecordingWithLength(double length) { (void)length; }
    // The AMR file has been written; the length in whole seconds.
    virtual void didRecordFinishedWithFilePath(const std::string& path, int64_t length) { (void)path, (void)length; }
    virtual void didCancelRecord() {}
};

class QXAudioRecorder : public platform::media::AVAudioRecorderDelegate,
                        public std::enable_shared_from_this<QXAudioRecorder> {
public:
    // Microphone permission codes (recordPermission).
    static constexpr int64_t kPermissionNotDetermined = 0; // the system asks but offers no state query
    static constexpr int64_t kPermissionUndetermined = 1;  // the user has not answered yet
    static constexpr int64_t kPermissionDenied = 2;
    static constexpr int64_t kPermissionGranted = 3; // also where the system has no microphone permission

    // The one instance; creating it starts the recorder thread and reads the permission state.
    static std::shared_ptr<QXAudioRecorder> shareRecorder();
    QXAudioRecorder();
    ~QXAudioRecorder() override;
    QXAudioRecorder(const QXAudioRecorder&) = delete;
    QXAudioRecorder& operator=(const QXAudioRecorder&) = delete;

    // Limits of a take in seconds (60 and 1); process-wide.
    static int64_t maxVoiceLength();
    static void setMaxVoiceLength(int64_t seconds);
    static int64_t minVoiceLength();
    static void setMinVoiceLength(int64_t seconds);

    // Post the task to the recorder thread and return at once.
    void startRecord();
    void stopRecord();
    // Virtual so that a stand-in can count cancels where the recorder itself is not under test.
    virtual void cancelRecord();
    // Posts a cancel, then clears the delegate at once, so the cancel reaches nobody.
    void clearDeleateAndCanceRecorder();
    // Granted (3) or denied (2): the block gets the answer at once, on this thread.
    // Otherwise the system asks the user; the block gets the answer on a thread of the
    // system's, and only then does the code become 3 or 2, so a block that reads
    // recordPermission still sees 1.
    void checkRecordAvailableBlock(std::function<void(bool granted)> block);

    int64_t recordPermission() const { return recordPermission_.load(); }
    std::shared_ptr<QXAudioRecorderDelegate> delegate() const;
    void setDelegate(std::weak_ptr<QXAudioRecorderDelegate> delegate);

    // The recorder thread.
    const std::shared_ptr<platform::DispatchQueue>& recorderQueue() const { return queue_; }

    // The system recorder's events (main loop): each only posts its take's end to the recorder thread.
    void audioRecorderDidFinishRecording(platform::media::AVAudioRecorder& recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(platform::media::AVAudioRecorder& recorder,
                                          const platform::NSError& error) override;

private:
    // A take that was stopped and waits for its system recorder's finish.
    struct Take {
        std::shared_ptr<platform::media::AVAudioRecorder> recorder;
        std::string cafFilePath;
        int64_t voiceLength = 0;
    };

    // Recorder thread.
    void startTask();
    void stopTask();
    void cancelTask();
    void meterTick();
    void endTake(const platform::media::AVAudioRecorder* recorder, std::optional<bool> finished);
    void encodeTask(const Take& take);
    std::optional<Take> takeOf(const platform::media::AVAudioRecorder* recorder);
    void dropCurrentTake();
    void invalidateTimer();

    void report(std::function<void(QXAudioRecorderDelegate&)> deliver);

    std::shared_ptr<platform::DispatchQueue> queue_;
    mutable std::mutex delegateMutex_;
    std::weak_ptr<QXAudioRecorderDelegate> delegate_;
    std::atomic<int64_t> recordPermission_{kPermissionNotDetermined};

    // Recorder thread only.
    std::shared_ptr<platform::media::AVAudioRecorder> recorder_;
    std::string cafFilePath_;
    std::shared_ptr<platform::Timer> refreshTimer_;
    int64_t voiceLength_ = 0;
    std::vector<Take> stopped_;
};
