#pragma once
// The still-image output of a capture session, and what the camera sees. A capture asks
// for the next still through the output's video connection and answers on a serial queue
// of the output's own (not the main thread) with a sample buffer, or with none and an
// error when the connection is not active or the camera brings nothing.
//
// Tests script the lens: the JPEG bytes of the next still (kept until changed), or a
// capture that brings nothing. Until they do, a still is a generated 640 × 480 photo
// stored sideways with the orientation tag of a back camera held upright (right). The
// live picture of a running session (AVCaptureVideoPreviewLayer) is what the next still
// would show, or the generated photo while captures bring nothing.
#include "Platform/NSError.h"
#include "Platform/media/AVCaptureSession.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class DispatchQueue;
}
namespace platform::ui {
class UIImage;
}

namespace platform::media {

inline constexpr std::string_view AVVideoCodecKey = "AVVideoCodecKey";
inline constexpr std::string_view AVVideoCodecJPEG = "jpeg";

// One captured frame: its encoded bytes and the codec they are in ("" for raw pixels).
struct CMSampleBuffer {
    std::string codec;
    std::string bytes;
};

class AVCaptureStillImageOutput : public AVCaptureOutput {
public:
    using CompletionHandler =
        std::function<void(const std::shared_ptr<CMSampleBuffer>& buffer, const std::optional<NSError>& error)>;

    static std::shared_ptr<AVCaptureStillImageOutput> create() { return std::make_shared<AVCaptureStillImageOutput>(); }

    // AVVideoCodecKey → AVVideoCodecJPEG makes JPEG buffers; without it they are raw.
    std::map<std::string, std::string, std::less<>> outputSettings;

    void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<AVCaptureConnection>& connection,
                                                       CompletionHandler handler);
    // The JPEG bytes of a JPEG buffer; nullopt for none or another codec.
    static std::optional<std::string> jpegStillImageNSDataRepresentation(const std::shared_ptr<CMSampleBuffer>& buffer);

    // How many stills were asked of this output (for tests).
    size_t capturesRequestedInternal() const { return capturesRequested_; }

    // ---- The lens, as tests script it ----
    static void setNextStill(std::string jpegBytes);
    static void setNextStillBringsNothing();
    // The picture the lens sees (decoded once per script), never nil.
    static std::shared_ptr<ui::UIImage> lensViewInternal();

private:
    std::shared_ptr<DispatchQueue> queue_;
    size_t capturesRequested_ = 0;
};

} // namespace platform::media
