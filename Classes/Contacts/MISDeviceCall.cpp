/*
 * Compares the whole model string with each listed name, so a longer one such as "iPad mini" would
 * not match.
 */
#include "Contacts/MISDeviceCall.h"

#include "Platform/Bundle.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace MISDeviceCall {

bool deviceCannotCall() {
    const std::string model = platform::Device::model();
    return std::any_of(std::begin(kNoPhoneModels), std::end(kNoPhoneModels),
                       [&](const char* name) { return model == name; });
}

} // namespace MISDeviceCall
