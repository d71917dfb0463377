#pragma once
// The one voice recorder. It works on a thread of its own ("QXRecorderThread"):
// start, stop and cancel are posted there and the caller never waits. Its
// operations are virtual so that a stand-in can take its place
// (platform::Singletons::set) where the recorder itself is not under test.
#include <memory>

namespace platform {
class DispatchQueue;
}

class QXAudioRecorder {
public:
    // The one instance; creating it starts the recorder thread.
    static std::shared_ptr<QXAudioRecorder> shareRecorder();
    QXAudioRecorder();
    virtual ~QXAudioRecorder();
    QXAudioRecorder(const QXAudioRecorder&) = delete;
    QXAudioRecorder& operator=(const QXAudioRecorder&) = delete;

    // Cancels a running recording on the recorder thread and discards it; returns at once.
    virtual void cancelRecord();

    // The recorder thread.
    const std::shared_ptr<platform::DispatchQueue>& recorderQueue() const { return queue_; }

private:
    std::shared_ptr<platform::DispatchQueue> queue_;
};
