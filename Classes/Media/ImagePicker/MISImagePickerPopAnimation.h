#pragma once
// The pop of the picker's check buttons: the button grows from a tenth of its size to a
// little more than its own and settles, the same pop as the badge's.
namespace platform::ui {
struct CALayer;
}

void MISImagePickerAddPopAnimation(platform::ui::CALayer& layer);
