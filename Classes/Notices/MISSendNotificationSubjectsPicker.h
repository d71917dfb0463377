#pragma once
// The homework subject picker: a short list of the subjects dropped under the navigation
// bar over the key window, its top and bottom edges faded. A tapped row hands back its
// title and subject code, then the picker leaves the screen; a tap beside the list
// closes it without an answer. The composer makes a new picker for every opening.
#include "Platform/ui/UIView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class UIScrollView;
}

// One homework subject: the title the picker shows and the code the homework carries.
struct MISHomeworkSubject {
    std::string_view title;
    int64_t code;
};

// The one pairing of subject titles and codes, in the picker's order.
inline constexpr std::array<MISHomeworkSubject, 10> kMISHomeworkSubjects{{
    {"布置语文作业", 3},
    {"布置数学作业", 2},
    {"布置英语作业", 4},
    {"布置物理作业", 12},
    {"布置化学作业", 10},
    {"布置历史作业", 13},
    {"布置地理作业", 16},
    {"布置生物作业", 9},
    {"布置政治作业", 14},
    {"布置其他作业", 0},
}};

class MISSendNotificationSubjectsPicker : public platform::ui::UIView {
public:
    // As large as the main screen, transparent and hidden until shown.
    static std::shared_ptr<MISSendNotificationSubjectsPicker> create();
    void initialize() override;

    const std::vector<std::string>& subjectArr() const { return subjectArr_; }
    // The titles shown, one row each (the composer gives the table's ten, in its order).
    void setSubjectArr(const std::vector<std::string>& titles);
    std::function<void(const std::string& title, int64_t code)> selectedBlock;

    // Onto the key window when it is on none, and visible.
    void show();

    // The list's window, 140 × 135 under the navigation bar, and the list inside it.
    const std::shared_ptr<platform::ui::UIView>& listContainer() const { return listContainer_; }
    std::shared_ptr<platform::ui::UIScrollView> subjectScrollView();

    void layoutSubviews() override;

private:
    void selectRow(size_t row);
    void tapped(platform::ui::UIGestureRecognizer& recognizer);
    void buildList();

    std::vector<std::string> subjectArr_;
    std::shared_ptr<platform::ui::UIView> listContainer_;
    std::shared_ptr<platform::ui::UIScrollView> subjectScrollView_;
    bool listBuilt_ = false;
};
