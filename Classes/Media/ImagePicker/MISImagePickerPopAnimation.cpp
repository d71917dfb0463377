/*
 * Runs one scale animation on the layer it is given: 0.1 to 1.0 in the first half, then on to 1.2,
 * in straight lines.
 */
#include "Media/ImagePicker/MISImagePickerPopAnimation.h"

#include "Platform/ui/CAKeyframeAnimation.h"
#include "Platform/ui/UIView.h"

#include <string>

using namespace platform::ui;

void MISImagePickerAddPopAnimation(CALayer& layer) {
    auto pop = CAKeyframeAnimation::animationWithKeyPath("transform.scale");
    pop->values = {0.1, 1.0, 1.2};
    pop->keyTimes = {0, 0.5, 1};
    pop->calculationMode = std::string(kCAAnimationLinear);
    layer.addAnimation(pop, "SHOW");
}
