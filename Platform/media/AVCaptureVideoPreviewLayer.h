#pragma once
// The live picture of a capture session, as a sublayer of a view: while the session runs
// with a camera input, the renderer draws what the lens sees into the layer's frame by
// its video gravity; otherwise the layer shows nothing.
#include "Platform/ui/UIView.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::media {

class AVCaptureSession;

inline constexpr std::string_view AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
inline constexpr std::string_view AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr std::string_view AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

class AVCaptureVideoPreviewLayer : public ui::CALayer {
public:
    static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<AVCaptureSession>& session);

    std::shared_ptr<AVCaptureSession> session() const { return session_; }
    // Default: aspect fit (AVLayerVideoGravityResizeAspect).
    std::string videoGravity{AVLayerVideoGravityResizeAspect};

    std::shared_ptr<ui::UIImage> contentsImageInternal() const override;
    ui::UIViewContentMode contentsGravityInternal() const override;

private:
    std::shared_ptr<AVCaptureSession> session_;
};

} // namespace platform::media
