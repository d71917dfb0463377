/*
 * Lists the albums and opens the grid page of the one chosen. On load it takes the albums from the
 * shared manager, at once if there are some, otherwise after a fetch behind a waiting indicator.
 * Both ways end in showAlbums, which fills the table and pushes the first grid, and a tap on a row
 * pushes through the same method. The callbacks and limits of this page are copied to the grid at
 * each push, so they must be set before the page loads.
 */
#include "Media/ImagePicker/MISImagePickerAlbumsController.h"

#include "Media/ImagePicker/MISImageGroupCell.h"
#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/ImagePicker/MISImagePickerThumbController.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISHUD.h"

using namespace platform::ui;

std::shared_ptr<MISImagePickerAlbumsController> MISImagePickerAlbumsController::create() {
    return platform::ui::create<MISImagePickerAlbumsController>();
}

const std::shared_ptr<UITableView>& MISImagePickerAlbumsController::table() {
    if (!table_) {
        table_ = UITableView::create(UITableViewStyle::Plain);
        table_->setRowHeight(MISImageGroupCell::heightForCell());
        table_->registerClass<MISImageGroupCell>(MISImageGroupCell::reuseIdentifier());
        table_->setDataSource(sharedAs<UITableViewDataSource>(this));
        table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    }
    return table_;
}

void MISImagePickerAlbumsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("照片");
    // The list starts below the navigation bar, as the platform's inset adjustment of a
    // page's first scroll view would place it.
    setEdgesForExtendedLayout(UIRectEdgeNone);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle(
        "取消", UIBarButtonItemStyle::Plain, weakAction(this, &MISImagePickerAlbumsController::cancel)));
    view()->addSubview(table());
    makeConstraints(table(), {edges(table()) == edges(view())});

    auto manager = MISImagePickerManager::defaultManager();
    // When the manager already holds albums there is no fetch, and the first grid is pushed while
    // this page is still in viewDidLoad.
    if (!manager->albums.empty()) {
        albums = manager->albums;
        showAlbums();
        return;
    }
    MISHUD::showWait(*this);
    // The fetch can outlast the page. With a weak pointer the completion does nothing then,
    // instead of keeping the page alive.
    std::weak_ptr<MISImagePickerAlbumsController> weak =
        std::static_pointer_cast<MISImagePickerAlbumsController>(shared_from_this());
    manager->fetchAlbumsWithCompletion([weak] {
        auto self = weak.lock();
        if (!self) return;
        MISHUD::hideWait(*self);
        self->albums = MISImagePickerManager::defaultManager()->albums;
        self->showAlbums();
    });
}

void MISImagePickerAlbumsController::showAlbums() {
    table()->reloadData();
    if (albums.empty()) return;
    // The first of the largest albums.
    auto largest = albums.front();
    // Only a strictly larger album replaces the current one, so the earlier one wins a tie: sizes
    // 3, 8, 8 give the second album. If the front entry is null, the first album that is not null
    // takes its place.
    for (const auto& album : albums)
        if (album && (!largest || album->assets.size() > largest->assets.size())) largest = album;
    pushThumbPageWithAlbum(largest, false);
}

void MISImagePickerAlbumsController::pushThumbPageWithAlbum(const std::shared_ptr<MISImagePickerAlbum>& album,
                                                            bool animated) {
    auto grid = MISImagePickerThumbController::initWithAlbum(album);
    // Everything is set before the push, since the push can load the grid's view, which may then
    // read these values.
    grid->selectedFinishBlock = selectedFinishBlock;
    grid->seletedLimitBlock = seletedLimitBlock;
    grid->maxImageCount = maxImageCount;
    grid->scaleAspectFitSize = scaleAspectFitSize;
    grid->scale = scale;
    if (auto nav = navigationController()) nav->pushViewController(grid, animated);
}

void MISImagePickerAlbumsController::cancel() { dismissViewControllerAnimated(true); }

int64_t MISImagePickerAlbumsController::numberOfRowsInSection(UITableView&, int64_t) { return int64_t(albums.size()); }

std::shared_ptr<UITableViewCell> MISImagePickerAlbumsController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<MISImageGroupCell>(
        tableView.dequeueReusableCellWithIdentifier(MISImageGroupCell::reuseIdentifier(), ip));
    // The row is checked against the present list, as albums is public and can change without a
    // reload; a row outside it leaves the cell unfilled.
    if (cell && ip.row >= 0 && ip.row < int64_t(albums.size())) cell->updateCellWithAlbum(albums[size_t(ip.row)]);
    return cell;
}

void MISImagePickerAlbumsController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row >= 0 && ip.row < int64_t(albums.size())) pushThumbPageWithAlbum(albums[size_t(ip.row)], true);
}
