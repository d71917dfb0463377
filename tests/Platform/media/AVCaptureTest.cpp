// The capture stand-in: the cameras and their configuration lock, the session and its
// connection, the asynchronous still capture on its own queue, and the live preview.
#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/AVCaptureSession.h"
#include "Platform/media/AVCaptureStillImageOutput.h"
#include "Platform/media/AVCaptureVideoPreviewLayer.h"
#include "Platform/ui/UIImage.h"

#include <atomic>
#include <mutex>

using namespace platform::media;
using platform::ui::UIImage;
using platform::ui::UIImageOrientation;

namespace {

// Follows a picture through the simulated capture chain: a camera is wrapped in an input, joined
// with a still output in a session, and reached through the output's connection. rig() builds that
// chain and starts it, and captureOnce() turns the asynchronous answer into a plain return value.
// The camera list and the next still are scripted through static calls, so a test makes them
// before the step that should see them.
class AVCaptureTest : public testsupport::AppFixture {
protected:
    // A running session with the first camera and a JPEG still output.
    struct Rig {
        std::shared_ptr<AVCaptureSession> session = AVCaptureSession::create();
        std::shared_ptr<AVCaptureStillImageOutput> output = AVCaptureStillImageOutput::create();
    };
    // Without jpeg the output is given no codec setting, and its buffers then hold no JPEG data.
    Rig rig(bool jpeg = true) {
        Rig r;
        // Takes the first camera without checking for one, so a test must not empty the device
        // list before calling this.
        r.session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0]));
        if (jpeg) r.output->outputSettings = {{std::string(AVVideoCodecKey), std::string(AVVideoCodecJPEG)}};
        r.session->addOutput(r.output);
        r.session->startRunning();
        return r;
    }

    // What one capture answers, and whether it answered off the main thread.
    struct Answer {
        std::shared_ptr<CMSampleBuffer> buffer;
        std::optional<platform::NSError> error;
        bool offMain = false;
    };
    // Starts one capture and runs until its completion handler has been called, then returns what
    // the handler was given. The handler runs on another thread, so the result passes through a
    // mutex.
    Answer captureOnce(const std::shared_ptr<AVCaptureStillImageOutput>& output,
                       const std::shared_ptr<AVCaptureConnection>& connection) {
        // Shared with the handler and not kept on the stack, so a handler that runs after this
        // function has returned still writes to live memory.
        auto state = std::make_shared<std::pair<std::mutex, std::optional<Answer>>>();
        output->captureStillImageAsynchronouslyFromConnection(
            connection, [state](const std::shared_ptr<CMSampleBuffer>& b, const std::optional<platform::NSError>& e) {
                std::lock_guard<std::mutex> lock(state->first);
                // The thread is checked inside the handler. Checked after the wait, it would be
                // the test's own thread.
                state->second = Answer{b, e, !platform::isMainThread()};
            });
        runUntil([&] {
            // Held only for one look at the result. Keeping it across the wait would block the
            // handler from ever storing its answer.
            std::lock_guard<std::mutex> lock(state->first);
            return state->second.has_value();
        });
        std::lock_guard<std::mutex> lock(state->first);
        // Falls back to an empty Answer if the wait ended without one, so that the caller's
        // expectations fail instead of the access.
        return state->second.value_or(Answer{});
    }
};

TEST_F(AVCaptureTest, TheDeviceHasABackCameraWithTorchAndAFrontOneWithout) {
    const auto cameras = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->position(), AVCaptureDevicePositionBack);
    EXPECT_TRUE(cameras[0]->hasTorch());
    EXPECT_TRUE(cameras[0]->isFocusModeSupported(AVCaptureFocusModeContinuousAutoFocus));
    EXPECT_EQ(cameras[1]->position(), AVCaptureDevicePositionFront);
    EXPECT_FALSE(cameras[1]->hasTorch());
    EXPECT_FALSE(cameras[1]->isTorchModeSupported(AVCaptureTorchModeOn));
    EXPECT_NE(cameras[0]->uniqueID(), cameras[1]->uniqueID());
    // The same objects on every ask; no cameras for sound.
    EXPECT_EQ(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo), cameras);
    EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeAudio).empty());
    // Replaces the whole list, so this has to come after the checks on the two cameras.
    AVCaptureDevice::setVideoDevices({});
    EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).empty());
}

