/*
 * Joins camera inputs to outputs and lets an output find its camera. The session owns its inputs
 * and outputs, while outputs and connections point back to it weakly, which avoids an ownership
 * cycle. Connections store no camera: they ask the session each time, so a camera input added
 * after the output is still seen.
 */
#include "Platform/media/AVCaptureSession.h"

#include "Platform/Log.h"
#include "Platform/media/AVCaptureDevice.h"

#include <algorithm>

namespace platform::media {

namespace {
constexpr std::string_view kSessionLogTag = "AVFoundation";
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, NSError* error) {
    if (!device) {
        if (error) *error = NSError{"AVFoundationErrorDomain", -11814, "没有可用的相机"};
        return nullptr;
    }
    return std::make_shared<AVCaptureDeviceInput>(device);
}

// False also once the session has been destroyed, since the weak pointer then gives null.
bool AVCaptureConnection::isActive() const {
    auto session = session_.lock();
    return session && session->isRunning() && session->cameraInternal() != nullptr;
}

std::shared_ptr<AVCaptureDevice> AVCaptureConnection::deviceInternal() const {
    auto session = session_.lock();
    return session ? session->cameraInternal() : nullptr;
}

std::shared_ptr<AVCaptureConnection> AVCaptureOutput::connectionWithMediaType(std::string_view mediaType) const {
    auto session = session_.lock();
    // The connection object exists from the moment the output is added, but it is handed out only
    // while the session has a camera.
    if (mediaType != AVMediaTypeVideo || !session || !session->cameraInternal()) return nullptr;
    return connection_;
}

void AVCaptureOutput::setSessionInternal(const std::shared_ptr<AVCaptureSession>& session) {
    session_ = session;
    // The connection keeps a plain pointer to this output, which serves to tell whose connection
    // it is; it does not keep the output alive.
    connection_ = std::make_shared<AVCaptureConnection>(session, this);
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureInput>& input) const {
    if (!input || std::find(inputs_.begin(), inputs_.end(), input) != inputs_.end()) return false;
    // One input per camera.
    auto* deviceInput = dynamic_cast<const AVCaptureDeviceInput*>(input.get());
    // Two different input objects around the same camera are caught here, which the pointer search
    // above would miss. Inputs for two different cameras are both accepted.
    for (const auto& in : inputs_) {
        auto* other = dynamic_cast<const AVCaptureDeviceInput*>(in.get());
        if (deviceInput && other && other->device() == deviceInput->device()) return false;
    }
    return true;
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureInput>& input) {
    if (!canAddInput(input)) return log::error(kSessionLogTag, "addInput: the session cannot add this input");
    inputs_.push_back(input);
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const {
    // The output's link to its session is weak, so an output whose session has been destroyed can
    // be added to another one.
    return output && !output->sessionInternal() &&
           std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureOutput>& output) {
    if (!canAddOutput(output)) return log::error(kSessionLogTag, "addOutput: the session cannot add this output");
    outputs_.push_back(output);
    // shared_from_this needs a session already owned by a shared_ptr, as create() makes it; a
    // session on the stack would throw here.
    output->setSessionInternal(shared_from_this());
}

std::shared_ptr<AVCaptureDevice> AVCaptureSession::cameraInternal() const {
    // The order of adding decides: with the back camera added first and the front second, the back
    // one feeds every connection.
    for (const auto& in : inputs_)
        if (auto* deviceInput = dynamic_cast<const AVCaptureDeviceInput*>(in.get())) return deviceInput->device();
    return nullptr;
}

} // namespace platform::media
