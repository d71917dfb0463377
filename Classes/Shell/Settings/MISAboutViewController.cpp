/*
 * Draws a fixed page: a header with icon and edition label, a version row read from the bundle,
 * and a row that pushes the update notes. It stores nothing of its own and makes a new cell for
 * each request.
 */
#include "Shell/Settings/MISAboutViewController.h"

#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISUpdateDescribeViewController.h"

using namespace platform::ui;

std::shared_ptr<MISAboutViewController> MISAboutViewController::create() {
    auto page = platform::ui::create<MISAboutViewController>();
    page->setTitle("关于");
    return page;
}

std::shared_ptr<UIView> MISAboutViewController::headerView() {
    const double width = UIScreen::mainScreen()->bounds().width();
    // Centres a column 50 points wide: on a screen 320 points wide, x is 135. The width is read
    // once, so a header already built does not follow a later change.
    const double x = (width - 50) / 2;
    auto header = UIView::initWithFrame(CGRect{{0, 0}, {width, 100}});
    header->setBackgroundColor(UIColor::clearColor());

    auto icon = UIImageView::initWithFrame(CGRect{{x, 25}, {50, 50}});
    // If the file is not found, the icon view stays empty and the layout below it does not move.
    if (auto path = Utils::resourceFilePath("TeacherAppIcon60x60@2x", "png"))
        icon->setImage(UIImage::imageWithContentsOfFile(*path));
    header->addSubview(icon);

    // Starts at 75, where the icon ends (25 + 50), and ends at 95, inside the header's height of
    // 100.
    auto edition = UILabel::initWithFrame(CGRect{{x, 75}, {50, 20}});
    edition->setText("教师版");
    edition->setTextAlignment(NSTextAlignment::Center);
    edition->setTextColor(UIColor::grayColor());
    edition->setFont(UIFont::systemFontOfSize(12));
    edition->setBackgroundColor(UIColor::clearColor());
    header->addSubview(edition);
    return header;
}

void MISAboutViewController::goUpdateDescribPage() {
    if (auto nav = navigationController()) nav->pushViewController(MISUpdateDescribeViewController::create(), true);
}

int64_t MISAboutViewController::numberOfRowsInSection(UITableView&, int64_t) { return 2; }

std::shared_ptr<UITableViewCell> MISAboutViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const auto style = UITableViewCellStyle::Default;
    if (ip.row == 0) {
        auto cell = MISSettingTitleContentCell::initWithStyle(style, "");
        cell->titleLabel()->setText("版本");
        // Taken from the bundle, so a new release needs no edit here.
        cell->contentLabel()->setText(platform::Bundle::infoValue("CFBundleShortVersionString"));
        return cell;
    }
    auto cell = MISSettingTitleSelectCell::initWithStyle(style, "");
    cell->titleLabel()->setText("更新说明");
    return cell;
}

void MISAboutViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The version row has no action; a tap on it just loses its highlight.
    if (ip.row == 1) goUpdateDescribPage();
    tableView.deselectRowAtIndexPath(ip, true);
}
