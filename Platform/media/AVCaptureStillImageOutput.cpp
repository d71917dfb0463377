/*
 * Delivers scripted or generated photos to capture handlers. One shared script, guarded by its
 * mutex, decides what each output brings: photo bytes or an error. A capture checks the
 * connection, builds its result during the call, and posts it to the output's own serial queue;
 * the buffer can then be turned into JPEG data. The lens view draws on the same script, so it
 * shows the picture a capture would bring.
 */
#include "Platform/media/AVCaptureStillImageOutput.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <mutex>

namespace platform::media {

namespace {
struct StillScript {
    std::mutex mutex;
    std::optional<std::string> still; // nullopt: the generated photo
    bool bringsNothing = false;
    std::shared_ptr<ui::UIImage> lens; // decoded once per script
};

std::shared_ptr<StillScript> stillScript() {
    return Singletons::get<StillScript>([] { return std::make_shared<StillScript>(); });
}

// A back camera's photo: the sensor's landscape pixels with the tag that turns them upright.
std::string generatedStill() {
    // The pixels are 640 wide and 480 high; with the Right orientation the picture displays as 480
    // by 640.
    auto photo = ui::UIImage::imageWithData(generatedPhotoJPEG(640, 480, 3));
    auto tagged = ui::UIImage::imageWithCGImage(photo, 1, ui::UIImageOrientation::Right);
    return ui::UIImageJPEGRepresentation(tagged, 0.9).value_or("");
}

const NSError kStillNothingError{"AVFoundationErrorDomain", -11800, "无法完成拍照"};
const NSError kStillInactiveError{"AVFoundationErrorDomain", -11803, "没有活动的视频连接"};
} // namespace

void AVCaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<AVCaptureConnection>& connection, CompletionHandler handler) {
    // Without a handler nothing happens, and the request is not counted.
    if (!handler) return;
    ++capturesRequested_;
    std::shared_ptr<CMSampleBuffer> buffer;
    std::optional<NSError> error;
    // Compared by address, so an active connection that belongs to another output is refused with
    // the same error as an inactive one.
    const bool ours = connection && connection->outputInternal() == this;
    if (!ours || !connection->isActive()) {
        error = kStillInactiveError;
    } else {
        auto script = stillScript();
        std::lock_guard<std::mutex> lock(script->mutex);
        if (script->bringsNothing) {
            error = kStillNothingError;
        } else {
            // Generated once and kept in the script, so repeated captures return the same bytes
            // until setNextStill replaces them.
            if (!script->still) script->still = generatedStill();
            const auto codec = outputSettings.find(AVVideoCodecKey);
            const bool jpeg = codec != outputSettings.end() && codec->second == AVVideoCodecJPEG;
            // Without the JPEG codec in the settings the buffer still carries the bytes but has an
            // empty codec, and jpegStillImageNSDataRepresentation then returns nothing.
            buffer = std::make_shared<CMSampleBuffer>(CMSampleBuffer{jpeg ? std::string(AVVideoCodecJPEG) : "", *script->still});
        }
    }
    // Made on the first capture and kept. Being serial, it starts the handlers in the order their
    // captures were posted, failures included.
    if (!queue_) queue_ = DispatchQueue::createSerial("platform.capture.still");
    queue_->async([handler = std::move(handler), buffer, error] { handler(buffer, error); });
}

std::optional<std::string> AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(
    const std::shared_ptr<CMSampleBuffer>& buffer) {
    if (!buffer || buffer->codec != AVVideoCodecJPEG) return std::nullopt;
    return buffer->bytes;
}

void AVCaptureStillImageOutput::setNextStill(std::string jpegBytes) {
    auto script = stillScript();
    std::lock_guard<std::mutex> lock(script->mutex);
    script->still = std::move(jpegBytes);
    script->bringsNothing = false;
    // The cached picture was decoded from the old bytes; dropping it makes the next lens view
    // decode the new ones.
    script->lens = nullptr;
}

void AVCaptureStillImageOutput::setNextStillBringsNothing() {
    auto script = stillScript();
    std::lock_guard<std::mutex> lock(script->mutex);
    // Holds for all later captures, not just one, until setNextStill clears it. The stored photo
    // stays, so the lens view is unaffected.
    script->bringsNothing = true;
}

std::shared_ptr<ui::UIImage> AVCaptureStillImageOutput::lensViewInternal() {
    auto script = stillScript();
    std::lock_guard<std::mutex> lock(script->mutex);
    if (!script->lens) {
        if (!script->still) script->still = generatedStill();
        script->lens = ui::UIImage::imageWithData(*script->still);
        // Bytes that are no picture still leave the lens seeing something.
        if (!script->lens) script->lens = ui::UIImage::imageWithData(generatedPhotoJPEG(640, 480, 3));
    }
    return script->lens;
}

} // namespace platform::media
