/*
 * Gives the renderer a picture and a way to fit it, both worked out on each call. No frame is kept
 * here: the session's state is looked up afresh, so the picture goes as soon as the session stops.
 */
#include "Platform/media/AVCaptureVideoPreviewLayer.h"

#include "Platform/media/AVCaptureSession.h"
#include "Platform/media/AVCaptureStillImageOutput.h"

namespace platform::media {

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<AVCaptureSession>& session) {
    auto layer = std::make_shared<AVCaptureVideoPreviewLayer>();
    layer->session_ = session;
    return layer;
}

std::shared_ptr<ui::UIImage> AVCaptureVideoPreviewLayer::contentsImageInternal() const {
    if (!session_ || !session_->isRunning() || !session_->cameraInternal()) return nullptr;
    return AVCaptureStillImageOutput::lensViewInternal();
}

// A gravity string that matches neither aspect fill nor resize, even a misspelt one, ends as
// aspect fit.
ui::UIViewContentMode AVCaptureVideoPreviewLayer::contentsGravityInternal() const {
    if (videoGravity == AVLayerVideoGravityResizeAspectFill) return ui::UIViewContentMode::ScaleAspectFill;
    if (videoGravity == AVLayerVideoGravityResize) return ui::UIViewContentMode::ScaleToFill;
    return ui::UIViewContentMode::ScaleAspectFit;
}

} // namespace platform::media
