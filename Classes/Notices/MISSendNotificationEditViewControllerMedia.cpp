// The composer's attachments: pictures picked, written as JPEG files on the global
// queue and turned into WebP on the main queue as they are added; the voice recorded
// through the recording panel and read into the item.
//
// The four picture lists stay aligned: a picture that cannot be prepared leaves
// `selectedImagePaths` too (and its file goes), so the grid, the limit of nine and the
// prepared lists always count the same pictures; deletion finds its picture by path.
#include "Notices/MISSendNotificationEditViewController.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Notices/MISNoticeVoiceContentCell.h"
#include "Notices/MISSendNotificationAddVoiceCell.h"
#include "Notices/MISSendNotificationGirdImageCell.h"
#include "Notices/MISSendNotificationRecordActionView.h"
#include "Shell/MISHUD.h"
#include "Shell/UIActionSheet+Block.h"

#include "Platform/DispatchQueue.h"
#include "Platform/OwnFile.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"

#include <algorithm>
#include <filesystem>

using namespace platform::ui;

namespace {
constexpr double kComposerJPEGQuality = 0.75;
constexpr const char* kComposerForwardLocked = "转发不能编辑";
} // namespace

// ---- Pictures -------------------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::addImage() {
    view()->endEditing(true);
    if (isForword) {
        MISHUD::showErrorMessage(*this, kComposerForwardLocked);
        return;
    }
    const bool camera = MISImagePickerController::isCameraAvailable();
    auto sheet = Utils::sheetWithTitle("添加图片", nullptr, std::string("取消"), std::nullopt,
                                       camera ? std::vector<std::string>{"拍照", "手机相册"}
                                              : std::vector<std::string>{"手机相册"});
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    std::weak_ptr<UIActionSheet> weakSheet = sheet;
    Block::showInView(sheet, view(), [weak, weakSheet](int64_t buttonIndex) {
        auto page = weak.lock();
        auto shown = weakSheet.lock();
        if (!page || !shown || buttonIndex == shown->cancelButtonIndex()) return;
        const std::string title = shown->buttonTitleAtIndex(buttonIndex);
        if (title == "拍照") page->openImagePicker(MISImagePickerController::Camera);
        else if (title == "手机相册") page->openImagePicker(MISImagePickerController::MultiImage);
    });
}

void MISSendNotificationEditViewController::openImagePicker(int64_t sourceType) {
    auto picker = MISImagePickerController::create();
    picker->setSourceType(sourceType);
    const auto held = static_cast<int64_t>(selectedImagePaths_.size());
    picker->setMaxImageCount(std::max<int64_t>(0, static_cast<int64_t>(kMaxPictures) - held));
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    picker->setSelectedFinishBlock([weak](const std::vector<MISImagePickerController::Image>& images) {
        if (auto page = weak.lock()) page->processAfterAddedImages(images);
    });
    picker->presentImagePickerInViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

void MISSendNotificationEditViewController::processAfterAddedImages(const std::vector<std::shared_ptr<UIImage>>& images) {
    if (images.empty()) return;
    MISHUD::showWait(*this);
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    platform::DispatchQueue::global()->async([weak, images] {
        auto paths = imagePathsWithImages(images);
        platform::DispatchQueue::main()->async([weak, paths = std::move(paths)] {
            auto page = weak.lock();
            if (!page) return;
            page->selectedImagePaths_.insert(page->selectedImagePaths_.end(), paths.begin(), paths.end());
            page->updateViewWhenAddedImagesDidChange();
        });
    });
}

std::vector<std::string> MISSendNotificationEditViewController::imagePathsWithImages(
    const std::vector<std::shared_ptr<UIImage>>& images) {
    std::vector<std::string> paths;
    for (const auto& image : images) {
        // The first free name of this instant: pictures of one pick never share a file.
        const std::string path = Utils::createImagePathForWebP();
        // A picture that gives no JPEG leaves its file empty: the name stays taken, so the
        // next picture of this instant cannot get it too, until the preparation drops both.
        if (const auto jpeg = UIImageJPEGRepresentation(image, kComposerJPEGQuality))
            Utils::writeFileAtomically(path, *jpeg);
        paths.push_back(path);
    }
    return paths;
}

void MISSendNotificationEditViewController::updateViewWhenAddedImagesDidChange() {
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    processImagesWithCompletion([weak] {
        platform::DispatchQueue::main()->async([weak] {
            if (auto page = weak.lock()) page->updateUIAfterProcessImages();
        });
    });
}

void MISSendNotificationEditViewController::processImagesWithCompletion(const std::function<void()>& completion) {
    if (!toModel) toModel = MISNHEDModel::create();
    std::vector<std::string> unprepared;
    for (const auto& path : selectedImagePaths_)
        if (std::find(processedSelectedImagePaths_.begin(), processedSelectedImagePaths_.end(), path) ==
            processedSelectedImagePaths_.end())
            unprepared.push_back(path);
    for (const auto& path : unprepared) {
        const std::string file = Utils::cachePathForMedia(Utils::fileNameByPath(path));
        // Read as the app's own media: a link at the name is not followed (no file from
        // elsewhere goes out with the notice), a pipe does not hold the main thread, and
        // a file larger than any picture is not loaded.
        const auto bytes = file.empty() ? std::nullopt : Utils::contentsOfFile(file);
        auto image = bytes ? UIImage::imageWithData(*bytes) : nullptr;
        auto webp = image ? Utils::dataInWebPWithImage(image) : std::nullopt;
        if (webp) {
            processedImageDatas_.push_back(std::move(*webp));
            processedImageSuffixs_.push_back("webp");
            processedSelectedImagePaths_.push_back(path);
            continue;
        }
        // Neither shown nor sent: it leaves the list of held pictures as well, so the
        // lists stay aligned and the limit counts what the grid shows.
        selectedImagePaths_.erase(std::find(selectedImagePaths_.begin(), selectedImagePaths_.end(), path));
        if (!file.empty()) platform::ownfile::removeFile(file);
    }
    if (completion) completion();
}

void MISSendNotificationEditViewController::updateUIAfterProcessImages() {
    MISHUD::hideWait(*this);
    auto grid = girdImageCell();
    grid->setImageURLs(processedSelectedImagePaths_);
    grid->setThumbImageURLs(processedSelectedImagePaths_);
    updateContentType();
    if (!isViewLoaded()) return;
    auto list = table();
    list->reloadData();
    const double visible = UIScreen::mainScreen()->bounds().height() - 64;
    if (list->contentSize().height > visible)
        list->setContentOffset(CGPoint{0, list->contentSize().height - list->bounds().height()}, true);
}

void MISSendNotificationEditViewController::deleteImageAtIndex(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= processedSelectedImagePaths_.size()) return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    const std::string path = processedSelectedImagePaths_[static_cast<size_t>(index)];
    auto held = std::find(selectedImagePaths_.begin(), selectedImagePaths_.end(), path);
    if (held != selectedImagePaths_.end()) selectedImagePaths_.erase(held);
    processedSelectedImagePaths_.erase(processedSelectedImagePaths_.begin() + at);
    processedImageDatas_.erase(processedImageDatas_.begin() + at);
    processedImageSuffixs_.erase(processedImageSuffixs_.begin() + at);
    updateUIAfterProcessImages();
}

