#pragma once
// An alert with a user-name and a verification-code field. It keeps only the first of
// the other button titles, and hands out a new, free-standing field on every
// textFieldAtIndex (0 "用户名", 1 "密码", none for any other index).
#include "Platform/ui/UIAlertView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class UITextField;
}

class MISCustomAlertView : public platform::ui::UIAlertView {
public:
    static std::shared_ptr<MISCustomAlertView> initWithTitle(
        const std::string& title, const std::string& message,
        const std::shared_ptr<platform::ui::UIAlertViewDelegate>& delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});

    std::shared_ptr<platform::ui::UITextField> textFieldAtIndex(size_t index) const override;
    static std::shared_ptr<platform::ui::UITextField> createTextField(const std::string& placeholder,
                                                                      const platform::ui::CGRect& frame);

    // Made on first use; nothing reads them.
    const std::shared_ptr<platform::ui::UITextField>& userField();
    const std::shared_ptr<platform::ui::UITextField>& vertifyField();

private:
    std::shared_ptr<platform::ui::UITextField> userField_, vertifyField_;
};
