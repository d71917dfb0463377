// The chat screen's pictures: the add pad's openers of the image picker, the sending of
// each returned picture as a picture message, and what the screen does when a picture
// bubble is tapped (the photo browser) or a failed message is sent again.
//
// Each picture is encoded on the global queue: its JPEG form at the highest quality goes
// to a new "%f.webp" file of the media cache (the name the message carries, so that the
// own bubble shows the file), and the same JPEG bytes make the WebP form the server gets.
// The jobs of one pick run side by side, but their messages reach the data handler in
// the order the pictures were given.
#include "Messaging/Chat/MISChatViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"

#include "Platform/OwnFile.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UITableView.h"

#include <filesystem>

using namespace platform::ui;

struct MISChatViewController::PendingPicture {
    bool done = false;
    EncodedPicture encoded;
};

// ---- Opening the picker ---------------------------------------------------------------------------------

void MISChatViewController::goPhotoLibrary() { openImagePicker(MISImagePickerController::MultiImage); }

void MISChatViewController::goCapture() { openImagePicker(MISImagePickerController::Camera); }

void MISChatViewController::openImagePicker(int64_t sourceType) {
    auto picker = MISImagePickerController::create();
    picker->setSourceType(sourceType);
    std::weak_ptr<MISChatViewController> weak = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    picker->setSelectedFinishBlock([weak](const std::vector<MISImagePickerController::Image>& images) {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& image : images) self->sendMessageWithImage(image);
    });
    picker->presentImagePickerInViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

// ---- Sending ------------------------------------------------------------------------------------------------

void MISChatViewController::sendMessageWithImage(const std::shared_ptr<UIImage>& image) {
    // A picture without pixels has nothing to send: no file, no message.
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
    if (!checkTopicisCreateOrNot()) return;
    // A new conversation is stored before its pictures are encoded, so that it is there
    // (and listed) whatever happens to the jobs.
    auto data = MISMessageDataHandler::handler();
    if (data->topic && data->topic->mTopicId == -1) data->saveTopic(data->topic);

    auto pending = std::make_shared<PendingPicture>();
    pendingPictures_.push_back(pending);
    std::weak_ptr<MISChatViewController> weak = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    platform::DispatchQueue::global()->async([image, pending, weak] {
        auto encoded = encodePictureForSending(image);
        platform::DispatchQueue::main()->async([pending, weak, encoded = std::move(encoded)] {
            pending->done = true;
            pending->encoded = encoded;
            if (auto self = weak.lock()) {
                self->deliverEncodedPictures();
            } else if (encoded.webp) {
                // The screen closed: nothing goes out, and the file names no message.
                platform::ownfile::removeFile(encoded.path);
            }
        });
    });
}

MISChatViewController::EncodedPicture MISChatViewController::encodePictureForSending(
    const std::shared_ptr<UIImage>& image) {
    EncodedPicture out;
    out.path = Utils::createImagePathForWebP();
    // One JPEG encoding serves both the kept file and the WebP pass.
    if (auto jpeg = UIImageJPEGRepresentation(image, 1.0); jpeg && Utils::writeFileAtomically(out.path, *jpeg))
        out.webp = Utils::dataInWebPWithJPEG(*jpeg);
    if (!out.webp) platform::ownfile::removeFile(out.path);
    return out;
}

void MISChatViewController::deliverEncodedPictures() {
    while (!pendingPictures_.empty() && pendingPictures_.front()->done) {
        const auto picture = pendingPictures_.front();
        pendingPictures_.erase(pendingPictures_.begin());
        if (!picture->encoded.webp) continue;
        auto message = MISMessage::create();
        message->mSenderId = MISSetting::sharedSetting()->userId;
        message->mRecvTime = platform::Date::now();
        message->mContent = Utils::fileNameByPath(picture->encoded.path);
        message->webPData.assign(picture->encoded.webp->begin(), picture->encoded.webp->end());
        message->mType = MISMessageContentType::Picture;
        MISMessageDataHandler::handler()->sendMessage(message);
    }
}

// ---- Bubbles ---------------------------------------------------------------------------------------------------

void MISChatViewController::didClicekWithImageView(MISChatMessageView& view,
                                                   const std::shared_ptr<UIImageView>& imageView) {
    if (auto message = messageInConversation(view.message())) showPictureOfContent(message->mContent, imageView);
}

void MISChatViewController::showPictureOfContent(const std::string& content,
                                                 const std::shared_ptr<UIImageView>& imageView) {
    // A received picture is "thumbnail address#picture address": the last part is the picture.
    const size_t hash = content.rfind('#');
    const std::string picture = hash == std::string::npos ? content : content.substr(hash + 1);
    auto photo = MISPhoto::create();
    photo->fromImageView = imageView;
    photo->imageURL = Utils::mediaAddressForContent(picture);
    auto browser = MISPhotoBrowserController::create();
    browser->setPhotos({photo});
    browser->show();
}

void MISChatViewController::didReSendMessage(MISChatMessageView& view) {
    auto message = messageInConversation(view.message());
    if (!message) return;
    MISMessageDataHandler::handler()->reSendMessage(message);
    for (auto& item : messageItems_)
        if (item.view.get() == &view) item.height = view.bounds().height();
    if (isViewLoaded()) table()->reloadData();
}