void MISSendNotificationEditViewController::viewImageAtIndex(int64_t) {}

// ---- Voice ------------------------------------------------------------------------------------------------------

void MISSendNotificationEditViewController::addVoice() {
    view()->endEditing(true);
    if (isForword) {
        MISHUD::showErrorMessage(*this, kComposerForwardLocked);
        return;
    }
    auto panel = MISSendNotificationRecordActionView::create();
    std::weak_ptr<MISSendNotificationEditViewController> weak =
        std::static_pointer_cast<MISSendNotificationEditViewController>(shared_from_this());
    panel->finishBlock = [weak](const std::string& path, int64_t length) {
        if (auto page = weak.lock()) page->insertVoiceContentWithFilePath(path, length);
    };
    panel->show();
    voiceContentCell()->reset();
}

void MISSendNotificationEditViewController::insertVoiceContentWithFilePath(const std::string& filePath,
                                                                           int64_t length) {
    auto voice = voiceContentCell();
    voice->setVoiceLength(length);
    voice->setFilePath(filePath);
    // The item's voice first: the content type counts only a voice the item carries.
    processVoice();
    updateContentType();
    replaceCell(addVoiceCell(), voice);
}

void MISSendNotificationEditViewController::deleteVoiceContent() {
    replaceCell(voiceContentCell(), addVoiceCell());
    voiceContentCell()->reset();
    processVoice();
    updateContentType();
}

void MISSendNotificationEditViewController::processVoice() {
    if (!toModel) toModel = MISNHEDModel::create();
    auto voice = voiceContentCell();
    int64_t length = voice->voiceLength();
    std::optional<std::string> data;
    std::string path, suffix;
    if (!voice->filePath().empty()) {
        const std::string file = Utils::cachePathForMedia(Utils::fileNameByPath(voice->filePath()));
        data = Utils::contentsOfFile(file);
        if (data && !data->empty()) {
            path = file;
            suffix = "amr";
        } else {
            data.reset();
        }
    }
    // A recording the item cannot carry is no voice at all: no bytes, no length.
    if (!data) length = 0;
    if (modelType_ == 1 || modelType_ == 2) {
        if (data) toModel->voice.assign(data->begin(), data->end());
        else toModel->voice.clear();
        toModel->voiceUrl = path;
        toModel->voiceSuffix = suffix;
        toModel->voiceLength = static_cast<int32_t>(length);
    } else {
        toModel->voice.clear();
        toModel->voiceSuffix.clear();
        toModel->voiceUrl = std::string();
        toModel->voiceLength = 0;
    }
}
