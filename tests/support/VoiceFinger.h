#pragma once
// A finger on a voice record button, for tests: each step lets the recorder's thread and
// the main loop finish what it started, so the test reads the state the step led to.
#include "Media/Audio/QXAudioRecorder.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/Driver.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

class VoiceFinger {
public:
    VoiceFinger(platform::ui::Driver& driver, std::function<std::shared_ptr<platform::ui::UIView>()> button)
        : driver_(driver), button_(std::move(button)) {}

    // The recorder's thread and the main loop, until neither has anything left.
    void settle() {
        for (int round = 0; round < 6; ++round) {
            QXAudioRecorder::shareRecorder()->recorderQueue()->sync([] {});
            driver_.settle();
        }
    }
    void hold() {
        driver_.touchDown(button_());
        settle();
    }
    void pass(double seconds) {
        driver_.advance(seconds);
        settle();
    }
    void release(bool inside = true) {
        driver_.touchUp(inside);
        settle();
    }
    // Hold, `seconds` of voice, release on the button.
    void record(double seconds) {
        hold();
        pass(seconds);
        release();
    }

private:
    platform::ui::Driver& driver_;
    std::function<std::shared_ptr<platform::ui::UIView>()> button_;
};

} // namespace testsupport