TEST_F(AVCaptureTest, TorchAndFocusChangeOnlyUnderTheLockAndToModesTheCameraHas) {
    auto camera = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0];
    platform::log::Capture log;
    // Neither setter is allowed without the lock. Each leaves its mode as it was and logs one
    // error, which makes the two counted below.
    camera->setTorchMode(AVCaptureTorchModeOn);
    camera->setFocusMode(AVCaptureFocusModeContinuousAutoFocus);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(camera->focusMode(), AVCaptureFocusModeLocked);
    EXPECT_EQ(log.count(platform::log::Level::Error), 2u);
    ASSERT_TRUE(camera->lockForConfiguration());
    // Auto, not On, so that the attempt to set On after unlocking would be visible if it took
    // effect.
    camera->setTorchMode(AVCaptureTorchModeAuto);
    camera->setFocusMode(AVCaptureFocusModeContinuousAutoFocus);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeAuto);
    EXPECT_EQ(camera->focusMode(), AVCaptureFocusModeContinuousAutoFocus);
    camera->unlockForConfiguration();
    camera->setTorchMode(AVCaptureTorchModeOn);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeAuto);
    // The front camera has no torch and a fixed focus.
    auto front = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[1];
    ASSERT_TRUE(front->lockForConfiguration());
    // Clears the errors logged for the back camera, so the count at the end covers only the two
    // calls on the front one.
    log.clear();
    front->setTorchMode(AVCaptureTorchModeOn);
    // The lock is held this time, so the refusal comes from the mode missing on this camera.
    front->setFocusMode(AVCaptureFocusModeAutoFocus);
    EXPECT_EQ(front->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(front->focusMode(), AVCaptureFocusModeLocked);
    EXPECT_EQ(log.count(platform::log::Level::Error), 2u);
}

TEST_F(AVCaptureTest, ACameraHeldElsewhereRefusesTheLockAndSaysWhy) {
    // The last value is what makes this camera refuse its lock. Torch and focus mode are given,
    // but the test does not use them.
    AVCaptureDevice::setVideoDevices({{AVCaptureDevicePositionBack, true, {AVCaptureFocusModeLocked}, false}});
    auto camera = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0];
    platform::NSError error;
    // The reason comes back through the optional error argument, and the refused attempt leaves
    // the camera unlocked.
    EXPECT_FALSE(camera->lockForConfiguration(&error));
    EXPECT_FALSE(camera->isLockedForConfiguration());
    EXPECT_FALSE(error.localizedDescription.empty());
}

TEST_F(AVCaptureTest, TheSessionTakesEachInputAndOutputOnceAndOneInputPerCamera) {
    auto session = AVCaptureSession::create();
    auto camera = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0];
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(camera);
    // No device gives no input, and the session refuses a null input in turn, so a missing camera
    // shows at either step.
    EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(nullptr));
    EXPECT_FALSE(session->canAddInput(nullptr));
    ASSERT_TRUE(session->canAddInput(input));
    session->addInput(input);
    EXPECT_FALSE(session->canAddInput(input));
    // A new input object for the same camera is refused too: the session goes by the camera, not
    // only by the input object.
    EXPECT_FALSE(session->canAddInput(AVCaptureDeviceInput::deviceInputWithDevice(camera)));
    auto output = AVCaptureStillImageOutput::create();
    ASSERT_TRUE(session->canAddOutput(output));
    session->addOutput(output);
    EXPECT_FALSE(session->canAddOutput(output));
    // An output that belongs to one session can't be added to another.
    EXPECT_FALSE(AVCaptureSession::create()->canAddOutput(output));
    platform::log::Capture log;
    // Adding without asking first does no harm to the list: the repeated input is dropped and one
    // error is logged.
    session->addInput(input);
    EXPECT_EQ(session->inputs().size(), 1u);
    EXPECT_EQ(log.count(platform::log::Level::Error), 1u);
}

TEST_F(AVCaptureTest, TheVideoConnectionIsThereWithACameraAndActiveWhileRunning) {
    auto session = AVCaptureSession::create();
    auto output = AVCaptureStillImageOutput::create();
    // A connection needs both a session and a camera. It is asked for here with neither, and below
    // with a session that has no input.
    EXPECT_EQ(output->connectionWithMediaType(AVMediaTypeVideo), nullptr);
    session->addOutput(output);
    EXPECT_EQ(output->connectionWithMediaType(AVMediaTypeVideo), nullptr);
    // Adding the input after the output works as well, and the front camera serves as well as the
    // back one.
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[1]));
    auto connection = output->connectionWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(connection);
    EXPECT_EQ(output->connectionWithMediaType(AVMediaTypeAudio), nullptr);
    // The connection exists before the session runs, but is active only while it does. The same
    // object follows each start and stop.
    EXPECT_FALSE(connection->isActive());
    session->startRunning();
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(connection->isActive());
    session->stopRunning();
    EXPECT_FALSE(connection->isActive());
}

TEST_F(AVCaptureTest, AStillComesOnTheOutputsQueueAsTheScriptedJPEG) {
    // 48 bytes are 4 x 3 pixels of four bytes each. The Right orientation makes this a photo
    // stored on its side.
    auto photo = UIImage::imageWithBitmap(4, 3, std::vector<uint8_t>(48, 200), 1, UIImageOrientation::Right);
    const std::string jpeg = *platform::ui::UIImageJPEGRepresentation(photo, 0.9);
    // Scripted before the capture, which then returns these bytes unchanged instead of the default
    // photo.
    AVCaptureStillImageOutput::setNextStill(jpeg);
    auto r = rig();
    const auto answer = captureOnce(r.output, r.output->connectionWithMediaType(AVMediaTypeVideo));
    EXPECT_TRUE(answer.offMain);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(answer.buffer), jpeg);
}

