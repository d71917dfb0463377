#pragma once
// A capture session: camera inputs and outputs joined while it runs. Inputs are made from
// a camera (AVCaptureDevice); outputs (AVCaptureStillImageOutput) see the camera through
// the session's video connection, which is active only while the session runs with a
// camera input. Adding what the session cannot take is refused with an error log (tag
// "AVFoundation"), as the platform would raise. Main-thread objects.
#include "Platform/NSError.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform::media {

class AVCaptureDevice;
class AVCaptureOutput;
class AVCaptureSession;

class AVCaptureInput {
public:
    virtual ~AVCaptureInput() = default;
};

class AVCaptureDeviceInput : public AVCaptureInput {
public:
    // Nil (and the reason in `error`) without a device.
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device,
                                                                       NSError* error = nullptr);
    explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}
    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

private:
    std::shared_ptr<AVCaptureDevice> device_;
};

// The path from a session's camera to one of its outputs.
class AVCaptureConnection {
public:
    AVCaptureConnection(std::weak_ptr<AVCaptureSession> session, const AVCaptureOutput* output)
        : session_(std::move(session)), output_(output) {}
    // The session runs and holds a camera input.
    bool isActive() const;
    // The camera that feeds the connection (nil without one).
    std::shared_ptr<AVCaptureDevice> deviceInternal() const;
    const AVCaptureOutput* outputInternal() const { return output_; }

private:
    std::weak_ptr<AVCaptureSession> session_;
    const AVCaptureOutput* output_;
};

class AVCaptureOutput {
public:
    virtual ~AVCaptureOutput() = default;
    // The connection for the media type: the video one while the output is in a session
    // that holds a camera input; nil otherwise.
    std::shared_ptr<AVCaptureConnection> connectionWithMediaType(std::string_view mediaType) const;
    // Internal: the session that took the output.
    void setSessionInternal(const std::shared_ptr<AVCaptureSession>& session);
    std::shared_ptr<AVCaptureSession> sessionInternal() const { return session_.lock(); }

private:
    std::weak_ptr<AVCaptureSession> session_;
    std::shared_ptr<AVCaptureConnection> connection_;
};

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
public:
    static std::shared_ptr<AVCaptureSession> create() { return std::make_shared<AVCaptureSession>(); }

    bool canAddInput(const std::shared_ptr<AVCaptureInput>& input) const;
    void addInput(const std::shared_ptr<AVCaptureInput>& input);
    bool canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<AVCaptureOutput>& output);
    const std::vector<std::shared_ptr<AVCaptureInput>>& inputs() const { return inputs_; }
    const std::vector<std::shared_ptr<AVCaptureOutput>>& outputs() const { return outputs_; }

    void startRunning() { running_ = true; }
    void stopRunning() { running_ = false; }
    bool isRunning() const { return running_; }

    // The camera of the first camera input, nil without one.
    std::shared_ptr<AVCaptureDevice> cameraInternal() const;

private:
    std::vector<std::shared_ptr<AVCaptureInput>> inputs_;
    std::vector<std::shared_ptr<AVCaptureOutput>> outputs_;
    bool running_ = false;
};

} // namespace platform::media
