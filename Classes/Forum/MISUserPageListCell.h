#pragma once
// One topic on a user's homepage: a month-and-day badge at the left and, to its right, a
// bubble with the topic text (folded when long, measured at the row's own text width),
// the pictures or a flower topic's flower, the delete button (on one's own topics), the
// comment button and the topic's comments. Made once per topic, laid out while it is
// made and never reused; the page reads `height` and rebuilds every row after a change.
// Every tap goes to the delegate.
#include "Forum/MISForumRowCell.h"

#include <cstdint>
#include <memory>
#include <string>

class MISDateView;

// The width of a homepage row's text: the screen width − 85.
double kUserPageListCellContentWidth();

class MISUserPageListCellDelegate : public MISForumRowDelegate {};

class MISUserPageListCell : public MISForumRowCell {
public:
    using MISForumRowCell::MISForumRowCell;
    static std::shared_ptr<MISUserPageListCell> initWithTopic(const std::shared_ptr<MISForumTopic>& topic, int64_t index,
                                                              const std::shared_ptr<MISUserPageListCellDelegate>& delegate);
    // The views without a topic and without layout.
    static std::shared_ptr<MISUserPageListCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    void initialize() override;

    // The topic's place in the page's list.
    int64_t index() const { return index_; }
    std::shared_ptr<MISUserPageListCellDelegate> delegate() const { return delegate_.lock(); }
    // Another receiver of the comment block's calls in place of the row.
    void setCommentViewDelegate(const std::shared_ptr<MISCommentViewDeleate>& delegate);

    const std::shared_ptr<MISDateView>& dateView() const { return dateView_; }

    // Folded text becomes unfolded and back, and the page is told.
    void toggleFold(platform::ui::UIControl& sender);

protected:
    std::shared_ptr<MISForumRowDelegate> rowDelegate() const override { return delegate_.lock(); }

private:
    void layoutCell();

    int64_t index_ = 0;
    std::weak_ptr<MISUserPageListCellDelegate> delegate_;
    std::shared_ptr<MISDateView> dateView_;
};