TEST_F(AVCaptureTest, UnscriptedStillsAreABackCamerasPhotoStoredSideways) {
    auto r = rig();
    const auto answer = captureOnce(r.output, r.output->connectionWithMediaType(AVMediaTypeVideo));
    const auto jpeg = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(answer.buffer);
    ASSERT_TRUE(jpeg);
    auto image = UIImage::imageWithData(*jpeg);
    ASSERT_TRUE(image);
    // The pixels are stored as 640 x 480 landscape. With the Right orientation the photo is shown
    // upright as 480 x 640.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 480);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Right);
}

TEST_F(AVCaptureTest, ACaptureBringsNothingWhenScriptedStoppedOrAskedElsewhere) {
    auto r = rig();
    auto connection = r.output->connectionWithMediaType(AVMediaTypeVideo);
    // The handler is still called, off the main thread, with an error in place of a buffer.
    AVCaptureStillImageOutput::setNextStillBringsNothing();
    auto answer = captureOnce(r.output, connection);
    EXPECT_FALSE(answer.buffer);
    EXPECT_TRUE(answer.error);
    EXPECT_TRUE(answer.offMain);
    // Scripts a still again, so the empty answer that follows is due to the stopped session and
    // not to the earlier script.
    AVCaptureStillImageOutput::setNextStill("bytes");
    r.session->stopRunning();
    answer = captureOnce(r.output, connection);
    EXPECT_FALSE(answer.buffer);
    EXPECT_TRUE(answer.error);
    // Running again, so only the null connection can be the reason for the next empty answer.
    r.session->startRunning();
    EXPECT_FALSE(captureOnce(r.output, nullptr).buffer);
    // Another output's connection does not reach this one's camera.
    auto other = rig();
    EXPECT_FALSE(captureOnce(r.output, other.output->connectionWithMediaType(AVMediaTypeVideo)).buffer);
    // The control for the cases above: with its own connection, obtained before the stop and
    // restart, the output delivers.
    EXPECT_TRUE(captureOnce(r.output, connection).buffer);
}

TEST_F(AVCaptureTest, WithoutTheJPEGCodecTheBufferHasNoJPEG) {
    AVCaptureStillImageOutput::setNextStill("bytes");
    auto r = rig(false);
    const auto answer = captureOnce(r.output, r.output->connectionWithMediaType(AVMediaTypeVideo));
    // The capture itself succeeds. What is missing is the JPEG data, and asking for it gives no
    // value instead of the raw bytes.
    ASSERT_TRUE(answer.buffer);
    EXPECT_FALSE(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(answer.buffer));
    EXPECT_FALSE(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(nullptr));
}

TEST_F(AVCaptureTest, ThePreviewShowsTheLensOnlyWhileTheSessionRuns) {
    auto r = rig();
    auto layer = AVCaptureVideoPreviewLayer::layerWithSession(r.session);
    EXPECT_EQ(layer->session(), r.session);
    // Aspect fit applies until videoGravity is set. The change below takes effect at the next ask.
    EXPECT_EQ(layer->contentsGravityInternal(), platform::ui::UIViewContentMode::ScaleAspectFit);
    layer->videoGravity = std::string(AVLayerVideoGravityResizeAspectFill);
    EXPECT_EQ(layer->contentsGravityInternal(), platform::ui::UIViewContentMode::ScaleAspectFill);
    // With nothing scripted the preview shows an image turned like the default still, with the
    // Right orientation.
    auto lens = layer->contentsImageInternal();
    ASSERT_TRUE(lens);
    EXPECT_EQ(lens->imageOrientation(), UIImageOrientation::Right);
    // What a scripted still shows.
    auto photo = UIImage::imageWithBitmap(8, 6, std::vector<uint8_t>(192, 90));
    // 192 bytes are 8 x 6 pixels of four bytes each. The still may be a PNG too, and its width of
    // 8 tells it apart from the 640 pixel default.
    AVCaptureStillImageOutput::setNextStill(*platform::ui::UIImagePNGRepresentation(photo));
    ASSERT_TRUE(layer->contentsImageInternal());
    EXPECT_EQ(layer->contentsImageInternal()->pixelWidth(), 8);
    r.session->stopRunning();
    EXPECT_FALSE(layer->contentsImageInternal());
    // A session that was never started and has no input shows nothing either.
    EXPECT_FALSE(AVCaptureVideoPreviewLayer::layerWithSession(AVCaptureSession::create())->contentsImageInternal());
}

} // namespace
