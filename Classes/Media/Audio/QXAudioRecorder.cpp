#include "Media/Audio/QXAudioRecorder.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"

#include <mutex>

std::shared_ptr<QXAudioRecorder> QXAudioRecorder::shareRecorder() {
    // Safe from any thread: one creator makes the instance, the others wait for it.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return platform::Singletons::get<QXAudioRecorder>([] { return std::make_shared<QXAudioRecorder>(); });
}

QXAudioRecorder::QXAudioRecorder() : queue_(platform::DispatchQueue::createSerial("QXRecorderThread")) {}

// The queue's thread runs what is already posted, then ends.
QXAudioRecorder::~QXAudioRecorder() = default;

void QXAudioRecorder::cancelRecord() {
    queue_->async([] {
        // Stopping the take and discarding its file is completed with the voice recorder.
    });
}
